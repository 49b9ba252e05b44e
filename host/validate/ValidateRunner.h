// Runs the validation suite on one plug-in. Each check runs in a child process of its own (on
// POSIX systems), so that a plug-in that crashes or hangs fails that check and the suite goes on.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/validate/ValidateReport.h"

namespace Host {

struct ValidateOptions {
    static constexpr double kDefaultTimeout = 60.0;  // seconds per check

    std::string plugin;
    bool json = false;
    bool quick = false;                // fewer instances, sweep steps and programs
    bool inProcess = false;            // no child processes (for debuggers); a crash ends the run
    std::vector<std::string> only;     // run only the checks with these names (empty: all)
    double timeout = kDefaultTimeout;  // seconds one check may take
};

// Runs the checks (load first) and calls `onResult` after each one.
ValidateReport runValidation(const ValidateOptions& options,
                             const std::function<void(const CheckResult&)>& onResult = {});

// The `validate` subcommand: writes the report (lines as they come, or JSON at the end) and
// throws HostError when a check failed. Throws UsageError for an unknown check name.
void runValidate(const ValidateOptions& options, std::ostream& out);

// The names of all checks, in order ("load" first).
std::vector<std::string> validateCheckNames();

}  // namespace Host
