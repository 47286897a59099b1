#!/usr/bin/python3
"""One-page files whose page paints smooth shadings through functions, made three ways.

    python       written here: shadings of every type (1 function-based, 2 axial, 3 radial, 4 and 5
                 triangle meshes, 6 and 7 patch meshes) through sampled (type 0), exponential (2),
                 stitching (3) and calculator (4) functions, one-output function arrays among them;
                 painted by sh and by shading patterns; functions shared between shadings
    ghostscript  PostScript shfill through sampled functions, axial and radial, turned into PDF by
                 ps2pdf
    reportlab    reportlab's linear and radial gradients (stitched exponential functions)

    make_shading_files.py KIND out.pdf [--shadings N] [--samples N]

--samples is the number of entries of each sampled function's table (and of the stops of a
reportlab gradient); --shadings the number of shadings on the page.
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile
import zlib

PAGE_W, PAGE_H = 612, 792


def colour(t, seed):
    """A smooth RGB colour along t in [0, 1], differing per seed."""
    return tuple(0.5 + 0.5 * math.sin(2 * math.pi * (t + seed * 0.13 + k / 3.0)) for k in range(3))


def cells(count):
    """count rectangles tiling the page's printable area: (x, y, w, h)."""
    columns = max(1, int(math.ceil(math.sqrt(count * 0.75))))
    rows = max(1, int(math.ceil(count / columns)))
    w, h = (PAGE_W - 72) / columns, (PAGE_H - 144) / rows
    return [(36 + (i % columns) * w, 72 + (i // columns) * h, w * 0.9, h * 0.9) for i in range(count)]


# ------------------------------------------------------------------ written here


class Writer:
    def __init__(self):
        self.objects = []

    def add(self, body):
        self.objects.append(body if isinstance(body, bytes) else body.encode("latin-1"))
        return len(self.objects)

    def stream(self, dictionary, data, compress=True):
        if compress:
            data = zlib.compress(data)
            dictionary += " /Filter /FlateDecode"
        return self.add(b"<< %s /Length %d >>\nstream\n%s\nendstream" % (dictionary.encode("latin-1"), len(data), data))

    def write(self, path, root):
        out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for n, body in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n%s\nendobj\n" % (n, body)
        start = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for o in offsets:
            out += b"%010d 00000 n \n" % o
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(self.objects) + 1, root, start)
        with open(path, "wb") as f:
            f.write(out)


def sampled_1in(w, samples, seed, bits=8):
    top = (1 << bits) - 1
    data = bytearray()
    for i in range(samples):
        for c in colour(i / max(1, samples - 1), seed):
            data += int(round(c * top)).to_bytes(bits // 8, "big")
    return w.stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [%d] /BitsPerSample %d" % (samples, bits),
                    bytes(data))


def sampled_2in(w, samples, seed):
    side = max(2, int(math.sqrt(samples)))
    data = bytearray()
    for j in range(side):
        for i in range(side):
            for c in colour((i + j) / (2.0 * (side - 1)), seed):
                data.append(int(round(c * 255)))
    return w.stream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [%d %d] /BitsPerSample 8" %
                    (side, side), bytes(data))


def exponential(w, seed, n=1.0):
    c0, c1 = colour(0, seed), colour(0.5, seed)
    return w.add("<< /FunctionType 2 /Domain [0 1] /C0 [%.4f %.4f %.4f] /C1 [%.4f %.4f %.4f] /N %g >>" % (c0 + c1 + (n,)))


def stitching(w, samples, seed):
    parts = [sampled_1in(w, samples, seed), exponential(w, seed + 1, 2.0), exponential(w, seed + 2)]
    return w.add("<< /FunctionType 3 /Domain [0 1] /Functions [%s] /Bounds [0.4 0.7] /Encode [0 1 1 0 0 1] >>" %
                 " ".join("%d 0 R" % p for p in parts))


def calculator(w, inputs=1):
    program = b"{ dup 0.7 mul exch dup mul 1 exch sub 0.3 }" if inputs == 1 else b"{ add 2 div dup 0.5 mul 1 exch sub 0.4 }"
    return w.stream("/FunctionType 4 /Domain [%s] /Range [0 1 0 1 0 1]" % ("0 1 " * inputs).strip(), program,
                    compress=False)


def one_output_array(w, samples, seed):
    """Three one-output functions side by side: a sampled, an exponential and a calculator one."""
    data = bytes(int(round(colour(i / max(1, samples - 1), seed)[0] * 255)) for i in range(samples))
    red = w.stream("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [%d] /BitsPerSample 8" % samples, data)
    green = w.add("<< /FunctionType 2 /Domain [0 1] /C0 [0.1] /C1 [0.9] /N 1 >>")
    blue = w.stream("/FunctionType 4 /Domain [0 1] /Range [0 1]", b"{ 1 exch sub }", compress=False)
    return "[%d 0 R %d 0 R %d 0 R]" % (red, green, blue)


def mesh_data(kind, x, y, w, h):
    """Stream data of a mesh shading over the cell: 16-bit coordinates over the page, 16-bit t."""
    def point(px, py):
        return int(px / PAGE_W * 65535).to_bytes(2, "big") + int(py / PAGE_H * 65535).to_bytes(2, "big")

    def t(v):
        return int(v * 65535).to_bytes(2, "big")

    if kind == 4:  # two triangles, flag 0 each vertex
        out = b""
        for tri in (((x, y, 0.0), (x + w, y, 0.5), (x, y + h, 1.0)), ((x + w, y, 0.5), (x + w, y + h, 0.2), (x, y + h, 1.0))):
            for px, py, tv in tri:
                out += b"\x00" + point(px, py) + t(tv)
        return out
    if kind == 5:  # a lattice of 3 rows of 3
        out = b""
        for j in range(3):
            for i in range(3):
                out += point(x + w * i / 2, y + h * j / 2) + t((i + j) / 4.0)
        return out
    # 6 and 7: one patch, flag 0; 12 (Coons) or 16 (tensor) points, then 4 colours
    corners = [(x, y), (x, y + h / 3), (x, y + 2 * h / 3), (x, y + h), (x + w / 3, y + h), (x + 2 * w / 3, y + h),
               (x + w, y + h), (x + w, y + 2 * h / 3), (x + w, y + h / 3), (x + w, y), (x + 2 * w / 3, y), (x + w / 3, y)]
    if kind == 7:
        corners += [(x + w / 3, y + h / 3), (x + w / 3, y + 2 * h / 3), (x + 2 * w / 3, y + 2 * h / 3), (x + 2 * w / 3, y + h / 3)]
    return b"\x00" + b"".join(point(px, py) for px, py in corners) + t(0) + t(0.3) + t(0.7) + t(1)


def python_file(path, shadings, samples):
    w = Writer()
    catalog = w.add("")  # filled in last
    pages = w.add("")
    shared = sampled_1in(w, samples, 99)  # one function many shadings use
    named, patterns, content = [], [], []
    for i, (x, y, cw, ch) in enumerate(cells(shadings)):
        kind = [2, 3, 1, 2, 4, 5, 6, 7, 2, 3][i % 10]
        fn = i % 5  # which function
        if kind == 1:
            f = "%d 0 R" % (sampled_2in(w, samples, i) if fn % 2 == 0 else calculator(w, 2))
            body = "/ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [%.2f 0 0 %.2f %.2f %.2f] /Function %s" % (
                cw, ch, x, y, f)
        else:
            f = {0: "%d 0 R" % sampled_1in(w, samples, i, 16 if i % 3 == 0 else 8), 1: "%d 0 R" % exponential(w, i),
                 2: "%d 0 R" % stitching(w, samples, i), 3: "%d 0 R" % calculator(w), 4: one_output_array(w, samples, i)}[fn]
            if i % 7 == 6:
                f = "%d 0 R" % shared
            if kind == 2:
                coords = [(x, y, x + cw, y), (x, y, x, y + ch), (x, y, x + cw, y + ch)][i % 3]
                body = "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [%.2f %.2f %.2f %.2f] /Extend [true true] /Function %s" % (
                    coords + (f,))
            elif kind == 3:
                r = min(cw, ch) / 2
                body = "/ShadingType 3 /ColorSpace /DeviceRGB /Coords [%.2f %.2f 0 %.2f %.2f %.2f] /Extend [true true] /Function %s" % (
                    x + r, y + r, x + r, y + r, r, f)
            else:
                decode = "[0 %d 0 %d 0 1]" % (PAGE_W, PAGE_H)
                extra = " /VerticesPerRow 3" if kind == 5 else " /BitsPerFlag 8"
                dictionary = "/ShadingType %d /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 16%s /Decode %s /Function %s" % (
                    kind, extra, decode, f)
                number = w.stream(dictionary, mesh_data(kind, x, y, cw, ch))
                named.append("/Sh%d %d 0 R" % (i, number))
                content.append("q %.2f %.2f %.2f %.2f re W n /Sh%d sh Q" % (x, y, cw, ch, i))
                continue
        number = w.add("<< %s >>" % body)
        if i % 4 == 3:  # painted as a pattern fill
            pattern = w.add("<< /PatternType 2 /Shading %d 0 R >>" % number)
            patterns.append("/P%d %d 0 R" % (i, pattern))
            content.append("q /Pattern cs /P%d scn %.2f %.2f %.2f %.2f re f Q" % (i, x, y, cw, ch))
        else:
            named.append("/Sh%d %d 0 R" % (i, number))
            content.append("q %.2f %.2f %.2f %.2f re W n /Sh%d sh Q" % (x, y, cw, ch, i))
    content.append("BT /F1 14 Tf 36 740 Td (Shadings through functions) Tj ET")
    font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    stream = w.stream("", "\n".join(content).encode())
    page = w.add("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R /Resources << /Font << /F1 %d 0 R >> "
                 "/Shading << %s >> /Pattern << %s >> >> >>" % (pages, PAGE_W, PAGE_H, stream, font, " ".join(named),
                                                             " ".join(patterns)))
    w.objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages
    w.objects[pages - 1] = b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page
    w.write(path, catalog)


# ------------------------------------------------------------------ Ghostscript


def ghostscript_file(path, shadings, samples):
    ps = ["%!PS-Adobe-3.0", "<< /PageSize [%d %d] >> setpagedevice" % (PAGE_W, PAGE_H),
          "/Helvetica findfont 14 scalefont setfont 36 740 moveto (Shadings through sampled functions) show"]
    for i, (x, y, cw, ch) in enumerate(cells(shadings)):
        data = bytearray()
        for k in range(samples):
            data += bytes(int(round(c * 255)) for c in colour(k / max(1, samples - 1), i))
        function = "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [%d] /BitsPerSample 8 /DataSource <%s> >>" % (
            samples, data.hex())
        if i % 2 == 0:
            coords = [(x, y, x + cw, y), (x, y, x, y + ch), (x, y, x + cw, y + ch)][(i // 2) % 3]
            shading = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [%.2f %.2f %.2f %.2f] /Extend [true true] /Function %s >>" % (
                coords + (function,))
        else:
            r = min(cw, ch) / 2
            shading = "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [%.2f %.2f 0 %.2f %.2f %.2f] /Extend [true true] /Function %s >>" % (
                x + r, y + r, x + r, y + r, r, function)
        ps.append("gsave %.2f %.2f %.2f %.2f rectclip %s shfill grestore" % (x, y, cw, ch, shading))
    ps.append("showpage")
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "page.ps")
        with open(source, "w") as f:
            f.write("\n".join(ps) + "\n")
        subprocess.run(["ps2pdf", "-dAutoRotatePages=/None", source, path], check=True)


# ------------------------------------------------------------------ reportlab


def reportlab_file(path, shadings, samples):
    from reportlab.lib.colors import Color
    from reportlab.pdfgen import canvas

    c = canvas.Canvas(path, pagesize=(PAGE_W, PAGE_H))
    c.setFont("Helvetica", 14)
    c.drawString(36, 740, "Shadings through stitched functions")
    stops = max(2, min(samples, 256))
    for i, (x, y, cw, ch) in enumerate(cells(shadings)):
        colours = [Color(*colour(k / (stops - 1), i)) for k in range(stops)]
        positions = [k / (stops - 1) for k in range(stops)]
        c.saveState()
        p = c.beginPath()
        p.rect(x, y, cw, ch)
        c.clipPath(p, stroke=0, fill=0)
        if i % 2 == 0:
            c.linearGradient(x, y, x + cw, y + (ch if i % 4 == 2 else 0), colours, positions, extend=True)
        else:
            r = min(cw, ch) / 2
            c.radialGradient(x + r, y + r, r, colours, positions, extend=True)
        c.restoreState()
    c.showPage()
    c.save()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["python", "ghostscript", "reportlab"])
    parser.add_argument("out")
    parser.add_argument("--shadings", type=int, default=20)
    parser.add_argument("--samples", type=int, default=256)
    args = parser.parse_args()
    {"python": python_file, "ghostscript": ghostscript_file, "reportlab": reportlab_file}[args.kind](
        args.out, args.shadings, args.samples)


if __name__ == "__main__":
    sys.exit(main())
