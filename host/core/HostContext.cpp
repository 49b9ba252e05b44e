/*
 * Answers the calls a plug-in makes back into the host. The static callback first finds the
 * context that belongs to the call: the one being loaded on this thread, else the one stored in
 * the effect's user field, else a shared fallback. It then passes the call to that context's
 * answer(), which switches on the opcode. The host feeds the context through its setters and
 * setTransport(), and timeInfo() turns that state into the record handed to the plug-in.
 */
#include "host/core/HostContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "host/io/TempoMap.h"

namespace Host {

namespace {

// The context of the plug-in whose entry function runs on this thread.
thread_local HostContext* loadingContext = nullptr;

// Answers calls that can be tied to no plug-in at all.
HostContext& fallbackContext() {
    // Keeps its default rate, block size and steady tempo, since callback() only ever asks it for
    // answers.
    static HostContext context;
    return context;
}

constexpr std::size_t kHostStringSize = 64;  // vendor and product buffers, terminator included
constexpr double kSecondsPerNano = 1e-9;
constexpr VstInt32 kQuartersPerBar = 4;  // the transport reports 4/4 time

// The plug-in's buffer must hold all 64 bytes, because strncpy pads a short text with zeros. The
// last byte is set by hand, as strncpy leaves a text of 63 characters or more without a
// terminator.
void copyHostString(void* ptr, const char* text) {
    if (!ptr) {
        return;
    }
    auto* out = static_cast<char*>(ptr);
    std::strncpy(out, text, kHostStringSize - 1);
    out[kHostStringSize - 1] = '\0';
}

constexpr std::string_view kCanDoSizeWindow = "sizeWindow";

bool hostCanDo(const char* text, bool canSizeWindow) {
    if (!text) {
        return false;
    }
    // Depends on whether an editor window is open now, so the answer can change between calls.
    // Without one the question falls through to the fixed list, which does not hold it.
    if (canSizeWindow && std::string_view(text) == kCanDoSizeWindow) {
        return true;
    }
    constexpr std::string_view kAnswersYes[] = {"sendVstEvents", "sendVstMidiEvent",
                                                "sendVstTimeInfo", "startStopProcess"};
    const std::string_view asked(text);
    return std::ranges::any_of(kAnswersYes, [&](std::string_view yes) { return asked == yes; });
}

}  // namespace

// Saving the former context lets scopes nest: when an inner load ends, the outer one is current
// again, also when an exception leaves the scope. The variable is per thread, so a scope must end
// on the thread that opened it.
HostContext::LoadingScope::LoadingScope(HostContext& context) : previous(loadingContext) {
    loadingContext = &context;
}

HostContext::LoadingScope::~LoadingScope() { loadingContext = previous; }

VstIntPtr VST_CALL HostContext::callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                         VstIntPtr value, void* ptr, float opt) {
    // The loading context comes before effect->user, because attach() fills that field only after
    // the entry function has returned.
    HostContext* context = loadingContext;
    if (!context && effect && effect->user) {
        context = static_cast<HostContext*>(effect->user);
    }
    if (!context) {
        context = &fallbackContext();
    }
    return context->answer(effect, opcode, index, value, ptr, opt);
}

// The effect keeps a bare pointer to this context, so the context must stay at its address for as
// long as the plug-in may call back.
void HostContext::attach(AEffect* effect) {
    aeffect = effect;
    effect->user = this;
}

void HostContext::setTransport(std::int64_t frame, bool playing) noexcept {
    // The flag accumulates until timeInfo() reports it: a start and a stop between two queries
    // still show as a change. A jump in position alone does not raise it.
    transportChanged = transportChanged || playing != transportPlaying;
    position = frame;
    transportPlaying = playing;
}

// Returns a pointer to a member that the next call overwrites, and clears the change flag, so each
// change is reported once. At frame 110250, 44100 Hz and 120 BPM this gives 2.5 s, quarter 5 and a
// bar start at quarter 4.
const VstTimeInfo* HostContext::timeInfo() noexcept {
    const double seconds = static_cast<double>(position) / currentRate;
    VstTimeInfo info{};
    info.samplePos = static_cast<double>(position);
    info.sampleRate = currentRate;
    info.nanoSeconds = seconds / kSecondsPerNano;
    info.tempo = tempoMap ? tempoMap->bpmAt(seconds) : 120.0;
    // Seconds times tempo is right only for a steady tempo, so with a map the position comes from
    // the map.
    info.ppqPos = tempoMap ? tempoMap->quartersAt(seconds) : seconds * info.tempo / 60.0;
    info.barStartPos = std::floor(info.ppqPos / kQuartersPerBar) * kQuartersPerBar;
    info.timeSigNumerator = kQuartersPerBar;
    info.timeSigDenominator = 4;
    info.flags =
        kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    if (transportPlaying) {
        info.flags |= kVstTransportPlaying;
    }
    if (transportChanged) {
        info.flags |= kVstTransportChanged;
    }
    transportChanged = false;
    timeRecord = info;
    return &timeRecord;
}

VstIntPtr HostContext::answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float /*opt*/) {
    switch (opcode) {
    case audioMasterVersion:
        return kHostVersion;
    case audioMasterCurrentId: {
        // Before attach() a call without an effect finds neither pointer and gets 0.
        const AEffect* known = effect ? effect : aeffect;
        return known ? known->uniqueID : 0;
    }
    case audioMasterGetTime:
        return reinterpret_cast<VstIntPtr>(timeInfo());
    case audioMasterGetSampleRate:
        // The cast drops any fraction of the rate; the time record carries it in full.
        return static_cast<VstIntPtr>(currentRate);
    case audioMasterGetBlockSize:
        return largestBlock;
    case audioMasterGetVendorString:
        copyHostString(ptr, kHostVendor);
        return 1;
    case audioMasterGetProductString:
        copyHostString(ptr, kHostProduct);
        return 1;
    case audioMasterGetVendorVersion:
        return kHostVendorVersion;
    case audioMasterGetCurrentProcessLevel:
        // Every render of this host runs as fast as it can, never against a clock.
        return kVstProcessLevelOffline;
    case audioMasterCanDo:
        return hostCanDo(static_cast<const char*>(ptr), static_cast<bool>(windowSizer)) ? 1 : 0;
    case audioMasterSizeWindow: {
        // index is the width, value the height; a size that does not fit an int is refused.
        const bool fits = index > 0 && value > 0 && value <= INT32_MAX;
        // The size is tested first, so the narrowing cast cannot lose bits, and the sizer is
        // tested before the call, because calling an empty std::function throws.
        return fits && windowSizer && windowSizer(index, static_cast<int>(value)) ? 1 : 0;
    }
    default:
        return 0;
    }
}

}  // namespace Host
