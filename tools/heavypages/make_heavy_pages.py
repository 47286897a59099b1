#!/usr/bin/python3
"""One-page files that are heavy to convert though they hold little or no text: vector drawings of many
outlines, and pages of large pictures.

    make_heavy_pages.py drawing OUT.pdf [--outlines N] [--segments N] [--stroke] [--alpha] [--smask]
                                        [--clip] [--producer P] [--seed S]
    make_heavy_pages.py pictures OUT.pdf [--pictures N] [--codec C] [--size PX] [--mask M]
                                         [--producer P] [--seed S]
    make_heavy_pages.py dots OUT.pdf [--dots N] [--plots K] [--text] [--forms] [--producer P] [--seed S]

drawing   N outlines laid as Quartz lays a drawing: each outline its own path (q, cm, colour, path,
          f or B, Q) with its own fill colour, curves and lines mixed, every fiftieth a contour of
          --segments segments; --stroke strokes some of them as well, --alpha paints through
          ExtGStates with ca/CA below 1, --smask paints some through a luminosity soft mask, --clip
          clips each outline to a box or an outline of its own first
pictures  N pictures of about PX pixels a side in a grid on the page, coded as C: jpeg (DCTDecode),
          jpx (JPXDecode), flate (FlateDecode, 8-bit RGB) or ccitt (CCITTFaxDecode G4, 1 bit); --mask
          gives each a soft mask (smask), a stencil mask stream (stencil) or a colour-key mask (key)
dots      K plots in a grid whose curves are drawn as N "." characters in all, each its own Tj a small
          Td from the last, in a Type 3 font, as dvipdfmx sets plots that TeX drew with dots: framed
          axes with ticks and numbered labels, some curves' dots touching, others spaced or scattered;
          --text sets paragraphs of words above and below the plots and a caption under each,
          --forms draws each plot in a form XObject of its own (as an included EPS figure)

--producer rewrites the page written here through another program: cairo (pdftocairo -pdf) or gs
(Ghostscript's pdfwrite); python (the default) keeps it as written. Needs Pillow for the pictures.
"""
import argparse
import io
import math
import os
import random
import subprocess
import sys
import tempfile
import zlib

PAGE_W, PAGE_H = 612, 792


