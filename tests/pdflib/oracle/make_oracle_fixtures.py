#!/usr/bin/python3
"""PDFs written by other programs, to compare our reading of them with MuPDF's.

reportlab.pdf  reportlab, with an embedded TrueType font (DejaVu Sans): spacing, scaling, rise,
               rotation, nested clips, curves, a JPEG image, a form drawn twice
standard.pdf   reportlab with the standard fonts (not embedded) and CID fonts of the predefined
               Japanese CMaps, written across and down
ps2pdf.pdf     Ghostscript from PostScript, fonts embedded: shows with widths changed (ashow,
               widthshow), rotated text, a clip, an image, curves
libreoffice.pdf  LibreOffice from HTML: paragraphs, bold and italic, a table with borders, a picture
cairo.pdf      cairo (pdftocairo) rewriting libreoffice.pdf
usage: make_oracle_fixtures.py <folder>
"""
import os
import subprocess
import sys
import tempfile

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def reportlab(folder):
    jpeg = os.path.join(folder, "photo.jpg")
    subprocess.run(["convert", "-size", "40x30", "gradient:red-blue", jpeg], check=True)
    pdfmetrics.registerFont(TTFont("DejaVu", DEJAVU))
    c = canvas.Canvas(os.path.join(folder, "reportlab.pdf"), pagesize=(500, 400))
    c.beginForm("Badge")
    c.setFont("DejaVu", 9)
    c.drawString(4, 4, "Badge text")
    c.roundRect(0, 0, 70, 18, 4)
    c.endForm()
    t = c.beginText(30, 360)
    t.setFont("DejaVu", 14)
    t.textLine("Plain words at fourteen points")
    t.setCharSpace(1.5)
    t.textLine("Spaced out letters")
    t.setCharSpace(0)
    t.setWordSpace(6)
    t.textLine("Wide word spacing here")
    t.setWordSpace(0)
    t.setHorizScale(70)
    t.textLine("Condensed by scaling")
    t.setHorizScale(100)
    t.setRise(5)
    t.textOut("Raised")
    t.setRise(0)
    t.textLine(" and level")
    c.drawText(t)
    c.saveState()
    c.translate(460, 60)
    c.rotate(60)
    c.setFont("DejaVu", 11)
    c.drawString(0, 0, "Turned sixty degrees")
    c.restoreState()
    c.saveState()
    p = c.beginPath()
    p.rect(30, 60, 200, 120)
    c.clipPath(p, stroke=0)
    p = c.beginPath()
    p.circle(130, 120, 70)
    c.clipPath(p, stroke=0)
    c.setFillColorRGB(0.2, 0.6, 0.3)
    c.rect(0, 0, 300, 300, fill=1, stroke=0)
    c.setFont("DejaVu", 12)
    c.drawString(60, 110, "Clipped twice")
    c.restoreState()
    c.bezier(260, 60, 300, 160, 340, 0, 380, 100)
    c.setStrokeColorRGB(0.8, 0.1, 0.1)
    c.setLineWidth(3)
    c.line(250, 200, 480, 220)
    c.drawImage(jpeg, 300, 250, width=80, height=60)
    for x in (260, 360):
        c.saveState()
        c.translate(x, 20)
        c.doForm("Badge")
        c.restoreState()
    c.showPage()
    c.save()


def standard(folder):
    pdfmetrics.registerFont(UnicodeCIDFont("HeiseiMin-W3"))
    pdfmetrics.registerFont(UnicodeCIDFont("HeiseiKakuGo-W5", isVertical=True))
    c = canvas.Canvas(os.path.join(folder, "standard.pdf"), pagesize=(500, 400))
    y = 370
    for font in ("Helvetica", "Helvetica-BoldOblique", "Times-Roman", "Times-Italic", "Courier",
                 "Courier-Bold"):
        c.setFont(font, 12)
        c.drawString(20, y, font + ": quick brown fox, AVATAR WAVE 1234!")
        y -= 20
    c.setFont("Symbol", 12)
    c.drawString(20, y, "abgdp")
    c.setFont("ZapfDingbats", 12)
    c.drawString(200, y, "3456")
    c.setFont("HeiseiMin-W3", 14)
    c.drawString(20, y - 40, "\u65e5\u672c\u8a9e\u306e\u6587\u5b57 ABC")
    c.setFont("HeiseiKakuGo-W5", 14)
    c.drawString(420, 300, "\u7e26\u66f8\u304d\u6587\u5b57")
    c.showPage()
    c.save()


POSTSCRIPT = r"""%!PS
/NimbusRoman-Regular findfont 16 scalefont setfont
72 740 moveto (Times at sixteen points) show
/NimbusSans-Bold findfont 12 scalefont setfont
72 710 moveto 2 0 (Letters spread by ashow) ashow
72 690 moveto 6 0 32 (Words spread by widthshow) widthshow
gsave 400 500 translate 30 rotate 0 0 moveto (Turned thirty) show grestore
gsave newpath 72 400 moveto 300 400 lineto 300 600 lineto 72 600 lineto closepath clip
newpath 100 420 moveto 150 650 250 350 320 580 curveto 0.5 setgray 4 setlinewidth stroke
/NimbusRoman-Italic findfont 20 scalefont setfont 80 500 moveto (Clipped words) show grestore
gsave 350 300 translate 80 60 scale
8 6 8 [8 0 0 -6 0 6] {<00204060809FBFDF00204060809FBFDF00204060809FBFDF00204060809FBFDF00204060809FBFDF00204060809FBFDF>} image
grestore
0 0 1 setrgbcolor newpath 100 100 moveto 500 150 lineto stroke
1 0 0 setrgbcolor 100 200 200 50 rectfill
showpage
"""

HTML = """<html><body style="font-family: 'Liberation Serif'">
<h1>A heading in LibreOffice</h1>
<p>A paragraph of ordinary text, long enough to wrap onto a second line when the page is narrow,
with <b>bold words</b> and <i>italic words</i> in it.</p>
<table border="1" cellpadding="4"><tr><td>Cell one</td><td>Cell two</td></tr>
<tr><td>Cell three</td><td>Cell four</td></tr></table>
<p><img src="picture.png" width="60" height="40"> After the picture.</p>
</body></html>
"""


def ghostscript(folder):
    ps = os.path.join(folder, "page.ps")
    with open(ps, "w") as f:
        f.write(POSTSCRIPT)
    subprocess.run(["ps2pdf", "-dEmbedAllFonts=true", "-dSubsetFonts=true", ps,
                    os.path.join(folder, "ps2pdf.pdf")], check=True)


def libreoffice_and_cairo(folder):
    subprocess.run(["convert", "-size", "60x40", "plasma:fractal", "-seed", "7",
                    os.path.join(folder, "picture.png")], check=True)
    html = os.path.join(folder, "libreoffice.html")
    with open(html, "w") as f:
        f.write(HTML)
    with tempfile.TemporaryDirectory() as profile:
        env = dict(os.environ, HOME=profile)
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + profile,
                        "--convert-to", "pdf:writer_web_pdf_Export", "--outdir", folder, html],
                       check=True, env=env, capture_output=True)
    subprocess.run(["pdftocairo", "-pdf", os.path.join(folder, "libreoffice.pdf"),
                    os.path.join(folder, "cairo.pdf")], check=True)


if __name__ == "__main__":
    out = sys.argv[1]
    reportlab(out)
    standard(out)
    ghostscript(out)
    libreoffice_and_cairo(out)
