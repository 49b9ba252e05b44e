#!/usr/bin/env bash
# vornalux-host convert between .fxp files and LV2 presets and states, one case per call.
# Usage: convert_cli.sh CASE HOST VORNALUX_MODULE LV2_DIR DEMO_MID [PRESET_CHUNK_TOOL]
#   LV2_DIR holds the build's vornalux.lv2; PRESET_CHUNK_TOOL is tests/lv2's lv2_preset_chunk,
#   which restores a preset through lilv into the build's plug-in and writes the chunk it saves.
# The lilv case exits 77 (skipped) without lilv's tools or that program.
set -eu
case=$1 host=$2 module=$3 lv2dir=$(cd "$4" && pwd) demo=$5 presetchunk=${6:-}
bundle=$lv2dir/vornalux.lv2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 count=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# same A B WHAT: the two files hold the same bytes.
same() {
    count=$((count + 1))
    cmp -s "$1" "$2" || fail "$3: $1 and $2 differ ($(cmp "$1" "$2" 2>&1 | head -n 1))"
}

# chunk FXP OUT: the chunk of a program file (after its 60 header bytes).
chunk() { tail -c +61 "$1" >"$2"; }

# preset_uri N: the URI of factory program N's preset in the bundle.
preset_uri() {
    grep -o "^<urn:quendrel:vornalux:preset:$(printf %02d "$1")-[^>]*>" "$bundle/presets.ttl" |
        tr -d '<>'
}

# lilv_state FXP OUT: a state file as lilv and Ardour write one (the file itself the subject,
# tabs, the chunk as a long literal in lines of 76), of the program in FXP.
lilv_state() {
    python3 - "$1" "$2" <<'PY'
import base64, sys
chunk = open(sys.argv[1], "rb").read()[60:]
text = base64.b64encode(chunk).decode()
lines = "\n".join(text[i:i + 76] for i in range(0, len(text), 76))
open(sys.argv[2], "w").write(
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n"
    "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <urn:quendrel:vornalux> ;\n"
    "\tstate:state [\n\t\t<urn:quendrel:vornalux#program> \"\"\"" + lines +
    "\"\"\"^^xsd:base64Binary\n\t] .\n")
PY
}

case $case in
roundtrip)
    # A saved program through a preset file, a bundle and a host's state file, and back: the
    # same bytes each time. Program 99 is program 3 renamed "Caf\xe9" in the file's name field
    # (padded with zeros, as save writes it) and in the chunk (the old name's end stays after
    # the terminator): a name that is no UTF-8, whose label becomes UTF-8 while its bytes stay.
    "$host" save "$module" --program 3 -o "$work/p99.fxp"
    head -c 28 /dev/zero | dd of="$work/p99.fxp" bs=1 seek=28 conv=notrunc status=none
    for at in 28 64; do
        printf 'Caf\351\0' | dd of="$work/p99.fxp" bs=1 seek=$at conv=notrunc status=none
    done
    for n in 0 3 20 31 99; do
        [[ $n -eq 99 ]] || "$host" save "$module" --program "$n" -o "$work/p$n.fxp"
        "$host" convert "$work/p$n.fxp" "$work/p$n.ttl"
        "$host" convert "$work/p$n.ttl" "$work/p$n-back.fxp"
        same "$work/p$n.fxp" "$work/p$n-back.fxp" "program $n through a .ttl"
        "$host" convert "$work/p$n.fxp" "$work/b$n.lv2"
        "$host" convert "$work/b$n.lv2"/[!m]*.ttl "$work/b$n-back.fxp"
        same "$work/p$n.fxp" "$work/b$n-back.fxp" "program $n through a bundle"
        lilv_state "$work/p$n.fxp" "$work/state$n.ttl"
        "$host" convert "$work/state$n.ttl" "$work/s$n-back.fxp"
        same "$work/p$n.fxp" "$work/s$n-back.fxp" "program $n through a lilv state file"
    done
    # The label is the program's name; the bundle's preset file is named after it.
    count=$((count + 1))
    grep -q '^    rdfs:label "Fretless Bass" ;$' "$work/p3.ttl" || fail "no label in p3.ttl"
    count=$((count + 1))
    grep -q $'^    rdfs:label "Caf\xc3\xa9" ;$' "$work/p99.ttl" || fail "no UTF-8 label in p99.ttl"
    count=$((count + 1))
    [[ -f $work/b3.lv2/Fretless_Bass.ttl && -f $work/b3.lv2/manifest.ttl ]] ||
        fail "bundle b3.lv2 holds $(ls "$work/b3.lv2")"
    ;;
