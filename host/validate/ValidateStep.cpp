#include "host/validate/ValidateStep.h"

#include <algorithm>
#include <cstddef>

namespace Host {

namespace {

// Per thread, since a check may play instances on several. A plain character array: with the
// mingw-w64 runtime a thread_local that has a destructor can be destroyed after its storage is
// freed when the thread ends.
constexpr std::size_t kStepRoom = 512;
thread_local char currentStep[kStepRoom];
StepSink stepSink = nullptr;  // set before the check starts, read only after

}  // namespace

void markStep(const std::string& step) {
    const std::size_t kept = std::min(step.size(), kStepRoom - 1);
    step.copy(currentStep, kept);
    currentStep[kept] = '\0';
    if (stepSink) {
        stepSink(step);
    }
}

std::string lastStep() { return currentStep; }

void resetStep() { currentStep[0] = '\0'; }

void setStepSink(StepSink sink) { stepSink = sink; }

}  // namespace Host
