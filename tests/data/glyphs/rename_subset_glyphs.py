#!/usr/bin/python3
"""Takes the names out of the TrueType subsets of a PDF (uncompressed by qpdf --qdf): every glyph gets
a meaningless name and the fonts lose their ToUnicode maps, so that only the glyph shapes say which
characters they are. Styles:
  tt    names like "xk3f", and base font names like "TT1A2Bo00" (a Windows printer driver's kind)
  gdec  names "G" + the glyph's index in the original font in decimal, base font names kept
Usage: rename_subset_glyphs.py STYLE ORIGINAL-FONTS-FOLDER IN.qdf.pdf OUT.qdf.pdf (then qpdf's fix-qdf)."""
import io
import re
import sys

from fontTools.ttLib import TTFont


def object_body(data, number):
    m = re.search(rb'\n%d 0 obj\n' % number, data)
    end = data.index(b'\nendobj', m.end())
    return m.end(), end


def stream_bounds(data, number):
    start, end = object_body(data, number)
    s = data.index(b'stream\n', start) + len(b'stream\n')
    e = data.rindex(b'endstream', start, end)
    if data[e - 1:e] == b'\n':
        e -= 1
    return s, e


def to_unicode_map(data, number):
    s, e = stream_bounds(data, number)
    text = data[s:e].decode('latin-1')
    return {int(c, 16): int(u, 16) for c, u in re.findall(r'<([0-9A-Fa-f]{2})>\s*<([0-9A-Fa-f]{4})>', text)}


def meaningless_name(gid):
    alphabet = 'abcdefghijkmnpqrstuvwxyz23456789'
    value, name = gid * 7919 + 1013, 'x'
    for _ in range(3):
        name += alphabet[value % len(alphabet)]
        value //= len(alphabet)
    return name


def rename(program, names):
    font = TTFont(io.BytesIO(program), recalcBBoxes=False, recalcTimestamp=False)
    font.setGlyphOrder(names)
    post = font['post']
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def main(style, fonts_folder, src, dst):
    data = open(src, 'rb').read()
    for m in list(re.finditer(rb'\n(\d+) 0 obj\n<<\n((?:  .*\n)*?)  /Subtype /TrueType\n  /ToUnicode (\d+) 0 R\n', data)):
        font_obj = int(m.group(1))
        start, end = object_body(data, font_obj)
        font_dict = data[start:end]
        base = re.search(rb'/BaseFont /(\w+)\+(\w+)', font_dict)
        descriptor = int(re.search(rb'/FontDescriptor (\d+) 0 R', font_dict).group(1))
        unicode_of_code = to_unicode_map(data, int(m.group(3)))
        d_start, d_end = object_body(data, descriptor)
        program_obj = int(re.search(rb'/FontFile2 (\d+) 0 R', data[d_start:d_end]).group(1))
        s, e = stream_bounds(data, program_obj)
        original = TTFont('%s/%s-Regular.ttf' % (fonts_folder, base.group(2).decode()))
        original_cmap, original_order = original.getBestCmap(), original.getGlyphOrder()
        subset = TTFont(io.BytesIO(data[s:e]))
        count = subset['maxp'].numGlyphs
        names = ['.notdef']
        for gid in range(1, count):
            if style == 'tt':
                names.append(meaningless_name(gid))
            else:
                # The subset's cmap maps each code to the glyph of the same number.
                names.append('G%d' % original_order.index(original_cmap[unicode_of_code[gid]]))
        program = rename(data[s:e], names)
        data = data[:s] + program + data[e:]
        p_start, p_end = object_body(data, program_obj)
        header = re.sub(rb'/Length1 \d+', b'/Length1 %d' % len(program), data[p_start:p_end][:200])
        data = data[:p_start] + header + data[p_start + 200:]
        start, end = object_body(data, font_obj)
        body = data[start:end].replace(m.group(0)[m.group(0).index(b'  /ToUnicode'):].rstrip(b'\n'), b'')
        if style == 'tt':
            fake = b'TT%04Xo00' % (font_obj * 2749 % 65536)
            body = body.replace(b'/' + base.group(1) + b'+' + base.group(2), b'/' + base.group(1) + b'+' + fake)
        data = data[:start] + body + data[end:]
        if style == 'tt':
            d_start, d_end = object_body(data, descriptor)
            desc = data[d_start:d_end].replace(b'/' + base.group(1) + b'+' + base.group(2), b'/' + base.group(1) + b'+' + fake)
            data = data[:d_start] + desc + data[d_end:]
    open(dst, 'wb').write(data)


if __name__ == '__main__':
    main(*sys.argv[1:5])
