#!/usr/bin/python3
"""Makes the small font programs the font tests read, from Debian's fonts-liberation2 and
fonts-urw-base35 with fontTools. Run once from this folder; the outputs are committed.

installed/installed/ (a folder of installed fonts for the catalogue tests):
  sans.ttf        Liberation Sans, letters, digits, space, period (TrueType, glyph names, OS/2)
  sans-bold.ttf   Liberation Sans Bold, the same characters
  serif-italic.ttf Liberation Serif Italic, the same characters
  mono.ttf        Liberation Mono, the same characters (fixed pitch)
  pair.ttc        sans.ttf and mono.ttf in one collection
serif.cff       Nimbus Roman's CFF table alone (a bare CFF program as PDFs embed it)
gnames.ttf      symbol cmap (0xF000 + code), glyphs in the standard Macintosh order, named G<code>
macsymbol.ttf   the same without glyph names
"""
from fontTools import subset
from fontTools.ttLib import TTFont, TTCollection
from fontTools.agl import AGL2UV
from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

LIB = "/usr/share/fonts/truetype/liberation2/"
URW = "/usr/share/fonts/opentype/urw-base35/"
TEXT = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ."


def subset_font(src, dst, text=TEXT, keep_names=True):
    options = subset.Options()
    options.glyph_names = keep_names
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.layout_features = []
    font = TTFont(src)
    s = subset.Subsetter(options)
    s.populate(text=text)
    s.subset(font)
    font.save(dst)


def mac_order_symbol(dst, with_names):
    """Glyphs at the ids of the standard Macintosh order, reached through a symbol cmap."""
    subset_font(LIB + "LiberationSans-Regular.ttf", "/tmp/_mac.ttf")
    font = TTFont("/tmp/_mac.ttf")
    glyf, hmtx = font["glyf"], font["hmtx"]
    mac_order = [n if n in glyf.glyphs else ".notdef" for n in standardGlyphOrder[:100]]
    # Glyph i is named G<code>, the WinAnsiEncoding code of its character (G1000+i without one).
    names = []
    for i, n in enumerate(mac_order):
        uv = AGL2UV.get(n)
        names.append(".notdef" if i == 0 else "G%d" % (uv if uv is not None and uv < 256 else 1000 + i))
    glyphs = {names[i]: glyf[n] for i, n in enumerate(mac_order)}
    metrics = {names[i]: hmtx[n] for i, n in enumerate(mac_order)}
    font.setGlyphOrder(names)
    glyf.glyphs, glyf.glyphOrder, hmtx.metrics = glyphs, names, metrics
    table = cmap_format_4(4)
    table.platformID, table.platEncID, table.language = 3, 0, 0
    table.cmap = {}
    for i, n in enumerate(mac_order):
        uv = AGL2UV.get(n)
        if i and uv is not None and uv < 256:
            table.cmap[0xF000 + uv] = names[i]
    font["cmap"].tables = [table]
    post = font["post"]
    if with_names:
        post.formatType, post.extraNames, post.mapping = 2.0, [], {}
    else:
        post.formatType = 3.0
    font["maxp"].numGlyphs = len(names)
    font.save(dst)


def main():
    subset_font(LIB + "LiberationSans-Regular.ttf", "installed/sans.ttf")
    subset_font(LIB + "LiberationSans-Bold.ttf", "installed/sans-bold.ttf")
    subset_font(LIB + "LiberationSerif-Italic.ttf", "installed/serif-italic.ttf")
    subset_font(LIB + "LiberationMono-Regular.ttf", "installed/mono.ttf")
    subset_font(URW + "NimbusRoman-Regular.otf", "/tmp/_serif.otf")
    cff = TTFont("/tmp/_serif.otf")
    with open("serif.cff", "wb") as f:
        f.write(cff.reader["CFF "])
    mac_order_symbol("gnames.ttf", True)
    mac_order_symbol("macsymbol.ttf", False)
    collection = TTCollection()
    collection.fonts = [TTFont("installed/sans.ttf"), TTFont("installed/mono.ttf")]
    collection.save("installed/pair.ttc")


main()
