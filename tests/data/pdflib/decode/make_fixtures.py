#!/usr/bin/python3
"""Makes the encoded images the decoder tests read (run once; the files are committed):

- pattern.pbm: a 100 x 37 bilevel pattern (stripes, dots, one black row);
- pattern.g4, pattern.g3: the pattern as CCITT Group 4 and Group 3 (with end-of-line codes) data,
  written by ImageMagick;
- pattern.jb2: the pattern as an embedded JBIG2 stream: page information, one immediate generic
  region coded with MMR (the Group 4 data above), end of page;
- huge.jb2: a page that claims 200000 x 200000 pixels;
- picture.jp2, picture.j2k, alpha.jp2, gray.jp2: JPEG 2000 files and a bare codestream from ImageMagick.

    cd tests/data/pdflib/decode && /usr/bin/python3 make_fixtures.py
"""
import struct
import subprocess

W, H = 100, 37


def pattern_rows():
    rows = b""
    for y in range(H):
        row = bytearray((W + 7) // 8)
        for x in range(W):
            if (W // 5 < x < W / 2.5) or (x * 7 + y * 13) % 11 == 0 or y == H // 2:
                row[x // 8] |= 0x80 >> (x % 8)
        rows += bytes(row)
    return rows


def segment(number, kind, data):
    # Segment header: number, flags (type; one-byte page association), no referred-to segments,
    # page 1, data length.
    return struct.pack(">IBBBI", number, kind, 0, 1, len(data)) + data


def jbig2(width, height, mmr):
    page = struct.pack(">IIIIBH", width, height, 0, 0, 0, 0)
    region = struct.pack(">IIIIB", width, height, 0, 0, 0) + b"\x01" + mmr
    return segment(0, 48, page) + segment(1, 38, region) + segment(2, 49, b"")


def run(*args):
    subprocess.run(args, check=True)


with open("pattern.pbm", "wb") as f:
    f.write(b"P4\n%d %d\n" % (W, H) + pattern_rows())
run("convert", "pattern.pbm", "group4:pattern.g4")
run("convert", "pattern.pbm", "g3:pattern.g3")
with open("pattern.g4", "rb") as f:
    g4 = f.read()
with open("pattern.jb2", "wb") as f:
    f.write(jbig2(W, H, g4))
with open("huge.jb2", "wb") as f:
    f.write(jbig2(200000, 200000, g4))
run("convert", "-size", "40x30", "gradient:gold-purple", "-swirl", "60", "picture.jp2")
run("convert", "-size", "40x30", "gradient:gold-purple", "-swirl", "60", "j2k:picture.j2k")
run("convert", "-size", "40x30", "gradient:white-black", "-colorspace", "Gray", "gray.jp2")
run("convert", "-size", "40x30", "gradient:red-blue", "(", "-size", "40x30", "gradient:white-black", ")",
    "-alpha", "off", "-compose", "CopyOpacity", "-composite", "alpha.jp2")
