#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite: the plain build, then
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
jobs=$(nproc)

step() { printf '\n==== %s\n' "$*"; }

step "layers: no include points up a layer"
bash scripts/check-layers.sh

# The house style (.clang-format): clang-format has nothing to change in our C++ files.
step "formatting (clang-format)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

step "build (warnings are errors)"
cmake -G Ninja -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNALUX_WERROR=ON >/dev/null
cmake --build build -j "$jobs"

# clang-tidy (.clang-tidy) finds nothing in our files that the build compiles (their headers
# with them); generated and third-party files are not ours. The tests are left to
# VORNALUX_TIDY_TESTS=1 (half of the step's time, which a two-core machine cannot spare).
step "clang-tidy"
python3 - build/compile_commands.json <<'PY' |
import json, os, subprocess, sys
ours = set(subprocess.run(["git", "ls-files", "*.cpp"], capture_output=True, text=True,
                          check=True).stdout.split())
if os.environ.get("VORNALUX_TIDY_TESTS") != "1":
    ours = {f for f in ours if not f.startswith("tests/")}
root = os.getcwd()
files = sorted({os.path.relpath(e["file"], root) for e in json.load(open(sys.argv[1]))} & ours)
sys.stdout.write("\0".join(files))
PY
    xargs -0 -P "$jobs" -n 4 clang-tidy -p build --quiet --warnings-as-errors='*'

step "tests"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600

step "audio and filter tests on the SSE2 and AVX2 kernels (VORNALUX_SIMD=sse2, avx2)"
for simd in sse2 avx2; do
    for t in audio/audio_tests filters/filters_tests audio/simd_render_tests; do
        VORNALUX_SIMD=$simd "build/tests/$t" --gtest_brief=1
    done
done

step "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -G Ninja -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVORNALUX_WERROR=ON \
      -DVORNALUX_SANITIZE=address,undefined -DVORNALUX_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 900 -LE integration

# The threads meeting on one instance, under ThreadSanitizer: any data race it reports fails.
step "stress tests under ThreadSanitizer"
cmake -G Ninja -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNALUX_WERROR=ON \
      -DVORNALUX_SANITIZE=thread -DVORNALUX_BENCH=OFF -DVORNALUX_HOST=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target stress_tests
TSAN_OPTIONS=halt_on_error=1 \
    ctest --test-dir build-tsan -j "$jobs" --output-on-failure --timeout 600 -L stress

# The fuzz targets (clang, libFuzzer, sanitizers over the whole build), each run for a bounded
# time from its committed corpus; run.sh prints executions and coverage per target.
step "fuzzing: 20 s per target"
cmake -G Ninja -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DVORNALUX_FUZZ=ON \
      -DVORNALUX_SANITIZE=address,undefined,fuzzer-no-link -DVORNALUX_TESTS=OFF \
      -DVORNALUX_BENCH=OFF >/dev/null
fuzz_targets=(midi_file fx_file plugin_chunk plugin_events)
cmake --build build-fuzz -j "$jobs" --target "${fuzz_targets[@]/#/fuzz_}"
for target in "${fuzz_targets[@]}"; do
    bash fuzz/run.sh "$target" 20 build-fuzz
done

# The validation suite on our plug-in and on amsynth (its known faults are expected failures).
step "vornalux-host validate"
build/host/vornalux-host validate build/plugin/vornalux.so
if [[ -f /usr/lib/vst/amsynth_vst.so ]]; then
    amsynth_home=$(mktemp -d)
    mkdir -p "$amsynth_home/.local/share"
    HOME=$amsynth_home build/host/vornalux-host validate /usr/lib/vst/amsynth_vst.so
    rm -rf "$amsynth_home"
fi
# Debian's DPF instruments and effects, LSP effects, LSP's sampler (an instrument that sounds no
# note until it is given a sample: its silence is not judged) and two plug-ins that sound with no
# note played (LSP's oscillator, DPF's bitcrusher on silent input: no stuck notes judged). VST 2
# builds, installed by install-deps.sh: each passes, with its known faults as expected failures.
# About 12 s in all on two cores, the sampler 3 s of it.
debian_plugins=(
    /usr/lib/vst/Kars-vst.so /usr/lib/vst/Nekobi-vst.so /usr/lib/vst/MVerb-vst.so
    /usr/lib/vst/3BandEQ-vst.so /usr/lib/vst/PingPongPan-vst.so /usr/lib/vst/MaBitcrush-vst.so
    /usr/lib/vst/lsp-plugins/art-delay-stereo.so /usr/lib/vst/lsp-plugins/comp-delay-stereo.so
    /usr/lib/vst/lsp-plugins/compressor-stereo.so
    /usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so
    /usr/lib/vst/lsp-plugins/slap-delay-stereo.so
    /usr/lib/vst/lsp-plugins/sampler-mono.so /usr/lib/vst/lsp-plugins/oscillator-mono.so
)
for plugin in "${debian_plugins[@]}"; do
    build/host/vornalux-host validate "$plugin" 2>/dev/null
done

# The Windows builds: 32-bit and 64-bit DLLs, host and tests cross-built with mingw-w64 and run
# under wine, renders compared with this build's (whose native tools the cross builds use).
step "Windows builds under wine"
VORNALUX_NATIVE_BUILD=build bash scripts/windows.sh test

# The editor-window tests of the host tool (edit, snapshot under Xvfb) ran with the suite above
# and left their pictures in build/artifacts/; the toolkit's X11 window tests need a display.
step "editor windows on a virtual X server"
xvfb-run -a ctest --test-dir build -R X11WindowTest --output-on-failure --timeout 300
ls build/artifacts/*.png 2>/dev/null || true
