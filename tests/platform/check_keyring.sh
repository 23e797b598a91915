#!/usr/bin/env bash
# The master password in a real desktop keyring: gnome-keyring's Secret Service on a D-Bus session of the
# test's own. Set with --set-access-code while no keyring answers, it is kept in the settings file, the
# user's alone to read; set again with a keyring, it goes there and leaves the file, and q7300ctl logs a
# simulated meter in with it from there.
#
#   check_keyring.sh Q7300VIEW Q7300CTL Q7300SIM
set -euo pipefail
view=$1
ctl=$2
sim=$3

scratch=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
export XDG_RUNTIME_DIR=$scratch/run Q7300_PORT_DIR=$scratch/ports QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_HOME/Q7300View/Q7300View.conf

# No session bus, so no keyring: the file, mode 0600.
env -u DBUS_SESSION_BUS_ADDRESS "$view" --set-access-code MasterPassword <<<"8128" 2>"$scratch/none.err" ||
    fail "--set-access-code without a keyring: $(cat "$scratch/none.err")"
grep -qF "kept in $settings" "$scratch/none.err" || fail "not told where: $(cat "$scratch/none.err")"
grep -qx "MasterPassword=8128" "$settings" || fail "the file lacks the password without a keyring"
[ "$(stat -c %a "$settings")" = 600 ] || fail "the settings file is not the user's alone: $(stat -c %a "$settings")"

"$sim" --com 5 --password 8128=4 --transcript "$scratch/transcript.txt" >"$scratch/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$Q7300_PORT_DIR/COM5" ] && break; sleep 0.1; done
[ -e "$Q7300_PORT_DIR/COM5" ] || fail "the simulator did not start: $(cat "$scratch/sim.log")"

export view ctl settings scratch
dbus-run-session -- bash -euo pipefail -c '
    fail() { echo "FAIL: $*" >&2; exit 1; }
    # A fresh login keyring, created and unlocked with a password of the test, as a desktop log-in does.
    printf "%s" "unlock-for-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    "$view" --set-access-code MasterPassword <<<"8128" 2>"$scratch/keyring.err" ||
        fail "--set-access-code with a keyring: $(cat "$scratch/keyring.err")"
    grep -qF "kept in the desktop'"'"'s keyring" "$scratch/keyring.err" ||
        fail "not kept in the keyring: $(cat "$scratch/keyring.err")"
    grep -q MasterPassword "$settings" && fail "the password stayed in the settings file"
    # The factory entry code logs in with the master password: the meter accepts only 8128.
    Q7300_PASSWORD=2867 "$ctl" --port COM5 --quiet write 29 0.7 >"$scratch/ctl.out" 2>&1 ||
        fail "q7300ctl could not log in with the password from the keyring: $(cat "$scratch/ctl.out")"
'
# The simulator writes its transcript as it stops.
kill -TERM "$sim_pid"
wait "$sim_pid" || true
sim_pid=
grep -q "S 024 8128" "$scratch/transcript.txt" || fail "the meter never got the master password"
echo "master password: in the file without a keyring, in the keyring with one"
