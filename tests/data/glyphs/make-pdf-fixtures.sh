#!/usr/bin/env bash
# Makes the PDF fixtures of glyph identification from known-text.txt, with programs we did not write:
#  - renamed-tt.pdf, renamed-gdec.pdf: LibreOffice sets the text in Liberation Serif and Liberation
#    Sans and embeds subset TrueType programs; rename_subset_glyphs.py (fontTools) gives their glyphs
#    meaningless names and drops the ToUnicode maps; qpdf packs the result.
#  - type3-bitmaps.pdf: a Type 3 font of glyph bitmaps of Liberation Sans (reportlab, pdftoppm),
#    written as PostScript and turned into PDF by ghostscript.
#  - type3-bitmaps-cairo.pdf: the same page as cairo writes it (pdftocairo), its Type 3 font anew.
# The outputs are committed; run again only to change them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fonts=/usr/share/fonts/truetype/liberation2

{
  echo '<html><body>'
  sed -n 1p "$here/known-text.txt" | sed 's/^/<p style="font-family:'"'"'Liberation Serif'"'"'; font-size:12pt">/; s/$/<\/p>/'
  sed -n 2p "$here/known-text.txt" | sed 's/^/<p style="font-family:'"'"'Liberation Sans'"'"'; font-size:11pt">/; s/$/<\/p>/'
  echo '</body></html>'
} > "$work/text.html"
HOME="$work/home" soffice --headless "-env:UserInstallation=file://$work/lo" --infilter="HTML (StarWriter)" \
  --convert-to pdf:writer_pdf_Export \
  --outdir "$work" "$work/text.html" >/dev/null 2>&1
qpdf --qdf --object-streams=disable "$work/text.pdf" "$work/text.qdf.pdf"
for style in tt gdec; do
  /usr/bin/python3 "$here/rename_subset_glyphs.py" "$style" "$fonts" "$work/text.qdf.pdf" "$work/$style.qdf.pdf"
  fix-qdf "$work/$style.qdf.pdf" > "$work/$style.fixed.pdf"
  qpdf --deterministic-id "$work/$style.fixed.pdf" "$here/renamed-$style.pdf"
done

/usr/bin/python3 "$here/make_type3_bitmaps.py" "$here/known-text.txt" "$work" "$work/type3.ps"
ps2pdf -dNOSAFER -dMonoImageFilter=/FlateEncode "$work/type3.ps" "$work/type3.pdf"
qpdf --deterministic-id "$work/type3.pdf" "$here/type3-bitmaps.pdf"
pdftocairo -pdf "$here/type3-bitmaps.pdf" "$work/cairo.pdf"
qpdf --deterministic-id "$work/cairo.pdf" "$here/type3-bitmaps-cairo.pdf"

for f in renamed-tt renamed-gdec type3-bitmaps type3-bitmaps-cairo; do qpdf --check "$here/$f.pdf" >/dev/null; pdffonts "$here/$f.pdf"; done
