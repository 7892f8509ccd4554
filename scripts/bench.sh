#!/usr/bin/env bash
# Builds the benchmarks in Release (in ./build-bench) and runs each of them
# twice: on Qt's offscreen platform and on xcb under Xvfb with openbox as the
# window manager.
#
#   scripts/bench.sh [bench_name ...]
#
# DYNAST_BENCH_PLATFORMS="offscreen xcb" picks the platforms (both by
# default); DYNAST_BENCH_QUICK=1, DYNAST_BENCH_SIZES=1000,10000 and
# DYNAST_BENCH_RUNS=N reach the benchmarks themselves; DYNAST_JOBS limits
# the parallel compile jobs.
set -euo pipefail

run_all() {
    local status=0
    for bench in "$@"; do
        echo "== $(basename "$bench") on $QT_QPA_PLATFORM"
        "$bench" || { status=$?; echo "!! $(basename "$bench") ended with status $status"; }
    done
    return $status
}

# Inside xvfb-run (see below): a window manager first, as on a real desktop.
if [ "${1:-}" = "--on-xvfb" ]; then
    shift
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    status=0
    run_all "$@" || status=$?
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    exit $status
fi

source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
dynast_install_missing xvfb xauth openbox

DYNAST_BENCH_BUILD="${DYNAST_BENCH_BUILD:-$DYNAST_ROOT/build-bench}"
if [ ! -f "$DYNAST_BENCH_BUILD/CMakeCache.txt" ]; then
    cmake -S "$DYNAST_ROOT" -B "$DYNAST_BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF -DDYNAST_BUILD_TOOLS=OFF
fi
cmake --build "$DYNAST_BENCH_BUILD" --parallel "${DYNAST_JOBS:-$(nproc)}"

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR="$(mktemp -d)"
    export XDG_RUNTIME_DIR
fi

# The programs only: the folder also holds CMake's bench_*_autogen folders.
benches=()
while IFS= read -r bench; do
    name="$(basename "$bench")"
    if [ $# -eq 0 ] || [[ " $* " == *" $name "* ]]; then
        benches+=("$bench")
    fi
done < <(find "$DYNAST_BENCH_BUILD/bench" -maxdepth 1 -type f -name 'bench_*' -perm -u+x | sort)
if [ ${#benches[@]} -eq 0 ]; then
    echo "No benchmark matches: $*" >&2
    exit 1
fi

status=0
for platform in ${DYNAST_BENCH_PLATFORMS:-offscreen xcb}; do
    case "$platform" in
        offscreen)
            QT_QPA_PLATFORM=offscreen run_all "${benches[@]}" || status=$?
            ;;
        xcb)
            QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" \
                "$DYNAST_ROOT/scripts/bench.sh" --on-xvfb "${benches[@]}" || status=$?
            ;;
        *)
            echo "Unknown platform: $platform" >&2
            status=1
            ;;
    esac
done
exit $status
