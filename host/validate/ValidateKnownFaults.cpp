/*
 * Answers from fixed tables whether a listed fault accounts for a check's result, and whether a
 * plug-in is one of the instruments expected to sound on notes. Fault entries come from two small
 * builders, one keyed by name and ID, the other by vendor string, and are gathered into a table on
 * first use. A lookup narrows by check name, then identity, then the text of the faults found, and
 * returns a pointer into that table. The entries view string literals and constants with static
 * storage, so nothing they refer to goes away while the program runs.
 */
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

// LSP 1.2.5's plug-ins (lsp-plugins-vst), grouped by the code that fails in them (valgrind shows
// one place in the library for each group).
struct LspPlugin {
    std::string_view effectName;
    std::int32_t uniqueId;
};
// A row added here is enough to give another plug-in its entry: buildTable walks the array and
// pairs each row with this group's reason and the crash pattern.
constexpr LspPlugin kLspDelayCompensators[] = {
    {"Delay Compensator Mono", fourCharCode('j', 'a', 'v', '8')},
    {"Delay Compensator Stereo", fourCharCode('q', 'p', 'w', 'r')},
    {"Delay Compensator x2 Stereo", fourCharCode('f', 'w', 'd', '3')},
};
// Kept apart from the delay compensators because this group gets a different reason text; the
// check name and the crash pattern are the same for both.
constexpr LspPlugin kLspSamplers[] = {
    {"Sampler Mono", fourCharCode('c', 'a', '4', 'r')},
    {"Sampler Stereo", fourCharCode('k', 'j', 'w', '3')},
    {"Multi-Sampler x12 Stereo", fourCharCode('c', 'l', 'r', 's')},
    {"Multi-Sampler x12 DirectOut", fourCharCode('7', 'z', 'k', 'j')},
    {"Multi-Sampler x24 Stereo", fourCharCode('v', 'i', 's', 'l')},
    {"Multi-Sampler x24 DirectOut", fourCharCode('v', 'i', 'm', 'j')},
    {"Multi-Sampler x48 Stereo", fourCharCode('h', 'n', 'j', '4')},
    {"Multi-Sampler x48 DirectOut", fourCharCode('b', 'l', 'y', 'i')},
};
constexpr std::string_view kLspDelayCompensatorOverrun =
    "blocks of 8192 frames, announced with effSetBlockSize, overrun a buffer of its own "
    "(valgrind: an invalid write just past a block of 16704 to 16896 bytes, from the same place "
    "inside lsp-plugins-vst2-1.2.5.so in each delay compensator), and the process crashes or "
    "aborts";
constexpr std::string_view kLspSamplerOverrun =
    "blocks of 8192 frames, announced with effSetBlockSize, overrun a buffer of its own "
    "(valgrind: an invalid write just past a block of 32768 or 65536 bytes, from the same place "
    "inside lsp-plugins-vst2-1.2.5.so in each sampler), and the process crashes or aborts";
// What the check sees of those overruns: the process dies (any other failure stays one).
constexpr std::string_view kCrashAt8192 = "crashed: signal [0-9]+ \\(.*\\) at: blocks of 8192";

// The vendor strings of the plug-ins that Debian 12 builds with DPF (DISTRHO Plugin Framework)
// 1.6, package dpf-plugins-vst: DISTRHO's own, falkTX's and his ports of others' plug-ins.
constexpr std::string_view kDpfVendors[] = {"DISTRHO", "falkTX", "Martin Eastwood, falkTX",
                                            "Sean Bolton, falkTX", "ndc Plugs"};

// Leaves the vendor list empty and relies on a non-empty effectName, since that is what makes
// ofMaker() false. Without a faultPattern the entry accounts for whatever the named check finds in
// this plug-in.
KnownFault pluginFault(std::string_view effectName, std::int32_t uniqueId, std::string_view check,
                       std::string_view reason, std::string_view faultPattern = {}) {
    return {effectName, uniqueId, {}, check, reason, faultPattern};
}

// The empty name marks the entry as a maker's, and the ID of 0 is a filler that isOf does not
// compare. The pattern has no default here, unlike in pluginFault, so a maker's entry cannot leave
// it out by oversight. The span does not own the vendors, so the array passed in must outlive the
// table.
KnownFault makerFault(std::span<const std::string_view> vendors, std::string_view check,
                      std::string_view reason, std::string_view faultPattern) {
    return {{}, 0, vendors, check, reason, faultPattern};
}

