#!/usr/bin/env bash
# Regenerates the glyph template database (resources/RecData.bin) and its tables
# (src/pdfmodel/fonts/GlyphTemplateTables.cpp) from the fonts in fonts.txt. Both are committed, so a
# build never runs this; run it after changing the font list or the renderer, then rebuild.
# Glyph names come from the standard glyph list that python3-fonttools carries.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/scripts/build" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 -c 'from fontTools import agl; print(agl._aglText)' > "$work/glyphlist.txt"
"$top/build/tools/glyphdb/glyphdb" --fonts "$top/tools/glyphdb/fonts.txt" --glyph-list "$work/glyphlist.txt" \
  --data "$top/resources/RecData.bin" --tables "$top/src/pdfmodel/fonts/GlyphTemplateTables.cpp"
