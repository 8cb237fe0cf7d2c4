#!/usr/bin/env bash
# Install what is missing, build, and run every test headless.
cd "$(dirname "$0")"
source scripts/common.sh
kv_install_packages
kv_build
export QT_QPA_PLATFORM=offscreen
cd build && ctest --output-on-failure -j "$(nproc)" "$@"
