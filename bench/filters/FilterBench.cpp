// Cost per stereo sample of the resonant filters, constant and fully modulated, for one voice
// and for several voices' filters run side by side as the engine groups them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "audio/filters/Chamberlin12dB.h"
#include "audio/filters/Moog4Pole.h"
#include "model/SynthModel.h"

namespace {

// Chooses the concrete filter class at run time, so one benchmark body serves both filters.
enum class Kind { StateVariable, Ladder };

// One voice: a filter with its audio and modulation buffers. The model is declared before the
// filter, so it is built first and destroyed last, outliving the filter constructed from it.
struct Rig {
    std::unique_ptr<SynthModel> model = std::make_unique<SynthModel>();
    std::unique_ptr<Audio::Filter> filter;
    std::vector<double> left, right, cutoff, resonance;

    Rig(Kind kind, int n) : left(n), right(n), cutoff(n), resonance(n) {
        if (kind == Kind::StateVariable) {
            filter = std::make_unique<Audio::Chamberlin12dBLP>(*model, 0);
        } else {
            filter = std::make_unique<Audio::Moog4PoleLP>(*model, 0);
        }
        // The fixed seed repeats the same noise on each run with a given standard library, which
        // keeps timings comparable.
        std::mt19937 engine(1);
        std::uniform_real_distribution<double> signal(-1.0, 1.0);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < n; ++i) {
            left[i] = signal(engine);
            right[i] = signal(engine);
            // Independent random values change the cutoff and resonance at nearly every sample, so
            // neighbouring samples rarely share coefficients.
            cutoff[i] = unit(engine);
            resonance[i] = unit(engine);
        }
    }
};

void processConstant(benchmark::State& state, Kind kind) {
    const int n = static_cast<int>(state.range(0));
    Rig rig(kind, n);
    for (auto _ : state) {
        // Filtering is in place and the state carries over: each iteration takes the previous
        // iteration's output as its input.
        rig.filter->process(rig.left.data(), rig.right.data(), n, 0.6, 0.7);
        benchmark::DoNotOptimize(rig.left.data());
        // Makes the compiler treat the buffers as read, so the filter's writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void processBothMod(benchmark::State& state, Kind kind) {
    const int n = static_cast<int>(state.range(0));
    Rig rig(kind, n);
    for (auto _ : state) {
        // The modulation arrays are not refilled, so each iteration follows the same curves while
        // the audio changes.
        rig.filter->processBothMod(rig.left.data(), rig.right.data(), n, rig.cutoff.data(),
                                   rig.resonance.data());
        benchmark::DoNotOptimize(rig.left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Several voices, each with its own filter and buffers, filtered in one group call.
struct GroupRig {
    static constexpr int kBlock = 256;
    std::unique_ptr<SynthModel> model = std::make_unique<SynthModel>();
    std::vector<std::unique_ptr<Audio::Filter>> filters;
    // Voice v owns entries 2v and 2v + 1; voice 3, for example, uses buffers 6 and 7.
    std::vector<std::vector<double>> buffers;  // left and right of each voice
    // One pair of curves shared by all voices; the audio differs per voice, the modulation does
    // not.
    std::vector<double> cutoff, resonance;

    GroupRig(Kind kind, int voices)
        : buffers(std::size_t{2} * voices), cutoff(kBlock), resonance(kBlock) {
        std::mt19937 engine(1);
        std::uniform_real_distribution<double> signal(-1.0, 1.0);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int v = 0; v < voices; ++v) {
            if (kind == Kind::StateVariable) {
                filters.push_back(std::make_unique<Audio::Chamberlin12dBLP>(*model, 0));
            } else {
                filters.push_back(std::make_unique<Audio::Moog4PoleLP>(*model, 0));
            }
        }
        // All buffers draw from one running generator, so each voice gets its own noise.
        for (std::vector<double>& b : buffers) {
            b.resize(kBlock);
            for (double& x : b) x = signal(engine);
        }
        for (int i = 0; i < kBlock; ++i) {
            cutoff[i] = unit(engine);
            resonance[i] = unit(engine);
        }
    }

    void run(bool modulated) {
        // Rebuilt on the stack at each run, so setting up the jobs is part of the measured time
        // but allocates nothing.
        Audio::Filter* group[Audio::kMaxFilterLanes];
        Audio::FilterJob jobs[Audio::kMaxFilterLanes];
        const int voices = static_cast<int>(filters.size());
        for (int first = 0; first < voices; first += Audio::kMaxFilterLanes) {
            // The last group takes the remaining voices, so a count that is no multiple of
            // kMaxFilterLanes still works.
            const int num = std::min(voices - first, Audio::kMaxFilterLanes);
            for (int v = 0; v < num; ++v) {
                group[v] = filters[first + v].get();
                const std::size_t left = std::size_t{2} * (first + v);
                // Filled by position, so the order must match the fields of FilterJob. Null curves
                // mark a constant job, which uses 0.6 and 0.7 as processConstant does.
                jobs[v] = {buffers[left].data(),
                           buffers[left + 1].data(),
                           kBlock,
                           modulated ? cutoff.data() : nullptr,
                           modulated ? resonance.data() : nullptr,
                           0.6,
                           0.7};
            }
            // The first filter is just the entry point; the call covers all num jobs.
            group[0]->processGroup(group, jobs, num);
        }
    }
};

// Items are voice-samples: one stereo sample of one voice.
void processGroup(benchmark::State& state, Kind kind, bool modulated) {
    const int voices = static_cast<int>(state.range(0));
    GroupRig rig(kind, voices);
    for (auto _ : state) {
        rig.run(modulated);
        benchmark::ClobberMemory();
    }
    // With 8 voices an iteration counts 8 * 256 = 2048 items, so perfect scaling would show as an
    // unchanged time per item.
    state.SetItemsProcessed(state.iterations() * voices * GroupRig::kBlock);
}

}  // namespace

// Items are stereo samples (one left and one right value each).
BENCHMARK_CAPTURE(processConstant, Chamberlin12dBLP, Kind::StateVariable)->Arg(64)->Arg(4096);
// At 64 samples the fixed cost of a call weighs more than at 4096.
BENCHMARK_CAPTURE(processBothMod, Chamberlin12dBLP, Kind::StateVariable)->Arg(64)->Arg(4096);
BENCHMARK_CAPTURE(processConstant, Moog4PoleLP, Kind::Ladder)->Arg(64)->Arg(4096);
BENCHMARK_CAPTURE(processBothMod, Moog4PoleLP, Kind::Ladder)->Arg(64)->Arg(4096);
// One voice is the baseline for the gain from running side by side. At 32 voices the audio buffers
// take 64 * 256 * 8 bytes = 128 KiB, so cache size can matter as well.
BENCHMARK_CAPTURE(processGroup, Chamberlin12dBLP, Kind::StateVariable, false)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(32);
BENCHMARK_CAPTURE(processGroup, Moog4PoleLP, Kind::Ladder, false)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(32);
// The second argument is merely a label; the final true selects the modulation curves.
BENCHMARK_CAPTURE(processGroup, Moog4PoleLPModulated, Kind::Ladder, true)->Arg(1)->Arg(8);
