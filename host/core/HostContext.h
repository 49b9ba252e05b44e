// What the host tells a plug-in that calls back: version, rate, block size, transport, names.
// One context per loaded plug-in; the plug-in finds it through its AEffect's user field.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "host/core/HostRecords.h"
#include "platform/vst2/Vst2Abi.h"

namespace Host {

class TempoMap;

class HostContext {
public:
    static constexpr VstIntPtr kHostVersion = 2400;
    static constexpr VstIntPtr kHostVendorVersion = 1000;
    static constexpr const char* kHostVendor = "Quendrel";
    static constexpr const char* kHostProduct = "vornalux-host";
    static constexpr double kDefaultSampleRate = 44100.0;
    static constexpr VstInt32 kDefaultBlockSize = 512;

    // The callback handed to a plug-in's entry function.
    static VstIntPtr VST_CALL callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                       VstIntPtr value, void* ptr, float opt);

    // Routes calls with an unknown effect (during the entry function) to this context.
    class LoadingScope {
    public:
        explicit LoadingScope(HostContext& context);
        ~LoadingScope();
        LoadingScope(const LoadingScope&) = delete;
        LoadingScope& operator=(const LoadingScope&) = delete;

    private:
        HostContext* previous;
    };

    void attach(AEffect* effect);
    void setSampleRate(double rate) { currentRate = rate; }
    void setBlockSize(VstInt32 frames) { largestBlock = frames; }
    // Song whose tempo the transport reports (null: a steady 120 BPM).
    void setTempoMap(const TempoMap* map) { tempoMap = map; }
    // Transport position and state for the next block (audio thread, no allocation).
    void setTransport(std::int64_t frame, bool playing) noexcept;

    // Resizes the plug-in's editor window to width x height (audioMasterSizeWindow); true when
    // done. Empty while no editor window is open: the host then answers 0 and cannot do
    // "sizeWindow". User-interface thread.
    using WindowSizer = std::function<bool(int width, int height)>;
    void setWindowSizer(WindowSizer sizer) { windowSizer = std::move(sizer); }

    double sampleRate() const { return currentRate; }
    VstInt32 blockSize() const { return largestBlock; }

    // The host's answer to one callback opcode.
    VstIntPtr answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt);

private:
    const VstTimeInfo* timeInfo() noexcept;

    AEffect* aeffect = nullptr;
    double currentRate = kDefaultSampleRate;    // Hz
    VstInt32 largestBlock = kDefaultBlockSize;  // largest block in frames
    const TempoMap* tempoMap = nullptr;
    WindowSizer windowSizer;
    std::int64_t position = 0;  // transport position in frames
    bool transportPlaying = false;
    bool transportChanged = true;
    VstTimeInfo timeRecord{};
};

}  // namespace Host
