// The built module as a host loads it: both entry names are exported and give working instances.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/vst2/Vst2Abi.h"

namespace {

using Entry = AEffect* (*)(audioMasterCallback);

VstIntPtr VST_CALL answerVersion(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

class Module : public ::testing::Test {
protected:
    void SetUp() override {
        handle = dlopen(VORNALUX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override {
        if (handle != nullptr) dlclose(handle);
    }
    void* handle = nullptr;
};

TEST_F(Module, ExportsBothEntryNames) {
    for (const char* name : {"VSTPluginMain", "main"}) {
        auto entry = reinterpret_cast<Entry>(dlsym(handle, name));
        ASSERT_NE(entry, nullptr) << name;
        AEffect* effect = entry(&answerVersion);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->magic, kEffectMagic);
        EXPECT_EQ(effect->numParams, 52);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
}

}  // namespace
