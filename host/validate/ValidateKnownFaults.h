// What the validation suite knows about particular plug-ins: their faults (a failed check listed
// here for the plug-in is reported as an expected failure, with the reason why it fails), and the
// instruments known to sound on notes (whose silence is always judged).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

// Who a plug-in says it is.
struct PluginIdentity {
    std::string_view effectName;  // as effGetEffectName answers
    std::string_view vendor;      // as effGetVendorString answers
    std::int32_t uniqueId = 0;    // the record's unique ID
};

// A fault of one plug-in (name and ID both match), or one that a maker's framework gives all its
// plug-ins (the vendor string is one of `vendors`, and the name is empty).
struct KnownFault {
    std::string_view effectName;
    std::int32_t uniqueId = 0;
    std::span<const std::string_view> vendors;
    std::string_view check;   // name of the check the plug-in fails
    std::string_view reason;  // what the plug-in does wrong
    // When not empty, the entry explains a failure only if every fault the check found matches
    // this pattern (ECMAScript, the whole text): any other fault stays a failure. A maker's entry
    // always has one.
    std::string_view faultPattern;

    bool ofMaker() const { return effectName.empty(); }
};

// The whole table.
const std::vector<KnownFault>& knownFaults();
// The entry that explains a failure of `check` with these faults (or, with none, a pass) of this
// plug-in, or null: the plug-in's own entry first, then its maker's.
const KnownFault* findKnownFault(const PluginIdentity& plugin, std::string_view check,
                                 const std::vector<std::string>& faults = {});

// An instrument known to sound on a note, and only on notes, with the state a fresh instance has.
// Another instrument that sounds no note is taken to need material that no host gives a fresh
// instance (a sampler's samples), and another plug-in that sounds with no note played to be no
// instrument driven by notes (a generator): the checks do not judge the silence of the one, nor
// whether the other falls silent after a note-off. One listed here fails them.
struct KnownInstrument {
    std::string_view effectName;  // as effGetEffectName answers
    std::int32_t uniqueId;        // the record's unique ID
    std::string_view why;         // what makes it sound on notes
};

const std::vector<KnownInstrument>& knownInstruments();
// The entry for this plug-in, or null. Name and ID must both match.
const KnownInstrument* findKnownInstrument(std::string_view effectName, std::int32_t uniqueId);

}  // namespace Host
