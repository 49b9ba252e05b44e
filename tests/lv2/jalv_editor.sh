#!/usr/bin/env bash
# jalv.gtk3 (on a dummy JACK server, under Xvfb) shows the plug-in's X11 editor embedded in its
# window through suil, the way GTK hosts embed it. Keeps a picture in ARTIFACTS_DIR if given.
# Usage: under_xvfb.sh jalv_editor.sh LV2_DIR [ARTIFACTS_DIR]; exit 77 without the tools.
set -euo pipefail
lv2dir=$(cd "$1" && pwd)
artifacts=${2:-}
for tool in jalv.gtk3 jackd xwininfo; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
server=vornalux-editor-$$
export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
export LV2_PATH=$lv2dir:/usr/lib/lv2 HOME=$work
jackd -n "$server" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack=$!
jalv=
cleanup() {
    [[ -n $jalv ]] && kill "$jalv" 2>/dev/null && wait "$jalv" 2>/dev/null
    kill $jack 2>/dev/null; wait $jack 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
sleep 1
kill -0 $jack 2>/dev/null || { cat "$work/jackd.log"; echo "SKIP: no JACK server here"; exit 77; }

jalv.gtk3 urn:quendrel:vornalux >"$work/jalv.log" 2>&1 &
jalv=$!
found=
for _ in $(seq 100); do
    tree=$(xwininfo -root -tree 2>/dev/null || true)
    # The host's window, titled with the plug-in's name, holds a 627 x 612 child: our editor.
    if grep -q '"Vornalux": ("jalv.gtk3"' <<<"$tree" && grep -q ' 627x612+' <<<"$tree"; then
        found=1
        break
    fi
    kill -0 $jalv 2>/dev/null || break
    sleep 0.1
done
if [[ -z $found ]]; then
    cat "$work/jalv.log"; xwininfo -root -tree | head -30
    echo "FAIL: no embedded 627x612 editor in jalv.gtk3"; exit 1
fi
sleep 1
kill -0 $jalv 2>/dev/null || { cat "$work/jalv.log"; echo "FAIL: jalv.gtk3 ended"; exit 1; }
if grep -qi "error" "$work/jalv.log"; then cat "$work/jalv.log"; echo "FAIL: an error was logged"; exit 1; fi
if [[ -n $artifacts ]] && command -v import >/dev/null; then
    mkdir -p "$artifacts"
    import -window root -crop 640x640+0+0 "$artifacts/lv2-editor-jalv.png" 2>/dev/null || true
fi
echo "ok: jalv.gtk3 shows the editor"
