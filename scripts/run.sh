#!/usr/bin/env bash
# Sets everything up and starts Q7300View: against the meter when a USB serial adapter is attached,
# otherwise against the built-in simulated meter. Extra arguments go to the program (--demo forces the
# simulated meter).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

args=("$@")
if ! compgen -G "/dev/serial/by-id/*" >/dev/null && [[ " ${args[*]-} " != *" --demo "* ]]; then
    echo "No USB serial adapter attached: starting with the simulated meter."
    args+=(--demo)
fi

if [ -z "${DISPLAY-}" ] && [ -z "${WAYLAND_DISPLAY-}" ]; then
    cat <<MSG
There is no display here. To run the program on a virtual one:
    xvfb-run -a -s "-screen 0 1280x900x24" scripts/run.sh ${args[*]}
and take a look with, for example:
    DISPLAY=:99 import -window root screenshot.png
MSG
    exit 2
fi
exec "${BUILD_DIR:-build}/bin/Q7300View" "${args[@]}"
