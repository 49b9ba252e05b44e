#include "host/core/SharedLibrary.h"

#include <filesystem>

#include "host/io/FileIo.h"
#include "host/core/HostError.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace Host {

#ifdef _WIN32
namespace {

// The system's text for an error code, without its closing line break.
std::string windowsErrorText(DWORD error) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "unknown reason" : message;
}

}  // namespace
#endif

SharedLibrary::SharedLibrary(const std::string& path) {
    // An absolute path keeps the loader from searching its library path for a bare name.
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::absolute(pathFromArgument(path), ignored);
#ifdef _WIN32
    // The plug-in's own folder is searched first for the DLLs it needs.
    handle = reinterpret_cast<void*>(
        LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!handle) {
        const DWORD error = GetLastError();
        throw HostError(path + " is not a loadable module: " + windowsErrorText(error) +
                        " (Windows error " + std::to_string(error) + ")");
    }
#else
    handle = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        throw HostError(path + " is not a loadable module: " + (reason ? reason : "unknown"));
    }
#endif
}

void* SharedLibrary::symbol(const char* name) const {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

}  // namespace Host
