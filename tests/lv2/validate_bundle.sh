#!/bin/sh
# Checks the bundle's Turtle files against the installed LV2 schemas (lv2_validate from lv2-dev).
# Usage: validate_bundle.sh BUNDLE_DIR; exit 77 (skipped) without lv2_validate.
set -eu
bundle=$1
if ! command -v lv2_validate >/dev/null 2>&1; then
    echo "lv2_validate is not installed (Debian: lv2-dev): skipped"
    exit 77
fi
out=$(lv2_validate "$bundle"/manifest.ttl "$bundle"/vornalux.ttl "$bundle"/presets.ttl 2>&1) || {
    echo "$out"
    echo "FAIL: lv2_validate failed"
    exit 1
}
echo "$out" | tail -n 3
echo "$out" | grep -q "Found 0 errors" || { echo "FAIL: lv2_validate found errors"; exit 1; }
if echo "$out" | grep -q "^warning"; then
    echo "FAIL: lv2_validate warned"
    exit 1
fi
echo "ok: the bundle validates"
