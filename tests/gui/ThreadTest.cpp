#include <atomic>
#include <chrono>
#include <thread>

#include "GuiFixture.h"

namespace {

using EditorThreads = GuiTest;

// The host sets parameters on its own thread while the user-interface thread draws: every value
// lands in its control, and the last one set is the one shown.
TEST_F(EditorThreads, ParametersFromAnotherThreadMeetTheIdleCycle) {
    CFrame& frame = openWindow();
    std::atomic<bool> done{false};
    constexpr int kRounds = 300;
    std::thread host([&] {
        for (int r = 0; r < kRounds; ++r) {
            const float v = static_cast<float>(r % 100) / 99.0f;
            effect->setParameter(index(Param::Osc1Volume), v);
            effect->setParameter(index(Param::Lfo1Type), v);
            effect->setParameter(index(Param::Eg1Sustain), 1.0f - v);
        }
        effect->setParameter(index(Param::Osc1Volume), 1.0f);
        done.store(true);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The user-interface thread idles as a host's does, with a pause between calls.
    while (!done.load() && std::chrono::steady_clock::now() < deadline) {
        gui->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    host.join();
    gui->idle();
    EXPECT_EQ(gui->knob(index(Param::Osc1Volume))->getValue(), 1.0f);
    const CRect k = gui->knob(index(Param::Osc1Volume))->getViewSize();
    EXPECT_EQ(frame.backBuffer().at(k.left + 12, k.top + 3),
              gui->bitmap(109)->image().at(12, 59 * 25 + 3));
    EXPECT_EQ(gui->menu(index(Param::Lfo1Type))->getCurrent(),
              decodeChoice(ChoiceList::D, model->storedParam(index(Param::Lfo1Type))).position);
}

}  // namespace
