#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need; skips what is there.
# Usage: scripts/install-deps.sh [build|test]   (test adds the integration-test hosts)
set -euo pipefail

kind=${1:-build}
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libcli11-dev nlohmann-json3-dev libsndfile1-dev libebur128-dev libcairo2-dev libx11-dev
          fonts-urw-base35 lv2-dev libserd-dev)
if [[ $kind == test ]]; then
    packages+=(clang clang-format clang-tidy libclang-rt-14-dev libfftw3-dev amsynth ardour python3
               xvfb xauth xdotool imagemagick liblilv-dev lilv-utils sordi jalv jackd2 dpf-plugins-vst
               lsp-plugins-vst)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then as_root=(sudo); else
        echo "install-deps: these packages are missing and we are not root: ${missing[*]}" >&2
        exit 1
    fi
fi
echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
