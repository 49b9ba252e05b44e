#!/bin/sh
# Runs a test binary on a virtual X server; skips (77) without xvfb-run or xdotool.
set -eu
for tool in xvfb-run xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
