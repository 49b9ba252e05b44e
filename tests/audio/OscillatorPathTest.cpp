// The wavetable oscillators' mixing kernel gives the same bits on SSE2 and AVX2: every read
// rule, one to three oscillators, centred and panned, with and without pitch modulation, block
// lengths that leave a tail in every vector width. Voices mixed side by side give the bits of
// each voice mixed alone.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/Oscillator.h"
#include "audio/Simd.h"

namespace {

using Audio::Oscillator;
using Audio::Simd::Path;
using AudioTest::choose;
using AudioTest::set;

// Samples of the three blocks are appended one after another, and the phases once after each
// block. mixOn records 3 phases per block, 9 in all; voicesOn records 39 per block, 117 in all.
struct Mix {
    std::vector<double> left, right;
    std::vector<double> phases;
};

// Three blocks of `count` samples of `num` oscillators on `path`.
Mix mixOn(Path path, SynthModel& model, int num, bool modulated, int count) {
    Audio::Simd::use(path);
    std::vector<double> buffer(Audio::kMaxBlock);
    std::vector<Oscillator> oscs;
    for (int o = 0; o < 3; ++o) {
        oscs.emplace_back(model, o, buffer.data());
        oscs.back().start(40 + 7 * o);
    }
    // Taken only after the last emplace_back: a growing vector moves its elements, and pointers
    // taken earlier would dangle.
    Oscillator* used[3] = {&oscs.at(0), &oscs.at(1), &oscs.at(2)};
    std::vector<double> factor(count);
    for (int i = 0; i < count; ++i) {
        // Runs from 0.7 up to about 1.294 (at i % 97 = 96) and repeats every 97 samples, a period
        // that is a multiple of no vector width, so the factors shift through the lanes.
        factor[i] = 0.7 + 0.6 * static_cast<double>(i % 97) / 97.0;
    }
    Mix out;
    for (int block = 0; block < 3; ++block) {
        std::vector<double> left(count), right(count);
        // Only the first num pointers take part. The oscillators keep their phase between calls,
        // so the second and third blocks start where the one before ended, not at position 0.
        Oscillator::mixTables(used, num, modulated ? factor.data() : nullptr, left.data(),
                              right.data(), count);
        out.left.insert(out.left.end(), left.begin(), left.end());
        out.right.insert(out.right.end(), right.begin(), right.end());
        for (const Oscillator& o : oscs) {
            // Oscillators beyond num are recorded too, so a path that moved one left out of the
            // mix would differ here.
            out.phases.push_back(o.currentPhase());
        }
    }
    return out;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    // memcmp is stricter than == on doubles: 0.0 and -0.0 differ, while NaNs with the same bits
    // match. The sizes are tested first so that memcmp never reads past the shorter vector.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(OscillatorPath, EveryPathMixesTheBitsOfSse2) {
    if (!Audio::Simd::supported(Path::Avx2)) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    const Path before = Audio::Simd::active().path;
    auto model = AudioTest::makeModel();
    choose(*model, Param::Osc1Type, static_cast<int>(Slot::Saw));
    choose(*model, Param::Osc2Type, static_cast<int>(Slot::Wavetable1));
    choose(*model, Param::Osc3Type, static_cast<int>(Slot::Triangle));
    set(*model, Param::Osc1Volume, 0.8f);
    set(*model, Param::Osc2Volume, 0.6f);
    set(*model, Param::Osc3Volume, 0.9f);
    set(*model, Param::Osc2Detune, 0.61f);
    set(*model, Param::Osc3Pitch, 0.8f);
    for (int interpolation = 0; interpolation < Audio::kNumInterpolationTypes; ++interpolation) {
        choose(*model, Param::InterpolationType, interpolation);
        model->rebuildAllTables();
        // The pan belongs to the second oscillator, so 0.2 matters from num = 2 on.
        for (const float pan : {0.5f, 0.2f}) {
            set(*model, Param::Osc2Pan, pan);  // 0.5 everywhere: the centred kernel
            for (int num = 1; num <= 3; ++num) {
                for (const bool modulated : {false, true}) {
                    // With 2, 4 and 8 doubles to a vector, 255 leaves 1, 3 and 7 samples over, and
                    // 301 leaves 1, 1 and 5; 1 and 3 do not even fill a vector of four.
                    for (const int count : {1, 3, 255, 301}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "interpolation " << interpolation << ", pan " << pan << ", "
                                     << num << " oscillators, modulated " << modulated << ", "
                                     << count << " samples");
                        const Mix sse2 = mixOn(Path::Sse2, *model, num, modulated, count);
                        for (const Path path : {Path::Avx2, Path::Avx512}) {
                            if (!Audio::Simd::supported(path)) {
                                continue;
                            }
                            SCOPED_TRACE(Audio::Simd::name(path));
                            const Mix wide = mixOn(path, *model, num, modulated, count);
                            ASSERT_TRUE(sameBits(sse2.left, wide.left));
                            ASSERT_TRUE(sameBits(sse2.right, wide.right));
                            // The phases after the third block feed no further sample, so only
                            // this line can show an error in them.
                            ASSERT_TRUE(sameBits(sse2.phases, wide.phases));
                        }
                    }
                }
            }
        }
    }
    Audio::Simd::use(before);
}

