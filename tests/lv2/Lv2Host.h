// A small LV2 host for tests, on lilv: loads the bundle of this build, maps URIs, keeps what the
// plug-in logs, offers its block length as an option, runs its worker as told, and drives one
// instance.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Lv2World {
public:
    // Loads the bundle (a folder path) and the installed LV2 specifications.
    explicit Lv2World(const std::string& bundleDir);
    ~Lv2World();
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    LilvWorld* world() const { return world_; }
    const LilvPlugin* plugin(const char* uri) const;
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;
    LV2_URID_Map* mapFeature() { return &map_; }
    LV2_URID_Unmap* unmapFeature() { return &unmap_; }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid);

    LilvWorld* world_ = nullptr;
    std::vector<std::string> uris_;
    LV2_URID_Map map_{this, &Lv2World::mapUri};
    LV2_URID_Unmap unmap_{this, &Lv2World::unmapUri};
};

struct MidiEvent {
    std::uint8_t status, data1, data2;
    std::int64_t frame;
};

// How the host runs the plug-in's work.
enum class Lv2Worker {
    None,         // no worker offered, as some hosts do
    Synchronous,  // at once inside schedule_work, as offline and freewheeling renders do
    AfterBlock,   // on a thread of its own after the block, as real-time hosts do
};

// What the host offers beside urid:map and log:log.
struct Lv2HostSetup {
    Lv2Worker worker = Lv2Worker::Synchronous;
    // The buf-size:maxBlockLength option (atom:Int) or none; 8192 frames, the longest block run.
    std::optional<std::int32_t> maxBlockLength = 8192;
};

class Lv2Instance {
public:
    static constexpr std::uint32_t kMaxBlock = 8192;
    static constexpr std::uint32_t kAtomCapacity = 65536;

    Lv2Instance(Lv2World& world, const LilvPlugin* plugin, double rate, Lv2HostSetup setup = {});
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    bool valid() const { return instance_ != nullptr; }
    LilvInstance* instance() const { return instance_; }
    void setControl(int port, float value) { controls_.at(static_cast<std::size_t>(port)) = value; }
    float control(int port) const { return controls_.at(static_cast<std::size_t>(port)); }

    // Runs one block with the MIDI events (frames inside the block) and any queued messages;
    // appends the output to left and right. Messages on the notify port are kept.
    void run(std::uint32_t frames, const std::vector<MidiEvent>& events, std::vector<float>& left,
             std::vector<float>& right);
    // Queues a patch message for the next block's control port.
    void queueProgram(const unsigned char* chunk, std::uint32_t size);
    void queueProgramRequest();
    // Program chunks the plug-in sent on its notify port, oldest first.
    std::vector<std::vector<unsigned char>> notifiedPrograms;

    // State through the plug-in's state interface, with one property of any type.
    std::vector<unsigned char> saveProgram(LV2_URID* type = nullptr);
    int restoreProgram(const void* data, std::size_t size, LV2_URID type);
    int restoreNothing();

    std::vector<std::string> log;      // every message the plug-in logged
    std::size_t allocationsInRun = 0;  // heap allocations inside the plug-in's run, all blocks

private:
    static int logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* fmt, ...);
    static int logVprintf(LV2_Log_Handle handle, LV2_URID type, const char* fmt, va_list ap);
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, std::uint32_t size,
                                          const void* data);
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                     const void* data);

    Lv2World& world_;
    LilvInstance* instance_ = nullptr;
    Lv2Worker workerMode_;
    const LV2_Worker_Interface* worker_ = nullptr;
    std::int32_t maxBlockLength_ = 0;
    std::array<LV2_Options_Option, 2> options_{};
    std::vector<float> controls_;
    std::vector<float> left_, right_;
    alignas(16) std::array<std::uint8_t, kAtomCapacity> control_{};
    alignas(16) std::array<std::uint8_t, kAtomCapacity> notify_{};
    std::vector<std::vector<std::uint8_t>> queued_;  // atoms for the next block
    std::vector<std::vector<std::uint8_t>> work_;    // worker requests of the last block
    // Worker answers for after the block, each a 32-bit size and its bytes; reserved up front,
    // so that answers given inside run() allocate nothing there.
    std::vector<std::uint8_t> responses_;
    LV2_Log_Log log_{this, &Lv2Instance::logPrintf, &Lv2Instance::logVprintf};
    LV2_Worker_Schedule schedule_{this, &Lv2Instance::scheduleWork};
    LV2_Feature mapFeature_{}, logFeature_{}, workerFeature_{}, optionsFeature_{};
};
