// A VstEvents record with room for any number of event pointers (the record declares two).
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

#include "platform/vst2/Vst2Abi.h"

namespace Host {

class EventList {
public:
    explicit EventList(std::size_t capacity)
        : storage(std::make_unique<VstIntPtr[]>(wordsFor(capacity))) {}

    VstEvents* get() { return reinterpret_cast<VstEvents*>(storage.get()); }

private:
    // Pointer-sized words holding the header and max(capacity, 2) event pointers.
    static std::size_t wordsFor(std::size_t capacity) {
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the events array holds pointers
        constexpr std::size_t kPointerBytes = sizeof(VstEvents::events[0]);
        const std::size_t bytes =
            offsetof(VstEvents, events) + kPointerBytes * std::max<std::size_t>(capacity, 2);
        return (bytes + sizeof(VstIntPtr) - 1) / sizeof(VstIntPtr);
    }

    std::unique_ptr<VstIntPtr[]> storage;
};

}  // namespace Host
