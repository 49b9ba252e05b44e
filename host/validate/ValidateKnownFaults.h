// Faults of particular plug-ins that the validation suite knows about: a failed check listed
// here for the plug-in is reported as an expected failure, with the reason why it fails.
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

}  // namespace Host
