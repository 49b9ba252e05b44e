// The built module as a host loads it: both entry names are exported and give working instances.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <string>

#include "platform/vst2/Vst2Abi.h"

namespace {

using Entry = AEffect* (*)(audioMasterCallback);

VstIntPtr VST_CALL answerVersion(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Opening a module and finding a name in it, as a host on this system does. Like most hosts,
// the test keeps the module loaded until the process ends.
#ifdef _WIN32
void* openModule(const char* path) { return reinterpret_cast<void*>(LoadLibraryA(path)); }
void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
std::string loaderError() { return "Windows error " + std::to_string(GetLastError()); }
#else
void* openModule(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
std::string loaderError() { return dlerror(); }
#endif

class Module : public ::testing::Test {
protected:
    void SetUp() override {
        handle = openModule(VORNALUX_MODULE_PATH);
        ASSERT_NE(handle, nullptr) << loaderError();
    }
    void* handle = nullptr;
};

TEST_F(Module, ExportsBothEntryNames) {
    for (const char* name : {"VSTPluginMain", "main"}) {
        auto entry = reinterpret_cast<Entry>(findSymbol(handle, name));
        ASSERT_NE(entry, nullptr) << name;
        AEffect* effect = entry(&answerVersion);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->magic, kEffectMagic);
        EXPECT_EQ(effect->numParams, 52);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
}

}  // namespace
