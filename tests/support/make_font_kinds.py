#!/usr/bin/python3
"""Writes fonts of the kinds the machine lacks into the folder given, with fontTools:
  sans.t42   a Type 42 font carrying sans.ttf (glyphs named in glyph order)
  sans.pfa   a Type 1 program with its encrypted part in hex, from the .t1 given
  sans.woff  sans.ttf as a web font (compressed tables: no PDF can embed it)
Usage: make_font_kinds.py folder sans.ttf type1.t1
"""
import struct
import sys

from fontTools import t1Lib
from fontTools.ttLib import TTFont


def type42(ttf, out):
    font = TTFont(ttf)
    order = font.getGlyphOrder()
    head = font["head"]
    em = float(head.unitsPerEm)
    box = " ".join("%g" % (v / em) for v in (head.xMin, head.yMin, head.xMax, head.yMax))
    data = open(ttf, "rb").read()
    lines = ["%!PS-TrueTypeFont-1.0-1.0", "11 dict begin", "/FontName /LiberationSansT42 def",
             "/FontType 42 def", "/FontMatrix [1 0 0 1 0 0] def", "/FontBBox [%s] def" % box,
             "/PaintType 0 def", "/Encoding StandardEncoding def",
             "/CharStrings %d dict dup begin" % len(order)]
    lines += ["/%s %d def" % (name, gid) for gid, name in enumerate(order)]
    lines += ["end readonly def", "/sfnts ["]
    # One string for the table directory, then one per table, each with a padding byte that is
    # not part of the font.
    tables = struct.unpack(">H", data[4:6])[0]
    cuts = sorted({12 + 16 * tables} | {struct.unpack(">I", data[12 + 16 * i + 8:12 + 16 * i + 12])[0]
                                         for i in range(tables)} | {len(data)})
    for start, end in zip([0] + cuts, cuts):
        if end > start:
            hexed = "<" + (data[start:end] + b"\0").hex() + ">"
            lines += [hexed[i:i + 72] for i in range(0, len(hexed), 72)]
    lines += ["] def", "FontName currentdict end definefont pop", ""]
    with open(out, "w") as f:
        f.write("\n".join(lines))


def main():
    folder, ttf, t1 = sys.argv[1:4]
    type42(ttf, folder + "/sans.t42")
    data, _ = t1Lib.read(t1)
    t1Lib.write(folder + "/sans.pfa", data, "OTHER", dohex=True)
    woff = TTFont(ttf)
    woff.flavor = "woff"
    woff.save(folder + "/sans.woff")


main()