// Three blocks of thirteen voices (notes far apart: tables of different lengths; a run for the
// widest kernel, one for a narrower and one left over) mixed side by side, or each alone, on
// `path`; sums and phases voice after voice.
Mix voicesOn(Path path, SynthModel& model, int num, int count, bool sideBySide) {
    Audio::Simd::use(path);
    // At 8 and 4 doubles to a vector, 13 voices split into 8 + 4 + 1.
    constexpr int kVoices = 13;
    std::vector<double> buffer(Audio::kMaxBlock);
    std::vector<Oscillator> oscs;
    for (int v = 0; v < kVoices; ++v) {
        for (int o = 0; o < 3; ++o) {
            oscs.emplace_back(model, o, buffer.data());
            // Voice 0 plays 20, 25 and 30, voice 12 plays 116, 121 and 126, so the notes stay
            // within 0 to 127.
            oscs.back().start(20 + 8 * v + 5 * o);
        }
    }
    Mix out;
    for (int block = 0; block < 3; ++block) {
        std::vector<std::vector<double>> left(kVoices, std::vector<double>(count));
        std::vector<std::vector<double>> right = left;
        Oscillator::MixSetup setups[kVoices];
        Oscillator::MixSetup* settled[kVoices];
        double* lefts[kVoices];
        double* rights[kVoices];
        for (int v = 0; v < kVoices; ++v) {
            // The loops above filled the vector voice by voice, so a voice's three oscillators are
            // neighbours: voice 2 owns elements 6, 7 and 8.
            Oscillator* const first = oscs.data() + std::size_t{3} * static_cast<std::size_t>(v);
            Oscillator* used[3] = {first, first + 1, first + 2};
            if (sideBySide) {
                // Settling gets no output buffers; the samples are made by mixVoices below, once
                // the setups of all thirteen voices are ready. Neither way of mixing gets pitch
                // factors here.
                Oscillator::settleMix(used, num, setups[v]);
            } else {
                Oscillator::mixTables(used, num, nullptr, left[v].data(), right[v].data(), count);
            }
            settled[v] = &setups[v];
            lefts[v] = left[v].data();
            rights[v] = right[v].data();
        }
        if (sideBySide) {
            // Voices write to buffers of their own, so an error in one lane shows up in the voice
            // it belongs to.
            Oscillator::mixVoices(settled, lefts, rights, kVoices, count);
        }
        for (int v = 0; v < kVoices; ++v) {
            // Voice v of a block starts at (13 * block + v) * count: with count 6, voice 2 of
            // block 1 starts at sample 90.
            out.left.insert(out.left.end(), left[v].begin(), left[v].end());
            out.right.insert(out.right.end(), right[v].begin(), right[v].end());
        }
        for (const Oscillator& o : oscs) {
            out.phases.push_back(o.currentPhase());
        }
    }
    return out;
}

TEST(OscillatorPath, VoicesSideBySideGiveTheBitsOfEachVoiceAlone) {
    const Path before = Audio::Simd::active().path;
    auto model = AudioTest::makeModel();
    choose(*model, Param::Osc1Type, static_cast<int>(Slot::Saw));
    choose(*model, Param::Osc2Type, static_cast<int>(Slot::Wavetable1));
    choose(*model, Param::Osc3Type, static_cast<int>(Slot::Square));
    set(*model, Param::Osc2Detune, 0.61f);
    set(*model, Param::Osc3Pitch, 0.9f);  // high notes: short tables that wrap often
    // A path is compared with itself, not with SSE2, so this test needs no AVX2 and has no skip.
    for (const Path path : Audio::Simd::kPaths) {
        if (!Audio::Simd::supported(path)) {
            continue;
        }
        for (int interpolation = 0; interpolation < Audio::kNumInterpolationTypes;
             ++interpolation) {
            choose(*model, Param::InterpolationType, interpolation);
            model->rebuildAllTables();
            for (const float pan : {0.5f, 0.3f}) {
                set(*model, Param::Osc3Pan, pan);  // 0.5 everywhere: the centred kernel
                for (int num = 1; num <= 3; ++num) {
                    for (const int count : {1, 6, 257}) {
                        SCOPED_TRACE(::testing::Message()
                                     << Audio::Simd::name(path) << ", interpolation "
                                     << interpolation << ", pan " << pan << ", " << num
                                     << " oscillators, " << count << " samples");
                        const Mix alone = voicesOn(path, *model, num, count, false);
                        const Mix together = voicesOn(path, *model, num, count, true);
                        ASSERT_TRUE(sameBits(alone.left, together.left));
                        ASSERT_TRUE(sameBits(alone.right, together.right));
                        ASSERT_TRUE(sameBits(alone.phases, together.phases));
                    }
                }
            }
        }
    }
    Audio::Simd::use(before);
}

}  // namespace
