#!/usr/bin/env bash
# Makes the page reader's fixtures with programs other than ours: LibreOffice (columns, tables,
# pictures, links, form fields), reportlab, Ghostscript's ps2pdf and cairo (pdftocairo). Run once;
# the PDFs are committed beside this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"

# Pictures for the documents.
convert -size 120x80 gradient:blue-yellow "$work/gradient.png"
convert -size 64x48 plasma:fractal -seed 7 "$work/photo.jpg"
convert -size 40x40 xc:white -fill black -draw "circle 20,20 20,5" -monochrome "$work/mono.png"

cat > "$work/lo_mixed.html" <<'HTML'
<html><head><meta charset="utf-8"><title>Mixed</title></head><body>
<h1>Quarterly report of the garden club</h1>
<p>The members met on Tuesday evening and agreed on the planting schedule for the spring season.
Volunteers will prepare the beds, order the seedlings and repair the fence along the northern path.</p>
<p>See the <a href="https://example.org/garden/schedule">full schedule</a> or write to
<a href="mailto:club@example.org">the secretary</a> with questions.</p>
<table border="1" cellpadding="4">
<tr><th>Plant</th><th>Bed</th><th>Week</th></tr>
<tr><td>Tomatoes</td><td>North</td><td>12</td></tr>
<tr><td>Beans</td><td>East</td><td>14</td></tr>
<tr><td>Lettuce</td><td>South</td><td>10</td></tr>
</table>
<p>Pictures of last year: <img src="gradient.png" width="120" height="80"> and
<img src="photo.jpg" width="128" height="96"> and a mark <img src="mono.png" width="40" height="40">.</p>
<form>
<p>Name: <input type="text" name="name" size="30"> Member: <input type="checkbox" name="member"></p>
</form>
<p>The next meeting is planned for the first Monday of the month.</p>
</body></html>
HTML

cat > "$work/lo_columns.fodt" <<'FODT'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="Sect1" style:family="section">
   <style:section-properties><style:columns fo:column-count="2" fo:column-gap="0.5cm"/></style:section-properties>
  </style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:h text:outline-level="1">Notes from the river survey</text:h>
  <text:section text:style-name="Sect1" text:name="Columns">
   <text:p>The survey team walked the eastern bank from the old mill to the railway bridge and counted
   the nesting sites of kingfishers, herons and sand martins along the way.</text:p>
   <text:p>Water samples were taken every two hundred metres. Clarity was good upstream of the weir and
   poor below the drainage outlet, where the sediment load was visibly higher.</text:p>
   <text:p>Several fallen trees block the channel near the footbridge. The council has been asked to
   clear them before the autumn floods, as recommended in the previous survey.</text:p>
   <text:p>The team thanks the landowners for access and the volunteers who carried equipment over
   the fields. Records are available at <text:a xlink:type="simple" xlink:href="https://example.net/river">the survey archive</text:a>.</text:p>
   <text:p>Next year the survey will include the western bank and the tributary streams north of the
   village, weather permitting, with a second visit in late summer.</text:p>
  </text:section>
  <text:p>End of the report.</text:p>
 </office:text></office:body>
</office:document>
FODT

(cd "$work" && soffice --headless -env:UserInstallation=file://"$work/profile" --convert-to pdf \
   --outdir "$work/out" lo_mixed.html lo_columns.fodt >/dev/null 2>&1)
cp "$work/out/lo_mixed.pdf" "$work/out/lo_columns.pdf" "$here/"

/usr/bin/python3 - "$work" "$here" <<'PY'
import sys
from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas
work, here = sys.argv[1], sys.argv[2]
c = canvas.Canvas(here + "/rl_mixed.pdf", pagesize=A4)
c.setFont("Helvetica", 12)
y = 780
for line in ["A plain paragraph drawn by reportlab with Helvetica at twelve points.",
             "Its second line carries the words quick, brown and fox.",
             "Numbers 1234 and 5678 appear too."]:
    c.drawString(72, y, line)
    y -= 16
c.setFont("Times-Roman", 16)
c.drawString(72, 700, "Times text in sixteen points")
c.setFillColorRGB(0.1, 0.5, 0.2)
c.rect(72, 560, 150, 100, stroke=1, fill=1)
c.setStrokeColorRGB(0.8, 0, 0)
c.setLineWidth(3)
c.line(250, 560, 450, 660)
c.drawImage(work + "/gradient.png", 300, 400, width=120, height=80)
c.drawImage(work + "/photo.jpg", 72, 400, width=128, height=96)
c.drawImage(work + "/gradient.png", 450, 400, width=60, height=40)
c.setFillColorRGB(0, 0, 0)
c.setFont("Courier", 10)
c.drawString(72, 360, "Visit the website for details.")
c.linkURL("https://example.com/reportlab", (72, 355, 260, 372))
c.saveState()
c.translate(500, 200)
c.rotate(90)
c.setFont("Helvetica", 11)
c.drawString(0, 0, "Turned label text")
c.restoreState()
c.bookmarkPage("first")
c.showPage()
c.setFont("Helvetica-Bold", 18)
c.drawString(72, 780, "Second page heading")
c.setFont("Helvetica", 12)
c.drawString(72, 750, "The second page links back to the first one.")
c.linkAbsolute("back", "first", (72, 745, 300, 762))
c.save()
PY

cat > "$work/ps_text.ps" <<'PS'
%!PS
/Times-Roman findfont 14 scalefont setfont
72 720 moveto (Ghostscript wrote this page from PostScript.) show
72 700 moveto (It holds two lines of ordinary text.) show
/Helvetica findfont 10 scalefont setfont
72 650 moveto (A smaller line in Helvetica follows the others.) show
0.5 setgray 72 500 200 100 rectfill
showpage
PS
ps2pdf "$work/ps_text.ps" "$here/ps_text.pdf"

pdftocairo -pdf "$here/rl_mixed.pdf" "$here/cairo_mixed.pdf"
ls -l "$here"/*.pdf
