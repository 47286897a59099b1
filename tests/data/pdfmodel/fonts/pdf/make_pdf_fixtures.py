#!/usr/bin/python3
"""Makes the PDF fixtures of the font tests with programs other than ours: one document per kind
of font. Run once from this folder; the outputs are committed.

base14.pdf        Helvetica, Times-Bold, Courier-Oblique, Symbol, ZapfDingbats, not embedded (reportlab)
type1.pdf         Nimbus Roman embedded as a Type 1 program (reportlab, from the URW font)
truetype.pdf      Liberation Sans and DejaVu Serif embedded as TrueType subsets (reportlab)
truetype-last.pdf the same fonts, each subset's last glyph a letter that no other glyph is built of:
                  reportlab's subset gives that glyph no horizontal metric of its own (it takes the
                  one before it), while the font's Widths hold the right width
cff.pdf           Nimbus Sans embedded as a CFF subset (Ghostscript's ps2pdf)
type3.pdf         a Type 3 font whose glyphs are drawn boxes, named by the standard encoding (ps2pdf)
truetype-gs.pdf   truetype.pdf written again by Ghostscript's pdfwrite: symbolic TrueType subsets
                  without an encoding, a ToUnicode map or glyph names, the codes beyond ASCII
                  reportlab's own, the descriptors' ascent and descent the subsets' box
type0.pdf         Liberation fonts, Greek and Cyrillic as Type 0 Identity-H, with ToUnicode maps
                  (LibreOffice from HTML, written again by pdftocairo)
type0-plain.pdf   the same without ToUnicode maps (qpdf edits)
type3-pdftex.pdf  TeX's bitmap fonts (Computer Modern from METAFONT sources, renamed so that no Type 1
                  font stands in) as pdfTeX writes them: Type 3, glyphs named a<code>, no base encoding
type3-dvipdfmx.pdf the same by dvipdfmx: glyphs named x<hex code>
type3-gs.pdf      the same by dvips and ps2pdf: glyphs named by Ghostscript's own numbering (C0 is H),
                  over WinAnsiEncoding, with a ToUnicode map of one entry (c as a carriage return)

Give the names of the fixtures to make (base14 type3_tex ...); without any, all are made.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from fontTools.t1Lib import T1Font
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

URW = "/usr/share/fonts/type1/urw-base35/"
LIB = "/usr/share/fonts/truetype/liberation2/"
DEJAVU = "/usr/share/fonts/truetype/dejavu/"
LINES = ["The quick brown fox jumps over the lazy dog.",
         "Pack my box with five dozen liquor jugs, 1234567890!",
         "Caf\u00e9 na\u00efve \u00fcber \u2013 \u201cquoted\u201d \u2018text\u2019 & more?"]


def draw_lines(c, font, size, top, lines=LINES):
    y = top
    for line in lines:
        c.setFont(font, size)
        c.drawString(72, y, line)
        y -= size * 1.6
    return y


def base14():
    c = canvas.Canvas("base14.pdf")
    y = draw_lines(c, "Helvetica", 12, 760)
    y = draw_lines(c, "Times-Bold", 12, y - 10)
    y = draw_lines(c, "Courier-Oblique", 11, y - 10, LINES[:2])
    c.setFont("Symbol", 14)
    c.drawString(72, y - 20, "\u03b1\u03b2\u03b3\u03b4 \u2211")
    c.setFont("ZapfDingbats", 14)
    c.drawString(72, y - 50, "\u2701\u2713\u2714")
    c.save()


def type1():
    work = tempfile.mkdtemp()
    pfb = os.path.join(work, "NimbusRoman-Regular.pfb")
    T1Font(URW + "NimbusRoman-Regular.t1").saveAs(pfb, "PFB")
    face = pdfmetrics.EmbeddedType1Face(URW + "NimbusRoman-Regular.afm", pfb)
    pdfmetrics.registerTypeFace(face)
    pdfmetrics.registerFont(pdfmetrics.Font("NimbusRomanEmbedded", face.name, "WinAnsiEncoding"))
    c = canvas.Canvas("type1.pdf")
    draw_lines(c, "NimbusRomanEmbedded", 12, 760)
    c.save()
    shutil.rmtree(work)


def truetype():
    pdfmetrics.registerFont(TTFont("LibSans", LIB + "LiberationSans-Regular.ttf"))
    pdfmetrics.registerFont(TTFont("DejaSerif", DEJAVU + "DejaVuSerif.ttf"))
    c = canvas.Canvas("truetype.pdf")
    y = draw_lines(c, "LibSans", 12, 760)
    draw_lines(c, "DejaSerif", 11, y - 10)
    c.save()


def truetype_last():
    pdfmetrics.registerFont(TTFont("LibSans", LIB + "LiberationSans-Regular.ttf"))
    pdfmetrics.registerFont(TTFont("DejaSerif", DEJAVU + "DejaVuSerif.ttf"))
    c = canvas.Canvas("truetype-last.pdf", invariant=1)
    draw_lines(c, "DejaSerif", 14, 760, ["Then h(\u03c9) = \u03c9 + 2 and g(\u0192) = \u0192 + 1, for all x."])
    draw_lines(c, "LibSans", 14, 700, ["Sums \u03a3(\u03b1) = \u03b1 + 1 and \u03c0(\u0444) = \u0444 \u2013 1."])
    c.save()


def truetype_gs():
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", "truetype-gs.pdf",
                    "truetype.pdf"], check=True, stdout=subprocess.DEVNULL)


def ps_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def ghostscript(ps, out):
    with tempfile.NamedTemporaryFile("w", suffix=".ps", delete=False, encoding="latin-1") as f:
        f.write(ps)
    subprocess.run(["ps2pdf", "-dEmbedAllFonts=true", f.name, out], check=True)
    os.unlink(f.name)


def cff():
    ascii_lines = LINES[:2]
    body = "/NimbusSans-Regular findfont 12 scalefont setfont\n"
    y = 760
    for line in ascii_lines:
        body += "72 %d moveto %s show\n" % (y, ps_string(line))
        y -= 20
    ghostscript("%!PS\n" + body + "showpage\n", "cff.pdf")


def type3():
    # Each glyph a box whose width grows with the code, under the standard encoding's names.
    ps = """%!PS
