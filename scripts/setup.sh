#!/usr/bin/env bash
# Installs the Debian packages Dynast needs (when missing), then configures
# and builds incrementally in ./build. Sourced by run.sh and test.sh.
set -euo pipefail

DYNAST_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DYNAST_BUILD="${DYNAST_BUILD:-$DYNAST_ROOT/build}"

dynast_packages=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev
                 libgl-dev qt6-qpa-plugins desktop-file-utils appstream dpkg-dev
                 libgraphviz-dev)

dynast_install_missing() {
    local missing=()
    for package in "${dynast_packages[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "Dynast needs these Debian packages: ${missing[*]}" >&2
            echo "Install them as root (apt-get install ${missing[*]}) and run this again." >&2
            exit 1
        fi
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

dynast_build() {
    if [ ! -f "$DYNAST_BUILD/CMakeCache.txt" ]; then
        cmake -S "$DYNAST_ROOT" -B "$DYNAST_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$DYNAST_BUILD" --parallel "$(nproc)"
}
