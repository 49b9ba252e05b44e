#include "host/validate/ValidateKnownFaults.h"

#include "platform/vst2/Vst2Abi.h"

namespace Host {

namespace {

constexpr std::int32_t kVornaluxId = fourCharCode('W', 'm', 't', 'r');
constexpr std::int32_t kAmsynthId = fourCharCode('a', 'm', 's', 'y');
constexpr std::int32_t kKarsId = fourCharCode('D', 'K', 'r', 's');
constexpr std::int32_t kNekobiId = fourCharCode('D', 'N', 'e', 'k');
constexpr std::int32_t kMVerbId = fourCharCode('M', 'V', 'r', 'b');
constexpr std::int32_t kThreeBandEqId = fourCharCode('D', '3', 'E', 'Q');
constexpr std::int32_t kPingPongPanId = fourCharCode('D', 'P', 'P', 'P');
constexpr std::int32_t kCompDelayStereoId = fourCharCode('q', 'p', 'w', 'r');

// Every DPF plug-in of Debian 12 (dpf-plugins-vst 1.6) has this one.
constexpr std::string_view kDpfProgramNames =
    "effGetProgramNameIndexed answers 1, with a name, for program numbers that do not exist "
    "(negative ones and those past its last program)";

}  // namespace

const std::vector<KnownFault>& knownFaults() {
    // amsynth 1.13 as Debian ships it (/usr/lib/vst/amsynth_vst.so).
    static const std::vector<KnownFault> table = {
        {"amsynth", kAmsynthId, "query-parameter-names",
         "effGetParamName does not check the index: -1 throws an exception out of the "
         "dispatcher, an index past the last parameter crashes"},
        {"amsynth", kAmsynthId, "query-parameter-labels",
         "effGetParamLabel does not check the index: any index outside 0..40 crashes"},
        {"amsynth", kAmsynthId, "query-parameter-displays",
         "effGetParamDisplay does not check the index: any index outside 0..40 crashes"},
        {"amsynth", kAmsynthId, "parameter-access",
         "setParameter and getParameter do not check the index: any index outside 0..40 "
         "crashes"},
        {"amsynth", kAmsynthId, "program-range",
         "effSetProgram does not check the program number: for one out of range a "
         "std::out_of_range (vector::at) leaves the dispatcher"},
        {"amsynth", kAmsynthId, "state-program-chunk",
         "its chunks hold parameter values as 6-digit decimal text, which does not round-trip "
         "a float: restored values differ in the last bits and so does the audio"},
        {"amsynth", kAmsynthId, "state-bank-chunk",
         "its chunks hold parameter values as 6-digit decimal text, which does not round-trip "
         "a float: restored values differ in the last bits and so does the audio"},
        {"amsynth", kAmsynthId, "state-damaged-chunks",
         "it reads chunks as text and asserts that every parameter name is known "
         "(Preset::getParameter), so a truncated bank chunk aborts the process"},
        // DPF's plug-ins as Debian 12 ships them (dpf-plugins-vst, /usr/lib/vst/*-vst.so).
        {"Kars", kKarsId, "query-program-names", kDpfProgramNames},
        {"Nekobi", kNekobiId, "query-program-names", kDpfProgramNames},
        {"MVerb", kMVerbId, "query-program-names", kDpfProgramNames},
        {"3 Band EQ", kThreeBandEqId, "query-program-names", kDpfProgramNames},
        {"Ping Pong Pan", kPingPongPanId, "query-program-names", kDpfProgramNames},
        {"Nekobi", kNekobiId, "state-program-chunk",
         "a fresh instance does not play what its parameters read: setting Tuning, Cutoff or "
         "Env Mod to the value it reads back changes the sound, so an instance whose host "
         "restores every parameter sounds unlike the one saved"},
        {"Nekobi", kNekobiId, "state-bank-chunk",
         "a fresh instance does not play what its parameters read: setting Tuning, Cutoff or "
         "Env Mod to the value it reads back changes the sound, so an instance whose host "
         "restores every parameter sounds unlike the one saved"},
        {"3 Band EQ", kThreeBandEqId, "state-program-chunk",
         "Low-Mid Freq reads back a value that, set again, moves the crossover by a rounding "
         "step: a restored instance differs from the saved one by about 1e-28 (inaudible)"},
        {"3 Band EQ", kThreeBandEqId, "state-bank-chunk",
         "Low-Mid Freq reads back a value that, set again, moves the crossover by a rounding "
         "step: a restored instance differs from the saved one by about 1e-28 (inaudible)"},
        // LSP 1.2.5 as Debian 12 ships it (lsp-plugins-vst, /usr/lib/vst/lsp-plugins/).
        {"Delay Compensator Stereo", kCompDelayStereoId, "block-size-8192",
         "blocks of 8192 frames, announced with effSetBlockSize, overrun a buffer of its own "
         "(valgrind: an invalid write just past a 16896-byte block inside "
         "lsp-plugins-vst2-1.2.5.so), and the process crashes or aborts"},
    };
    return table;
}

const KnownFault* findKnownFault(std::string_view effectName, std::int32_t uniqueId,
                                 std::string_view check) {
    for (const KnownFault& fault : knownFaults()) {
        if (fault.effectName == effectName && fault.uniqueId == uniqueId && fault.check == check) {
            return &fault;
        }
    }
    return nullptr;
}

const std::vector<KnownInstrument>& knownInstruments() {
    static const std::vector<KnownInstrument> table = {
        {"Vornalux", kVornaluxId, "our own instrument: every program sounds on a note"},
        {"amsynth", kAmsynthId, "amsynth 1.13: a fresh instance's program sounds on a note"},
        {"Kars", kKarsId, "Kars (DPF): a fresh instance plucks a string on every note"},
        {"Nekobi", kNekobiId, "Nekobi (DPF): a fresh instance's oscillator plays every note"},
    };
    return table;
}

const KnownInstrument* findKnownInstrument(std::string_view effectName, std::int32_t uniqueId) {
    for (const KnownInstrument& instrument : knownInstruments()) {
        if (instrument.effectName == effectName && instrument.uniqueId == uniqueId) {
            return &instrument;
        }
    }
    return nullptr;
}

}  // namespace Host
