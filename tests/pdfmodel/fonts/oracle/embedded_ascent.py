#!/usr/bin/python3
"""Prints, for every font descriptor of a PDF that embeds a TrueType program and gives neither ascent
nor descent, or gives its bounding box's top and bottom for them (Ghostscript's subsets), the font's
name, the program's own ascent and descent (its 'hhea' table, as fontTools reads it) in 1/1000 em,
and the descriptor's box top and bottom, separated by tabs.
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
                ascent, descent = resolve1(obj.get("Ascent", 0)), resolve1(obj.get("Descent", 0))
                box = [resolve1(v) for v in resolve1(obj.get("FontBBox", [0, 0, 0, 0]))]
                top, bottom = max(box[1], box[3]), min(box[1], box[3])
                if (ascent, descent) != (0, 0) and (round(ascent), round(descent)) != (round(top), round(bottom)):
                    continue
                program = resolve1(obj.get("FontFile2"))
                if program is None:
                    continue
                font = TTFont(io.BytesIO(program.get_data()))
                em = font["head"].unitsPerEm
                hhea = font["hhea"]
                print("%s\t%d\t%d\t%d\t%d" % (resolve1(obj["FontName"]).name, round(hhea.ascent * 1000 / em),
                                              round(hhea.descent * 1000 / em), round(top), round(bottom)))


if __name__ == "__main__":
    main()
