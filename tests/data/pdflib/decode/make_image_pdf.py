#!/usr/bin/python3
"""Writes images.pdf: one page showing image XObjects and inline images in every general filter of
PDF (Flate with and without PNG and TIFF predictors, LZW with both early-change settings, ASCII85,
ASCIIHex, RunLength, and chains of them), at 1, 2, 4, 8 and 16 bits per component, grey and RGB,
plus a JPEG. The encoders are written out here from the filter definitions in the PDF standard, so
the file does not depend on any PDF library; poppler (pdfimages) decodes it in the tests.

    cd tests/data/pdflib/decode && /usr/bin/python3 make_image_pdf.py && qpdf --check images.pdf
"""
import base64
import subprocess
import zlib


def samples(width, height, comps, bits):
    # A pattern every bit depth shows: diagonal bands, a gradient and a frame.
    top = (1 << bits) - 1
    values = []
    for y in range(height):
        for x in range(width):
            for c in range(comps):
                v = ((x + 2 * y + 5 * c) * top // max(1, width + 2 * height)) if (x + y) % 7 else top - (c * top // 3)
                if x == 0 or y == height - 1:
                    v = 0
                values.append(v)
    return values


def pack_bits(pairs):
    """(value, bit count) pairs, most significant bit first, into bytes; the last byte padded with 0."""
    acc, n, out = 0, 0, bytearray()
    for value, bits in pairs:
        acc = (acc << bits) | value
        n += bits
        while n >= 8:
            n -= 8
            out.append((acc >> n) & 0xFF)
    if n:
        out.append((acc << (8 - n)) & 0xFF)
    return bytes(out)


def pack(values, width, comps, bits):
    per_row = width * comps
    return [pack_bits((v, bits) for v in values[r:r + per_row]) for r in range(0, len(values), per_row)]


def png_predict(rows, bpp):
    out, previous = bytearray(), bytes(len(rows[0]))
    for i, row in enumerate(rows):
        kind = i % 5  # None, Sub, Up, Average, Paeth in turn
        out.append(kind)
        for j, b in enumerate(row):
            a = row[j - bpp] if j >= bpp else 0
            up = previous[j]
            c = previous[j - bpp] if j >= bpp else 0
            if kind == 0:
                p = 0
            elif kind == 1:
                p = a
            elif kind == 2:
                p = up
            elif kind == 3:
                p = (a + up) // 2
            else:
                pa, pb, pc = abs(up - c), abs(a - c), abs(a + up - 2 * c)
                p = a if pa <= pb and pa <= pc else (up if pb <= pc else c)
            out.append((b - p) & 0xFF)
        previous = row
    return bytes(out)


def tiff_predict(rows, comps):
    out = bytearray()
    for row in rows:  # 8-bit samples: each minus the one before it of the same component
        for j, b in enumerate(row):
            out.append((b - (row[j - comps] if j >= comps else 0)) & 0xFF)
    return bytes(out)


def lzw(data, early):
    table = {bytes([i]): i for i in range(256)}
    next_code, width, out_bits = 258, 9, []

    def emit(code):
        out_bits.append((code, width))

    emit(256)
    w = b""
    for byte in data:
        wc = w + bytes([byte])
        if wc in table:
            w = wc
            continue
        emit(table[w])
        table[wc] = next_code
        next_code += 1
        # The reader widens its codes when its table (one entry behind ours) reaches 2^width - early.
        if next_code + early > (1 << width) and width < 12:
            width += 1
        if next_code >= 4094:
            emit(256)
            table = {bytes([i]): i for i in range(256)}
            next_code, width = 258, 9
        w = bytes([byte])
    if w:
        emit(table[w])
    emit(257)
    return pack_bits(out_bits)


def run_length(data):
    out, i = bytearray(), 0
    while i < len(data):
        run = 1
        while i + run < len(data) and run < 128 and data[i + run] == data[i]:
            run += 1
        if run > 1:
            out += bytes([257 - run, data[i]])
            i += run
        else:
            j = i
            while j < len(data) and j - i < 128 and (j + 1 >= len(data) or data[j + 1] != data[j]):
                j += 1
            j = max(j, i + 1)
            out += bytes([j - i - 1]) + data[i:j]
            i = j
    return bytes(out + b"\x80")


def ascii_hex(data):
    return data.hex().upper().encode() + b">"


def ascii85(data):
    return base64.a85encode(data) + b"~>"


W, H = 23, 9
IMAGES = []  # (name, dictionary entries, data)


def image(name, comps, bits, filters, encode):
    rows = pack(samples(W, H, comps, bits), W, comps, bits)
    space = "/DeviceGray" if comps == 1 else "/DeviceRGB"
    data, entries = encode(rows)
    IMAGES.append((name, "/Width %d /Height %d /ColorSpace %s /BitsPerComponent %d /Filter %s %s" %
                   (W, H, space, bits, filters, entries), data))


for bits in (1, 2, 4, 8, 16):
    image("Flate%d" % bits, 1, bits, "/FlateDecode", lambda rows: (zlib.compress(b"".join(rows)), ""))
image("FlateRGB", 3, 8, "/FlateDecode", lambda rows: (zlib.compress(b"".join(rows)), ""))
image("FlatePNG", 3, 8, "/FlateDecode",
      lambda rows: (zlib.compress(png_predict(rows, 3)), "/DecodeParms << /Predictor 15 /Colors 3 /Columns %d >>" % W))
image("FlatePNG4", 1, 4, "/FlateDecode",
      lambda rows: (zlib.compress(png_predict(rows, 1)), "/DecodeParms << /Predictor 12 /BitsPerComponent 4 /Columns %d >>" % W))
image("FlateTIFF", 3, 8, "/FlateDecode",
      lambda rows: (zlib.compress(tiff_predict(rows, 3)), "/DecodeParms << /Predictor 2 /Colors 3 /Columns %d >>" % W))
image("LZW", 3, 8, "/LZWDecode", lambda rows: (lzw(b"".join(rows), 1), ""))
image("LZWLate", 1, 8, "/LZWDecode", lambda rows: (lzw(b"".join(rows), 0), "/DecodeParms << /EarlyChange 0 >>"))
image("RunLength", 1, 8, "/RunLengthDecode", lambda rows: (run_length(b"".join(rows)), ""))
image("Hex", 1, 4, "/ASCIIHexDecode", lambda rows: (ascii_hex(b"".join(rows)), ""))
image("A85Flate", 3, 8, "[/ASCII85Decode /FlateDecode]", lambda rows: (ascii85(zlib.compress(b"".join(rows))), ""))
image("Raw", 3, 2, "[]", lambda rows: (b"".join(rows), ""))

subprocess.run(["convert", "-size", "%dx%d" % (W, H), "gradient:navy-gold", "-quality", "90", "picture.jpg"], check=True)
with open("picture.jpg", "rb") as f:
    IMAGES.append(("JPEG", "/Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode" % (W, H),
                   f.read()))

# Inline images with the abbreviated names.
inline_gray = b"".join(pack(samples(W, H, 1, 8), W, 1, 8))
inline_rgb = b"".join(pack(samples(W, H, 3, 8), W, 3, 8))
INLINE = [
    b"BI /W %d /H %d /CS /G /BPC 8 /F /AHx ID\n" % (W, H) + ascii_hex(inline_gray) + b"\nEI",
    b"BI /W %d /H %d /CS /RGB /BPC 8 /F [/A85 /Fl] ID\n" % (W, H) + ascii85(zlib.compress(inline_rgb)) + b"\nEI",
    b"BI /W %d /H %d /IM true /D [1 0] /F /RL ID\n" % (W, H) + run_length(b"".join(pack(samples(W, H, 1, 1), W, 1, 1))) + b"\nEI",
]

objects = []


def add(body):
    objects.append(body)
    return len(objects)


content = b""
names = []
for i, (name, entries, data) in enumerate(IMAGES):
    number = add(b"<< /Type /XObject /Subtype /Image " + entries.encode() + b" /Length %d >>\nstream\n" % len(data) + data +
                 b"\nendstream")
    names.append((name, number))
    content += b"q 20 0 0 20 %d %d cm /%s Do Q\n" % (30 + 25 * (i % 8), 700 - 30 * (i // 8), name.encode())
for i, inline in enumerate(INLINE):
    content += b"q 20 0 0 20 %d 500 cm\n" % (30 + 25 * i) + inline + b"\nQ\n"
contents = add(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
xobjects = b" ".join(b"/%s %d 0 R" % (n.encode(), num) for n, num in names)
page = add(b"<< /Type /Page /Parent PAGES /MediaBox [0 0 612 792] /Resources << /XObject << " + xobjects +
           b" >> >> /Contents %d 0 R >>" % contents)
pages = add(b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page)
objects[page - 1] = objects[page - 1].replace(b"PAGES", b"%d 0 R" % pages)
catalog = add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages)

out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
offsets = []
for i, body in enumerate(objects):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for o in offsets:
    out += b"%010d 00000 n \n" % o
out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref)
with open("images.pdf", "wb") as f:
    f.write(out)
