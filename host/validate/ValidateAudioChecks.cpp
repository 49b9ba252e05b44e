// Checks of the audio path: how a fresh instance answers notes, sample rates, block sizes (and a
// block longer than announced), events at the edges of a block and several in one frame,
// parameter sweeps and program switches while notes sound. Every block rendered is checked by the
// rig (written, finite, below the limit).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "host/validate/ValidateChecks.h"
#include "host/validate/ValidateGuard.h"
#include "host/validate/ValidateRig.h"

namespace Host {

namespace {

constexpr double kRates[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
constexpr VstInt32 kBlockSizes[] = {1, 7, 64, 256, 4096, 8192};
constexpr VstInt32 kRateCheckBlock = 512;
constexpr double kSecondsPlayed = 0.5;  // per rate or block size: held, then as long again
constexpr double kSecondsPlayedQuick = 0.25;
constexpr VstInt32 kShortAnnounced = 256;  // the block size announced before longer blocks come
// Two blocks are longer than the announced 256 frames by a whole factor, and 333 is one that is
// not a multiple of it.
constexpr VstInt32 kLongBlocks[] = {1024, 4096, 333};
constexpr VstInt32 kEdgeBlock = 256;
constexpr int kEdgeNote = 72;
constexpr double kSecondsQuiet = 3.0;  // after a release, the sound has died away by then
// Must stay shorter than kSecondsQuiet, because sameFrame looks for this stretch at the end of it.
constexpr double kSecondsTail = 0.5;   // the stretch that must be quiet at the end
constexpr VstInt32 kSweepBlock = 256;
constexpr int kSweepSteps = 21;  // values 0, 0.05, .. 1
// Both ends count as steps, so 6 values lie 0.2 apart: 0, 0.2, .. 1.
constexpr int kSweepStepsQuick = 6;
constexpr std::size_t kDisplayRoom = 256;
constexpr VstInt32 kProgramBlock = 256;
constexpr int kBlocksPerProgram = 4;
constexpr int kProgramsVisited = 64;
constexpr int kProgramsVisitedQuick = 16;
constexpr int kModulationController = 1;
constexpr int kControllerMiddle = 64;  // a controller value half way
constexpr int kFirstProgramNote = 55;
constexpr int kProgramNoteSpan = 24;
constexpr double kSecondsResponse = 0.25;       // the note-response check's chord, held
constexpr double kSecondsUnplayed = 1.0;        // rendered first, with no note played
// Must stay below kSecondsUnplayed; the difference is the settling time that noteResponse renders
// and ignores.
constexpr double kSecondsUnplayedJudged = 0.5;  // its end, which must be quiet

std::string rateText(double rate) { return std::to_string(static_cast<long>(rate)) + " Hz"; }

std::string silentText(float peak) {
    return "silent: a played chord gives no sound (peak " + formatNumber(peak) + ")";
}

// Whether an instrument whose silence is judged was silent since the rig's peak was last reset;
// `remark` gains the remark of a check that did not judge it.
bool silentWhereJudged(const ValidateTarget& target, const ValidateRig& rig, std::string& remark) {
    // A rig that already has a fault is not judged again, so the first failure is not overlaid
    // with a complaint about silence.
    if (!rig.ok() || !rig.isSynth() || rig.peak() >= ValidateRig::kAudible) {
        return false;
    }
    if (judgesSilence(target, rig)) {
        return true;
    }
    // blockEdges and sameFrame can come here more than once with the same remark, and the search
    // keeps the note from being added twice.
    if (remark.find(kSilenceNotJudged) == std::string::npos) {
        remark += std::string(remark.empty() ? "" : "; ") + kSilenceNotJudged;
    }
    return false;
}

// Ends a check that has played its notes. Silence becomes a rig fault only where it is judged, and
// then any fault, this one or an earlier one from rendering, decides the outcome.
CheckOutcome silentOrFault(const ValidateTarget& target, ValidateRig& rig) {
    std::string remark = "peak " + formatNumber(rig.peak());
    if (silentWhereJudged(target, rig, remark)) {
        rig.addFault(silentText(rig.peak()));
    }
    if (!rig.ok()) {
        return CheckOutcome::fail(rig.fault());
    }
    return CheckOutcome::pass(remark);
}

// Holds a chord for half the time and renders its release for the other half. At 22050 Hz that is
// 11025 frames held out of 22050, or 5512 out of 11024 in a quick run.
CheckOutcome sampleRate(const ValidateTarget& target, double rate) {
    ValidateRig rig(target.path, {.rate = rate, .announcedBlock = kRateCheckBlock});
    rig.setContext(rateText(rate));
    const double seconds = target.quick ? kSecondsPlayedQuick : kSecondsPlayed;
    const auto held = static_cast<std::int64_t>(seconds * rate);
    playChord(rig, kRateCheckBlock, 0, held, 2 * held);
    return silentOrFault(target, rig);
}

CheckOutcome blockSize(const ValidateTarget& target, VstInt32 block) {
    ValidateRig rig(target.path, {.announcedBlock = block});
    rig.setContext("blocks of " + std::to_string(block));
    const double seconds = target.quick ? kSecondsPlayedQuick : kSecondsPlayed;
    // A chord is held for at least two whole blocks, so a large block still has one that starts
    // and ends with the notes down. For blocks of 8192 the hold is never under 16384 frames.
    const auto held = std::max<std::int64_t>(
        static_cast<std::int64_t>(seconds * RigSettings::kDefaultRate), std::int64_t{2} * block);
    playChord(rig, block, 0, held, 2 * held);
    return silentOrFault(target, rig);
}

CheckOutcome longerBlocks(const ValidateTarget& target) {
    const VstInt32 largest = *std::max_element(std::begin(kLongBlocks), std::end(kLongBlocks));
    // The plug-in is told 256 frames while the rig gets room for the largest block that will come,
    // 4096.
    ValidateRig rig(target.path, {.announcedBlock = kShortAnnounced, .capacity = largest});
    for (VstInt32 block : kLongBlocks) {
        rig.setContext("announced " + std::to_string(kShortAnnounced) + ", given " +
                       std::to_string(block));
        // Each size gets one block with the chord held and one with the release half way through,
        // at frame 166 for 333. The peak is not reset between sizes, so silence is judged over all
        // of them together.
        rig.chordOn(0);
        rig.render(block);
        rig.chordOff(block / 2);
        rig.render(block);
    }
    return silentOrFault(target, rig);
}

// Peak of frames [from, to) of output recordings.
float recordedPeak(const ValidateRig& rig, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (int c = 0; c < rig.effectOutputs(); ++c) {
        const std::vector<float>& r = rig.recorded(c);
        // The end is cut to the length of the recording, so a range that reaches past it counts
        // only the frames there are. An effect with no outputs gives 0.
        for (std::size_t f = from; f < std::min(to, r.size()); ++f) {
            peak = std::max(peak, std::fabs(r[f]));
        }
    }
    return peak;
}

CheckOutcome blockEdges(const ValidateTarget& target) {
    ValidateRig rig(target.path, {.announcedBlock = kEdgeBlock});
    // Recording starts before the first render, so that framesRendered() can serve below as an
    // index into the recordings.
    rig.setRecording(true);
    const VstInt32 last = kEdgeBlock - 1;
    // The fraction is dropped: at 44100 Hz, for instance, 3 * 44100 / 256 = 516.8 gives 516
    // blocks.
    const auto quietBlocks =
        static_cast<int>(kSecondsQuiet * RigSettings::kDefaultRate / kEdgeBlock);

    std::string remark;
    rig.setContext("note on at the first frame");
    rig.noteOn(0, kEdgeNote);
    for (int b = 0; b < 4; ++b) {
        rig.render(kEdgeBlock);
    }
    // The rig is new and its peak has not been reset, so this covers the four blocks since the
    // first note on.
    if (silentWhereJudged(target, rig, remark)) {
        rig.addFault("no sound after it");
    }
    rig.setContext("note off at the last frame");
    rig.noteOff(last, kEdgeNote);
    for (int b = 0; b < quietBlocks && rig.ok(); ++b) {
        rig.render(kEdgeBlock);
    }

    // A note at the last frame: it sounds in the blocks after, and when all was quiet before,
    // not before its frame.
    rig.setContext("note on at the last frame");
    const std::size_t start = static_cast<std::size_t>(rig.framesRendered());
    // Peak of the last block before the new note. If the first note still rings there, sound ahead
    // of the event proves nothing, and the test for early sound below is left out.
    const float before = recordedPeak(rig, start - kEdgeBlock, start);
    rig.noteOn(last, kEdgeNote);
    rig.render(kEdgeBlock);
    // Covers frames 0 to 254 of the block and leaves out frame 255, where the note starts and may
    // rightly sound.
    const float early = recordedPeak(rig, start, start + last);
    // Makes the silence test depend on the four blocks that follow alone; the event's own block
    // leaves the note a single frame to sound in.
    rig.resetPeak();
    for (int b = 0; b < 4; ++b) {
        rig.render(kEdgeBlock);
    }
    if (silentWhereJudged(target, rig, remark)) {
        rig.addFault("no sound in the blocks after it");
    } else if (rig.ok() && rig.isSynth() && before < ValidateRig::kAudible &&
               early >= ValidateRig::kAudible) {
        rig.addFault("sound (peak " + formatNumber(early) +
                     ") before the event's frame: deltaFrames not honoured");
    }
    // Not rendered yet: this release at frame 0 goes into the same block as the events at frame
    // 128 below, ahead of them.
    rig.noteOff(0, kEdgeNote);

    // Many events in one frame, of several kinds.
    rig.setContext("several events in one frame");
    const VstInt32 middle = kEdgeBlock / 2;
    // Chord, controller, sysex and a single note all share frame 128. Loudness is not judged from
    // here on; what can fail is the rig's own check of each block.
    rig.chordOn(middle);
    rig.midi(middle, ValidateRig::kControlChange, kModulationController, kControllerMiddle);
    rig.sysex(middle);
    rig.noteOn(middle, kEdgeNote);
    rig.render(kEdgeBlock);
    rig.render(kEdgeBlock);
    rig.chordOff(middle);
    rig.noteOff(middle, kEdgeNote);
    // Puts the controller back to 0 in the frame that releases the notes.
    rig.midi(middle, ValidateRig::kControlChange, kModulationController, 0);
    rig.render(kEdgeBlock);
    return rig.ok() ? CheckOutcome::pass(remark) : CheckOutcome::fail(rig.fault());
}

// Tests that two events in one frame take effect in the order they were sent. Swapped, the first
// pair would leave a note held and the second would cut off the note just started.
CheckOutcome sameFrame(const ValidateTarget& target) {
    ValidateRig rig(target.path, {.announcedBlock = kEdgeBlock});
    rig.setRecording(true);
    const auto quiet = static_cast<std::size_t>(kSecondsQuiet * RigSettings::kDefaultRate);
    const auto tail = static_cast<std::size_t>(kSecondsTail * RigSettings::kDefaultRate);

    std::string remark;
    // On then off in one frame: nothing may keep sounding.
    rig.setContext("note on and off in one frame");
    rig.noteOn(10, kEdgeNote);
    rig.noteOff(10, kEdgeNote);
    rig.renderFrames(static_cast<std::int64_t>(quiet), kEdgeBlock);
    const std::size_t end = static_cast<std::size_t>(rig.framesRendered());
    // Only the last half second of the three rendered is measured, which leaves a normal release
    // 2.5 seconds to fade.
    const float stuck = recordedPeak(rig, end - tail, end);
    if (rig.ok() && stuck >= ValidateRig::kAudible) {
        // Where noteResponse found sound with no note played, lasting sound is no evidence of a
        // stuck note, so it yields a remark and no fault.
        if (target.judge.soundAfterNotes) {
            rig.addFault("still sounding (peak " + formatNumber(stuck) + ") " +
                         formatNumber(kSecondsQuiet) + " s later: a stuck note");
        } else {
            remark = kSoundAfterNotesNotJudged;
        }
    }

    // Off then on in one frame: the note sounds.
    rig.setContext("note off and on in one frame");
    rig.noteOff(10, kEdgeNote);
    rig.noteOn(10, kEdgeNote);
    // Without this reset, a peak left from the first half of the check could hide that the new
    // note is silent.
    rig.resetPeak();
    rig.renderFrames(static_cast<std::int64_t>(tail), kEdgeBlock);
    if (silentWhereJudged(target, rig, remark)) {
        rig.addFault("no sound");
    }
    rig.noteOff(0, kEdgeNote);
    rig.renderFrames(static_cast<std::int64_t>(tail), kEdgeBlock);
    return rig.ok() ? CheckOutcome::pass(remark) : CheckOutcome::fail(rig.fault());
}

// Two kinds of fault are kept apart. A display text that overruns its buffer is collected and the
// sweep goes on, while a rig fault ends the sweep and is reported in place of the collected texts.
CheckOutcome parameterSweep(const ValidateTarget& target) {
    ValidateRig rig(target.path, {.announcedBlock = kSweepBlock});
    AEffect& e = rig.effect();
    const VstInt32 count = e.numParams;
    if (count == 0) {
        return CheckOutcome::pass("no parameters");
    }
    const int steps = target.quick ? kSweepStepsQuick : kSweepSteps;
    FaultList texts;
    for (VstInt32 i = 0; i < count && rig.ok(); ++i) {
        const std::string label = parameterLabel(rig, i);
        // Read before the first change and set again after the last step, so each parameter is
        // swept with the others at their own values.
        const float original = e.getParameter(&e, i);
        rig.chordOn(0);
        for (int s = 0; s < steps && rig.ok(); ++s) {
            // Dividing by steps - 1 makes the last value exactly 1: with 21 steps, s = 20 gives 20
            // / 20.
            const float value = static_cast<float>(s) / static_cast<float>(steps - 1);
            rig.setContext(label + " at " + formatNumber(value));
            e.setParameter(&e, i, value);
            // A new buffer for each step, so an overrun is counted against the value that caused
            // it.
            GuardedBuffer display(kDisplayRoom);
            rig.plugin().dispatch(effGetParamDisplay, i, 0, display.data());
            if (const std::size_t over = display.overrun()) {
                texts.add("effGetParamDisplay of " + label + " at " + formatNumber(value) +
                          " wrote " + std::to_string(over) + " bytes past a 256-byte buffer");
            }
            rig.render(kSweepBlock);
        }
        e.setParameter(&e, i, original);
        rig.setContext(label + " restored");
        // The chord is released and given two blocks before the next parameter starts a new one.
        rig.chordOff(0);
        rig.render(kSweepBlock);
        rig.render(kSweepBlock);
    }
    if (!rig.ok()) {
        return CheckOutcome::fail(rig.fault());
    }
    return texts.outcome(std::to_string(count) + " parameters, " + std::to_string(steps) +
                         " steps each");
}

// A chord sounds through all the switches while a further note changes with each program. A wrong
// answer from effGetProgram is collected and the visits go on; a rig fault ends them.
CheckOutcome programSwitch(const ValidateTarget& target) {
    ValidateRig rig(target.path, {.announcedBlock = kProgramBlock});
    const VstInt32 count = rig.effect().numPrograms;
    if (count == 0) {
        return CheckOutcome::pass("no programs");
    }
    const int visits =
        std::min<int>(count, target.quick ? kProgramsVisitedQuick : kProgramsVisited);
    FaultList faults;
    rig.chordOn(0);
    int previousNote = -1;
    for (int k = 0; k < visits && rig.ok(); ++k) {
        // Spread over the whole range, first and last included.
        const VstInt32 program =
            visits == 1
                ? 0
                : static_cast<VstInt32>(static_cast<std::int64_t>(k) * (count - 1) / (visits - 1));
        rig.setContext("program " + std::to_string(program));
        rig.plugin().setProgram(program);
        const VstIntPtr now = rig.plugin().dispatch(effGetProgram);
        if (now != program) {
            faults.add("after effSetProgram " + std::to_string(program) +
                       ", effGetProgram answers " + std::to_string(now));
        }
        // Runs from 55 to 78 and starts over, so two programs in a row never get the same note.
        const int note = kFirstProgramNote + k % kProgramNoteSpan;
        if (previousNote >= 0) {
            // The old note's release and the new note share frame 0 of the first block under the
            // new program, with the release sent first.
            rig.noteOff(0, previousNote);
        }
        rig.noteOn(0, note);
        previousNote = note;
        for (int b = 0; b < kBlocksPerProgram; ++b) {
            rig.render(kProgramBlock);
        }
    }
    rig.setContext("after the switches");
    rig.chordOff(0);
    if (previousNote >= 0) {
        rig.noteOff(0, previousNote);
    }
    rig.render(kProgramBlock);
    if (!rig.ok()) {
        return CheckOutcome::fail(rig.fault());
    }
    return faults.outcome(std::to_string(visits) + " of " + std::to_string(count) + " programs");
}

}  // namespace

// Two conditions must hold: the plug-in is a synth, and the target's judgement still expects sound
// from notes.
bool judgesSilence(const ValidateTarget& target, const ValidateRig& rig) {
    return rig.isSynth() && target.judge.silenceOnNotes;
}

// Measures one peak with no note played and one with a chord, then sorts the plug-in by the two.
// The result also carries the judgement flags, by which later checks know whether silence or
// lingering sound counts as a fault.
NoteResponse noteResponse(const ValidateTarget& target) {
    ValidateRig rig(target.path);
    constexpr double kRate = RigSettings::kDefaultRate;
    constexpr VstInt32 kBlock = RigSettings::kDefaultBlock;
    // First with no note played (and silent inputs): a plug-in that sounds then is not driven by
    // notes. Its start is left out, for a plug-in that settles.
    rig.setContext("no note played");
    rig.renderFrames(std::llround((kSecondsUnplayed - kSecondsUnplayedJudged) * kRate), kBlock);
    rig.resetPeak();
    rig.renderFrames(std::llround(kSecondsUnplayedJudged * kRate), kBlock);
    const float unplayed = rig.peak();
    rig.setContext("a chord played");
    // The chord's peak must not take in sound from the stretch before it.
    rig.resetPeak();
    const auto held = std::llround(kSecondsResponse * kRate);
    playChord(rig, kBlock, 0, held, 2 * held);
    const float played = rig.peak();

    NoteResponse response;
    if (!rig.ok()) {
        response.outcome = CheckOutcome::fail(rig.fault());
        return response;
    }
    const bool drones = unplayed >= ValidateRig::kAudible;
    const bool silent = rig.isSynth() && played < ValidateRig::kAudible;
    const std::string sounding = "sounds with no note played (peak " + formatNumber(unplayed) +
                                 (rig.effect().numInputs > 0 ? ", inputs silent)" : ")");
    // For an instrument known to sound on notes only, either finding is a failure. For others the
    // same finding is a skip that turns off one judgement.
    if (target.instrument && (drones || silent)) {
        response.outcome = CheckOutcome::fail((drones ? sounding : silentText(played)) +
                                              ", from an instrument known to sound on notes "
                                              "only (" +
                                              std::string(target.instrument->why) + ")");
        return response;
    }
    // Tested before silence, so a plug-in that sounds unplayed and then falls silent on the chord
    // loses only the judgement of sound after notes.
    if (drones) {
        response.judge.soundAfterNotes = false;
        response.outcome = CheckOutcome::skip(
            sounding + ", so it is not driven by notes: sound after a note-off is not judged in "
                       "the checks that follow");
        return response;
    }
    if (silent) {
        response.judge.silenceOnNotes = false;
        response.outcome = CheckOutcome::skip(
            "a played chord gives no sound (peak " + formatNumber(played) +
            "), as from an instrument that plays only material it is given (a sampler's "
            "samples): silence on notes is not judged in the checks that follow");
        return response;
    }
    response.outcome = CheckOutcome::pass(
        rig.isSynth() ? "silent with no note played; a chord peaks at " + formatNumber(played)
                      : "silent with no note played; not an instrument, so no sound on notes is "
                        "asked for");
    return response;
}

void addAudioChecks(std::vector<ValidateCheck>& checks) {
    for (double rate : kRates) {
        // The value is captured by copy because the check runs after this loop has ended. The cast
        // drops the decimals, giving a name such as "sample-rate-44100".
        checks.push_back({"sample-rate-" + std::to_string(static_cast<long>(rate)),
                          [rate](const ValidateTarget& t) { return sampleRate(t, rate); }});
    }
    for (VstInt32 block : kBlockSizes) {
        checks.push_back({"block-size-" + std::to_string(block),
                          [block](const ValidateTarget& t) { return blockSize(t, block); }});
    }
    checks.push_back({"block-longer-than-announced", longerBlocks});
    checks.push_back({"events-block-edges", blockEdges});
    checks.push_back({"events-same-frame", sameFrame});
    checks.push_back({"parameter-sweep", parameterSweep});
    checks.push_back({"program-switch", programSwitch});
}

}  // namespace Host