/BoxFont 8 dict def
BoxFont begin
  /FontType 3 def
  /FontMatrix [0.001 0 0 0.001 0 0] def
  /FontBBox [0 0 1000 1000] def
  /Encoding StandardEncoding def
  /BuildChar {
    exch begin
      dup 32 eq { pop 250 0 setcharwidth } {
        dup 4 mul 200 add 0 0 0 700 700 setcachedevice
        pop 50 0 moveto 600 0 rlineto 0 650 rlineto -600 0 rlineto closepath fill
      } ifelse
    end
  } def
end
/Boxes BoxFont definefont pop
/Boxes findfont 12 scalefont setfont
72 760 moveto (Boxes and more) show
72 740 moveto (Type three 123) show
showpage
"""
    ghostscript(ps, "type3.pdf")


def type0():
    work = tempfile.mkdtemp()
    html = os.path.join(work, "type0.html")
    with open(html, "w", encoding="utf-8") as f:
        f.write("<html><body>")
        for face in ["Liberation Sans", "Liberation Serif", "Liberation Mono"]:
            for line in LINES + ["\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u0420\u0443\u0441\u0441\u043a\u0438\u0439 \u0161\u0159\u017e"]:
                f.write('<p style="font-family:\'%s\'">%s</p>' % (face, line))
        f.write("</body></html>")
    env = dict(os.environ, HOME=work)
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + work + "/profile",
                    "--convert-to", "pdf:writer_web_pdf_Export", "--outdir", work, html],
                   check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Cairo writes the glyphs outside WinAnsiEncoding with Type 0 Identity-H fonts.
    subprocess.run(["pdftocairo", "-pdf", os.path.join(work, "type0.pdf"), "type0.pdf"], check=True)
    # The same document with every ToUnicode entry taken out.
    qdf = os.path.join(work, "qdf.pdf")
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", "type0.pdf", qdf], check=True)
    data = open(qdf, "rb").read()
    data = re.sub(rb"/ToUnicode \d+ 0 R", b"", data)
    edited = os.path.join(work, "edited.pdf")
    open(edited, "wb").write(data)
    subprocess.run(["fix-qdf", edited], check=True, stdout=open(qdf, "wb"))
    subprocess.run(["qpdf", qdf, "type0-plain.pdf"], check=True)
    shutil.rmtree(work)


TEX_TEXT = r"""\font\rm=vzr10 \font\bx=vzbx10 \font\it=vzti10 \rm
\hsize=13cm \parindent=0pt \nopagenumbers
Jackdaws love my big sphinx of quartz. Pack my box with 12 dozen liquor jugs!\par
{\bx Heading: KLMNOPQ 3.4} and {\it italic words, JIM.}\par
Sample text (with commas; periods) vexing the Zephyr, 567890.\par
\bye
"""


def type3_tex():
    work = tempfile.mkdtemp()
    for face in ("r10", "bx10", "ti10"):
        source = subprocess.run(["kpsewhich", "cm%s.mf" % face], check=True, capture_output=True, text=True)
        shutil.copy(source.stdout.strip(), os.path.join(work, "vz%s.mf" % face))
    with open(os.path.join(work, "page.tex"), "w") as f:
        f.write(TEX_TEXT)
    env = dict(os.environ, TEXMFVAR=os.path.join(work, "var"))
    quiet = dict(cwd=work, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["tex", "-interaction=batchmode", "page.tex"], **quiet)
    subprocess.run(["pdftex", "-interaction=batchmode", "page.tex"], **quiet)
    shutil.copy(os.path.join(work, "page.pdf"), "type3-pdftex.pdf")
    subprocess.run(["dvipdfmx", "-o", os.path.abspath("type3-dvipdfmx.pdf"), "page.dvi"], **quiet)
    subprocess.run(["dvips", "-bitmapfontenc", "off", "-o", "page.ps", "page.dvi"], **quiet)
    subprocess.run(["ps2pdf", "page.ps", os.path.abspath("type3-gs.pdf")], **quiet)
    shutil.rmtree(work)


def main():
    makers = {"base14": base14, "type1": type1, "truetype": truetype, "truetype_last": truetype_last,
              "truetype_gs": truetype_gs, "cff": cff, "type3": type3, "type0": type0, "type3_tex": type3_tex}
    for name in sys.argv[1:] or makers:
        makers[name]()


main()
