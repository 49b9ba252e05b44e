// The DLL as Windows loads it: its resources hold the build's compiled factory bank, and the
// plug-in finds them in its own module. This test program carries no resources of its own, so a
// lookup in the wrong module would come back empty.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/resources/Resources.h"
#include "platform/vst2/Vst2Abi.h"

namespace {

// The sizes add up exactly: 160 header bytes, 4 more, then 32 records of 5164 bytes make 165412.
// Changing one of them means changing the total too.
constexpr std::size_t kBankFileSize = 165412;
constexpr std::size_t kBankFileHeaderSize = 160;  // header before the bank chunk
constexpr std::size_t kProgramSize = 5164;
constexpr std::size_t kNameOffset = 4;  // in a program record, after its tag
constexpr std::size_t kNameSize = 24;
constexpr int kNumPrograms = 32;

using Entry = AEffect*(VST_CALL*)(audioMasterCallback);

// The host's side of the conversation: the version request gets 2400 and every other opcode gets
// 0.
VstIntPtr VST_CALL answerVersion(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// A file that cannot be opened yields an empty vector, which the size check in SetUp turns into a
// failure.
std::vector<unsigned char> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ModuleResources : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but TearDown still runs, hence its null check.
    void SetUp() override {
        module = LoadLibraryA(VORNALUX_MODULE_PATH);
        ASSERT_NE(module, nullptr) << "Windows error " << GetLastError();
        bankFile = readFile(VORNALUX_FACTORY_BANK_PATH);
        ASSERT_EQ(bankFile.size(), kBankFileSize) << VORNALUX_FACTORY_BANK_PATH;
    }
    void TearDown() override {
        if (module != nullptr) FreeLibrary(module);
    }

    HMODULE module = nullptr;
    std::vector<unsigned char> bankFile;
};

TEST_F(ModuleResources, FactoryBankResourceIsTheCompiledBank) {
    HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(kFactoryBankId), kBankResourceType);
    ASSERT_NE(info, nullptr) << "no VST_BANK 200 in the DLL";
    const DWORD size = SizeofResource(module, info);
    const void* bytes = LockResource(LoadResource(module, info));
    ASSERT_NE(bytes, nullptr);
    // Equal sizes are required first: memcmp reads size bytes from both sides and would run past
    // bankFile if the resource were longer.
    ASSERT_EQ(size, bankFile.size());
    EXPECT_EQ(std::memcmp(bytes, bankFile.data(), size), 0);
}

TEST_F(ModuleResources, PluginStartsWithTheFactoryPrograms) {
    ASSERT_EQ(FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kFactoryBankId),
                            kBankResourceType),
              nullptr)
        << "the test program itself must carry no factory bank";
    void* address = reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain"));
    auto entry = reinterpret_cast<Entry>(address);
    ASSERT_NE(entry, nullptr);
    AEffect* effect = entry(&answerVersion);
    ASSERT_NE(effect, nullptr);
    for (int p = 0; p < kNumPrograms; ++p) {
        // Program 0's name starts at 160 + 4 + 0 + 4 = 168, program 1's at 168 + 5164 = 5332.
        const std::size_t at = kBankFileHeaderSize + 4 + kProgramSize * p + kNameOffset;
        const char* stored = reinterpret_cast<const char*>(&bankFile[at]);
        // The length is capped at the field's 24 bytes, so a name that fills it without a
        // terminator does not run on into the data behind it.
        const std::string expected(stored, strnlen(stored, kNameSize));
        char name[64] = {};
        // A mismatch is not fatal, so the remaining programs are still checked and effClose is
        // still sent.
        EXPECT_EQ(effect->dispatcher(effect, effGetProgramNameIndexed, p, 0, name, 0.0f), 1);
        EXPECT_EQ(std::string(name), expected) << "program " << p;
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
