#!/usr/bin/env bash
# Makes the PDFs the font tests read, each written by a program we did not write (run once; the
# files are committed, so the tests do not depend on these programs' versions):
#   reportlab.pdf    standard 14 fonts (WinAnsi, Symbol, ZapfDingbats) and an embedded TrueType subset
#   ghostscript.pdf  ps2pdf's embedded Type 1 (CFF) subsets with custom encodings
#   libreoffice.pdf  Writer's embedded TrueType subsets with ToUnicode maps
#   cairo.pdf        reportlab.pdf rewritten by cairo (pdftocairo): CFF subsets and composite
#                    (Type 0, Identity-H) TrueType fonts
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - <<'PY'
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

pdfmetrics.registerFont(TTFont("DejaVu", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
c = canvas.Canvas("reportlab.pdf", invariant=1)
c.setFont("Helvetica", 12)
c.drawString(72, 760, "Plain Helvetica: fine (£5) \u2022 \u00e9t\u00e9")
c.setFont("Times-BoldItalic", 12)
c.drawString(72, 740, "Times Bold Italic \u201cquoted\u201d \u2014 dash")
c.setFont("Courier", 12)
c.drawString(72, 720, "Courier 0123 {braces}")
c.setFont("Symbol", 12)
c.drawString(72, 700, "\u03b1\u03b2\u03b3 \u2211 \u222b")
c.setFont("ZapfDingbats", 12)
c.drawString(72, 680, "\u2701\u2702\u2703\u2704")
c.setFont("DejaVu", 12)
c.drawString(72, 660, "DejaVu \u0416\u0438\u0437\u043d\u044c \u03a9 \u2202x")
c.save()
PY

cat > "$work/text.ps" <<'PS'
%!PS
/Times-Roman findfont 14 scalefont setfont 72 720 moveto (Ghostscript Times: quick fox \(parens\)) show
/Helvetica-Bold findfont 12 scalefont setfont 72 700 moveto (Helvetica Bold \251 2024) show
/Symbol findfont 12 scalefont setfont 72 680 moveto (abgd) show
showpage
PS
ps2pdf -dPDFSETTINGS=/prepress "$work/text.ps" ghostscript.pdf

cat > "$work/libreoffice.html" <<'HTML'
<html><body>
<p style="font-family:'Liberation Serif'">Liberation Serif: na&iuml;ve caf&eacute;, &#x201C;quotes&#x201D;</p>
<p style="font-family:'DejaVu Sans'">DejaVu: &#x0416;&#x0438;&#x0437;&#x043D;&#x044C; &#x03A9;&#x2248;&#x221E; ffi</p>
<p style="font-family:'Liberation Mono'">Mono 0Oo1lI</p>
</body></html>
HTML
profile="$work/profile"
HOME="$work" soffice --headless "-env:UserInstallation=file://$profile" --convert-to pdf:writer_pdf_Export \
  --outdir "$work" "$work/libreoffice.html" >/dev/null 2>&1
mv "$work/libreoffice.pdf" libreoffice.pdf
pdftocairo -pdf reportlab.pdf cairo.pdf
ls -la reportlab.pdf ghostscript.pdf libreoffice.pdf cairo.pdf
