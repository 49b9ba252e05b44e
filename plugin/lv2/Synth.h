// The LV2 plug-in: translates LV2 ports, MIDI atoms, state and worker calls into the VST 2
// operations of one in-process instance, so that both formats play alike to the sample.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/log/logger.h>
#include <lv2/state/state.h>
#include <lv2/worker/worker.h>

#include "plugin/lv2/EventList.h"
#include "plugin/lv2/Ports.h"
#include "plugin/lv2/Uris.h"
#include "plugin/lv2/Vst2Instance.h"

namespace Lv2 {

class Synth {
public:
    // Null (after a message in the host's log) when the host lacks urid:map or the instance
    // cannot be made. Instantiation thread.
    static Synth* create(double sampleRate, const LV2_Feature* const* features);

    void connect(std::uint32_t port, void* data) noexcept;
    void activate();
    void deactivate();
    // Control changes, then the block's MIDI at its frames, then the audio. Audio thread: no
    // lock, no allocation.
    void run(std::uint32_t frames) noexcept;

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // The worker applies the editor's programs, answers its requests and builds the tables port
    // changes ask for. The host's worker thread, or run()'s own thread for a host that works
    // synchronously (offline and freewheeling renders).
    LV2_Worker_Status work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                           std::uint32_t size, const void* data);
    // Audio thread, no allocation.
    LV2_Worker_Status workResponse(std::uint32_t size, const void* data) noexcept;

private:
    Synth(const LV2_URID_Map& map, std::unique_ptr<Vst2Instance> plugin);

    void applyControls() noexcept;
    // Brackets a program load on a non-audio thread against the ports of the running blocks;
    // false (and no bracket) when called from this thread's own run(). Pass the result on.
    bool beginLoad() noexcept;
    void endLoad(bool began) noexcept;
    // Asks the host's worker to settle the table work that the block's changes left, unless a
    // request is already out. Audio thread.
    void scheduleTableWork() noexcept;
    void readMessages(std::uint32_t frames) noexcept;
    void readObject(const LV2_Atom_Object& object) noexcept;
    // Closes the notify port's sequence, with the waiting program unless told otherwise.
    void writeNotification(bool withProgram) noexcept;

    // What the worker is asked to do; a program message carries its chunk behind the request.
    enum class Request : std::uint32_t { ApplyProgram = 1, SendProgram = 2, SettleTables = 3 };

    Uris uris;
    std::unique_ptr<Vst2Instance> plugin;
    LV2_Log_Logger logger{};
    const LV2_Worker_Schedule* schedule = nullptr;

    std::array<const float*, kNumParams> controls{};
    float* left = nullptr;
    float* right = nullptr;
    const LV2_Atom_Sequence* control = nullptr;
    LV2_Atom_Sequence* notify = nullptr;

    // The value of each control port at the last block; NaN until the first one. A port is
    // applied when it moved since then, so a restored state is not overwritten by ports the host
    // left as they were.
    std::array<float, kNumParams> seen{};
    std::atomic<bool> adoptControls{false};  // after a restore: take the ports as seen
    // Hosts restore while the audio runs; a load keeps the ports and the notify port off the
    // program meanwhile: a block begun while `loading` is set skips both, and the loader waits
    // for blocks begun before (never the other way round).
    std::atomic<bool> loading{false};
    std::atomic<int> inBlock{0};  // audio-thread calls under way that touch the program
    std::atomic<std::thread::id> runThread{};  // the thread inside run(); none between blocks
    // A SettleTables request is with the host's worker; its answer clears it.
    std::atomic<bool> tableWorkScheduled{false};

    EventList events;
    LV2_Atom_Forge forge{};
    // A program chunk waiting to go to the editor through the notify port (audio thread).
    std::array<unsigned char, kProgramChunkSize> outgoing{};
    std::atomic<bool> outgoingPending{false};
    // Set once an editor asked for the program: only then does a restored program go out on the
    // notify port (other hosts would not know the message).
    std::atomic<bool> editorListening{false};
};

}  // namespace Lv2
