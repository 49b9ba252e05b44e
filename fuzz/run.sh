#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a copy of its seed corpus, then prints one summary
# line: executions, coverage (edges and features) and the new inputs found.
# Usage: fuzz/run.sh TARGET SECONDS [BUILD_DIR]
#   TARGET: midi_file, fx_file, plugin_chunk or plugin_events
# Builds the target first in BUILD_DIR (default build-fuzz) with clang, VORNALUX_FUZZ=ON and the
# sanitizers (with the fuzzer's coverage) over the whole build.
set -eu
target=${1:?target: midi_file, fx_file, plugin_chunk or plugin_events}
seconds=${2:?seconds}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${3:-$root/build-fuzz}
[[ -d $here/corpus/$target ]] || { echo "run.sh: unknown target $target" >&2; exit 2; }

sanitize=address,undefined,fuzzer-no-link
if [[ ! -f $build/build.ninja ]] ||
    ! grep -q "^VORNALUX_SANITIZE:STRING=$sanitize\$" "$build/CMakeCache.txt"; then
    cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORNALUX_FUZZ=ON \
        -DVORNALUX_SANITIZE=$sanitize -DVORNALUX_TESTS=OFF -DVORNALUX_BENCH=OFF >/dev/null
fi
ninja -C "$build" "fuzz_$target"

# A bank chunk and its header are longer than the other targets' inputs.
max_len=65536
[[ $target == plugin_chunk ]] && max_len=170000

# New inputs go to a scratch folder; the committed seeds stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp "$here/corpus/$target"/* "$work/corpus/"
seeds=$(ls "$work/corpus" | wc -l)
status=0
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=$max_len -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/$target-" "$work/corpus" \
    >"$work/log" 2>&1 || status=$?
grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)' "$work/log" | tail -n 40
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
coverage=$(grep -E '^#[0-9]+[[:space:]]+(DONE|INITED|NEW|REDUCE|pulse)' "$work/log" | tail -n 1 |
    sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+).*/\1 edges, \2 features/')
found=$(($(ls "$work/corpus" | wc -l) - seeds))
echo "fuzz_$target: ${runs:-?} executions in $seconds s, coverage ${coverage:-?}," \
    "$found new inputs, exit status $status"
exit $status
