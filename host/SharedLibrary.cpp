/*
 * Loads a native module by path and looks up its exported symbols, through LoadLibraryA and
 * GetProcAddress on Windows and dlopen and dlsym elsewhere. A failed load throws from the
 * constructor, so symbol() works on a non-null handle.
 */
#include "host/SharedLibrary.h"

#include <filesystem>

#include "host/HostError.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace Host {

SharedLibrary::SharedLibrary(const std::string& path) {
    // An absolute path keeps the loader from searching its library path for a bare name.
    std::error_code ignored;
    const std::string full = std::filesystem::absolute(path, ignored).string();
#ifdef _WIN32
    handle_ = reinterpret_cast<void*>(LoadLibraryA(full.c_str()));
    if (!handle_)
        throw HostError(path + " is not a loadable module (Windows error " +
                        std::to_string(GetLastError()) + ")");
#else
    // RTLD_NOW resolves the module's undefined functions here, so an unresolved one fails the load
    // instead of a later call.
    handle_ = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = dlerror();
        throw HostError(path + " is not a loadable module: " + (reason ? reason : "unknown"));
    }
#endif
}

void* SharedLibrary::symbol(const char* name) const {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

} // namespace Host