bool isOf(const KnownFault& fault, const PluginIdentity& plugin) {
    // The maker case has to be decided first, because such an entry has no name or ID to compare.
    // Vendors are compared as whole strings: "falkTX" does not cover "Sean Bolton, falkTX", which
    // is why the list holds both.
    if (fault.ofMaker()) {
        return std::find(fault.vendors.begin(), fault.vendors.end(), plugin.vendor) !=
               fault.vendors.end();
    }
    return fault.effectName == plugin.effectName && fault.uniqueId == plugin.uniqueId;
}

// Decides on the fault texts alone; the caller has already matched the check and the plug-in. One
// fault that does not fit the pattern is enough to reject the entry, so a new fault is not hidden
// behind a known one.
bool explains(const KnownFault& fault, const std::vector<std::string>& faults) {
    if (fault.faultPattern.empty()) {
        return true;
    }
    // Compiled on every call that gets this far, which is rare: findKnownFault tests the check
    // name and the identity first.
    const std::regex pattern(fault.faultPattern.begin(), fault.faultPattern.end());
    // With an empty fault list all_of is true, so a lookup made for a passing check finds
    // patterned entries as well. regex_match needs the whole text to fit, so extra words before or
    // after the known message make it a different fault.
    return std::all_of(faults.begin(), faults.end(),
                       [&](const std::string& f) { return std::regex_match(f, pattern); });
}

// Order matters only between entries of the same kind that fit the same plug-in and check, where
// the first one wins. Each entry names a single check, so a fault that shows in both the program
// and the bank chunk check needs two entries with the same reason.
std::vector<KnownFault> buildTable() {
    // amsynth 1.13 as Debian ships it (/usr/lib/vst/amsynth_vst.so).
    std::vector<KnownFault> table = {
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
    };
    // LSP 1.2.5 as Debian 12 ships it (lsp-plugins-vst, /usr/lib/vst/lsp-plugins/).
    for (const LspPlugin& p : kLspDelayCompensators) {
        // The pattern limits the entry to the process dying at this step. "crashed: signal 11
        // (Segmentation fault) at: blocks of 8192" fits; the same crash at another block size, or
        // a fault about the sound, does not and stays a failure.
        table.push_back(pluginFault(p.effectName, p.uniqueId, "block-size-8192",
                                    kLspDelayCompensatorOverrun, kCrashAt8192));
    }
    for (const LspPlugin& p : kLspSamplers) {
        table.push_back(pluginFault(p.effectName, p.uniqueId, "block-size-8192", kLspSamplerOverrun,
                                    kCrashAt8192));
    }
    return table;
}

}  // namespace

const std::vector<KnownFault>& knownFaults() {
    // Built once, on the first call, and not changed afterwards, so the entry pointers given out
    // by findKnownFault stay valid. Initialisation of a local static is thread-safe.
    static const std::vector<KnownFault> table = buildTable();
    return table;
}

const KnownFault* findKnownFault(const PluginIdentity& plugin, std::string_view check,
                                 const std::vector<std::string>& faults) {
    // Two passes over the same table, the plug-in's own entries (false) and then the makers'
    // (true), so the preference does not depend on table order. An own entry whose pattern does
    // not fit the faults is passed over, and a maker's entry can still account for them.
    for (bool maker : {false, true}) {
        for (const KnownFault& fault : knownFaults()) {
            // The cheap comparisons come first; explains, which may compile a regex, runs only for
            // an entry that already fits the check and the plug-in.
            if (fault.ofMaker() == maker && fault.check == check && isOf(fault, plugin) &&
                explains(fault, faults)) {
                return &fault;
            }
        }
    }
    return nullptr;
}

const std::vector<KnownInstrument>& knownInstruments() {
    // An entry here makes a plug-in's silence on notes count as a failure, so it belongs only if a
    // fresh instance sounds without loading anything first.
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
        // The ID is compared as well as the name, so another plug-in that happens to share a name
        // is not held to this entry.
        if (instrument.effectName == effectName && instrument.uniqueId == uniqueId) {
            return &instrument;
        }
    }
    return nullptr;
}

}  // namespace Host
