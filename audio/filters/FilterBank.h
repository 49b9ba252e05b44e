// The nine filter objects of one filter slot of a voice; the slot's type selects which one runs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "audio/filters/Filter.h"

class SynthModel;

namespace Audio {

class FilterBank {
public:
    FilterBank(const SynthModel& model, std::int32_t filterNumber);
    ~FilterBank();
    FilterBank(const FilterBank&) = delete;
    FilterBank& operator=(const FilterBank&) = delete;

    // The slot's current type as the model holds it, limited to the known types. Audio thread.
    FilterType currentType() const noexcept;
    // The object of the slot's current type. Audio thread.
    Filter& selected() noexcept { return byType(currentType()); }
    Filter& byType(FilterType type) noexcept { return *filters[static_cast<int>(type)]; }

private:
    const SynthModel& model;
    std::int32_t filterNumber;  // 0 first slot ("Filter1 Type"), 1 second slot
    std::array<std::unique_ptr<Filter>, kNumFilterTypes> filters;
};

}  // namespace Audio
