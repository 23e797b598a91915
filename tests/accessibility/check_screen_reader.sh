#!/usr/bin/env bash
# A screen reader beside the program: on a display and a D-Bus session of the test's own, with the desktop's
# accessibility bus, the program (demo meter) is worked through its windows by an AT-SPI client that reads
# the whole tree all the while. Fails when the program dies or a control has no name. At the end the program
# is asked to end as a logout asks it (SIGTERM): it ends as its Exit does, leaving nothing behind.
#
#   check_screen_reader.sh Q7300VIEW
set -euo pipefail
view=$1
here=$(cd "$(dirname "$0")" && pwd)

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
export XDG_RUNTIME_DIR=$scratch/run Q7300_PORT_DIR=$scratch/ports TMPDIR=$scratch/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A display of its own, whatever number is free.
exec 3<> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$scratch/xvfb.log")" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$scratch/display")

export view here scratch
dbus-run-session -- bash -euo pipefail -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$scratch/bus.log" 2>&1 &
    bus_pid=$!
    sleep 1
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$view" --demo >"$scratch/view.log" 2>&1 &
    view_pid=$!
    status=0
    /usr/bin/python3 "$here/screen_reader_client.py" "$view_pid" 2867 || status=$?
    if ! kill -0 "$view_pid" 2>/dev/null; then
        wait "$view_pid" || echo "FAIL: the program ended with status $?" >&2
        status=1
    elif [ "$status" -eq 0 ]; then
        kill -TERM "$view_pid"
        ended=0
        wait "$view_pid" || ended=$?
        if [ "$ended" -ne 0 ]; then
            echo "FAIL: asked to end, the program ended with status $ended" >&2
            status=1
        elif compgen -G "$TMPDIR/*" >/dev/null; then
            echo "FAIL: the program left $(ls "$TMPDIR") behind" >&2
            status=1
        fi
    else
        kill "$view_pid"
        wait "$view_pid" 2>/dev/null || true
    fi
    kill "$bus_pid" 2>/dev/null || true
    [ "$status" -eq 0 ] || { echo "--- the program said:" >&2; tail -n 30 "$scratch/view.log" >&2; }
    exit "$status"
'
