#!/usr/bin/python3
"""Seeds of the picture fuzz targets that tests also compare with ImageMagick: TIFF files of 16-bit
samples (RGB, RGB with an associated or an unassociated alpha, in planes of their own too, gray with
alpha, Deflate with the horizontal predictor, palettes whose 16-bit colour maps fall between byte
levels) and a GIF animation whose frames are restored to the background without a transparent
colour. Written here byte by byte; the sample values sit on and around every rounding boundary of 16
to 8 bits.

    /usr/bin/python3 tools/imageseeds/make_seeds.py fuzz/corpus
"""
import os
import struct
import sys
import zlib


def values16(count, seed):
    """count 16-bit values: each byte level n with the offsets around its rounding boundaries
    (257 n + 128 rounds down, + 129 up), then a pseudo-random rest."""
    out = []
    for n in range(256):
        for k in (0, 1, 127, 128, 129, 130, 255, 256):
            out.append(min(257 * n + k, 65535))
    x = seed
    while len(out) < count:
        x = (1103515245 * x + 12345) % (1 << 31)
        out.append((x >> 8) & 0xFFFF)
    # Spread the boundary values over every sample position.
    rotated = out[seed % len(out):] + out[:seed % len(out)]
    return rotated[:count]


def tiff(width, height, samples, bits, photometric, data, extra=None, colormap=None, deflate=False, planes=False):
    """A little-endian TIFF of one strip, or of one strip a sample with planes; data holds the samples
    side by side (16-bit: host values)."""
    if planes:
        data = [data[i] for s in range(samples) for i in range(s, len(data), samples)]
    if bits == 16:
        if deflate:  # horizontal differencing of each row, sample by sample
            rows = []
            line = width * samples
            for y in range(height):
                row = data[y * line:(y + 1) * line]
                diff = row[:samples] + [(row[i] - row[i - samples]) & 0xFFFF for i in range(samples, line)]
                rows.extend(diff)
            data = rows
        raw = struct.pack("<%dH" % len(data), *data)
    else:
        raw = bytes(data)
    count = samples if planes else 1
    size = len(raw) // count
    strips = [raw[i * size:(i + 1) * size] for i in range(count)]
    if deflate:
        strips = [zlib.compress(part, 9) for part in strips]
    entries = [(256, 4, [width]), (257, 4, [height]), (258, 3, [bits] * samples), (259, 3, [8 if deflate else 1]),
               (262, 3, [photometric]), (273, 4, [0] * count), (277, 3, [samples]), (278, 4, [height]),
               (279, 4, [len(part) for part in strips]), (284, 3, [2 if planes else 1])]
    if deflate:
        entries.append((317, 3, [2]))
    if colormap:
        entries.append((320, 3, colormap))
    if extra is not None:
        entries.append((338, 3, [extra]))
    entries.sort()
    ifd_size = 2 + 12 * len(entries) + 4
    after = 8 + ifd_size
    blobs = b""
    packed = []
    for tag, kind, vals in entries:
        body = struct.pack("<%d%s" % (len(vals), "H" if kind == 3 else "I"), *vals)
        packed.append([tag, kind, len(vals), body])
    for p in packed:
        if len(p[3]) > 4:
            p.append(after + len(blobs))
            blobs += p[3] + (b"\0" if len(p[3]) % 2 else b"")
    offsets, at = [], after + len(blobs)
    for part in strips:
        offsets.append(at)
        at += len(part)
    out = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(entries))
    for p in packed:
        tag, kind, n, body = p[:4]
        if tag == 273 and len(offsets) == 1:
            body = struct.pack("<I", offsets[0])
        if len(body) > 4:
            out += struct.pack("<HHII", tag, kind, n, p[4])
        else:
            out += struct.pack("<HHI", tag, kind, n) + body.ljust(4, b"\0")
    out += struct.pack("<I", 0)
    for p in packed:  # offsets of several strips lie among the values after the directory
        if p[0] == 273 and len(offsets) > 1:
            at = p[4] - 8 - ifd_size
            blobs = blobs[:at] + struct.pack("<%dI" % len(offsets), *offsets) + blobs[at + 4 * len(offsets):]
    return out + blobs + b"".join(strips)


