#!/usr/bin/env bash
# What a user gets: the build installed into a scratch prefix, then the Debian package made from it.
# Each installed program answers --version and --help; the installed q7300ctl runs a zero verification
# against the installed q7300sim and makes its certificate, which needs the templates and the office module
# from their installed places, and without LibreOffice says it is missing; the desktop entry is valid; the
# package holds every file, depends on what its programs need and only recommends LibreOffice Calc.
#
#   check_install.sh BUILD_DIR VERSION office|no-office OFFICE_INSTALL_DIR
set -euo pipefail
build_dir=$1
version=$2
office=$3
office_dir=$4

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

prefix=$scratch/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "cmake --install"

files=(
    bin/Q7300View bin/q7300ctl bin/q7300sim
    share/q7300view/templates/zero_check_certificate_template.xls
    share/q7300view/templates/valix_certificate_template.xls
    share/applications/q7300view.desktop
    share/icons/hicolor/scalable/apps/q7300view.svg
    share/man/man1/Q7300View.1.gz share/man/man1/q7300ctl.1.gz share/man/man1/q7300sim.1.gz
    share/doc/q7300view/copyright share/doc/q7300view/changelog.gz
    share/metainfo/example.q7300view.q7300view.metainfo.xml
    share/bash-completion/completions/q7300ctl share/zsh/vendor-completions/_q7300ctl
    lib/udev/rules.d/60-q7300view-serial.rules
)
[ "$office" = office ] && files+=("$office_dir/libq7300_office.so")
for f in "${files[@]}"; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done

# No display, and a window system that would need one: the options must answer before it is started.
for program in Q7300View q7300ctl q7300sim; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/$program" --version) ||
        fail "$program --version"
    [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/$program" --help >/dev/null ||
        fail "$program --help"
done
zgrep -qE 'zero(\\)?-verify' "$prefix/share/man/man1/q7300ctl.1.gz" || fail "the q7300ctl manual page lacks its commands"
zgrep -qE 'only(\\)?-changed' "$prefix/share/man/man1/q7300ctl.1.gz" || fail "the q7300ctl manual page lacks the commands' options"
zgrep -q 'Q7300_PASSWORD' "$prefix/share/man/man1/q7300ctl.1.gz" || fail "the q7300ctl manual page lacks its environment"
zgrep -q 'Q7300_PORT_DIR' "$prefix/share/man/man1/Q7300View.1.gz" || fail "the Q7300View manual page lacks its environment"
desktop-file-validate "$prefix/share/applications/q7300view.desktop" || fail "desktop entry"
appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/example.q7300view.q7300view.metainfo.xml" \
    >"$scratch/appstream.log" 2>&1 || fail "AppStream entry: $(cat "$scratch/appstream.log")"

# The installed completion offers the tool's own commands, options and parameter numbers.
complete_bash() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _q7300ctl; echo " ${COMPREPLY[*]} "' \
        _ "$prefix/share/bash-completion/completions/q7300ctl" q7300ctl "$@"
}
words=$(complete_bash re)
[[ $words == *" read "* && $words == *" restore "* && $words != *" info "* ]] || fail "bash: 're' gave '$words'"
words=$(complete_bash read 02)
[[ $words == *" 029 "* ]] || fail "bash: 'read 02' gave '$words'"
words=$(complete_bash --json restore --only)
[[ $words == *" --only-changed "* ]] || fail "bash: 'restore --only' gave '$words'"
zsh -n "$prefix/share/zsh/vendor-completions/_q7300ctl" || fail "zsh completion does not parse"
grep -q "'029:" "$prefix/share/zsh/vendor-completions/_q7300ctl" || fail "zsh completion lacks the parameters"

if [ "$office" = office ]; then
    # The installed tools alone, on a port map and settings of their own.
    export Q7300_PORT_DIR=$scratch/ports XDG_CONFIG_HOME=$scratch/config Q7300_PASSWORD=4093
    "$prefix/bin/q7300sim" --com 3 --zero-seconds 1 >"$scratch/sim.log" 2>&1 &
    sim_pid=$!
    for _ in $(seq 50); do [ -e "$Q7300_PORT_DIR/COM3" ] && break; sleep 0.1; done
    "$prefix/bin/q7300ctl" --port COM3 --quiet zero-verify --log "$scratch/logs/zero.txt" --certificate \
        >"$scratch/zero.out" 2>&1 || fail "zero verification with its certificate: $(cat "$scratch/zero.out")"
    ls "$scratch"/logs/*_Zero_DRIFT_SCAN_Cert_*.pdf >/dev/null 2>&1 || fail "no certificate PDF"
    readelf -d "$prefix/$office_dir/libq7300_office.so" | grep -qE 'RUNPATH|RPATH' &&
        fail "the office module carries a library search path"

    # A machine without LibreOffice, as far as the installed tools can tell: its folder hidden in a mount
    # namespace of this test's own. The verification runs; the certificate says what is missing and is not
    # reported as made.
    if unshare --mount true 2>/dev/null; then
        unshare --mount bash -c 'mount -t tmpfs none /usr/lib/libreoffice && "$@"' _ \
            "$prefix/bin/q7300ctl" --port COM3 --quiet zero-verify --log "$scratch/bare/zero.txt" \
            --certificate >"$scratch/bare.out" 2>&1 && fail "a certificate without LibreOffice was reported made"
        grep -q "LibreOffice is not installed" "$scratch/bare.out" ||
            fail "without LibreOffice: $(cat "$scratch/bare.out")"
        [ -s "$scratch/bare/zero.txt" ] || fail "without LibreOffice the verification log is missing"
        ls "$scratch"/bare/*.pdf >/dev/null 2>&1 && fail "a certificate without LibreOffice"
    else
        echo "no mount namespace here: the run without LibreOffice is left out"
    fi
fi

cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack: $(tail -20 "$scratch/cpack.log")"
deb=$(ls "$scratch"/package/*.deb)
contents=$(dpkg-deb -c "$deb")
for f in "${files[@]}"; do
    grep -q " \./usr/$f\$" <<<"$contents" || fail "not in the package: /usr/$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6serialport6 libqt6widgets6 libc6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -qE 'libreoffice|uno' <<<"$depends" && fail "LibreOffice must be recommended, not required: $depends"
grep -q 'libreoffice-calc' <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "LibreOffice Calc not recommended"
dpkg-deb -x "$deb" "$scratch/root"
# Debian's own checker: no error and no warning.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$scratch/lintian.log")"
out=$("$scratch/root/usr/bin/q7300ctl" --version) || fail "packaged q7300ctl --version"
[ "$out" = "q7300ctl $version" ] || fail "packaged q7300ctl --version printed '$out'"
echo "installed and packaged: $(basename "$deb")"
