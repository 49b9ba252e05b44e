#include "host/ValidateStep.h"

namespace Host {

namespace {

thread_local std::string currentStep; // per thread: a check may play instances on several
StepSink stepSink = nullptr;          // set before the check starts, read only after

} // namespace

void markStep(const std::string& step) {
    currentStep = step;
    if (stepSink)
        stepSink(step);
}

const std::string& lastStep() { return currentStep; }

void resetStep() { currentStep.clear(); }

void setStepSink(StepSink sink) { stepSink = sink; }

} // namespace Host
