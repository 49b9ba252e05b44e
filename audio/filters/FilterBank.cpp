/*
 * Builds one filter object per FilterType when the bank is constructed, then maps the model's
 * current choice to a type, so that changing type later only picks another pointer and allocates
 * nothing.
 */
#include "audio/filters/FilterBank.h"

#include "audio/filters/Chamberlin12dB.h"
#include "audio/filters/Moog4Pole.h"
#include "audio/filters/OnePole.h"
#include "model/Parameters.h"
#include "model/SynthModel.h"

namespace Audio {

FilterBank::FilterBank(const SynthModel& model, std::int32_t filterNumber)
    : model(model), filterNumber(filterNumber) {
    // The enum value is the array index. byType() dereferences its entry without a null check, so
    // a new FilterType needs its object created here.
    const auto at = [this](FilterType type) -> std::unique_ptr<Filter>& {
        return filters[static_cast<int>(type)];
    };
    at(FilterType::Off) = std::make_unique<Filter>(model, filterNumber);
    at(FilterType::OnePoleLP) = std::make_unique<OnePoleLP>(model, filterNumber);
    at(FilterType::OnePoleHP) = std::make_unique<OnePoleHP>(model, filterNumber);
    at(FilterType::Chamberlin12dBLP) = std::make_unique<Chamberlin12dBLP>(model, filterNumber);
    at(FilterType::Chamberlin12dBHP) = std::make_unique<Chamberlin12dBHP>(model, filterNumber);
    at(FilterType::Chamberlin12dBBP) = std::make_unique<Chamberlin12dBBP>(model, filterNumber);
    at(FilterType::Chamberlin12dBPeak) = std::make_unique<Chamberlin12dBPeak>(model, filterNumber);
    at(FilterType::Chamberlin12dBNotch) =
        std::make_unique<Chamberlin12dBNotch>(model, filterNumber);
    at(FilterType::Moog24dBLP) = std::make_unique<Moog4PoleLP>(model, filterNumber);
}

FilterBank::~FilterBank() = default;

FilterType FilterBank::currentType() const noexcept {
    // "Filter1 Type" for slot 0, "Filter2 Type" for slot 1.
    const int type = model.readChoice(index(Param::Filter1Type) + filterNumber);
    // Keeps the array index in range: a choice of 9 or -1 reads as Off, whose operations leave the
    // buffers untouched.
    return (type >= 0 && type < kNumFilterTypes) ? static_cast<FilterType>(type) : FilterType::Off;
}

}  // namespace Audio
