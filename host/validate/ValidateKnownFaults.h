// What the validation suite knows about particular plug-ins: their faults (a failed check listed
// here for the plug-in is reported as an expected failure, with the reason why it fails), and the
// instruments known to sound on notes (whose silence is always judged).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Host {

struct KnownFault {
    std::string_view effectName;  // as effGetEffectName answers
    std::int32_t uniqueId;        // the record's unique ID
    std::string_view check;       // name of the check the plug-in fails
    std::string_view reason;      // what the plug-in does wrong
};

// The whole table.
const std::vector<KnownFault>& knownFaults();
// The entry for this plug-in and check, or null. Name and ID must both match.
const KnownFault* findKnownFault(std::string_view effectName, std::int32_t uniqueId,
                                 std::string_view check);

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
