#!/usr/bin/env bash
# Sets everything up and starts Q7300View: against the meter when a USB serial adapter is attached,
# otherwise against the built-in simulated meter. Extra arguments go to the program (--demo forces the
# simulated meter).
set -euo pipefail
cd "$(dirname "$0")/.."

args=("$@")
# Looked at before anything is built: without a display there is nothing to show the program on.
if [ -z "${DISPLAY-}" ] && [ -z "${WAYLAND_DISPLAY-}" ]; then
    cat <<MSG
There is no display here. To run the program on a virtual one:
    xvfb-run -a -s "-screen 0 1280x900x24" scripts/run.sh ${args[*]-}
To look at it there, give the virtual display a fixed number and keep its auth file, then take a
screenshot from another shell:
    xvfb-run -n 99 -f /tmp/q7300.xauth -s "-screen 0 1280x800x24" scripts/run.sh ${args[*]-} &
    DISPLAY=:99 XAUTHORITY=/tmp/q7300.xauth import -window root shot.png
MSG
    exit 2
fi

# Only what a run uses (the programs and the office module); the test command builds the rest.
BUILD_TARGETS=programs scripts/setup.sh

if ! compgen -G "/dev/serial/by-id/*" >/dev/null && [[ " ${args[*]-} " != *" --demo "* ]]; then
    echo "No USB serial adapter attached: starting with the simulated meter."
    args+=(--demo)
fi
exec "${BUILD_DIR:-build}/bin/Q7300View" "${args[@]}"