def premultiplied(values, samples):
    """Colours multiplied by the pixel's alpha (the last sample), as associated alpha stores them."""
    out = list(values)
    for i in range(0, len(out), samples):
        alpha = out[i + samples - 1]
        for s in range(samples - 1):
            out[i + s] = out[i + s] * alpha // 65535
    return out


def tiff_seeds():
    w, h = 64, 36
    seeds = {}
    seeds["rgb16.tif"] = tiff(w, h, 3, 16, 2, values16(w * h * 3, 1))
    seeds["rgb16-deflate-predictor.tif"] = tiff(w, h, 3, 16, 2, values16(w * h * 3, 2), deflate=True)
    seeds["rgba16-unassociated.tif"] = tiff(w, h, 4, 16, 2, values16(w * h * 4, 3), extra=2)
    seeds["rgba16-associated.tif"] = tiff(w, h, 4, 16, 2, premultiplied(values16(w * h * 4, 4), 4), extra=1)
    seeds["graya16.tif"] = tiff(w, h, 2, 16, 1, values16(w * h * 2, 5), extra=2)
    seeds["rgba16-planes.tif"] = tiff(w, h, 4, 16, 2, values16(w * h * 4, 7), extra=2, planes=True)
    # Every index of an 8-bit palette; its map's values around the boundaries too.
    colormap = values16(3 * 256, 6)
    seeds["palette8-map16.tif"] = tiff(32, 8, 1, 8, 3, list(range(256)), colormap=colormap)
    return seeds


def lzw_literal(indices, bits):
    """GIF image data that codes every index as a literal, clearing the table before it fills."""
    size = max(bits, 2)
    clear, end = 1 << size, (1 << size) + 1
    width = size + 1
    codes = [clear]
    run = 0
    for i in indices:
        codes.append(i)
        run += 1
        if run == (1 << width) - (1 << size) - 2:  # clear before the decoder widens its codes
            codes.append(clear)
            run = 0
    codes.append(end)
    acc = nbits = 0
    data = bytearray()
    for c in codes:
        acc |= c << nbits
        nbits += width
        while nbits >= 8:
            data.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        data.append(acc & 0xFF)
    blocks = bytearray([size])
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\0")


def gif_restore_to_background():
    """Five frames on a 30 x 20 screen, each with a table of its own and no transparency: a full
    navy frame, a yellow one at (3, 4) and a red one at (6, 6), each restored to the background, then
    a lime one at (20, 2) left in place and a blue one at (1, 15)."""
    w, h = 30, 20
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0, 0, 0))
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    frames = [((0, 0, w, h), (0, 0, 128), 2), ((3, 4, 10, 6), (255, 255, 0), 2), ((6, 6, 8, 8), (255, 0, 0), 2),
              ((20, 2, 4, 4), (0, 255, 0), 1), ((1, 15, 3, 3), (0, 0, 255), 1)]
    for (left, top, fw, fh), colour, disposal in frames:
        out += b"\x21\xf9\x04" + bytes([disposal << 2]) + struct.pack("<H", 10) + b"\x00\x00"
        out += b"\x2c" + struct.pack("<HHHHB", left, top, fw, fh, 0x80)  # a local table of 2 entries
        out += bytes(colour) + bytes([255, 255, 255])
        out += lzw_literal([0] * (fw * fh), 1)
    out += b"\x3b"
    return bytes(out)


def main():
    corpus = sys.argv[1]
    for name, data in tiff_seeds().items():
        with open(os.path.join(corpus, "tif", name), "wb") as f:
            f.write(data)
    with open(os.path.join(corpus, "gif", "restore-to-background-opaque.gif"), "wb") as f:
        f.write(gif_restore_to_background())


if __name__ == "__main__":
    main()
