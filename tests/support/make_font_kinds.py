#!/usr/bin/python3
"""Writes fonts of the kinds the machine lacks into the folder given, with fontTools:
  sans.t42   a Type 42 font carrying sans.ttf (glyphs named in glyph order)
  sans.pfa   a Type 1 program with its encrypted part in hex, from the .t1 given
  sans.woff  sans.ttf as a web font (compressed tables: no PDF can embed it)
  cid.otf    with a fourth argument, an OpenType font of CFF outlines: the same printable ASCII
             glyphs in a CID-keyed CFF program, each glyph's CID far from its glyph id
Usage: make_font_kinds.py folder sans.ttf type1.t1 [cff.otf]
"""
import struct
import sys

from fontTools import t1Lib
from fontTools.cffLib import FDArrayIndex, FDSelect, FontDict
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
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


def cid_keyed(otf, out):
    source = TTFont(otf)
    cmap = source.getBestCmap()
    glyphs = source.getGlyphSet()
    order, charmap, charstrings, metrics = [], {}, {}, {}

    def add(glyph, name):
        pen = T2CharStringPen(source["hmtx"][glyph][0], glyphs)
        glyphs[glyph].draw(pen)
        charstrings[name] = pen.getCharString()
        metrics[name] = source["hmtx"][glyph]
        order.append(name)

    add(".notdef", ".notdef")
    for code in range(32, 127):
        if code in cmap:
            name = "cid%05d" % (1000 + 3 * code)
            charmap[code] = name
            add(cmap[code], name)
    builder = FontBuilder(source["head"].unitsPerEm, isTTF=False)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(charmap)
    builder.setupCFF("NimbusCidKeyed", {"FullName": "Nimbus CID Keyed"}, charstrings, {})
    # The name-keyed program made CID-keyed: one font dictionary for every glyph, named by CID.
    top = builder.font["CFF "].cff.topDictIndex[0]
    main = FontDict()
    main.Private = top.Private
    main.FontName = "NimbusCidKeyed-Main"
    array = FDArrayIndex()
    array.append(main)
    select = FDSelect()
    select.format = 3
    select.gidArray = [0] * len(order)
    top.FDArray = top.CharStrings.fdArray = array
    top.FDSelect = top.CharStrings.fdSelect = select
    top.ROS = ("Adobe", "Identity", 0)
    top.CIDCount = 1000 + 3 * 127
    del top.Private
    builder.setupHorizontalMetrics(metrics)
    hhea = source["hhea"]
    builder.setupHorizontalHeader(ascent=hhea.ascent, descent=hhea.descent)
    builder.setupNameTable({"familyName": "Nimbus CID Keyed", "styleName": "Regular", "psName": "NimbusCidKeyed"})
    builder.setupOS2(sTypoAscender=hhea.ascent, usWinAscent=hhea.ascent, usWinDescent=-hhea.descent)
    builder.setupPost()
    builder.save(out)


def main():
    folder, ttf, t1 = sys.argv[1:4]
    type42(ttf, folder + "/sans.t42")
    data, _ = t1Lib.read(t1)
    t1Lib.write(folder + "/sans.pfa", data, "OTHER", dohex=True)
    woff = TTFont(ttf)
    woff.flavor = "woff"
    woff.save(folder + "/sans.woff")
    if len(sys.argv) > 4:
        cid_keyed(sys.argv[4], folder + "/cid.otf")


main()
