#!/bin/sh
# Runs a test binary on a virtual X server of its own; skips (77) without Xvfb or xdotool.
# Xvfb picks a free display itself (-displayfd), so that servers started at the same time by
# other tests never share a display; -noreset keeps it accepting clients between the cases.
set -eu
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
DISPLAY=:$(cat "$work/display")
export DISPLAY
"$@"
