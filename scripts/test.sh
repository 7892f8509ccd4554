#!/usr/bin/env bash
# Builds Dynast (installing what it needs) and runs every test on the
# offscreen platform through CTest.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
dynast_install_missing
dynast_build
export QT_QPA_PLATFORM=offscreen
cd "$DYNAST_BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
