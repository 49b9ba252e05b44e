// An instance whose editor could not be built: it loads, plays and keeps its state like any
// other, and tells the host it has no editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "PluginHost.h"
#include "plugin/Vornalux.h"

namespace {

constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;

// An instance created while editors fail to build.
std::unique_ptr<PluginHost> editorless() {
    Vornalux::forceEditorFailureForTesting(true);
    auto host = std::make_unique<PluginHost>();
    Vornalux::forceEditorFailureForTesting(false);
    return host;
}

// Sets enumerated values that change the sound and the tables, then plays a chord.
std::vector<float> playEdited(const PluginHost& host) {
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(effMainsChanged, 0, 1);
    host.dispatch(effSetProgram, 0, 5);
    host.setParam(0, 8.5f / 13);   // "saw"
    host.setParam(1, 3.5f / 13);   // "wavetable 2"
    host.setParam(3, 11.5f / 12);  // "24dB lp"
    host.setParam(14, 0.3f);       // "2"
    host.setParam(15, 1.0f);       // "cubic, bandlimited"
    std::vector<float> left, right;
    host.render({{kNoteOn, 48, 100, 0}, {kNoteOn, 67, 80, 31}}, 2048, left, right);
    std::vector<float> all = left;
    host.render({{kNoteOff, 48, 0, 0}, {kNoteOff, 67, 0, 0}}, 2048, left, right);
    all.insert(all.end(), left.begin(), left.end());
    all.insert(all.end(), right.begin(), right.end());
    return all;
}

TEST(Editorless, InstanceLoadsAndReportsNoEditor) {
    const auto made = editorless();
    const PluginHost& host = *made;
    ASSERT_NE(host.effect(), nullptr);
    EXPECT_EQ(host.effect()->flags & effFlagsHasEditor, 0);
    EXPECT_NE(host.effect()->flags & effFlagsIsSynth, 0);
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    ERect* rect = nullptr;
    EXPECT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 0);
    host.dispatch(effEditIdle);
    host.dispatch(effEditClose);
    EXPECT_EQ(host.dispatch(effVendorSpecific, 0x73744341, 0x57686565, nullptr, 1.0f), 0);

    PluginHost withEditor;
    EXPECT_NE(withEditor.effect()->flags & effFlagsHasEditor, 0) << "the hook was left set";
}

TEST(Editorless, DecodesPlaysAndKeepsStateAsWithAnEditor) {
    const auto made = editorless();
    const PluginHost& host = *made;
    PluginHost withEditor;
    ASSERT_NE(host.effect(), nullptr);
    const std::vector<float> sound = playEdited(host);
    EXPECT_GT(*std::max_element(sound.begin(), sound.end()), 0.01f);
    EXPECT_EQ(sound, playEdited(withEditor));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(host.paramDisplay(i), withEditor.paramDisplay(i)) << i;
    }
    EXPECT_EQ(host.paramDisplay(3), "24dB lp");
    EXPECT_EQ(host.paramDisplay(15), "cubic, bandlimited");

    // A bank saved with an editor loads into the instance without one and back.
    void* data = nullptr;
    const auto size = withEditor.dispatch(effGetChunk, 0, 0, &data);
    std::vector<unsigned char> bank(static_cast<unsigned char*>(data),
                                    static_cast<unsigned char*>(data) + size);
    ASSERT_EQ(host.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bank.size()), bank.data()), 1);
    ASSERT_EQ(host.dispatch(effGetChunk, 0, 0, &data), size);
    EXPECT_EQ(std::memcmp(data, bank.data(), bank.size()), 0);
}

}  // namespace
