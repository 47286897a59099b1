#!/usr/bin/env bash
# Makes the compound files that the reader tests read: a Word 97 document written by
# LibreOffice from a small HTML page.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/libreoffice.html" <<'HTML'
<html><body><p>Hello <b>compound</b> world</p>
<table border="1"><tr><td>a</td><td>b</td></tr></table></body></html>
HTML
HOME="$work" soffice --headless "-env:UserInstallation=file://$work/profile" \
  --convert-to 'doc:MS Word 97' --outdir "$work" "$work/libreoffice.html" >/dev/null
cp "$work/libreoffice.doc" "$here/libreoffice.doc"
