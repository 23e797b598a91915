#!/usr/bin/env bash
# Installs what the program and its tests need (Debian 12, as root or through sudo) and builds them (or
# only the targets BUILD_TARGETS names).
# Safe to run again: packages already there are not fetched a second time, the build is incremental.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake make g++ pkg-config
    # Qt Charts (and the OpenGL module it builds on) only for the trend benchmark, which measures it beside
    # the program's own trends.
    qt6-base-dev qt6-qpa-plugins qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev
    # The meters' records: SQLite by default, a team's PostgreSQL server on request; the tests run a server
    # of their own.
    libqt6sql6-sqlite libqt6sql6-psql postgresql
    # The master password is kept in the desktop's keyring.
    qtkeychain-qt6-dev
    fonts-dejavu-core
    # The certificate and the data log's workbooks go through LibreOffice Calc, driven headless; the SDK
    # builds the module that talks to it, the fonts give spreadsheet column widths their usual metrics, and
    # the tests read back the PDFs (pdftotext) and the xlsx files (unzip) it writes.
    libreoffice-calc-nogui libreoffice-dev fonts-liberation2 fonts-crosextra-carlito poppler-utils unzip
    xvfb xauth
    locales
    # The install rules make the command-line tools' manual pages from their --help; the Debian package
    # takes its dependencies from the binaries (dpkg-shlibdeps, which needs file); the tests validate the
    # desktop entry and the AppStream entry and run Debian's own checker on the package.
    help2man dpkg-dev file desktop-file-utils lintian appstream
    # The package test checks the shell completion in both shells it installs it for.
    zsh
    # The keyring test runs a real Secret Service (GNOME Keyring) on a D-Bus session of its own.
    dbus gnome-keyring libsecret-1-0 libsecret-tools
    # The screen-reader test reads the program's accessibility tree over AT-SPI, as a screen reader does.
    at-spi2-core python3-gi gir1.2-atspi-2.0
    # The support bundle is a zip file.
    libarchive-dev
)

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    # Wait for another package manager run instead of failing on its lock.
    "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q \
        --no-install-recommends "${missing[@]}"
fi

# scripts/test.sh runs the tests a second time under a decimal-comma locale. Enabled in /etc/locale.gen
# rather than built with localedef alone, so a later locale-gen keeps it.
if ! grep -qxiE 'de_DE\.utf-?8' <<<"$(locale -a 2>/dev/null)"; then
    echo "Generating the locale de_DE.UTF-8"
    if grep -qE '^#? *de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        "${as_root[@]}" sed -i -E 's/^# *(de_DE\.UTF-8 UTF-8)/\1/' /etc/locale.gen
    else
        echo "de_DE.UTF-8 UTF-8" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    "${as_root[@]}" locale-gen
fi

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# BUILD_TARGETS (blank-separated) builds only those: the run command needs the programs, not the tests.
targets=()
for target in ${BUILD_TARGETS-}; do targets+=(--target "$target"); done
cmake --build "$build_dir" -j2 "${targets[@]}"
