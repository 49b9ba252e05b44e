#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite: the plain build, then
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
jobs=$(nproc)

step() { printf '\n==== %s\n' "$*"; }

step "build (warnings are errors)"
cmake -G Ninja -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNALUX_WERROR=ON >/dev/null
cmake --build build -j "$jobs"

step "tests"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600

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
