#!/usr/bin/python3
"""Font programs for the glyph identification tests, rebuilt with fontTools from tiny-sans.ttf (a few
Liberation Sans glyphs) under glyph names that say nothing:
  glyph0-letter.ttf  glyph 0 is drawn as the letter o
  l-named-i.ttf      the l is named "I", the I "xa"
  many-glyphs.ttf    5000 glyphs: the letters first, blanks, and the o again as glyph 4999
Usage: make_identification_fonts.py FOLDER (holding tiny-sans.ttf; the fonts are written there)."""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph


def build(path, source, glyphs, cmap):
    """glyphs: list of (name, source glyph name or None for a blank, advance)."""
    fb = FontBuilder(source['head'].unitsPerEm, isTTF=True)
    fb.setupGlyphOrder([name for name, _, _ in glyphs])
    fb.setupCharacterMap(cmap)
    glyf = source['glyf']
    outlines = {}
    for name, drawn, _ in glyphs:
        if drawn is None:
            outlines[name] = Glyph()
        else:
            outlines[name] = glyf[drawn]
    fb.setupGlyf(outlines)
    # The left side bearings place the outlines: they come with the glyphs.
    fb.setupHorizontalMetrics({name: (advance, source['hmtx'][drawn][1] if drawn else 0) for name, drawn, advance in glyphs})
    fb.setupHorizontalHeader(ascent=1854, descent=-434)
    fb.setupNameTable({'familyName': 'Identification Test', 'styleName': 'Regular'})
    fb.setupOS2()
    fb.setupPost(keepGlyphNames=True)
    fb.save(path)


def main(folder):
    source = TTFont(os.path.join(folder, 'tiny-sans.ttf'))
    hmtx = source['hmtx']
    letters = [('A', 'A'), ('I', 'I'), ('O', 'O'), ('a', 'a'), ('e', 'e'), ('l', 'l'), ('o', 'o'), ('period', '.')]

    def advance(name):
        return hmtx[name][0]

    glyphs = [('.notdef', 'o', advance('o'))] + [('x%d' % i, n, advance(n)) for i, (n, _) in enumerate(letters)]
    build(os.path.join(folder, 'glyph0-letter.ttf'), source, glyphs, {ord(c): 'x%d' % i for i, (_, c) in enumerate(letters)})

    names = {'l': 'I', 'I': 'xa'}
    glyphs = [('.notdef', None, 1000)] + [(names.get(n, 'x%d' % i), n, advance(n)) for i, (n, _) in enumerate(letters)]
    build(os.path.join(folder, 'l-named-i.ttf'), source, glyphs,
          {ord(c): names.get(n, 'x%d' % i) for i, (n, c) in enumerate(letters)})

    glyphs = [('.notdef', None, 1000)] + [('x%d' % i, n, advance(n)) for i, (n, _) in enumerate(letters)]
    glyphs += [('b%d' % i, None, 569) for i in range(len(glyphs), 4999)] + [('last', 'o', advance('o'))]
    build(os.path.join(folder, 'many-glyphs.ttf'), source, glyphs, {ord(c): 'x%d' % i for i, (_, c) in enumerate(letters)})


if __name__ == '__main__':
    main(sys.argv[1])
