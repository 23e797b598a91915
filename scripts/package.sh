#!/usr/bin/env bash
# Sets everything up, builds, and makes the Debian package of the program (q7300view_<version>_<arch>.deb)
# in build/package. Install it with: sudo apt install ./build/package/q7300view_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the package holds, not the tests.
BUILD_TARGETS=package_contents scripts/setup.sh
build_dir=${BUILD_DIR:-build}
rm -rf "$build_dir/package"
cpack --config "$build_dir/CPackConfig.cmake" -B "$build_dir/package"
ls "$build_dir"/package/*.deb
