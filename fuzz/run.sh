#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a copy of its seed corpus.
# Usage: fuzz/run.sh TARGET SECONDS [BUILD_DIR]   (TARGET: midi_file or fx_file)
# Builds the target first in BUILD_DIR (default build-fuzz) with clang and VORNALUX_FUZZ=ON.
set -eu
target=${1:?target: midi_file or fx_file}
seconds=${2:?seconds}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${3:-$root/build-fuzz}
[[ -d $here/corpus/$target ]] || { echo "run.sh: unknown target $target" >&2; exit 2; }

if [[ ! -f $build/build.ninja ]]; then
    cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORNALUX_FUZZ=ON \
        -DVORNALUX_TESTS=OFF -DVORNALUX_BENCH=OFF >/dev/null
fi
ninja -C "$build" "fuzz_$target"

# New inputs go to a scratch folder; the committed seeds stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/corpus/$target"/* "$work/"
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work"
