#include "host/validate/ValidateKnownFaults.h"

#include "platform/vst2/Vst2Abi.h"

namespace Host {

namespace {

constexpr std::int32_t kAmsynthId = fourCharCode('a', 'm', 's', 'y');

} // namespace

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

} // namespace Host