factory)
    # Each factory preset of the build's bundle becomes the program file that save writes of
    # that program; played, it sounds as the program does.
    for n in $(seq 0 31); do
        "$host" convert "$bundle/presets.ttl" "$work/f$n.fxp" --name "$(preset_uri "$n")"
        "$host" save "$module" --program "$n" -o "$work/s$n.fxp"
        same "$work/s$n.fxp" "$work/f$n.fxp" "factory preset $n"
    done
    label=$(grep -m 1 -A 3 "^<$(preset_uri 8)>" "$bundle/presets.ttl" |
        sed -n 's/^    rdfs:label "\(.*\)" ;$/\1/p')
    "$host" convert "$bundle/presets.ttl" "$work/label.fxp" --name "$label"
    same "$work/f8.fxp" "$work/label.fxp" "factory preset 8 chosen by its label '$label'"
    for n in 3 8; do
        "$host" render "$module" "$demo" -o "$work/program$n.wav" --program "$n" -q
        "$host" render "$module" "$demo" -o "$work/preset$n.wav" --preset "$work/f$n.fxp" -q
        same "$work/program$n.wav" "$work/preset$n.wav" "render of --program $n and its preset"
    done
    ;;
lilv)
    for tool in lv2info; do
        command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed (Debian: lilv-utils): skipped"; exit 77; }
    done
    [[ -n $presetchunk && -x $presetchunk ]] || { echo "no lv2_preset_chunk (tests/lv2 needs lilv): skipped"; exit 77; }
    # Program 12 under a name of its own (the label comes from the file's name field).
    "$host" save "$module" --program 12 -o "$work/p12.fxp"
    printf 'Moved From VST\0' | dd of="$work/p12.fxp" bs=1 seek=28 conv=notrunc status=none
    chunk "$work/p12.fxp" "$work/p12.chunk"
    mkdir "$work/lv2"
    "$host" convert "$work/p12.fxp" "$work/lv2/moved.lv2"
    "$host" convert "$work/p12.fxp" "$work/moved.ttl"
    # lilv finds the bundle's preset with the plug-in, without an error or a warning.
    info=$(LV2_PATH=$work/lv2:$lv2dir:/usr/lib/lv2 lv2info urn:quendrel:vornalux 2>&1)
    count=$((count + 1))
    grep -q '^	         Moved From VST$' <<<"$info" || fail "lv2info lists no preset 'Moved From VST'"
    count=$((count + 1))
    if grep -qi 'error\|warning' <<<"$info"; then
        fail "lilv complained: $(grep -i 'error\|warning' <<<"$info" | head -n 3)"
    fi
    # Its state, restored into the plug-in through lilv, is the program: the plug-in saves the
    # same chunk back. So is the state of the single preset file.
    # Its 52 port values are the program's.
    for kind in bundle file; do
        target=$work/moved.ttl
        [[ $kind == bundle ]] && target=$work/lv2/moved.lv2
        count=$((count + 1))
        if ! "$presetchunk" "$kind" "$target" "$work/$kind.chunk" >"$work/$kind.out"; then
            fail "lilv's host on the $kind"
        elif ! grep -qx '52 port values, each the program.s' "$work/$kind.out"; then
            fail "the $kind's preset sets $(tail -n 1 "$work/$kind.out")"
        fi
        same "$work/p12.chunk" "$work/$kind.chunk" "the $kind's preset restored through lilv"
    done
    ;;
