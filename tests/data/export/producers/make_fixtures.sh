#!/bin/sh
# Writes lo-rtl.pdf (right-to-left paragraphs, a number and a Latin line quoting Hebrew) and
# lo-turned-table.pdf (a table whose header cells are turned 90 degrees) with LibreOffice from the
# flat ODT files beside this script. The .words files hold their words in reading order.
set -e
cd "$(dirname "$0")"
profile=$(mktemp -d)
HOME=$profile soffice --headless -env:UserInstallation=file://$profile/profile --convert-to pdf lo-rtl.fodt lo-turned-table.fodt
rm -rf "$profile"
