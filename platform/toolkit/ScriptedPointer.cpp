#include "platform/toolkit/ScriptedPointer.h"

#include <utility>

ScriptedPointer::ScriptedPointer() : previous(installedPointerInput()) {
    installPointerInput(this);
}

ScriptedPointer::~ScriptedPointer() { installPointerInput(previous); }

void ScriptedPointer::play(std::vector<Step> newSteps) {
    steps = std::move(newSteps);
    next = 0;
    if (!steps.empty()) last = steps.front().position;
}

ScriptedPointer& ScriptedPointer::press(long held, CPoint at) {
    steps.push_back({held, at});
    return *this;
}

ScriptedPointer& ScriptedPointer::moveTo(CPoint at) {
    const long held = steps.empty() ? 0 : steps.back().buttons;
    steps.push_back({held, at});
    return *this;
}

ScriptedPointer& ScriptedPointer::release() {
    const CPoint at = steps.empty() ? last : steps.back().position;
    steps.push_back({0, at});
    return *this;
}

ScriptedPointer& ScriptedPointer::hold(int count) {
    if (steps.empty()) return *this;
    for (int i = 0; i < count; ++i) steps.push_back(steps.back());
    return *this;
}

long ScriptedPointer::buttons() {
    return next < steps.size() ? steps[next].buttons & ~kEscapeKey : 0;
}

bool ScriptedPointer::escapeHeld() {
    return next < steps.size() && (steps[next].buttons & kEscapeKey) != 0;
}

CPoint ScriptedPointer::screenPosition() {
    if (next < steps.size()) last = steps[next].position;
    return last;
}

void ScriptedPointer::tick() {
    ticks.fetch_add(1, std::memory_order_relaxed);
    if (next < steps.size()) {
        last = steps[next].position;
        ++next;
    }
}
