#!/bin/sh
# `cmake --install` puts the whole bundle into the LV2 folder, and a host finds it there.
# Installs under a staging folder (DESTDIR), never into the real home.
# Usage: install_bundle.sh BUILD_DIR LV2_DIR
set -eu
build=$1 lv2dir=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" >"$stage/install.log" 2>&1 || {
    cat "$stage/install.log"; echo "FAIL: cmake --install failed"; exit 1; }
bundle=$stage$lv2dir/vornalux.lv2
for f in manifest.ttl vornalux.ttl presets.ttl vornalux_dsp.so; do
    [ -f "$bundle/$f" ] || { cat "$stage/install.log"; echo "FAIL: $bundle/$f not installed"; exit 1; }
done
if command -v lv2ls >/dev/null 2>&1; then
    LV2_PATH=$stage$lv2dir:/usr/lib/lv2 lv2ls | grep -qx urn:quendrel:vornalux || {
        echo "FAIL: lv2ls does not find the installed bundle"; exit 1; }
fi
echo "ok: installed into $lv2dir/vornalux.lv2"
