#!/bin/sh
# Writes lo-tables.pdf with LibreOffice from the flat ODT file beside this script: a ruled table and
# a table with a shaded header row (one cell right-to-left) between paragraphs. lo-tables.words
# holds its words in reading order.
set -e
cd "$(dirname "$0")"
profile=$(mktemp -d)
HOME=$profile soffice --headless -env:UserInstallation=file://$profile/profile --convert-to pdf lo-tables.fodt
rm -rf "$profile"
