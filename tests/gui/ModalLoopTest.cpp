// The editor closed while a control's modal loop runs: from the host's other thread, and from
// inside the loop itself (a host that closes the editor while answering one of its calls).
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "GuiFixture.h"
#include "gui/ModMatrix.h"
#include "gui/Wavetable.h"

namespace {

constexpr int kLongHold = 200000;  // turns the script would last were the loop not ended

struct Target {
    std::string name;
    CPoint at;
    bool listOpen;  // released at once: the loop waits with an open list for a click
};

class ModalLoopTest : public GuiTest {
protected:
    std::vector<Target> targets() const {
        const CRect box = gui->modBox(0)->getViewSize();
        return {
            {"knob", centre(gui->knob(index(Param::MasterVolume))->getViewSize()), false},
            {"wavetable area", {300, 60}, false},
            {"route start handle", {box.left + 18, box.top + 128}, false},
            {"toolbar button", centre(gui->toolButton(0)->getViewSize()), false},
            {"option menu list", centre(gui->menu(0)->getViewSize()), true},
            {"route source list", {box.left + 40, box.top + 137}, true},
        };
    }
    static void script(ScriptedPointer& mouse, const Target& t) {
        mouse.play({});
        mouse.press(kLButton, t.at);
        if (t.listOpen) mouse.release();
        mouse.hold(kLongHold);
    }
    // The press as a system window delivers it: inside the frame's use.
    void deliver(const CPoint& at) {
        AEffGUIEditor::FrameUse use(gui);
        gui->getFrame()->mouseDown(at);
    }
    void closeByHost() { effect->dispatcher(effEditClose, 0, 0, nullptr, 0.0f); }
};

TEST_F(ModalLoopTest, CloseFromAnotherThreadEndsTheLoopAndWaitsForIt) {
    // The loop waits at turn 20 until the host thread is about to close, so a host thread the
    // system keeps waiting cannot let the script run out on its own.
    struct GatedPointer : ScriptedPointer {
        std::atomic<bool> closing{false};
        void tick() override {
            ScriptedPointer::tick();
            if (turns() == 20) {
                while (!closing.load()) std::this_thread::yield();
            }
        }
    };
    for (const Target& t : targets()) {
        openWindow();
        GatedPointer mouse;
        script(mouse, t);
        std::atomic<bool> closed{false};
        std::thread host([&] {
            while (mouse.turns() < 20) std::this_thread::yield();
            mouse.closing.store(true);
            closeByHost();
            closed.store(true);
        });
        deliver(t.at);
        host.join();
        EXPECT_TRUE(closed.load()) << t.name;
        EXPECT_LT(mouse.turns(), static_cast<std::size_t>(kLongHold)) << t.name;
        EXPECT_EQ(gui->getFrame(), nullptr) << t.name;
        // Nothing of the loop is left behind: the editor opens again and takes presses.
        openWindow();
        EXPECT_EQ(gui->getFrame()->getNbViews(), 16 + 2 * 36 + 12 + 1 + 4 + 1) << t.name;
        gui->close();
    }
}

// Closed from inside the loop, the frame stays until the press has unwound, then goes.
TEST_F(ModalLoopTest, CloseFromInsideTheLoopReleasesTheFrameAfterIt) {
    struct ClosingPointer : ScriptedPointer {
        VornaluxGui* gui = nullptr;
        bool frameLivedOn = true;
        void tick() override {
            ScriptedPointer::tick();
            if (turns() == 10) {
                gui->close();
                frameLivedOn = gui->getFrame() != nullptr;
            }
        }
    };
    for (const Target& t : targets()) {
        openWindow();
        ClosingPointer mouse;
        mouse.gui = gui;
        script(mouse, t);
        {
            AEffGUIEditor::FrameUse use(gui);
            gui->getFrame()->mouseDown(t.at);
            EXPECT_NE(gui->getFrame(), nullptr) << t.name;
        }
        EXPECT_TRUE(mouse.frameLivedOn) << t.name;
        EXPECT_LT(mouse.turns(), 20u) << t.name;
        EXPECT_EQ(gui->getFrame(), nullptr) << t.name;
        gui->idle();  // an idle after the close finds no frame
    }
}

// A close with no loop running lets the frame go at once, whatever thread asks.
TEST_F(ModalLoopTest, CloseWithoutALoopIsImmediate) {
    openWindow();
    std::thread host([&] { closeByHost(); });
    host.join();
    EXPECT_EQ(gui->getFrame(), nullptr);
    openWindow();
    closeByHost();
    EXPECT_EQ(gui->getFrame(), nullptr);
}

}  // namespace
