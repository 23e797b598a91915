#!/usr/bin/env bash
# Makes templates/zero_check_certificate_template.xls from its source, the flat OpenDocument file beside
# it, with a headless LibreOffice on a private profile (so a user's running office is left alone). Run it
# after changing the source and commit both files; the build only copies the workbook.
set -euo pipefail
cd "$(dirname "$0")/.."
source_file=templates/zero_check_certificate_template.fods
soffice=${SOFFICE:-/usr/lib/libreoffice/program/soffice}
[ -x "$soffice" ] || { echo "LibreOffice is needed: apt-get install libreoffice-calc-nogui" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$soffice" -env:UserInstallation="file://$work/profile" --headless --norestore --nolockcheck \
    --convert-to 'xls:MS Excel 97' --outdir "$work/out" "$source_file" >/dev/null
cp "$work/out/zero_check_certificate_template.xls" templates/zero_check_certificate_template.xls
echo "Wrote templates/zero_check_certificate_template.xls"
