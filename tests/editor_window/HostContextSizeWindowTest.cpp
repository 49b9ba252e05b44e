// The host callback's window sizing: audioMasterSizeWindow and the "sizeWindow" capability are
// answered yes only while an editor window can follow, and the size reaches that window.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "host/core/HostContext.h"

namespace Host {
namespace {

// Sends HostContext::answer the same opcodes a plug-in would and checks both the 0 or 1 that comes
// back and the size handed to a recording callback. Each test builds its own SizerRig, so no
// callback or recorded size carries over between tests.
constexpr char kSizeWindow[] = "sizeWindow";

struct SizerRig {
    HostContext context;
    std::optional<std::pair<int, int>> asked;  // the last size the window was given
    bool accepts = true;

    void attachWindow() {
        // The callback captures this, so the rig must not be copied or moved once a window is
        // attached.
        context.setWindowSizer([this](int width, int height) {
            // The size is recorded before the verdict, so an empty asked proves that the callback
            // never ran, not merely that it refused.
            asked = std::pair{width, height};
            return accepts;
        });
    }
    VstIntPtr sizeWindow(VstInt32 width, VstIntPtr height) {
        return context.answer(nullptr, audioMasterSizeWindow, width, height, nullptr, 0.0f);
    }
    VstIntPtr canDo(const char* text) {
        return context.answer(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>(text), 0.0f);
    }
};

TEST(HostContextSizeWindow, RefusedWithoutAWindow) {
    SizerRig rig;
    EXPECT_EQ(rig.canDo(kSizeWindow), 0);
    EXPECT_EQ(rig.sizeWindow(640, 480), 0);
}

TEST(HostContextSizeWindow, ResizesTheOpenWindowWidthFromIndexHeightFromValue) {
    SizerRig rig;
    rig.attachWindow();
    EXPECT_EQ(rig.canDo(kSizeWindow), 1);
    EXPECT_EQ(rig.sizeWindow(640, 480), 1);
    ASSERT_TRUE(rig.asked);
    EXPECT_EQ(*rig.asked, (std::pair{640, 480}));
}

TEST(HostContextSizeWindow, AWindowThatCannotFollowAnswersNo) {
    SizerRig rig;
    rig.attachWindow();
    rig.accepts = false;
    EXPECT_EQ(rig.sizeWindow(640, 480), 0);
}

TEST(HostContextSizeWindow, BrokenSizesNeverReachTheWindow) {
    struct Case {
        VstInt32 width;
        VstIntPtr height;
    };
    // In a 64-bit build the last height, 2^40, has 32 zero low bits, so narrowing it to int before
    // checking would hide the real value.
    const Case cases[] = {
        {0, 480}, {640, 0}, {-1, 480}, {640, -5}, {640, static_cast<VstIntPtr>(INT64_C(1) << 40)}};
    for (const Case& c : cases) {
        SizerRig rig;
        rig.attachWindow();
        EXPECT_EQ(rig.sizeWindow(c.width, c.height), 0) << c.width << " x " << c.height;
        EXPECT_FALSE(rig.asked) << c.width << " x " << c.height;
    }
}

TEST(HostContextSizeWindow, ClosedWindowIsForgotten) {
    SizerRig rig;
    rig.attachWindow();
    rig.context.setWindowSizer({});
    EXPECT_EQ(rig.canDo(kSizeWindow), 0);
    EXPECT_EQ(rig.sizeWindow(640, 480), 0);
    EXPECT_FALSE(rig.asked);
}

}  // namespace
}  // namespace Host
