// How the factory programs sound, measured as the host tool measures a render: each program plays
// its category's phrase and must sit near the bank's loudness, keep its true peak below -1 dBTP
// on a loud chord, survive a mono sum, stay finite and end in silence; half the bank is stereo.
// VORNALUX_PRINT_FIGURES=1 prints the figures of every program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../tools/FactoryTexts.h"
#include "audio/ToneEngine.h"
#include "host/io/Loudness.h"
#include "model/SynthModel.h"
#include "tools/bank/ProgramText.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 256;
constexpr int kPhraseVelocity = 100;
constexpr int kLoudVelocity = 127;
constexpr double kLongestTail = 20.0;        // seconds a program may take to fall silent
constexpr double kTargetMedianLufs = -16.0;  // the bank's loudness
constexpr double kMedianTolerance = 1.0;
constexpr double kSpreadLu = 2.0;           // each program within this of the median...
constexpr double kCeilingBoundLu = 14.0;    // ...or, for one held down by the peak ceiling, this
constexpr double kAtCeilingDb = 0.5;        // a program this close to the ceiling is held by it
constexpr double kPeakCeilingDb = -1.0;     // true peak on a four-note chord at velocity 127
constexpr double kMonoLossDb = 3.0;         // loudness a mono sum may lose
constexpr double kStereoSideToMid = -20.0;  // a program with more side than this is stereo
constexpr double kDcLimit = 1e-3;

struct NoteEvent {
    double on;   // seconds
    double off;  // seconds
    int note;
};

enum class Phrase { Chord, Line, Hits };

// Pads, keys and their kin play a chord; basses and leads a line; drums and effects hits.
Phrase phraseOf(const std::string& category) {
    if (category == "Bass" || category == "Lead") return Phrase::Line;
    if (category == "Drums" || category == "Effects") return Phrase::Hits;
    return Phrase::Chord;
}

constexpr std::array<int, 4> kChord = {0, 4, 7, 11};  // a major seventh chord

// Every phrase sits where its category is played: basses from C2, all others from middle C.
int rootOf(const std::string& category) { return category == "Bass" ? 36 : 60; }

std::vector<NoteEvent> phraseEvents(Phrase phrase, const std::string& category) {
    std::vector<NoteEvent> events;
    const int root = rootOf(category);
    switch (phrase) {
    case Phrase::Chord:
        for (const int step : kChord) events.push_back({0.0, 2.0, root + step});
        break;
    case Phrase::Line: {
        constexpr std::array<int, 8> kSteps = {0, 3, 7, 10, 12, 10, 7, 5};
        for (std::size_t i = 0; i < kSteps.size(); ++i) {
            const double on = 0.3 * static_cast<double>(i);
            events.push_back({on, on + 0.28, root + kSteps[i]});
        }
        break;
    }
    case Phrase::Hits:
        if (category == "Drums") {
            // Eighth notes at 120 bpm, as a kit piece is played in a groove.
            for (int i = 0; i < 8; ++i) events.push_back({0.25 * i, 0.25 * i + 0.1, root});
        } else {
            for (int i = 0; i < 4; ++i) events.push_back({1.5 * i, 1.5 * i + 1.0, root});
        }
        break;
    }
    return events;
}

struct Render {
    Host::LoudnessFigures figures;
    bool finite = true;
    bool silentAtEnd = false;  // every voice ended within the longest tail
};

// Plays the events on a fresh engine for the program and measures the whole render, tail and all.
Render play(SynthModel& model, int program, const std::vector<NoteEvent>& events, int velocity) {
    model.switchProgram(program);
    for (int i = 0; i < kNumEnumParams; ++i) model.applyEnumValue(i, model.storedParam(i));
    auto engine = std::make_unique<ToneEngine>(model);
    Host::LoudnessMeter meter(2, kRate);
    std::array<double, kBlock> left{};
    std::array<double, kBlock> right{};
    std::array<float, kBlock> leftOut{};
    std::array<float, kBlock> rightOut{};
    const float* channels[] = {leftOut.data(), rightOut.data()};
    double lastOff = 0.0;
    for (const NoteEvent& e : events) lastOff = std::max(lastOff, e.off);
    const long end = static_cast<long>((lastOff + kLongestTail) * kRate);
    Render render;
    for (long start = 0; start < end; start += kBlock) {
        for (const NoteEvent& e : events) {
            const long on = static_cast<long>(e.on * kRate);
            const long off = static_cast<long>(e.off * kRate);
            if (on >= start && on < start + kBlock) {
                engine->noteOn(e.note, velocity, static_cast<int>(on - start));
            }
            if (off >= start && off < start + kBlock) {
                engine->noteOff(e.note, static_cast<int>(off - start));
            }
        }
        engine->render(left.data(), right.data(), kBlock);
        for (int i = 0; i < kBlock; ++i) {
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) render.finite = false;
            leftOut[i] = static_cast<float>(left[i]);
            rightOut[i] = static_cast<float>(right[i]);
        }
        meter.add(channels, kBlock);
        if (start > static_cast<long>(lastOff * kRate) && engine->busyTones() == 0) {
            render.silentAtEnd = true;
            break;
        }
    }
    render.figures = meter.finish();
    return render;
}

struct ProgramFigures {
    std::string name;
    std::string category;
    Render phrase;
    Render loudChord;
};

