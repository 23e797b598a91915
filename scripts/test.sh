#!/usr/bin/env bash
# Sets everything up, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# One test at a time: several of them time the serial link, and the machine has two cores.
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j1
