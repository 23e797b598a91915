#!/usr/bin/env bash
# Sets everything up, builds, and runs every test twice: as the environment has it, then under a
# decimal-comma locale, where numbers read or written through the C locale would go wrong. Both runs
# always happen, so both results are seen; the script fails when either does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build_dir=${BUILD_DIR:-build}
# One test at a time: several of them time the serial link, and the machine has two cores.
status=0
ctest --test-dir "$build_dir" --output-on-failure -j1 || status=1
echo "Again under the decimal-comma locale de_DE.UTF-8:"
LC_ALL=de_DE.UTF-8 ctest --test-dir "$build_dir" --output-on-failure -j1 || status=1
exit "$status"
