#!/usr/bin/env bash
# `vornalux-host validate` as a user runs it, one case per call.
# Usage: validate_cli.sh CASE HOST PLUGIN
#   passes   the plug-in passes: exit 0, only PASS lines (nothing skipped), closing line
#            "N passed, 0 failed"
#   json     the same run as JSON: counts agree with the results, nothing failed
#   amsynth  amsynth passes with its known faults as XFAIL (exit 77 when it is not installed)
#   fails    a faulty plug-in: FAIL lines, "N passed, M failed" with M > 0, exit 1, one error line
set -eu
case=$1 host=$2 plugin=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    echo "---- standard output"
    cat "$work/out" 2>/dev/null || true
    echo "---- standard error"
    cat "$work/err" 2>/dev/null || true
    exit 1
}

closing_re='^[0-9]+ passed, [0-9]+ failed(, [0-9]+ skipped)?$'

run() {
    set +e
    "$host" validate "$plugin" "$@" >"$work/out" 2>"$work/err"
    status=$?
    set -e
}

# Every line is a result, the expected-failures line or (last) the closing line.
check_shape() {
    last=$(tail -n 1 "$work/out")
    [[ $last =~ $closing_re ]] || fail "last line is not the closing line: '$last'"
    result_re='^(PASS [a-z0-9-]+( \(.*\))?|(FAIL|XFAIL|SKIP) [a-z0-9-]+: .+'
    result_re+='|[0-9]+ expected failures? \(.*\))$'
    head -n -1 "$work/out" | grep -Ev "$result_re" >"$work/odd" &&
        fail "lines that are no result: $(head -n 3 "$work/odd")"
    passed=$(grep -c '^PASS ' "$work/out" || true)
    failed=$(grep -c '^FAIL ' "$work/out" || true)
    skipped=$(grep -c '^SKIP ' "$work/out" || true)
    counts="$passed passed, $failed failed"
    [[ $skipped -eq 0 ]] || counts+=", $skipped skipped"
    [[ $last == "$counts" ]] || fail "closing line '$last' miscounts"
}

case $case in
passes)
    run
    [[ $status -eq 0 ]] || fail "exit status $status"
    check_shape
    [[ $failed -eq 0 ]] || fail "$failed checks failed"
    grep -q '^XFAIL' "$work/out" && fail "expected failures on our own plug-in"
    grep -q '^SKIP' "$work/out" && fail "checks not judged on our own plug-in"
    [[ $passed -ge 30 ]] || fail "only $passed checks ran"
    ;;
json)
    run --json
    [[ $status -eq 0 ]] || fail "exit status $status"
    python3 - "$work/out" <<'PY' || fail "JSON report"
import json, sys
report = json.load(open(sys.argv[1]))
checks = report["checks"]
names = [c["name"] for c in checks]
assert len(names) == len(set(names)), "duplicate check names"
for required in ["load", "note-response", "instances-serial", "instances-parallel",
                 "sample-rate-192000", "block-size-8192", "state-bank-chunk",
                 "process-vs-replacing"]:
    assert required in names, required
assert checks[1]["name"] == "note-response" and checks[1]["result"] == "pass", checks[1]
assert report["passed"] == sum(c["result"] == "pass" for c in checks)
assert report["failed"] == 0 == sum(c["result"] == "fail" for c in checks)
assert report["effectName"] == "Vornalux" and report["uniqueIdText"] == "Wmtr"
assert report["skipped"] == 0
PY
    ;;
amsynth)
    if [[ ! -f $plugin ]]; then
        echo "amsynth is not installed ($plugin): skipped"
        exit 77
    fi
    # amsynth keeps its files under the home folder: give it a private one.
    export HOME=$work/home
    mkdir -p "$HOME"
    run
    [[ $status -eq 0 ]] || fail "exit status $status"
    check_shape
    [[ $failed -eq 0 ]] || fail "$failed checks failed"
    xfails=$(grep -c '^XFAIL ' "$work/out" || true)
    [[ $xfails -gt 0 ]] || fail "amsynth's known faults were not seen"
    expected=$(tail -n 2 "$work/out" | head -n 1)
    [[ $expected == "$xfails expected failures (known faults of amsynth)" ]] ||
        fail "expected-failures line '$expected' for $xfails XFAIL lines"
    ;;
fails)
    run --quick
    [[ $status -eq 1 ]] || fail "exit status $status, expected 1"
    check_shape
    [[ $failed -gt 0 ]] || fail "no check failed"
    [[ $(wc -l <"$work/err") -eq 1 ]] &&
        grep -q '^vornalux-host: error: validation of .* failed' "$work/err" ||
        fail "standard error is not one error line"
    grep -Eq '^FAIL sample-rate-44100: .*is nan' "$work/out" || fail "the NaN was not named"
    run --check no-such-check
    [[ $status -eq 2 ]] || fail "unknown check name: exit status $status, expected 2"
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac
echo "ok"
