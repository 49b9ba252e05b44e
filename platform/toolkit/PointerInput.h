// Where the toolkit reads the mouse during its modal loops: the buttons and modifier keys held
// now and the cursor position in screen pixels. A system window answers from the system; a test
// installs a scripted source that every frame then reads instead.
#pragma once

#include "platform/toolkit/Geometry.h"

// Button and modifier bits of getMouseButtons.
enum CButton : long {
    kLButton = 1 << 0,
    kMButton = 1 << 1,
    kRButton = 1 << 2,
    kShift = 1 << 3,
    kControl = 1 << 4,
    kAlt = 1 << 5,
};
inline constexpr long kAnyButton = kLButton | kMButton | kRButton;
inline constexpr long kAnyModifier = kShift | kControl | kAlt;
// Escape held, in a scripted step only: buttons() leaves it out, escapeHeld() reports it.
inline constexpr long kEscapeKey = 1 << 6;

class PointerInput {
public:
    virtual ~PointerInput() = default;
    virtual long buttons() = 0;
    virtual CPoint screenPosition() = 0;
    // One turn of the idle cycle has passed (a loop waiting for the mouse calls it each turn).
    virtual void tick() {}
    // False when no further input can arrive; a loop waiting for a press then gives up.
    virtual bool alive() { return true; }
    // The Escape key is held now (an open pop-up list closes on it).
    virtual bool escapeHeld() { return false; }
};

// The source that overrides every window's own, or null. User-interface thread.
PointerInput* installedPointerInput();
void installPointerInput(PointerInput* input);
