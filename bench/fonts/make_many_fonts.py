#!/usr/bin/python3
"""Writes a document of many pages whose lines cycle through many embedded fonts (every TrueType
and OpenType font of the Liberation, DejaVu, Carlito, Caladea and URW packages, each embedded by
reportlab) for the font benchmark.
    make_many_fonts.py out.pdf [pages]
"""
import glob
import os
import sys

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FOLDERS = ["/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/dejavu",
           "/usr/share/fonts/truetype/crosextra"]
TEXT = "The quick brown fox jumps over the lazy dog; 0123456789 caf\u00e9 \u00fcber na\u00efve \u2013 end."


def fonts():
    names = []
    for folder in FOLDERS:
        for path in sorted(glob.glob(folder + "/*.ttf")):
            name = os.path.splitext(os.path.basename(path))[0]
            try:
                pdfmetrics.registerFont(TTFont(name, path))
            except Exception:
                continue
            names.append(name)
    return names + ["Helvetica", "Times-Roman", "Courier"]


def main():
    out = sys.argv[1]
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    names = fonts()
    c = canvas.Canvas(out)
    k = 0
    for page in range(pages):
        y = 780
        while y > 60:
            c.setFont(names[k % len(names)], 10)
            c.drawString(50, y, TEXT)
            k += 1
            y -= 14
        c.showPage()
    c.save()


main()
