// The step a validation check is at, passed on as it changes so that a crash of the plug-in can
// be reported with what the check was doing at the time.
#pragma once

#include <string>

namespace Host {

// Names what the check is about to do; it is kept, and handed to the sink when one is set.
void markStep(const std::string& step);
// The last step marked on this thread since the last reset (empty when none; at most 511
// bytes of it are kept).
std::string lastStep();
void resetStep();

using StepSink = void (*)(const std::string& step);
// Installs the receiver of the steps (the runner's child process sets one); null removes it.
void setStepSink(StepSink sink);

}  // namespace Host
