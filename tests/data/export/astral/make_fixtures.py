#!/usr/bin/python3
# Writes the PDFs beside this script whose text holds characters beyond U+FFFF: mathematical
# italics as Word and LaTeX write formulas, a historic script, CJK extension B, emoji.
#   rl-math.pdf, rl-scripts.pdf   reportlab, TrueType subsets
#   lo-formula.pdf                LibreOffice from lo-formula.fodt (a formula object among them)
#   lo-table.pdf                  LibreOffice from lo-table.fodt: the characters in a ruled table
#   cairo-formula.pdf             lo-formula.pdf written again by cairo (pdftocairo)
#   gs-glyphnames.pdf             Ghostscript from PostScript that shows glyphs by name (u1D45D):
#                                 its ToUnicode maps leave them out, the glyph names tell them;
#                                 gs-glyphnames.expected holds the characters drawn
# Usage: make_fixtures.py FONTS-FOLDER, a folder that holds, or beside the system's fonts, at any
# depth DejaVuSerif.ttf, DejaVuSans.ttf, NotoSansGothic-Regular.ttf, NotoSansLinearB-Regular.ttf,
# NotoSansMath-Regular.ttf, HanaMinB.ttf and Symbola_hint.ttf (Debian: fonts-dejavu-core,
# fonts-noto-core, fonts-hanazono, fonts-symbola; `apt-get download` and `dpkg -x` into a folder
# leave the system's fonts as they are).
import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont as Tables
from reportlab.pdfbase import pdfmetrics, ttfonts
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))


def find(folder, name):
    for top in (folder, "/usr/share/fonts"):
        for root, _, files in os.walk(top):
            if name in files:
                return os.path.join(root, name)
    sys.exit("no %s under %s or the system's fonts" % (name, folder))


def utf16_hex(v):
    if v > 0xFFFF:
        v -= 0x10000
        return "%04X%04X" % (0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF))
    return "%04X" % v


# reportlab 3.6 writes a ToUnicode value beyond U+FFFF as five or six hexadecimal digits, not as
# the UTF-16 pair a PDF reader expects; these fixtures need the map as readers read it.
_make = ttfonts.makeToUnicodeCMap


def make_to_unicode(fontname, subset):
    text = _make(fontname, subset)
    for i, v in enumerate(subset):
        if v > 0xFFFF:
            text = text.replace("<%02X> <%04X>\n" % (i, v), "<%02X> <%s>\n" % (i, utf16_hex(v)))
    return text


ttfonts.makeToUnicodeCMap = make_to_unicode

MATH = [
    ("DejaVuSerif.ttf", "Let \U0001D45D \u2190 trim(\U0001D45D) for every line \U0001D459 of the input."),
    ("DejaVuSerif.ttf", "Then \U0001D44E\u00B2 + \U0001D44F\u00B2 = \U0001D450\u00B2 and \U0001D453(\U0001D465) = \U0001D465 + 1."),
    ("NotoSansMath-Regular.ttf", "Bold \U0001D400\U0001D401\U0001D402, italic \U0001D434\U0001D435\U0001D436 and \U0001D538\U0001D539 sets."),
]
SCRIPTS = [
    ("NotoSansGothic-Regular.ttf", "\U00010330\U00010331\U00010332 \U00010333\U00010334\U00010335\U00010336 \U00010337\U00010338"),
    ("NotoSansLinearB-Regular.ttf", "\U00010000\U00010001\U00010002 \U00010003\U00010004 \U00010005\U00010006\U00010007"),
    ("HanaMinB.ttf", "\U00020000\U00020001\U00020002 \U00020BB7\U0002000B \U00020016\U00020017"),
    ("Symbola_hint.ttf", "Faces \U0001F600 \U0001F603 and a rocket \U0001F680 with \U0001F4A9 too"),
    ("DejaVuSans.ttf", "Smiles \U0001F600\U0001F601\U0001F602 in DejaVu Sans"),
]


def covered(path, text):
    cmap = Tables(path).getBestCmap()
    missing = [c for c in text if ord(c) > 0x7F and ord(c) not in cmap]
    if missing:
        sys.exit("%s lacks %s" % (path, " ".join("U+%04X" % ord(c) for c in missing)))


def reportlab_page(out, lines, fonts, prefix):
    c = canvas.Canvas(out, invariant=1)
    y = 760
    for i, (face, text) in enumerate(lines):
        path = find(fonts, face)
        covered(path, text)
        name = "%s%d" % (prefix, i)
        pdfmetrics.registerFont(TTFont(name, path))
        c.setFont("Helvetica", 12)
        c.drawString(72, y, "Line %d:" % (i + 1))
        c.setFont(name, 14)
        c.drawString(130, y, text)
        y -= 36
    c.save()


GLYPHNAMES_PS = """%!PS
/DejaVuSerif findfont 14 scalefont setfont
72 700 moveto (Let ) show /u1D45D glyphshow ( = trim\\() show /u1D45D glyphshow (\\) and ) show
/u1D465 glyphshow ( + ) show /u1D44E glyphshow
72 670 moveto (Smile ) show
/DejaVuSans findfont 14 scalefont setfont /u1F600 glyphshow ( and ) show /u1F601 glyphshow
showpage
"""
GLYPHNAMES_TEXT = "Let \U0001D45D = trim(\U0001D45D) and \U0001D465 + \U0001D44E\nSmile \U0001F600 and \U0001F601\n"


def ghostscript_page(out, fonts):
    with tempfile.TemporaryDirectory() as tmp:
        ps = os.path.join(tmp, "page.ps")
        open(ps, "w").write(GLYPHNAMES_PS)
        folder = os.path.dirname(find(fonts, "DejaVuSerif.ttf"))
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sFONTPATH=" + folder,
                        "-sOutputFile=" + out, ps], check=True)
    open(out.replace(".pdf", ".expected"), "w", encoding="utf-8").write(GLYPHNAMES_TEXT)


def main():
    fonts = os.path.abspath(sys.argv[1])
    reportlab_page(os.path.join(HERE, "rl-math.pdf"), MATH, fonts, "M")
    reportlab_page(os.path.join(HERE, "rl-scripts.pdf"), SCRIPTS, fonts, "S")
    with tempfile.TemporaryDirectory() as tmp:
        # LibreOffice sees only the fonts folder and the system's.
        conf = os.path.join(tmp, "fonts.conf")
        with open(conf, "w") as f:
            f.write('<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
                    '<include ignore_missing="yes">/etc/fonts/fonts.conf</include><dir>%s</dir>'
                    '<cachedir>%s/cache</cachedir></fontconfig>' % (fonts, tmp))
        env = dict(os.environ, HOME=tmp, FONTCONFIG_FILE=conf)
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://%s/profile" % tmp, "--convert-to",
                        "pdf", "--outdir", HERE, os.path.join(HERE, "lo-formula.fodt"), os.path.join(HERE, "lo-table.fodt")], env=env, check=True)
    ghostscript_page(os.path.join(HERE, "gs-glyphnames.pdf"), fonts)
    subprocess.run(["pdftocairo", "-pdf", os.path.join(HERE, "lo-formula.pdf"), os.path.join(HERE, "cairo-formula.pdf")],
                   check=True)


if __name__ == "__main__":
    main()
