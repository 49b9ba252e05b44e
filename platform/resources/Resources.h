// The module's own resources: the factory bank and the editor's bitmaps, found by type and id.
// Linux answers from bytes built into the module, Windows from the module's Win32 resources.
#pragma once

#include <cstddef>

struct ResourceBytes {
    const unsigned char* data;  // null when the resource is absent
    std::size_t size;
};

// Resource types the module carries.
inline constexpr const char* kBankResourceType = "VST_BANK";
inline constexpr int kFactoryBankId = 200;

// Any thread; the bytes live as long as the module.
ResourceBytes findResource(const char* type, int id) noexcept;
