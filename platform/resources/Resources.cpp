#include "platform/resources/Resources.h"

#ifdef _WIN32

#include <windows.h>

#include <cstring>

namespace {

// An address inside this module, so that the lookup finds the plug-in's own resources and not
// those of the host that loaded it.
void moduleAnchor() {}

}  // namespace

ResourceBytes findResource(const char* type, int id) noexcept {
    if (type == nullptr) return {nullptr, 0};
    HMODULE module = nullptr;
    const DWORD flags =
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExA(flags, reinterpret_cast<LPCSTR>(&moduleAnchor), &module)) {
        return {nullptr, 0};
    }
    // Pictures are standard bitmaps (RT_BITMAP); every other type is one of our named types.
    constexpr WORD kStandardBitmapType = 2;
    const LPCSTR resourceType =
        std::strcmp(type, "BITMAP") == 0 ? MAKEINTRESOURCEA(kStandardBitmapType) : type;
    HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(id), resourceType);
    if (info == nullptr) return {nullptr, 0};
    HGLOBAL loaded = LoadResource(module, info);
    if (loaded == nullptr) return {nullptr, 0};
    const void* data = LockResource(loaded);
    const DWORD size = SizeofResource(module, info);
    if (data == nullptr || size == 0) return {nullptr, 0};
    return {static_cast<const unsigned char*>(data), static_cast<std::size_t>(size)};
}

#else

#include <cstring>

#include "platform/resources/EmbeddedResources.h"

// The bytes were built into the module: a linear search of a table of a few entries.
ResourceBytes findResource(const char* type, int id) noexcept {
    if (type == nullptr) return {nullptr, 0};
    for (std::size_t i = 0; i < kNumEmbeddedResources; ++i) {
        const EmbeddedResource& r = kEmbeddedResources[i];
        if (r.id == id && std::strcmp(r.type, type) == 0) return {r.data, r.size};
    }
    return {nullptr, 0};
}

#endif
