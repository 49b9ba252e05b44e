/*
 * Keeps the override in one file-level pointer that is not owned, so it must be replaced before
 * its source dies.
 */
#include "platform/toolkit/PointerInput.h"

namespace {

PointerInput* installed = nullptr;

}  // namespace

PointerInput* installedPointerInput() { return installed; }

void installPointerInput(PointerInput* input) { installed = input; }
