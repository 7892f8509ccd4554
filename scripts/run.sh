#!/usr/bin/env bash
# Builds Dynast (installing what it needs) and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
dynast_install_missing
dynast_build
exec "$DYNAST_BUILD/src/dynast" "$@"