class Writer:
    def __init__(self):
        self.objects = []

    def add(self, body):
        self.objects.append(body if isinstance(body, bytes) else body.encode("latin-1"))
        return len(self.objects)

    def reserve(self):
        self.objects.append(b"null")
        return len(self.objects)

    def set(self, number, body):
        self.objects[number - 1] = body if isinstance(body, bytes) else body.encode("latin-1")

    def stream(self, dictionary, data, compress=True):
        if compress:
            data = zlib.compress(data)
            dictionary += " /Filter /FlateDecode"
        return self.add(b"<< %s /Length %d >>\nstream\n%s\nendstream" % (dictionary.encode("latin-1"), len(data), data))

    def page(self, content, resources):
        pages = self.reserve()
        page = self.add("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R /Resources %s >>"
                        % (pages, PAGE_W, PAGE_H, self.stream("", content), resources))
        self.set(pages, "<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page)
        return self.add("<< /Type /Catalog /Pages %d 0 R >>" % pages)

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


def num(v):
    return ("%.3f" % v).rstrip("0").rstrip(".")


# ------------------------------------------------------------------ drawings


def outline(rng, cx, cy, radius, segments):
    """A closed contour of segments pieces around (cx, cy), curves and lines mixed."""
    ops = []
    points = []
    for i in range(segments):
        a = 2 * math.pi * i / segments
        r = radius * (0.6 + 0.4 * rng.random())
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    ops.append("%s %s m" % (num(points[0][0]), num(points[0][1])))
    for i in range(1, segments + 1):
        x0, y0 = points[i - 1]
        x1, y1 = points[i % segments]
        if rng.random() < 0.6:
            bend = radius * 0.3 * (rng.random() - 0.5)
            ops.append("%s %s %s %s %s %s c" % (num(x0 + (x1 - x0) / 3 + bend), num(y0 + (y1 - y0) / 3 - bend),
                                                num(x0 + 2 * (x1 - x0) / 3 - bend), num(y0 + 2 * (y1 - y0) / 3 + bend),
                                                num(x1), num(y1)))
        else:
            ops.append("%s %s l" % (num(x1), num(y1)))
    ops.append("h")
    return " ".join(ops)


def make_drawing(path, args):
    rng = random.Random(args.seed)
    w = Writer()
    states = []
    if args.alpha:
        for k, a in enumerate((0.3, 0.55, 0.8)):
            states.append("/A%d << /Type /ExtGState /ca %s /CA %s >>" % (k, num(a), num(min(1, a + 0.1))))
    if args.smask:
        mask = w.stream("/Type /XObject /Subtype /Form /BBox [0 0 %d %d] /Group << /S /Transparency /CS /DeviceGray >>"
                        " /Resources << /Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 %d 0]"
                        " /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> /Extend [true true] >> >> >>"
                        % (PAGE_W, PAGE_H, PAGE_W), b"/Sh0 sh")
        states.append("/M0 << /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G %d 0 R >> >>" % mask)
    resources = "<< /ColorSpace << /Cs1 /DeviceRGB >> /ExtGState << %s >> >>" % " ".join(states)
    body = ["/Cs1 cs /Cs1 CS 1 J 1 j"]
    side = math.sqrt(PAGE_W * PAGE_H / max(1, args.outlines))
    for i in range(args.outlines):
        cx, cy = rng.uniform(10, PAGE_W - 10), rng.uniform(10, PAGE_H - 10)
        radius = side * rng.uniform(0.4, 1.2)
        segments = args.segments if i % 50 == 0 else rng.randint(3, 12)
        op = ["q"]
        if rng.random() < 0.3:
            angle = rng.uniform(0, math.pi)
            c, s = math.cos(angle), math.sin(angle)
            op.append("%s %s %s %s %s %s cm" % (num(c), num(s), num(-s), num(c), num(cx - c * cx + s * cy),
                                                num(cy - s * cx - c * cy)))
        if args.clip:
            # Quartz clips each drawn group: a box, or an outline of its own
            if rng.random() < 0.5:
                op.append("%s %s %s %s re W n" % (num(cx - radius), num(cy - radius * 0.8), num(2 * radius),
                                                 num(1.6 * radius)))
            else:
                op.append(outline(rng, cx, cy, radius * 1.1, rng.randint(4, 16)) + " W n")
        if states and rng.random() < 0.4:
            op.append("/%s gs" % rng.choice(states).split()[0][1:])
        op.append("%s %s %s sc" % (num(rng.random()), num(rng.random()), num(rng.random())))
        paint = "f"
        if args.stroke and rng.random() < 0.4:
            op.append("%s %s %s SC %s w" % (num(rng.random()), num(rng.random()), num(rng.random()),
                                            num(rng.uniform(0.2, 2))))
            paint = rng.choice(("B", "S", "f*"))
            if paint == "f*":
                paint = "B*"
        op.append(outline(rng, cx, cy, radius, segments))
        op.append(paint)
        op.append("Q")
        body.append(" ".join(op))
    w.write(path, w.page("\n".join(body).encode("latin-1"), resources))


# ------------------------------------------------------------------ plots of dots

WORDS = ("the", "curve", "of", "each", "signal", "shows", "a", "pulse", "measured", "over", "time", "in", "two",
         "channels", "with", "noise", "and", "its", "fitted", "model", "drawn", "as", "dots", "for", "every",
         "sample", "where", "response", "falls", "off", "after", "first", "peak")


def dot_font(w):
    """A Type 3 font of one glyph, a small disc coded as the full stop (a TeX dot from a PK font)."""
    disc = w.stream("", b"300 0 0 0 300 300 d1 150 40 m 211 40 260 89 260 150 c 260 211 211 260 150 260 c"
                        b" 89 260 40 211 40 150 c 40 89 89 40 150 40 c f")
    return w.add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 300 300] /FontMatrix [0.001 0 0 0.001 0 0]"
                 " /CharProcs << /period %d 0 R >> /Encoding << /Type /Encoding /Differences [46 /period] >>"
                 " /FirstChar 46 /LastChar 46 /Widths [300] /Resources << >> >>" % disc)


