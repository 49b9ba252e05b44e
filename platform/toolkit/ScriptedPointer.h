// A mouse for tests and headless runs: a list of states (buttons held, cursor in screen pixels;
// kEscapeKey among the buttons holds Escape) played one per turn of the idle cycle. After the
// last state nothing is held and the cursor stays where it was. While installed, every frame reads
// it (see PointerInput).
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/toolkit/PointerInput.h"

class ScriptedPointer : public PointerInput {
public:
    struct Step {
        long buttons;
        CPoint position;
    };

    ScriptedPointer();
    ~ScriptedPointer() override;
    ScriptedPointer(const ScriptedPointer&) = delete;
    ScriptedPointer& operator=(const ScriptedPointer&) = delete;

    // Replaces the script; the first step is the state at the press that starts it.
    void play(std::vector<Step> steps);
    // Helpers that append: hold buttons at a point, move with the same buttons, let go.
    ScriptedPointer& press(long held, CPoint at);
    ScriptedPointer& moveTo(CPoint at);
    ScriptedPointer& release();
    // Keeps the current state for more turns.
    ScriptedPointer& hold(int count);

    long buttons() override;
    CPoint screenPosition() override;
    void tick() override;
    bool alive() override { return next < steps.size(); }
    bool escapeHeld() override;

    // Turns of the idle cycle seen so far; any thread.
    std::size_t turns() const { return ticks.load(std::memory_order_relaxed); }

private:
    std::vector<Step> steps;
    std::size_t next = 0;  // the step in force
    std::atomic<std::size_t> ticks{0};
    CPoint last;  // position once the script has ended
    PointerInput* previous = nullptr;
};
