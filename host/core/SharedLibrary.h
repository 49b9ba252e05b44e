// A loaded shared object (dlopen) or DLL (LoadLibrary) and symbol look-up in it.
#pragma once

#include <string>

namespace Host {

class SharedLibrary {
public:
    // Loads the module; throws HostError with the loader's reason when it is not loadable.
    explicit SharedLibrary(const std::string& path);
    // The module stays mapped: plug-ins often leave threads or registrations that outlive it.
    ~SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Address of an exported function, or null.
    void* symbol(const char* name) const;

private:
    void* handle = nullptr;
};

}  // namespace Host