def plot_body(rng, dots, width, height):
    """Content of one plot in a box width x height at the origin: frame, ticks, labels, dotted curves."""
    out = ["0 g 0.6 w 0 0 %s %s re S" % (num(width), num(height))]
    ticks = 10
    for i in range(ticks + 1):
        x = width * i / ticks
        out.append("%s 0 0.6 4 re f" % num(x - 0.3))
        out.append("BT /FL 7 Tf %s -10 Td (%d) Tj ET" % (num(x - 3), 10 * i))
    for i in range(6):
        y = height * i / 5
        out.append("0 %s 4 0.6 re f" % num(y - 0.3))
        out.append("BT /FL 7 Tf -22 %s Td (%s) Tj ET" % (num(y - 2), "%d:%d" % (4 + i // 2, 5 * (i % 2))))
    out.append("BT /FL 8 Tf %s -22 Td (t / ms) Tj ET" % num(width / 2 - 12))
    out.append("BT /FL 8 Tf %s %s Td (pulse) Tj ET" % (num(width * 0.7), num(height * 0.85)))
    curves = 3
    out.append("BT /FD 10 Tf")
    x0 = y0 = 0.0
    for c in range(curves):
        count = dots // curves + (1 if c < dots % curves else 0)
        kind = c % 3
        phase, decay = rng.uniform(0, math.pi), rng.uniform(1, 4)
        for k in range(count):
            t = k / max(1, count - 1)
            if kind == 0:  # a damped wave, its dots touching where it climbs
                v = 0.5 + 0.4 * math.exp(-decay * t) * math.sin(phase + 14 * t)
            elif kind == 1:  # a rising edge
                v = 0.1 + 0.8 / (1 + math.exp(-30 * (t - 0.4)))
            else:  # scattered samples round a line
                v = 0.2 + 0.5 * t + rng.gauss(0, 0.05)
            x, y = t * width - 1.5, min(max(v, 0.0), 1.0) * height - 1.5
            out.append("%s %s Td (.) Tj" % (num(x - x0), num(y - y0)))
            x0, y0 = x, y
    out.append("ET")
    return "\n".join(out)


def paragraph(rng, x, y, width, lines, size=10):
    out = ["BT /FT %d Tf %s TL %s %s Td" % (size, num(size * 1.2), num(x), num(y))]
    per_line = max(3, int(width / (size * 2.6)))
    for _ in range(lines):
        out.append("(%s) '" % " ".join(rng.choice(WORDS) for _ in range(per_line)))
    out.append("ET")
    return "\n".join(out)


def make_dots(path, args):
    rng = random.Random(args.seed)
    w = Writer()
    fonts = ("/FD %d 0 R /FL %d 0 R /FT %d 0 R" %
             (dot_font(w), w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"),
              w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>")))
    plots = max(1, args.plots)
    columns = 1 if plots == 1 else 2
    rows = (plots + columns - 1) // columns
    top, bottom = (PAGE_H - 150, 150) if args.text else (PAGE_H - 40, 40)
    cell_w, cell_h = (PAGE_W - 80) / columns, (top - bottom) / rows
    body, forms = [], []
    for i in range(plots):
        x = 60 + (i % columns) * cell_w
        y = top - (i // columns + 1) * cell_h + 40
        pw, ph = cell_w - 50, cell_h - 70
        dots = args.dots // plots + (1 if i < args.dots % plots else 0)
        content = plot_body(rng, dots, pw, ph)
        if args.forms:
            ref = w.stream("/Type /XObject /Subtype /Form /BBox [-30 -30 %s %s] /Resources << /Font << %s >> >>"
                           % (num(pw + 10), num(ph + 10), fonts), content.encode("latin-1"))
            forms.append("/Fm%d %d 0 R" % (i, ref))
            body.append("q 1 0 0 1 %s %s cm /Fm%d Do Q" % (num(x), num(y), i))
        else:
            body.append("q 1 0 0 1 %s %s cm\n%s\nQ" % (num(x), num(y), content))
        if args.text:
            body.append("BT /FT 10 Tf %s %s Td (Figure %d: %s) Tj ET" % (num(x + 10), num(y - 36), i + 1,
                                                                           " ".join(rng.choice(WORDS) for _ in range(5))))
    if args.text:
        body.append(paragraph(rng, 60, PAGE_H - 60, PAGE_W - 120, 7))
        body.append(paragraph(rng, 60, 140, PAGE_W - 120, 7))
        body.append("BT /FT 10 Tf %s 40 Td (19) Tj ET" % num(PAGE_W / 2 - 5))
    resources = "<< /Font << %s >> /XObject << %s >> >>" % (fonts, " ".join(forms))
    w.write(path, w.page("\n".join(body).encode("latin-1"), resources))


# ------------------------------------------------------------------ pictures


def picture(rng, size, mode):
    """A Pillow picture of about size pixels a side: smooth colour with noise, so that codecs work."""
    from PIL import Image, ImageDraw, ImageFilter
    width, height = size, int(size * rng.uniform(0.6, 1.0))
    image = Image.new("RGB", (width, height), tuple(rng.randrange(256) for _ in range(3)))
    draw = ImageDraw.Draw(image)
    for _ in range(40):
        x, y = rng.randrange(width), rng.randrange(height)
        r = rng.randrange(8, max(9, size // 4))
        draw.ellipse((x - r, y - r, x + r, y + r), fill=tuple(rng.randrange(256) for _ in range(3)))
    image = image.filter(ImageFilter.GaussianBlur(2))
    noise = Image.effect_noise((width, height), 24).convert("RGB")
    image = Image.blend(image, noise, 0.15)
    return image.convert(mode) if mode != "RGB" else image


def g4_strip(image):
    """The CCITT G4 data of a one-bit picture, taken from the single strip of a TIFF Pillow writes."""
    from PIL import Image
    buffer = io.BytesIO()
    image.save(buffer, "TIFF", compression="group4", rowsperstrip=image.height)
    tiff = Image.open(io.BytesIO(buffer.getvalue()))
    offset, count = tiff.tag_v2[273][0], tiff.tag_v2[279][0]
    return buffer.getvalue()[offset:offset + count]


def image_object(w, rng, codec, size, mask):
    if codec == "ccitt":
        image = picture(rng, size, "L").point(lambda v: 255 if v > 128 else 0).convert("1")
        data = g4_strip(image)
        # Pillow's TIFF is BlackIs1 = false with 0 as black: the PDF default.
        dictionary = ("/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray /BitsPerComponent 1"
                      " /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns %d /Rows %d /BlackIs1 false >>"
                      % (image.width, image.height, image.width, image.height))
    else:
        image = picture(rng, size, "RGB")
        buffer = io.BytesIO()
        if codec == "jpeg":
            image.save(buffer, "JPEG", quality=85)
            data, filt = buffer.getvalue(), "/DCTDecode"
        elif codec == "jpx":
            image.save(buffer, "JPEG2000", quality_mode="rates", quality_layers=[20])
            data, filt = buffer.getvalue(), "/JPXDecode"
        else:
            data, filt = zlib.compress(image.tobytes()), "/FlateDecode"
        dictionary = ("/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8"
                      " /Filter %s" % (image.width, image.height, filt))
    if mask == "smask":
        alpha = picture(rng, size, "L").resize((image.width // 2, image.height // 2))
        ref = w.add(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray /BitsPerComponent 8"
                    b" /Filter /FlateDecode /Length %d >>\nstream\n%s\nendstream"
                    % (alpha.width, alpha.height, len(zlib.compress(alpha.tobytes())), zlib.compress(alpha.tobytes())))
        dictionary += " /SMask %d 0 R" % ref
    elif mask == "stencil":
        stencil = picture(rng, size, "L").resize((image.width, image.height)).point(lambda v: 255 if v > 110 else 0)
        bits = zlib.compress(stencil.convert("1").tobytes())
        ref = w.add(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ImageMask true /BitsPerComponent 1"
                    b" /Filter /FlateDecode /Length %d >>\nstream\n%s\nendstream"
                    % (stencil.width, stencil.height, len(bits), bits))
        dictionary += " /Mask %d 0 R" % ref
    elif mask == "key":
        dictionary += " /Mask [0 60 0 60 0 60]" if codec != "ccitt" else " /Mask [1 1]"
    return w.add(b"<< %s /Length %d >>\nstream\n%s\nendstream" % (dictionary.encode("latin-1"), len(data), data)), image.size


def make_pictures(path, args):
    rng = random.Random(args.seed)
    w = Writer()
    count = args.pictures
    columns = max(1, int(math.ceil(math.sqrt(count * PAGE_W / PAGE_H))))
    rows = max(1, int(math.ceil(count / columns)))
    cell_w, cell_h = (PAGE_W - 72) / columns, (PAGE_H - 72) / rows
    names, body = [], []
    for i in range(count):
        ref, (width, height) = image_object(w, rng, args.codec, args.size, args.mask)
        names.append("/Im%d %d 0 R" % (i, ref))
        scale = min(cell_w * 0.92 / width, cell_h * 0.92 / height)
        x, y = 36 + (i % columns) * cell_w, PAGE_H - 36 - (i // columns + 1) * cell_h
        body.append("q %s 0 0 %s %s %s cm /Im%d Do Q" % (num(width * scale), num(height * scale), num(x), num(y), i))
    resources = "<< /XObject << %s >> >>" % " ".join(names)
    w.write(path, w.page("\n".join(body).encode("latin-1"), resources))


def rewrite(path, producer):
    if producer == "python":
        return
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.pdf")
        if producer == "cairo":
            command = ["pdftocairo", "-pdf", path, out]
        else:
            command = ["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", out, path]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.replace(out, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=("drawing", "pictures", "dots"))
    parser.add_argument("out")
    parser.add_argument("--outlines", type=int, default=5000)
    parser.add_argument("--segments", type=int, default=400)
    parser.add_argument("--stroke", action="store_true")
    parser.add_argument("--alpha", action="store_true")
    parser.add_argument("--smask", action="store_true")
    parser.add_argument("--clip", action="store_true")
    parser.add_argument("--pictures", type=int, default=10)
    parser.add_argument("--codec", choices=("jpeg", "jpx", "flate", "ccitt"), default="jpeg")
    parser.add_argument("--size", type=int, default=1200)
    parser.add_argument("--mask", choices=("none", "smask", "stencil", "key"), default="none")
    parser.add_argument("--dots", type=int, default=5000)
    parser.add_argument("--plots", type=int, default=4)
    parser.add_argument("--text", action="store_true")
    parser.add_argument("--forms", action="store_true")
    parser.add_argument("--producer", choices=("python", "cairo", "gs"), default="python")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.kind == "drawing":
        make_drawing(args.out, args)
    elif args.kind == "dots":
        make_dots(args.out, args)
    else:
        make_pictures(args.out, args)
    rewrite(args.out, args.producer)
    return 0


if __name__ == "__main__":
    sys.exit(main())
