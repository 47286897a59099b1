#!/usr/bin/python3
"""Prints every character code that pdfminer.six shows on the pages of a PDF, one per line:
page (from 1), font name, code, its Unicode text as UTF-16 hexadecimal units ("-" when pdfminer
finds none) and its width in 1/1000 text space units, separated by tabs.
    pdfminer_codes.py file.pdf
"""
import sys

from pdfminer.converter import PDFLayoutAnalyzer
from pdfminer.pdffont import PDFUnicodeNotDefined
from pdfminer.pdfinterp import PDFPageInterpreter, PDFResourceManager
from pdfminer.pdfpage import PDFPage


class Recorder(PDFLayoutAnalyzer):
    def render_char(self, matrix, font, fontsize, scaling, rise, cid, ncs, graphicstate):
        try:
            text = font.to_unichr(cid)
            units = text.encode("utf-16-be").hex().upper()
        except PDFUnicodeNotDefined:
            units = "-"
        width = font.char_width(cid)
        print("%d\t%s\t%d\t%s\t%.3f" % (self.pageno, font.fontname, cid, units or "-", width * 1000))
        return width * fontsize * scaling


def main():
    resources = PDFResourceManager()
    device = Recorder(resources)
    interpreter = PDFPageInterpreter(resources, device)
    with open(sys.argv[1], "rb") as f:
        for page in PDFPage.get_pages(f):
            interpreter.process_page(page)


main()
