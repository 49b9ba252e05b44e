#!/bin/sh
# lilv's own tools on the bundle: lv2ls lists it and lv2info reads it without one error.
# Usage: lilv_tools.sh LV2_DIR (the folder holding vornalux.lv2); exit 77 without the tools.
set -eu
dir=$1
uri=urn:quendrel:vornalux
for tool in lv2ls lv2info; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed (Debian: lilv-utils): skipped"; exit 77; }
done
export LV2_PATH="$dir:/usr/lib/lv2"
lv2ls | grep -qx "$uri" || { lv2ls; echo "FAIL: lv2ls does not list $uri"; exit 1; }
info=$(lv2info "$uri" 2>&1) || { echo "$info"; echo "FAIL: lv2info failed"; exit 1; }
if echo "$info" | grep -qi "error\|warning"; then
    echo "$info" | grep -i "error\|warning"
    echo "FAIL: lilv complained reading the bundle"
    exit 1
fi
for expected in "Name:              Vornalux" "Class:             Instrument" "Symbol:      osc1_type" \
                "Symbol:      master_volume" "Warm Saw Bass" "Sci-Fi Bleeps"; do
    echo "$info" | grep -qF "$expected" || { echo "FAIL: lv2info shows no \"$expected\""; exit 1; }
done
echo "ok: lv2ls lists and lv2info reads $uri"
