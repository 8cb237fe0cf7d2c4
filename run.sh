#!/usr/bin/env bash
# Install what is missing, build, and start the program.
# Extra arguments go to the program (for example --data-dir DIR).
cd "$(dirname "$0")"
source scripts/common.sh
kv_install_packages
kv_build
exec ./build/src/kvgdzc "$@"
