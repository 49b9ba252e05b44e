// Checks of the instance lifecycle: many instances in a row, several at once on threads, and the
// suspend/resume cycle with set-up changes between.
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "host/core/HostError.h"
#include "host/validate/ValidateChecks.h"
#include "host/validate/ValidateRig.h"

namespace Host {

namespace {

constexpr int kSerialInstances = 50;
constexpr int kSerialInstancesQuick = 10;
constexpr int kParallelInstances = 4;
constexpr int kParallelRounds = 3;
constexpr int kParallelRoundsQuick = 1;
constexpr int kMainsCycles = 10;
constexpr double kChangedRate = 48000.0;
constexpr VstInt32 kChangedBlock = 128;

// Lets a number of threads go on together once all have arrived. Not std::latch: the libstdc++
// of mingw-w64 (no futex there) can miss a latch's wake-up and leave a thread waiting for ever.
class StartGate {
public:
    // The count must equal the number of threads that will arrive; with fewer, those waiting stay
    // blocked. A gate serves once, as the count is not restored after it opens.
    explicit StartGate(int count) : waiting(count) {}

    void arriveAndWait() {
        std::unique_lock lock(mutex);
        // The count changes under the lock, which a waiting thread gives up only inside wait, so
        // the last arrival's notification cannot slip in between another thread's decrement and
        // its wait. The last thread goes straight on, and the predicate covers spurious wake-ups.
        if (--waiting == 0) {
            open.notify_all();
            return;
        }
        open.wait(lock, [this] { return waiting == 0; });
    }

private:
    std::mutex mutex;
    std::condition_variable open;
    int waiting;
};

// What identifies an instance's record; every instance of one module must show the same.
struct RecordShape {
    VstInt32 uniqueId, numParams, numPrograms, numInputs, numOutputs, flags;
    bool operator==(const RecordShape&) const = default;
};

RecordShape shapeOf(const AEffect& e) {
    return {e.uniqueID, e.numParams, e.numPrograms, e.numInputs, e.numOutputs, e.flags};
}

CheckOutcome instancesSerial(const ValidateTarget& target) {
    const int count = target.quick ? kSerialInstancesQuick : kSerialInstances;
    FaultList faults;
    RecordShape first{};
    // The rig lives for one pass of the loop, so each instance is gone before the next is created.
    // The loop ends after the first instance with a fault, which may add two: a differing record
    // and the rig's own.
    for (int i = 0; i < count && faults.empty(); ++i) {
        ValidateRig rig(target.path, {.announcedBlock = kPassageBlock});
        rig.setContext("instance " + std::to_string(i + 1));
        const RecordShape shape = shapeOf(rig.effect());
        if (i == 0) {
            first = shape;
        } else if (!(shape == first)) {
            faults.add("instance " + std::to_string(i + 1) +
                       " reports another record (ID, counts or flags) than the first");
        }
        rig.chordOn(0);
        rig.render(kPassageBlock);
        rig.chordOff(0);
        rig.render(kPassageBlock);
        if (!rig.ok()) {
            faults.add(rig.fault());
        }
    }
    return faults.outcome(std::to_string(count) + " instances");
}

CheckOutcome instancesParallel(const ValidateTarget& target) {
    // Two instances in a row first: when they sound alike, instances on threads must too.
    std::unique_ptr<ValidateRig> reference;
    // Stays false when two instances played in turn already differ, as with free-running
    // oscillators or noise. Threaded instances are then checked for errors only, since a
    // difference in sound would prove nothing.
    bool deterministic = false;
    {
        auto a = std::make_unique<ValidateRig>(target.path,
                                               RigSettings{.announcedBlock = kPassageBlock});
        ValidateRig b(target.path, {.announcedBlock = kPassageBlock});
        a->setRecording(true);
        b.setRecording(true);
        playPassage(*a);
        playPassage(b);
        if (!a->ok()) {
            return CheckOutcome::fail(a->fault());
        }
        deterministic = compareRecordings(*a, b).empty();
        // Only the first rig is kept, as the recording that every round is compared with; the
        // second is destroyed at the end of this block, before the threads start.
        reference = std::move(a);
    }

    FaultList faults;
    const int rounds = target.quick ? kParallelRoundsQuick : kParallelRounds;
    for (int round = 0; round < rounds && faults.empty(); ++round) {
        // Each thread writes only its own slot of rigs and errors, so these need no lock, and the
        // main thread reads them only after the joins.
        std::unique_ptr<ValidateRig> rigs[kParallelInstances];
        std::string errors[kParallelInstances];
        StartGate start(kParallelInstances);
        std::thread threads[kParallelInstances];
        for (int t = 0; t < kParallelInstances; ++t) {
            // The index is captured by value because the loop goes on changing it while the
            // threads run; the rest, captured by reference, outlives them thanks to the joins.
            threads[t] = std::thread([&, t] {
                start.arriveAndWait();  // all instances open at the same moment
                // An exception that escaped a thread's function would end the whole process
                // through std::terminate, so it is turned into text for the main thread to report.
                try {
                    rigs[t] = std::make_unique<ValidateRig>(
                        target.path, RigSettings{.announcedBlock = kPassageBlock});
                    rigs[t]->setContext("thread " + std::to_string(t + 1));
                    rigs[t]->setRecording(true);
                    playPassage(*rigs[t]);
                    // Closed on its own thread too, while the others may still play.
                    if (rigs[t]->ok()) {
                        rigs[t]->closePlugin();
                    }
                } catch (const std::exception& e) {
                    errors[t] = e.what();
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int t = 0; t < kParallelInstances; ++t) {
            const std::string where =
                "round " + std::to_string(round + 1) + ", thread " + std::to_string(t + 1);
            // Must be tested before the rig is touched: if the constructor threw, rigs[t] is still
            // null.
            if (!errors[t].empty()) {
                faults.add(where + ": " + errors[t]);
            } else if (!rigs[t]->ok()) {
                faults.add(rigs[t]->fault());
            } else if (deterministic) {
                const std::string difference = compareRecordings(*reference, *rigs[t]);
                if (!difference.empty()) {
                    faults.add(where + ": sounds unlike an instance played alone: " + difference);
                }
            }
        }
    }
    return faults.outcome(std::to_string(kParallelInstances) + " at once, " +
                          std::to_string(rounds) + (rounds == 1 ? " round" : " rounds") +
                          (deterministic ? "" : "; output varies between instances, not compared"));
}

CheckOutcome mainsCycle(const ValidateTarget& target) {
    // Announces 512 frames, so the 256-frame blocks of the first run fit within it.
    ValidateRig rig(target.path, {.announcedBlock = kChangedBlock * 4});
    rig.setContext("first run");
    // The chord starts at frame 0 and, with -1, gets no note-off, so it is still held after these
    // 1024 frames when the plug-in is suspended and set up anew.
    playChord(rig, kPassageBlock, 0, -1, std::int64_t{kPassageBlock} * 4);
    Plugin& plugin = rig.plugin();
    // Rate and block size are changed only while the plug-in is suspended, and it is resumed
    // before the next render.
    plugin.suspend();
    plugin.setSampleRate(kChangedRate);
    plugin.setBlockSize(kChangedBlock);
    plugin.resume();
    rig.setContext("after a change of rate and block size");
    // Sends the note-off missing from the first run, at frame 0, then renders 1024 frames in
    // blocks of the new size.
    playChord(rig, kChangedBlock, -1, 0, std::int64_t{kChangedBlock} * 8);
    rig.setContext("suspend and resume between blocks");
    for (int i = 0; i < kMainsCycles && rig.ok(); ++i) {
        plugin.suspend();
        plugin.resume();
        rig.render(kChangedBlock);
    }
    rig.setContext("after the cycles");
    // Clears the peak left by the earlier runs; otherwise their sound would hide a plug-in that
    // has gone silent after the cycles.
    rig.resetPeak();
    // Holds the chord for 2048 frames, about 43 ms at 48 kHz, and renders 1024 more after the
    // release.
    playChord(rig, kChangedBlock, 0, std::int64_t{kChangedBlock} * 16,
              std::int64_t{kChangedBlock} * 24);
    std::string remark;
    // Silence is considered only when nothing else went wrong and only for an instrument. If it is
    // not to be judged, the check passes with a remark saying so.
    if (rig.ok() && rig.isSynth() && rig.peak() < ValidateRig::kAudible) {
        if (judgesSilence(target, rig)) {
            rig.addFault("silent when played after resuming");
        } else {
            remark = kSilenceNotJudged;
        }
    }
    return rig.ok() ? CheckOutcome::pass(remark) : CheckOutcome::fail(rig.fault());
}

}  // namespace

void addLifecycleChecks(std::vector<ValidateCheck>& checks) {
    checks.push_back({"instances-serial", instancesSerial});
    checks.push_back({"instances-parallel", instancesParallel});
    checks.push_back({"mains-cycle", mainsCycle});
}

}  // namespace Host
