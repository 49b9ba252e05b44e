#!/usr/bin/env bash
# Builds the plug-in and the host tool, then renders the demo song through the plug-in.
# Usage: scripts/demo.sh [OUT.wav]   (default out/demo.wav)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
out=${1:-out/demo.wav}
cmake -G Ninja -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVORNALUX_TESTS=OFF \
      -DVORNALUX_BENCH=OFF >/dev/null
cmake --build build-release --target vornalux vornalux-host
mkdir -p "$(dirname "$out")"
# The song (chords, bass and melody on one instrument) plays through program 11, Electric Piano:
# a sound made for chords, whose render peaks below -1 dBTP, so a 16-bit copy does not clip.
# Program 0 (Warm Saw Bass), the one the module starts with, is a bass voiced for single notes.
build-release/host/vornalux-host render build-release/plugin/vornalux.so examples/demo.mid \
    --program 11 -o "$out"
echo "demo: wrote $out"
