#!/usr/bin/env bash
# Install what is missing, build, and start the program.
# Extra arguments go to the program (for example --data-dir DIR).
cd "$(dirname "$0")"
source scripts/common.sh
kv_install_packages
# Only what it starts: the program, and the sample-data tool the README names.
kv_build kvgdzc kvgdzc-gen
exec ./build/src/kvgdzc "$@"
