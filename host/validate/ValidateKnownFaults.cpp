#include "host/validate/ValidateKnownFaults.h"

#include <algorithm>
#include <regex>

#include "platform/vst2/Vst2Abi.h"

namespace Host {

namespace {

constexpr std::int32_t kVornaluxId = fourCharCode('W', 'm', 't', 'r');
constexpr std::int32_t kAmsynthId = fourCharCode('a', 'm', 's', 'y');
constexpr std::int32_t kKarsId = fourCharCode('D', 'K', 'r', 's');
constexpr std::int32_t kNekobiId = fourCharCode('D', 'N', 'e', 'k');
constexpr std::int32_t kThreeBandEqId = fourCharCode('D', '3', 'E', 'Q');
constexpr std::int32_t kCompDelayStereoId = fourCharCode('q', 'p', 'w', 'r');

// The vendor strings of the plug-ins that Debian 12 builds with DPF (DISTRHO Plugin Framework)
// 1.6, package dpf-plugins-vst: DISTRHO's own, falkTX's and his ports of others' plug-ins.
constexpr std::string_view kDpfVendors[] = {"DISTRHO", "falkTX", "Martin Eastwood, falkTX",
                                            "Sean Bolton, falkTX", "ndc Plugs"};

KnownFault pluginFault(std::string_view effectName, std::int32_t uniqueId, std::string_view check,
                       std::string_view reason) {
    return {effectName, uniqueId, {}, check, reason, {}};
}

KnownFault makerFault(std::span<const std::string_view> vendors, std::string_view check,
                      std::string_view reason, std::string_view faultPattern) {
    return {{}, 0, vendors, check, reason, faultPattern};
}

bool isOf(const KnownFault& fault, const PluginIdentity& plugin) {
    if (fault.ofMaker()) {
        return std::find(fault.vendors.begin(), fault.vendors.end(), plugin.vendor) !=
               fault.vendors.end();
    }
    return fault.effectName == plugin.effectName && fault.uniqueId == plugin.uniqueId;
}

bool explains(const KnownFault& fault, const std::vector<std::string>& faults) {
    if (fault.faultPattern.empty()) {
        return true;
    }
    const std::regex pattern(fault.faultPattern.begin(), fault.faultPattern.end());
    return std::all_of(faults.begin(), faults.end(),
                       [&](const std::string& f) { return std::regex_match(f, pattern); });
}

}  // namespace

const std::vector<KnownFault>& knownFaults() {
    // amsynth 1.13 as Debian ships it (/usr/lib/vst/amsynth_vst.so).
    static const std::vector<KnownFault> table = {
        pluginFault("amsynth", kAmsynthId, "query-parameter-names",
                    "effGetParamName does not check the index: -1 throws an exception out of the "
                    "dispatcher, an index past the last parameter crashes"),
        pluginFault("amsynth", kAmsynthId, "query-parameter-labels",
                    "effGetParamLabel does not check the index: any index outside 0..40 crashes"),
        pluginFault("amsynth", kAmsynthId, "query-parameter-displays",
                    "effGetParamDisplay does not check the index: any index outside 0..40 crashes"),
        pluginFault("amsynth", kAmsynthId, "parameter-access",
                    "setParameter and getParameter do not check the index: any index outside 0..40 "
                    "crashes"),
        pluginFault("amsynth", kAmsynthId, "program-range",
                    "effSetProgram does not check the program number: for one out of range a "
                    "std::out_of_range (vector::at) leaves the dispatcher"),
        pluginFault(
            "amsynth", kAmsynthId, "state-program-chunk",
            "its chunks hold parameter values as 6-digit decimal text, which does not round-trip "
            "a float: restored values differ in the last bits and so does the audio"),
        pluginFault(
            "amsynth", kAmsynthId, "state-bank-chunk",
            "its chunks hold parameter values as 6-digit decimal text, which does not round-trip "
            "a float: restored values differ in the last bits and so does the audio"),
        pluginFault("amsynth", kAmsynthId, "state-damaged-chunks",
                    "it reads chunks as text and asserts that every parameter name is known "
                    "(Preset::getParameter), so a truncated bank chunk aborts the process"),
        // DPF's plug-ins as Debian 12 ships them (dpf-plugins-vst, /usr/lib/vst/*-vst.so). The
        // first fault is the framework's, in every one of them; it explains the check's failure
        // only when that is all the check found.
        makerFault(kDpfVendors, "query-program-names",
                   "a fault of DPF 1.6's VST 2 wrapper, in every plug-in built with it (those of "
                   "DISTRHO, falkTX and ndc Plugs in Debian 12): effGetProgramNameIndexed answers "
                   "1, and a name, for program numbers that do not exist (negative ones and those "
                   "past the last program)",
                   "effGetProgramNameIndexed index -?[0-9]+ answers 1 for a program that does "
                   "not exist"),
        pluginFault(
            "Nekobi", kNekobiId, "state-program-chunk",
            "a fresh instance does not play what its parameters read: setting Tuning, Cutoff or "
            "Env Mod to the value it reads back changes the sound, so an instance whose host "
            "restores every parameter sounds unlike the one saved"),
        pluginFault(
            "Nekobi", kNekobiId, "state-bank-chunk",
            "a fresh instance does not play what its parameters read: setting Tuning, Cutoff or "
            "Env Mod to the value it reads back changes the sound, so an instance whose host "
            "restores every parameter sounds unlike the one saved"),
        pluginFault(
            "3 Band EQ", kThreeBandEqId, "state-program-chunk",
            "Low-Mid Freq reads back a value that, set again, moves the crossover by a rounding "
            "step: a restored instance differs from the saved one by about 1e-28 (inaudible)"),
        pluginFault(
            "3 Band EQ", kThreeBandEqId, "state-bank-chunk",
            "Low-Mid Freq reads back a value that, set again, moves the crossover by a rounding "
            "step: a restored instance differs from the saved one by about 1e-28 (inaudible)"),
        // LSP 1.2.5 as Debian 12 ships it (lsp-plugins-vst, /usr/lib/vst/lsp-plugins/).
        pluginFault(
            "Delay Compensator Stereo", kCompDelayStereoId, "block-size-8192",
            "blocks of 8192 frames, announced with effSetBlockSize, overrun a buffer of its own "
            "(valgrind: an invalid write just past a 16896-byte block inside "
            "lsp-plugins-vst2-1.2.5.so), and the process crashes or aborts"),
    };
    return table;
}

const KnownFault* findKnownFault(const PluginIdentity& plugin, std::string_view check,
                                 const std::vector<std::string>& faults) {
    for (bool maker : {false, true}) {
        for (const KnownFault& fault : knownFaults()) {
            if (fault.ofMaker() == maker && fault.check == check && isOf(fault, plugin) &&
                explains(fault, faults)) {
                return &fault;
            }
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
