#!/usr/bin/env bash
# art_bitmaps.sh ART COMMITTED: the bitmaps vornalux-art draws are, byte for byte and file for
# file, the ones committed in COMMITTED (resources/bitmaps). After a change to the pictures,
# `cmake --build build --target vornalux-art-bitmaps` draws them again there.
set -euo pipefail
art=$1 committed=$2
drawn=$(mktemp -d)
trap 'rm -rf "$drawn"' EXIT
"$art" "$drawn"
status=0
for file in "$drawn"/*.bmp; do
    name=$(basename "$file")
    if [[ ! -f $committed/$name ]]; then
        echo "$name: drawn, but not committed" >&2
        status=1
    elif ! cmp -s "$file" "$committed/$name"; then
        first=$(cmp "$file" "$committed/$name" 2>&1 | head -1 || true)
        echo "$name: differs from the committed file: $first" >&2
        status=1
    fi
done
for file in "$committed"/*.bmp; do
    name=$(basename "$file")
    [[ -f $drawn/$name ]] || { echo "$name: committed, but no longer drawn" >&2; status=1; }
done
((status == 0)) && echo "$(ls "$drawn" | wc -l) bitmaps match the committed ones"
exit $status
