#!/usr/bin/python3
"""Writes a PostScript program that shows a text in a Type 3 font whose glyphs are bitmaps of a known
font: reportlab sets every character of the text in Liberation Sans at 48 points, pdftoppm renders that
page at 72 dpi without smoothing (48 pixels per em), and each glyph's pixels become an imagemask glyph.
The glyph names (g1, g2, ...) say nothing, so only the pictures tell the characters. ps2pdf turns the
program into the PDF fixture.
Usage: make_type3_bitmaps.py TEXT-FILE WORK-FOLDER OUT.ps"""
import os
import subprocess
import sys

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONT = '/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf'
CELL_W, CELL_H, PER_ROW, PAGE_W = 80, 90, 10, 820


def render_glyphs(chars, work):
    """Bitmap, left, top (pixels from the origin, y up) and advance (pixels) of each character."""
    pdfmetrics.registerFont(TTFont('Known', FONT))
    rows = (len(chars) + PER_ROW - 1) // PER_ROW
    page_h = rows * CELL_H + 40
    grid = os.path.join(work, 'grid.pdf')
    c = canvas.Canvas(grid, pagesize=(PAGE_W, page_h))
    c.setFont('Known', 48)
    origins = []
    for i, ch in enumerate(chars):
        x, y = 40 + (i % PER_ROW) * CELL_W, 70 + (i // PER_ROW) * CELL_H
        c.drawString(x, page_h - y, ch)
        origins.append((x, y))
    c.save()
    subprocess.run(['pdftoppm', '-r', '72', '-mono', '-aa', 'no', '-aaVector', 'no', '-singlefile', grid,
                    os.path.join(work, 'grid')], check=True)
    raw = open(os.path.join(work, 'grid.pbm'), 'rb').read()
    magic, size, pixels = raw.split(b'\n', 2)
    width, height = map(int, size.split())
    row_bytes = (width + 7) // 8

    def ink(r, col):
        return pixels[r * row_bytes + col // 8] >> (7 - col % 8) & 1

    glyphs = {}
    for ch, (ox, oy) in zip(chars, origins):
        advance = pdfmetrics.stringWidth(ch, 'Known', 48)
        cells = [(r, col) for r in range(oy - 60, oy + 25) for col in range(ox - 10, ox + CELL_W - 12) if ink(r, col)]
        if not cells:
            glyphs[ch] = (None, 0, 0, advance)
            continue
        r0, r1 = min(r for r, _ in cells), max(r for r, _ in cells)
        c0, c1 = min(col for _, col in cells), max(col for _, col in cells)
        w, h = c1 - c0 + 1, r1 - r0 + 1
        bits = bytearray(((w + 7) // 8) * h)
        for r, col in cells:
            y, x = r - r0, col - c0
            bits[y * ((w + 7) // 8) + x // 8] |= 0x80 >> (x % 8)
        glyphs[ch] = ((w, h, bytes(bits)), c0 - ox, oy - r0, advance)
    return glyphs


def postscript(text_lines, glyphs, chars):
    out = ['%!PS-Adobe-3.0', '%%BoundingBox: 0 0 612 792', '/BitmapGlyphs 9 dict begin',
           '/FontType 3 def', '/FontMatrix [1 48 div 0 0 1 48 div 0 0] def', '/FontBBox [-10 -20 60 60] def',
           '/Encoding 256 array def 0 1 255 { Encoding exch /.notdef put } for']
    code = {ch: i + 1 for i, ch in enumerate(chars)}
    for ch in chars:
        out.append('Encoding %d /g%d put' % (code[ch], code[ch]))
    out.append('/CharProcs %d dict def CharProcs begin /.notdef { 0 0 setcharwidth } def' % (len(chars) + 1))
    for ch in chars:
        bitmap, left, top, advance = glyphs[ch]
        if bitmap is None:
            out.append('/g%d { %.4f 0 setcharwidth } def' % (code[ch], advance))
            continue
        w, h, bits = bitmap
        out.append('/g%d { %.4f 0 %d %d %d %d setcachedevice %d %d translate %d %d scale %d %d true [%d 0 0 %d 0 %d] <%s> '
                   'imagemask } def' % (code[ch], advance, left, top - h, left + w, top, left, top - h, w, h, w, h, w, -h, h,
                                        bits.hex()))
    out += ['end', '/BuildGlyph { exch /CharProcs get exch 2 copy known not { pop /.notdef } if get exec } bind def',
            '/BuildChar { 1 index /Encoding get exch get 1 index /BuildGlyph get exec } bind def',
            'currentdict end /BitmapGlyphs exch definefont pop', '/BitmapGlyphs 11 selectfont']
    y = 740
    for line in text_lines:
        words, x0, piece = line.split(' '), 40, ''
        for word in words:
            if len(piece) + len(word) > 80:
                out.append('%d %d moveto (%s) show' % (x0, y, ''.join('\\%03o' % code[c] for c in piece)))
                y -= 16
                piece = ''
            piece += word + ' '
        out.append('%d %d moveto (%s) show' % (x0, y, ''.join('\\%03o' % code[c] for c in piece[:-1])))
        y -= 24
    out += ['showpage', '%%EOF']
    return '\n'.join(out) + '\n'


def main(text_file, work, out_ps):
    lines = [line.rstrip('\n') for line in open(text_file, encoding='utf-8') if line.strip()]
    chars = sorted(set(''.join(lines)))
    glyphs = render_glyphs(chars, work)
    open(out_ps, 'w').write(postscript(lines, glyphs, chars))


if __name__ == '__main__':
    main(*sys.argv[1:4])
