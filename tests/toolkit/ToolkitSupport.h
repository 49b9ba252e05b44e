// A frame without a window, a listener that records, and strips of solid frames for the
// controls under test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/CControl.h"
#include "platform/toolkit/CFrame.h"
#include "platform/toolkit/ScriptedPointer.h"

struct Heard {
    long tag;
    float value;
};

class RecordingListener : public CControlListener {
public:
    void valueChanged(CDrawContext*, CControl* control) override {
        heard.push_back({control->getTag(), control->getValue()});
    }
    std::vector<Heard> heard;
};

// A vertical strip of frames, frame i filled with grey level 10 * i.
inline Image solidStrip(int width, int frameHeight, int frames) {
    Image img(width, frameHeight * frames);
    for (int i = 0; i < frames; ++i) {
        const auto level = static_cast<std::uint8_t>(10 * i);
        img.fill(CRect(0, i * frameHeight, width, (i + 1) * frameHeight),
                 CColor{level, level, level});
    }
    return img;
}

inline int frameShown(const Image& img, int x, int y) { return img.at(x, y).red / 10; }

class FrameTest : public ::testing::Test {
protected:
    ScriptedPointer mouse;
    CFrame frame{CRect(0, 0, 200, 200), nullptr, nullptr};
    RecordingListener listener;
};