refusals)
    # expect STATUS PATTERN ARGS...: exit status, and a pattern the single stderr line matches.
    expect() {
        local status=$1 pattern=$2
        shift 2
        count=$((count + 1))
        local err actual=0
        err=$("$host" "$@" 2>&1 >/dev/null) || actual=$?
        if [[ $actual -ne $status ]] || ! grep -Eq -- "$pattern" <<<"$err" ||
            [[ $(printf '%s' "$err" | grep -c '') -ne 1 ]]; then
            fail "vornalux-host $*"
            echo "  expected status $status and /$pattern/, got status $actual:"
            printf '%s\n' "$err" | sed 's/^/    /'
        fi
    }
    # nothing FILE: the failing command before it left no file behind.
    nothing() {
        count=$((count + 1))
        [[ ! -e $1 ]] || fail "$1 was written by a command that failed"
    }
    "$host" save "$module" --program 3 -o "$work/p.fxp"
    "$host" convert "$work/p.fxp" "$work/p.ttl"
    # edit FILE PYTHON: a copy of p.ttl as $work/FILE, its text `t` changed by PYTHON; `b` is the
    # base64 of the chunk, `c` the chunk.
    edit() {
        python3 - "$work/p.ttl" "$work/$1" "$2" <<'PY'
import base64, re, struct, sys
t = open(sys.argv[1]).read()
b = re.search(r'"([A-Za-z0-9+/=]+)"\^\^xsd:base64Binary', t).group(1)
c = base64.b64decode(b)
def chunk(new):
    return t.replace(b, base64.b64encode(new).decode())
exec(sys.argv[3])
open(sys.argv[2], "w").write(t)
PY
    }
    edit char.ttl 't = t.replace(b, b[:100] + "!" + b[101:])'
    edit length.ttl 't = t.replace(b, b[:-6] + "=")'
    edit short.ttl 't = chunk(c[:5000])'
    edit long.ttl 't = chunk(c + bytes(4))'
    edit newer.ttl 't = chunk(b"b301" + c[4:])'
    edit damaged.ttl 't = chunk(c[:28] + struct.pack("<f", float("inf")) + c[32:])'
    edit other.ttl 't = t.replace("<urn:quendrel:vornalux>", "<http://gareus.org/oss/lv2/reasonablesynth>")'
    edit otherstate.ttl 't = t.replace("<urn:quendrel:vornalux>", "<http://example.org/synth>").replace("<urn:quendrel:vornalux#program>", "<http://example.org/synth#state>")'
    edit noproperty.ttl 't = t.replace("<urn:quendrel:vornalux#program>", "<urn:quendrel:vornalux#other>")'
    edit string.ttl 't = t.replace("^^xsd:base64Binary", "")'
    edit uri.ttl 't = t.replace("\"" + b + "\"^^xsd:base64Binary", "<urn:x>")'
    edit broken.ttl 't = t.replace("] .", "]")'
    edit two.ttl 't = t + t.replace("<>", "<#second>").split("\n\n", 1)[1]'
    printf '@prefix x: <urn:x> .\n\0' >"$work/zero.ttl"
    printf '#' >"$work/huge.ttl" && truncate -s 17M "$work/huge.ttl"
    cp "$work/p.fxp" "$work/otherid.fxp"
    printf 'amsy' | dd of="$work/otherid.fxp" bs=1 seek=16 conv=notrunc status=none
    cp "$work/p.fxp" "$work/spoiled.fxp"
    printf 'x' | dd of="$work/spoiled.fxp" bs=1 seek=61 conv=notrunc status=none
    "$host" save "$module" --bank -o "$work/bank.fxb"
    cp "$work/bank.fxb" "$work/bank.fxp"
    cp "$work/p.ttl" "$work/text.fxp"
    mkdir "$work/full.lv2" && touch "$work/full.lv2/manifest.ttl"

    # Files that are refused: 1, and nothing written.
    expect 1 'the program in .*char.ttl is not base64: character 101 is .!., which is not a base64 digit$' convert "$work/char.ttl" "$work/out.fxp"
    expect 1 'the program in .*length.ttl is not base64: its length is not whole groups of four characters' convert "$work/length.ttl" "$work/out.fxp"
    expect 1 'the program in .*short.ttl is not one Vornalux takes: it is 5000 bytes, and a Vornalux program is 5164 \(or 5160 in the older layout\)$' convert "$work/short.ttl" "$work/out.fxp"
    expect 1 'long.ttl is not one Vornalux takes: it is 5168 bytes' convert "$work/long.ttl" "$work/out.fxp"
    expect 1 'newer.ttl is not one Vornalux takes: it is from a newer version of Vornalux \(tag .b301.\)$' convert "$work/newer.ttl" "$work/out.fxp"
    expect 1 'damaged.ttl is not one Vornalux takes: it is damaged: parameter 0 is not a finite number$' convert "$work/damaged.ttl" "$work/out.fxp"
    expect 1 'other.ttl is a preset or state of the plug-in <http://gareus.org/oss/lv2/reasonablesynth>, not of Vornalux <urn:quendrel:vornalux>$' convert "$work/other.ttl" "$work/out.fxp"
    expect 1 'otherstate.ttl is a preset or state of the plug-in <http://example.org/synth>, not of Vornalux' convert "$work/otherstate.ttl" "$work/out.fxp"
    expect 1 'noproperty.ttl holds no Vornalux program \(no <urn:quendrel:vornalux#program> property\)$' convert "$work/noproperty.ttl" "$work/out.fxp"
    expect 1 'manifest.ttl holds no Vornalux program' convert "$bundle/manifest.ttl" "$work/out.fxp"
    expect 1 'the program in .*string.ttl is not an xsd:base64Binary literal$' convert "$work/string.ttl" "$work/out.fxp"
    expect 1 'the program in .*uri.ttl is not an xsd:base64Binary literal$' convert "$work/uri.ttl" "$work/out.fxp"
    expect 1 'bad Turtle file .*broken.ttl: line [0-9]+, column [0-9]+: ' convert "$work/broken.ttl" "$work/out.fxp"
    expect 1 'bad Turtle file .*zero.ttl: it holds a zero byte' convert "$work/zero.ttl" "$work/out.fxp"
    expect 1 'cannot read Turtle file .*huge.ttl: it is larger than 16 MiB, the limit for a Turtle file$' convert "$work/huge.ttl" "$work/out.fxp"
    expect 1 'cannot read Turtle file /nonexistent.ttl: No such file or directory' convert /nonexistent.ttl "$work/out.fxp"
    nothing "$work/out.fxp"
    expect 1 'otherid.fxp belongs to the plug-in .amsy. \([0-9]+\), not to Vornalux .Wmtr. \(1466791026\)$' convert "$work/otherid.fxp" "$work/out.ttl"
    expect 1 'the program in .*spoiled.fxp is not one Vornalux takes: its tag .bx00. is not that of a Vornalux program' convert "$work/spoiled.fxp" "$work/out.ttl"
    expect 1 'bank.fxp is a bank file \(FBCh\), expected a program file \(FPCh\)$' convert "$work/bank.fxp" "$work/out.ttl"
    expect 1 'bad patch file .*text.fxp: bad magic' convert "$work/text.fxp" "$work/out.ttl"
    expect 1 'cannot read patch file /nonexistent.fxp' convert /nonexistent.fxp "$work/out.ttl"
    nothing "$work/out.ttl"
    expect 1 'cannot write bundle .*full.lv2: it holds a manifest.ttl already' convert "$work/p.fxp" "$work/full.lv2"
    expect 1 'cannot write .*/none/x.lv2: folder .*/none does not exist$' convert "$work/p.fxp" "$work/none/x.lv2"
    expect 1 'cannot write /nonexistent/dir/x.fxp: folder /nonexistent/dir does not exist' convert "$work/p.ttl" /nonexistent/dir/x.fxp
    expect 1 'cannot write /nonexistent/dir/x.ttl: folder /nonexistent/dir does not exist' convert "$work/p.fxp" /nonexistent/dir/x.ttl

    # Requests that cannot be carried out as asked: 2.
    expect 2 'IN is required' convert
    expect 2 'OUT is required' convert "$work/p.fxp"
    expect 2 'presets.ttl holds 32 programs: choose one with --name LABEL or --name URI' convert "$bundle/presets.ttl" "$work/out.fxp"
    expect 2 'two.ttl holds 2 programs' convert "$work/two.ttl" "$work/out.fxp"
    expect 2 "presets.ttl holds no preset labelled or named 'No Such Program'" convert "$bundle/presets.ttl" "$work/out.fxp" --name 'No Such Program'
    expect 2 'OUT must be a .ttl file or a bundle folder ending in .lv2 when IN is a .fxp file' convert "$work/p.fxp" "$work/out.fxp"
    expect 2 'OUT must be a .fxp file when IN is a .ttl file' convert "$work/p.ttl" "$work/out.ttl"
    expect 2 'IN must be a .fxp file, or a .ttl file' convert "$demo" "$work/out.fxp"
    expect 2 'is a folder: name the .ttl file in it that holds the program' convert "$bundle" "$work/out.fxp"
    expect 2 '--name chooses among the presets of a Turtle file' convert "$work/p.fxp" "$work/out.ttl" --name x
    nothing "$work/out.fxp"
    nothing "$work/out.ttl"

    count=$((count + 1))
    "$host" convert --help | grep -q 'Usage' || fail "convert --help"
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac

echo "$((count - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
