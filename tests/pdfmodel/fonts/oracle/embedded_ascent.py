#!/usr/bin/python3
"""Prints, for every font descriptor of a PDF that gives neither ascent nor descent and embeds a
TrueType program, the font's name and the program's own ascent and descent (its 'hhea' table, as
fontTools reads it) in 1/1000 em, separated by tabs.
    embedded_ascent.py file.pdf
"""
import io
import logging
import sys

from fontTools.ttLib import TTFont
from pdfminer.pdfdocument import PDFDocument
from pdfminer.pdfparser import PDFParser
from pdfminer.pdftypes import resolve1


def main():
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    with open(sys.argv[1], "rb") as f:
        doc = PDFDocument(PDFParser(f))
        for xref in doc.xrefs:
            for objid in xref.get_objids():
                try:
                    obj = resolve1(doc.getobj(objid))
                except Exception:
                    continue
                if not isinstance(obj, dict) or resolve1(obj.get("Type")) is None:
                    continue
                if getattr(resolve1(obj.get("Type")), "name", "") != "FontDescriptor":
                    continue
                if resolve1(obj.get("Ascent", 0)) != 0 or resolve1(obj.get("Descent", 0)) != 0:
                    continue
                program = resolve1(obj.get("FontFile2"))
                if program is None:
                    continue
                font = TTFont(io.BytesIO(program.get_data()))
                em = font["head"].unitsPerEm
                hhea = font["hhea"]
                print("%s\t%d\t%d" % (resolve1(obj["FontName"]).name, round(hhea.ascent * 1000 / em),
                                      round(hhea.descent * 1000 / em)))


if __name__ == "__main__":
    main()
