#!/usr/bin/env bash
# Builds Dynast (installing what it needs) and runs the benchmarks.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
dynast_install_missing
dynast_build
export QT_QPA_PLATFORM=offscreen
for bench in "$DYNAST_BUILD"/bench/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench"
done
