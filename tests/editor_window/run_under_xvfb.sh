#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (xvfb-run -a, a 24-bit screen); skips (77)
# where xvfb-run is not installed.
set -euo pipefail
if ! command -v xvfb-run >/dev/null; then
    echo "SKIP: xvfb-run is not installed (Debian package xvfb)"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
