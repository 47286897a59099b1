#!/usr/bin/env bash
# Makes the small font programs of the glyph tests: the ones the tiny database is built from (a few
# glyphs of three Liberation faces, fonts-liberation2, SIL Open Font License, cut with fontTools),
# and programs rebuilt from them under meaningless glyph names (make_identification_fonts.py).
# The outputs are committed; run again only to change them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fonts=/usr/share/fonts/truetype/liberation2
chars="U+0020,U+002E,U+0041,U+0049,U+004F,U+0061,U+0065,U+006C,U+006F"
for pair in "LiberationSans-Regular:tiny-sans" "LiberationSans-Bold:tiny-sans-bold" "LiberationSerif-Regular:tiny-serif"; do
  /usr/bin/python3 -m fontTools.subset "$fonts/${pair%%:*}.ttf" --unicodes="$chars" --glyph-names \
    --output-file="$here/${pair##*:}.ttf"
done
/usr/bin/python3 "$here/make_identification_fonts.py" "$here"