std::vector<ProgramFigures> measureBank() {
    const auto model = std::make_unique<SynthModel>();
    model->setSampleRate(static_cast<float>(kRate));
    const auto texts = readFactoryTexts();
    std::vector<ProgramFigures> bank;
    for (int p = 0; p < kNumPrograms && p < static_cast<int>(texts.size()); ++p) {
        ProgramRecord record{};
        ProgramNotes notes;
        std::string error;
        EXPECT_TRUE(parseProgramText(texts[p].text, record, notes, error)) << error;
        ProgramFigures figures;
        figures.name = model->program(p).name;
        figures.category = notes.category;
        const Phrase phrase = phraseOf(notes.category);
        figures.phrase = play(*model, p, phraseEvents(phrase, notes.category), kPhraseVelocity);
        // The loud chord at middle C, and for a bass also where its phrase is played; the
        // louder of the two counts.
        figures.loudChord = play(*model, p, phraseEvents(Phrase::Chord, ""), kLoudVelocity);
        if (rootOf(notes.category) != rootOf("")) {
            const std::vector<NoteEvent> chord = phraseEvents(Phrase::Chord, notes.category);
            Render low = play(*model, p, chord, kLoudVelocity);
            if (low.figures.truePeakDb > figures.loudChord.figures.truePeakDb) {
                figures.loudChord = low;
            }
        }
        bank.push_back(figures);
    }
    return bank;
}

const std::vector<ProgramFigures>& bankFigures() {
    static const std::vector<ProgramFigures> figures = measureBank();
    return figures;
}

double medianLoudness(const std::vector<ProgramFigures>& bank) {
    std::vector<double> values;
    values.reserve(bank.size());
    for (const ProgramFigures& p : bank) values.push_back(p.phrase.figures.integratedLufs);
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void printFigures(const std::vector<ProgramFigures>& bank) {
    if (std::getenv("VORNALUX_PRINT_FIGURES") == nullptr) return;
    std::printf("%-24s %-8s %7s %6s %7s %7s %6s %6s %5s\n", "program", "category", "LUFS", "LRA",
                "dBTP127", "S/M dB", "corr", "mono", "tail");
    for (const ProgramFigures& p : bank) {
        const Host::LoudnessFigures& f = p.phrase.figures;
        std::printf("%-24s %-8s %7.1f %6.1f %7.1f %7.1f %6.2f %6.1f %5.1f\n", p.name.c_str(),
                    p.category.c_str(), f.integratedLufs, f.rangeLu, p.loudChord.figures.truePeakDb,
                    f.sideToMidDb, f.correlation, f.monoLossDb, f.seconds);
    }
    std::printf("median %.1f LUFS\n", medianLoudness(bank));
}

}  // namespace

// Programs that may sit below the band, held down by the peak of their loud chord:
// - the noise drums: every note plays the same noise from its first sample, so four hits struck
//   together add up in phase to four times one hit's peak (+12 dB), while the phrase plays one
//   hit at a time; a short burst of noise has a peak already some 13 to 16 dB over its loudness,
//   so no level puts both the phrase within 2 LU of the median and the chord below the ceiling;
// - Laser Zap: its resonant low-pass rings at every saw edge (a crest of
//   some 13 dB) and a zap lasts a tenth of a second, so one note alone peaks 17 dB over the
//   phrase's loudness, as far as the whole chord may.
bool heldByTheCeiling(const std::string& name) {
    static const std::array<std::string_view, 3> kHeld = {"Noise Snare", "Closed Hi-Hat",
                                                          "Laser Zap"};
    return std::find(kHeld.begin(), kHeld.end(), name) != kHeld.end();
}

TEST(FactorySound, EveryProgramSitsNearTheBanksLoudness) {
    const auto& bank = bankFigures();
    ASSERT_EQ(bank.size(), static_cast<std::size_t>(kNumPrograms));
    printFigures(bank);
    const double median = medianLoudness(bank);
    EXPECT_NEAR(median, kTargetMedianLufs, kMedianTolerance);
    for (const ProgramFigures& p : bank) {
        const double lufs = p.phrase.figures.integratedLufs;
        if (heldByTheCeiling(p.name)) {
            // Only as low as its loud chord demands: the chord must reach the ceiling.
            EXPECT_LE(lufs, median + kSpreadLu) << p.name;
            EXPECT_GE(lufs, median - kCeilingBoundLu) << p.name;
            EXPECT_GE(p.loudChord.figures.truePeakDb, kPeakCeilingDb - kAtCeilingDb) << p.name;
        } else {
            EXPECT_NEAR(lufs, median, kSpreadLu) << p.name << " (" << p.category << ")";
        }
    }
}

TEST(FactorySound, LoudChordKeepsTheTruePeakBelowTheCeiling) {
    for (const ProgramFigures& p : bankFigures()) {
        EXPECT_LE(p.loudChord.figures.truePeakDb, kPeakCeilingDb) << p.name;
    }
}

TEST(FactorySound, MonoSumLosesLittleAndHalfTheBankIsStereo) {
    int stereo = 0;
    for (const ProgramFigures& p : bankFigures()) {
        EXPECT_LE(p.phrase.figures.monoLossDb, kMonoLossDb) << p.name;
        EXPECT_LE(p.loudChord.figures.monoLossDb, kMonoLossDb) << p.name;
        if (p.phrase.figures.sideToMidDb > kStereoSideToMid) ++stereo;
    }
    EXPECT_GE(stereo, kNumPrograms / 2);
}

TEST(FactorySound, RendersAreFiniteCentredAndEndInSilence) {
    for (const ProgramFigures& p : bankFigures()) {
        for (const Render* r : {&p.phrase, &p.loudChord}) {
            EXPECT_TRUE(r->finite) << p.name;
            EXPECT_TRUE(r->silentAtEnd)
                << p.name << ": still sounding " << kLongestTail << " s after the last note-off";
            for (const Host::ChannelFigures& c : r->figures.channels) {
                EXPECT_LT(std::fabs(c.dc), kDcLimit) << p.name;
            }
        }
    }
}
