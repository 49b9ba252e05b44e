/*
 * Collects the validation checks into one list and holds the helpers they share. Some helpers
 * drive a rig, queuing notes and then rendering block by block until the passage ends or the rig
 * reports a fault. Others turn what was found into text: the faults of a check, the first
 * difference between two recordings, a parameter's name. None of them keeps state of its own; it
 * stays in the rig or the list passed in.
 */
#include "host/validate/ValidateChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "host/validate/ValidateGuard.h"
#include "host/validate/ValidateRig.h"

namespace Host {

std::vector<ValidateCheck> validateChecks() {
    std::vector<ValidateCheck> checks;
    addLifecycleChecks(checks);
    addQueryChecks(checks);
    addAudioChecks(checks);
    addStateChecks(checks);
    addProcessChecks(checks);
    return checks;
}

// The remark is used only on a pass. A failure's reason quotes the first kShown faults, so kShown
// + 2 of them end in " (and 2 more)", while the outcome itself carries the full list.
CheckOutcome FaultList::outcome(std::string remark) const {
    if (all.empty()) {
        return CheckOutcome::pass(std::move(remark));
    }
    std::string reason;
    for (std::size_t i = 0; i < std::min(all.size(), kShown); ++i) {
        reason += (i == 0 ? "" : "; ") + all[i];
    }
    if (all.size() > kShown) {
        reason += " (and " + std::to_string(all.size() - kShown) + " more)";
    }
    CheckOutcome failure = CheckOutcome::fail(reason);
    failure.faults = all;
    return failure;
}

// Valid indices come first, then the odd ones: a count of 3 gives 0, 1, 2, -1, the lowest value,
// 3, 4 and the highest.
std::vector<VstInt32> probeIndices(VstInt32 count) {
    std::vector<VstInt32> indices;
    constexpr VstInt32 kHuge = std::numeric_limits<VstInt32>::max();
    constexpr VstInt32 kMostNegative = std::numeric_limits<VstInt32>::min();
    const VstInt32 odds[] = {-1, kMostNegative, count, count + 1, kHuge};
    // A negative count is raised to 0 here, as the cast would turn it into a huge size.
    indices.reserve(static_cast<std::size_t>(std::max(count, 0)) + std::size(odds));
    for (VstInt32 i = 0; i < count; ++i) {
        indices.push_back(i);
    }
    for (VstInt32 odd : odds) {
        indices.push_back(odd);
    }
    return indices;
}

// Both frames count from the start of the passage and become offsets in the block they fall in.
// With blocks of 512, a release at 11025 falls in the block from 10752, at offset 273, and a total
// of 22050 ends with a block of 34 frames. The block size must be positive or the loop would not
// advance.
bool playChord(ValidateRig& rig, VstInt32 block, std::int64_t onFrame, std::int64_t offFrame,
               std::int64_t total, ProcessCall call, Prefill prefill) {
    for (std::int64_t start = 0; start < total && rig.ok(); start += block) {
        const auto frames = static_cast<VstInt32>(std::min<std::int64_t>(block, total - start));
        if (onFrame >= start && onFrame < start + frames) {
            rig.chordOn(static_cast<VstInt32>(onFrame - start));
        }
        if (offFrame >= start && offFrame < start + frames) {
            rig.chordOff(static_cast<VstInt32>(offFrame - start));
        }
        rig.render(frames, call, prefill);
    }
    return rig.ok();
}

bool playPassage(ValidateRig& rig, ProcessCall call, Prefill prefill) {
    const double rate = rig.plugin().host().sampleRate();
    return playChord(rig, kPassageBlock, 0, std::llround(kSecondsHeld * rate),
                     std::llround(kSecondsPassage * rate), call, prefill);
}

// Exact, with no tolerance; an empty result means no difference was found. Only outputs that both
// rigs have are compared, and the first one that differs is reported.
std::string compareRecordings(const ValidateRig& a, const ValidateRig& b) {
    const int outputs = std::min(a.effectOutputs(), b.effectOutputs());
    for (int c = 0; c < outputs; ++c) {
        const std::vector<float>& x = a.recorded(c);
        const std::vector<float>& y = b.recorded(c);
        if (x.size() != y.size()) {
            return "output " + std::to_string(c) + " has " + std::to_string(x.size()) +
                   " frames against " + std::to_string(y.size());
        }
        // The length stands for "no difference yet", since no frame has that index.
        std::size_t first = x.size();
        double largest = 0.0;
        for (std::size_t f = 0; f < x.size(); ++f) {
            const double d = std::fabs(static_cast<double>(x[f]) - static_cast<double>(y[f]));
            if (d > 0.0 && first == x.size()) {
                first = f;
            }
            largest = std::max(largest, d);
        }
        if (first < x.size()) {
            return "output " + std::to_string(c) + " differs from frame " + std::to_string(first) +
                   " on, by up to " + formatNumber(largest);
        }
    }
    return {};
}

std::string guardedText(Plugin& plugin, VstInt32 opcode, VstInt32 index) {
    GuardedBuffer buffer(Plugin::kStringBufferSize);
    plugin.dispatch(opcode, index, 0, buffer.data());
    return buffer.text();
}

// Gives "parameter 3 (Cutoff)", or just "parameter 3" when the plug-in returns an empty name.
std::string parameterLabel(ValidateRig& rig, VstInt32 index) {
    const std::string name = guardedText(rig.plugin(), effGetParamName, index);
    return "parameter " + std::to_string(index) + (name.empty() ? "" : " (" + name + ")");
}

std::string formatNumber(double value) {
    char text[32];
    // Six significant digits with no trailing zeros: 0.05 stays "0.05" and 1.0 becomes "1".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace Host
