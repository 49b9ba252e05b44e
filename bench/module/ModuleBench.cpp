// module_bench: the cost of a held chord rendered by a plug-in module (vornalux.so, or
// vornalux.dll under wine), through the binary interface as a host drives it. Built natively
// and by the cross builds, so that the Linux module and the Windows DLLs are timed alike:
//
//   module_bench MODULE [--preset FILE.fxp | --program N] [--voices N] [--seconds S]
//                [--block N] [--runs N]
//
// Prints the time the module, the instance and the program take to load. Holds notes 36, 38,
// ... at velocity 100, renders past their attack and decay, then times `--runs` stretches of
// `--seconds` audio seconds each. Per run it prints wall and thread CPU time and the real-time
// factor; last, the best run and a hash of every sample rendered, which is the same on every
// build that renders the same audio.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "host/core/HostError.h"
#include "host/core/Plugin.h"
#include "host/io/FxFile.h"
#include "host/io/PatchFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace {

constexpr double kRate = 44100.0;
constexpr int kFirstNote = 36;
constexpr int kVelocity = 100;
constexpr int kSettleBlocks = 200;  // blocks of 256 frames: past the attack and decay
constexpr int kNoteOn = 0x90;

struct Options {
    std::string module;
    std::string preset;
    int program = -1;
    int voices = 16;
    double seconds = 20.0;
    int block = 256;
    int runs = 3;
};

// CPU time of the calling thread, in seconds.
double threadCpuSeconds() {
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;  // 100 ns units
#else
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--preset" && hasValue) {
            options.preset = argv[++i];
        } else if (arg == "--program" && hasValue) {
            options.program = std::atoi(argv[++i]);
        } else if (arg == "--voices" && hasValue) {
            options.voices = std::atoi(argv[++i]);
        } else if (arg == "--seconds" && hasValue) {
            options.seconds = std::atof(argv[++i]);
        } else if (arg == "--block" && hasValue) {
            options.block = std::atoi(argv[++i]);
        } else if (arg == "--runs" && hasValue) {
            options.runs = std::atoi(argv[++i]);
        } else if (options.module.empty() && arg.rfind("--", 0) != 0) {
            options.module = arg;
        } else {
            return false;
        }
    }
    return !options.module.empty() && options.voices > 0 && options.voices <= 64 &&
           options.seconds > 0.0 && options.block > 0 && options.block <= 8192 && options.runs > 0;
}

// FNV-1a over the samples' bit patterns, a word at a time to stay cheap beside the render.
std::uint64_t hashSamples(std::uint64_t hash, const std::vector<float>& samples) {
    for (float sample : samples) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &sample, sizeof bits);
        hash = (hash ^ bits) * 0x100000001b3ull;
    }
    return hash;
}

int run(const Options& options) {
    const auto loadStart = std::chrono::steady_clock::now();
    Host::Plugin plugin(options.module);
    plugin.setSampleRate(kRate);
    plugin.setBlockSize(options.block);
    if (!options.preset.empty()) {
        Host::loadPatchFile(plugin, options.preset, Host::FxKind::Program);
    } else if (options.program >= 0) {
        plugin.setProgram(options.program);
    }
    plugin.resume();
    std::printf(
        "load: wall %.3f s (module, instance and program)\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count());

    std::vector<VstMidiEvent> notes(static_cast<std::size_t>(options.voices));
    // The list: its header, then a pointer per note.
    std::vector<char> listBytes(sizeof(VstEvents) + notes.size() * sizeof(void*));
    auto* list = reinterpret_cast<VstEvents*>(listBytes.data());
    list->numEvents = options.voices;
    for (std::size_t v = 0; v < notes.size(); ++v) {
        notes[v] = VstMidiEvent{};
        notes[v].type = kVstMidiType;
        notes[v].byteSize = sizeof(VstMidiEvent);
        notes[v].midiData[0] = static_cast<char>(kNoteOn);
        notes[v].midiData[1] = static_cast<char>(kFirstNote + 2 * static_cast<int>(v));
        notes[v].midiData[2] = kVelocity;
        list->events[v] = reinterpret_cast<VstEvent*>(&notes[v]);
    }
    plugin.processEvents(list);

    std::vector<float> left(static_cast<std::size_t>(options.block));
    std::vector<float> right(left.size());
    float* outputs[2] = {left.data(), right.data()};
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto block = [&] {
        plugin.processBlock(nullptr, outputs, options.block);
        hash = hashSamples(hashSamples(hash, left), right);
    };
    for (int i = 0; i < kSettleBlocks * 256 / options.block; ++i) block();

    const int blocks = std::max(1, static_cast<int>(options.seconds * kRate / options.block));
    const double audioSeconds = static_cast<double>(blocks) * options.block / kRate;
    double bestWall = 0.0, bestCpu = 0.0;
    for (int r = 0; r < options.runs; ++r) {
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        for (int i = 0; i < blocks; ++i) block();
        const double cpu = threadCpuSeconds() - cpuStart;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        std::printf("run %d: %.2f s audio, wall %.3f s, cpu %.3f s, RTF %.1f\n", r + 1,
                    audioSeconds, wall, cpu, audioSeconds / wall);
        if (r == 0 || wall < bestWall) bestWall = wall;
        if (r == 0 || cpu < bestCpu) bestCpu = cpu;
    }
    std::printf("best: wall %.3f s, cpu %.3f s, %.1f ns/voice-sample\n", bestWall, bestCpu,
                bestWall * 1e9 / (audioSeconds * kRate * options.voices));
    std::printf("hash: %016" PRIx64 "\n", hash);
    plugin.suspend();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: module_bench MODULE [--preset FILE.fxp | --program N] [--voices N]\n"
                     "                    [--seconds S] [--block N] [--runs N]\n");
        return 2;
    }
    try {
        return run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "module_bench: %s\n", error.what());
        return 1;
    }
}
