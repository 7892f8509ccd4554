#!/usr/bin/env bash
# Renews the README's screenshots in docs/ from the real window under Xvfb.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
dynast_install_missing xvfb xauth
dynast_build
xvfb-run -a -s "-screen 0 1400x900x24" "$DYNAST_BUILD/tools/readme_screenshots" "$DYNAST_ROOT/docs"
