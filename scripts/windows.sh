#!/usr/bin/env bash
# Windows builds with mingw-w64, tested under wine: vornalux.dll, vornalux-host.exe and the test
# programs for 32-bit (i686) and 64-bit (x86_64) Windows, beside a native build of the tools.
#
#   scripts/windows.sh build [32|64|all]   install what is missing, build the native tools and
#                                          the cross builds (default: all)
#   scripts/windows.sh test  [32|64|all]   build, then per width: the unit tests under wine,
#                                          vornalux-host.exe info, render and validate on the
#                                          DLL, and the render comparison with the Linux build
#
# Folders: build-windows/{native,i686,x86_64,wineprefix,renders}. VORNALUX_NATIVE_BUILD names
# another native build to take the tools, the Linux module and host from (scripts/test.sh
# passes its build/). VORNALUX_WINDOWS_WERROR=OFF builds without warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

command=${1:-}
width=${2:-all}
case $command in build | test) ;; *)
    sed -n '2,13p' "$0" >&2
    exit 2
    ;;
esac
case $width in
32) arches=(i686) ;;
64) arches=(x86_64) ;;
all) arches=(i686 x86_64) ;;
*)
    echo "windows.sh: width must be 32, 64 or all" >&2
    exit 2
    ;;
esac

jobs=$(nproc)
out=$root/build-windows
native=${VORNALUX_NATIVE_BUILD:-$out/native}
[[ $native == /* ]] || native=$root/$native
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

step() { printf '\n==== windows: %s\n' "$*"; }
started=$SECONDS
elapsed() { echo "$((SECONDS - started)) s"; }

install_packages() {
    bash scripts/install-deps.sh build
    local wanted=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest wine wine64
                  wine32:i386)
    local missing=()
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    ((${#missing[@]} == 0)) && return
    local as_root=()
    [[ $(id -u) -eq 0 ]] || as_root=(sudo)
    echo "windows: installing ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${as_root[@]}" dpkg --add-architecture i386
    fi
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null
}

# The build-time tools, the Linux module and host and the comparison tool, all native.
build_native() {
    if [[ ! -f $native/build.ninja ]]; then
        cmake -G Ninja -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNALUX_WERROR=ON \
              -DVORNALUX_BENCH=OFF >/dev/null
    fi
    cmake --build "$native" -j "$jobs" --target vornalux-bank vornalux-embed vornalux \
          vornalux-host windows_render_compare
}

# The 32-bit build, the instrument's first target, is built whole with its unit tests; the
# 64-bit one as it ships (DLL, host, module bench) with the editor-window test, which spares a
# small machine a second build of every test. VORNALUX_WINDOWS_ALL_TESTS=1 builds and runs
# the 64-bit unit tests too.
whole_build() { [[ $1 == i686 || ${VORNALUX_WINDOWS_ALL_TESTS:-0} == 1 ]]; }

build_cross() {
    local arch=$1 targets=()
    whole_build "$arch" ||
        targets=(--target vornalux vornalux-host module_bench bench_patches win32_window_tests)
    cmake -G Ninja -S . -B "$out/$arch" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$arch-w64-mingw32.cmake" \
          -DVORNALUX_TOOLS_DIR="$native/tools" -DVORNALUX_WINEPREFIX="$WINEPREFIX" \
          -DVORNALUX_WERROR="${VORNALUX_WINDOWS_WERROR:-ON}" -DVORNALUX_BENCH=OFF >/dev/null
    cmake --build "$out/$arch" -j "$jobs" "${targets[@]}"
}

start_wine() {
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        mkdir -p "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1
    fi
    # One wine server for every program of the run, instead of one per program. Its system
    # processes start with the first program and keep that program's output pipes open: a first
    # program whose output goes nowhere starts them, so that no test waits on them.
    wineserver -k 2>/dev/null || true # a server left by wineboot or an earlier run
    wineserver -w
    wineserver -p
    trap 'wineserver -k 2>/dev/null || true' EXIT
    wine cmd /c exit </dev/null >/dev/null 2>&1
}

# Runs a command under wine with its output and errors into the file $1 ("-": shown when it
# ends), limited to $wine_limit seconds so that a hang fails the step instead of the whole run.
# Wine itself rarely fails to start a program under load ("ShellExecuteEx failed"); such a
# failure runs the command once more. Any other failure, a crash report included, is a fault of
# ours and fails the step at once.
wine_limit=900
wine_start_failed() { grep -q -e 'ShellExecuteEx failed' -e 'Application could not be started' "$1"; }

under_wine() {
    local out=$1 log status=0
    shift
    log=$(mktemp)
    timeout -k 10 "$wine_limit" "$@" >"$log" 2>&1 || status=$?
    if ((status != 0 && status != 124)) && wine_start_failed "$log"; then
        cat "$log" >&2
        echo "windows: wine did not start '${*:2}'; starting it once more" >&2
        status=0
        timeout -k 10 "$wine_limit" "$@" >"$log" 2>&1 || status=$?
    fi
    if ((status == 124)); then
        cat "$log" >&2
        echo "windows: '${*:2}' did not end within $wine_limit s" >&2
    elif ((status != 0)); then
        cat "$log" >&2
        echo "windows: '${*:2}' failed (exit $status)" >&2
    elif [[ $out == - ]]; then
        cat "$log"
    else
        cp "$log" "$out"
    fi
    rm -f "$log"
    return "$status"
}

test_cross() {
    local arch=$1 bits
    [[ $arch == i686 ]] && bits=32 || bits=64
    local build=$out/$arch dll=$out/$arch/plugin/vornalux.dll host=$out/$arch/host/vornalux-host.exe

    if whole_build "$arch"; then
        step "$bits-bit tests under wine ($(elapsed))"
        # A failing test runs once more: wine itself rarely fails to start a program under load
        # ("ShellExecuteEx failed"); a real fault fails both times. The Linux suite has none.
        ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 -LE integration \
              --repeat until-pass:2
    fi

    step "$bits-bit vornalux-host.exe info, render and validate ($(elapsed))"
    under_wine "$build/info.raw" wine "$host" info "$dll"
    tr -d '\r' <"$build/info.raw" >"$build/info.txt" # text mode ends lines with CR LF
    grep -q '^Effect name *"Vornalux"$' "$build/info.txt"
    grep -q '^Programs *32 ' "$build/info.txt"
    sed -n '1,6p' "$build/info.txt"
    under_wine - wine "$host" render "$dll" examples/demo.mid -o "$build/demo.wav" -q --stats
    # Windows paths: drive letter, backslashes, spaces and letters beyond ASCII.
    local odd="$build/Plug-ins ä"
    mkdir -p "$odd"
    cp "$dll" "$odd/Vornalux ö.dll"
    rm -f "$odd/démo.wav"
    under_wine - wine "$host" render "$(winepath -w "$odd/Vornalux ö.dll")" \
        "$(winepath -w examples/demo.mid)" -o "$(winepath -w "$odd/démo.wav")" -q
    test -s "$odd/démo.wav"
    echo "rendered through $(winepath -w "$odd/Vornalux ö.dll")"
    # The host's validation suite, in process (Windows has no isolated runner).
    under_wine "$build/validate.raw" wine "$host" validate "$dll"
    tr -d '\r' <"$build/validate.raw" >"$build/validate.txt"
    echo "vornalux-host.exe validate: $(grep -c '^PASS' "$build/validate.txt") checks pass"

    step "$bits-bit renders against the Linux build ($(elapsed))"
    WINE=wine bash tests/windows/render_compare.sh "$native/host/vornalux-host" \
        "$native/plugin/vornalux.so" "$host" "$dll" "$native/tests/windows/windows_render_compare" \
        examples/demo.mid "$out/renders/$arch"
    # The SSE2 kernels on both builds, for a handful of programs: the same bits again.
    step "$bits-bit renders on the SSE2 kernels against the Linux build ($(elapsed))"
    VORNALUX_SIMD=sse2 PROGRAMS="0 5 12 20 31" WINE=wine bash tests/windows/render_compare.sh \
        "$native/host/vornalux-host" "$native/plugin/vornalux.so" "$host" "$dll" \
        "$native/tests/windows/windows_render_compare" examples/demo.mid "$out/renders/$arch-sse2"
    # The AVX2 kernels as well, where the processor has AVX-512 and the default is wider.
    step "$bits-bit renders on the AVX2 kernels against the Linux build ($(elapsed))"
    VORNALUX_SIMD=avx2 PROGRAMS="0 5 12 20 31" WINE=wine bash tests/windows/render_compare.sh \
        "$native/host/vornalux-host" "$native/plugin/vornalux.so" "$host" "$dll" \
        "$native/tests/windows/windows_render_compare" examples/demo.mid "$out/renders/$arch-avx2"
}

step "packages"
install_packages
step "native tools and Linux module ($(elapsed))"
build_native
for arch in "${arches[@]}"; do
    step "cross build $arch ($(elapsed))"
    build_cross "$arch"
done
if [[ $command == test ]]; then
    start_wine
    for arch in "${arches[@]}"; do
        test_cross "$arch"
    done
    # Last, since its display goes away when it ends: the editor in a real Win32 window.
    step "the editor in a Win32 window under wine ($(elapsed))"
    for arch in "${arches[@]}"; do
        under_wine "$out/$arch/win32-window.txt" xvfb-run -a -s "-screen 0 1280x1024x24" \
            wine "$out/$arch/tests/gui/win32_window_tests.exe"
        grep -v '^X connection to .* broken' "$out/$arch/win32-window.txt"
    done
fi
step "done ($(elapsed))"
