#!/usr/bin/python3
"""The pictures each format writes for a page that reportlab made of three ImageMagick pictures: a plain
RGB JPEG, Adobe's inverted CMYK JPEG (with reportlab's Decode array) and an RGBA PNG (a soft mask).

    check_pictures.py CONVERTBENCH

The plain JPEG must arrive as its own bytes (as pdfimages -j gives them) in RTF, Word 97, EPUB and
HTML; the CMYK one in the colours ImageMagick reads from it; the masked one as PNG with its alpha.
Every picture is read back with ImageMagick. Exit status 1 on any failure.
"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile

from reportlab.pdfgen import canvas


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, **kw).stdout


def colour(path, x, y):
    out = run("convert", path, "-colorspace", "sRGB", "-format",
              "%%[fx:int(255*p{%d,%d}.r+0.5)] %%[fx:int(255*p{%d,%d}.g+0.5)] %%[fx:int(255*p{%d,%d}.b+0.5)] "
              "%%[fx:int(255*p{%d,%d}.a+0.5)]" % ((x, y) * 4), "info:")
    return [int(v) for v in out.split()]


def near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def make_page(folder):
    spec = ["-size", "160x120", "xc:red", "-size", "160x120", "xc:blue", "+append"]
    run("convert", *spec, "-type", "TrueColor", os.path.join(folder, "rgb.jpg"))
    run("convert", *spec, "-colorspace", "CMYK", os.path.join(folder, "cmyk.jpg"))
    run("convert", *spec, "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel",
        os.path.join(folder, "rgba.png"))
    pdf = os.path.join(folder, "pictures.pdf")
    c = canvas.Canvas(pdf)
    c.drawString(50, 750, "Three pictures")
    c.drawImage(os.path.join(folder, "rgb.jpg"), 50, 600, width=160, height=60)
    c.drawImage(os.path.join(folder, "cmyk.jpg"), 50, 450, width=160, height=60)
    c.drawImage(os.path.join(folder, "rgba.png"), 50, 300, width=160, height=60, mask="auto")
    c.save()
    run("pdfimages", "-j", "-f", "1", "-l", "1", pdf, os.path.join(folder, "source"))
    with open(os.path.join(folder, "source-000.jpg"), "rb") as f:
        return pdf, f.read()


def rtf_pictures(path):
    text = open(path, "rb").read().decode("latin-1")
    found = []
    for m in re.finditer(r"\\(jpegblip|pngblip)((?:\\[a-z]+-?\d* ?)*)\s*([0-9a-fA-F\s]+)\}", text):
        found.append(("jpg" if m.group(1) == "jpegblip" else "png", bytes.fromhex(re.sub(r"\s", "", m.group(3)))))
    return found


def doc_pictures(path):
    data = open(path, "rb").read()
    found = []
    for m in re.finditer(rb"\xff\xd8\xff", data):
        end = data.find(b"\xff\xd9", m.start())
        if end > 0:
            found.append(("jpg", data[m.start():end + 2]))
    for m in re.finditer(rb"\x89PNG\r\n\x1a\n", data):
        end = data.find(b"IEND", m.start())
        if end > 0:
            found.append(("png", data[m.start():end + 8]))
    return found


def epub_pictures(path):
    with zipfile.ZipFile(path) as z:
        names = sorted((n for n in z.namelist() if "/Images/" in n and not n.endswith("/")), key=lambda n: int(re.sub(r"\D", "", n) or 0))
        return [(n.rsplit(".", 1)[1].replace("jpeg", "jpg"), z.read(n)) for n in names]


def html_pictures(path):
    folder = os.path.dirname(path)
    found = []
    for name in re.findall(r'SRC="([^"]+)"', open(path, encoding="latin-1").read()):
        with open(os.path.join(folder, name), "rb") as f:
            found.append((name.rsplit(".", 1)[1], f.read()))
    return found


def main():
    bench = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        pdf, plain = make_page(folder)
        readers = {"rtf": rtf_pictures, "doc": doc_pictures, "epub": epub_pictures, "html": html_pictures}
        for fmt, read in readers.items():
            out = os.path.join(folder, "out." + fmt)
            run(bench, "--convert", fmt, pdf, out)
            pictures = read(out)
            if len(pictures) != 3:
                failures.append("%s: %d pictures, not 3" % (fmt, len(pictures)))
                continue
            if fmt == "doc":  # the BLIP store's order is not the page's: find each by its kind
                pictures.sort(key=lambda p: (p[0] == "png", p[1] != plain))
            kinds = [p[0] for p in pictures]
            if pictures[0] != ("jpg", plain):
                failures.append("%s: the plain JPEG is not its own bytes (%s)" % (fmt, kinds))
            for i, (kind, data) in enumerate(pictures):
                path = os.path.join(folder, "%s%d.%s" % (fmt, i, kind))
                with open(path, "wb") as f:
                    f.write(data)
                size = run("identify", "-format", "%w %h", path + "[0]").decode()
                if size != "320 120":
                    failures.append("%s picture %d: ImageMagick reads %s" % (fmt, i, size))
                    continue
                left, right = colour(path, 40, 60), colour(path, 280, 60)
                want_alpha = 128 if i == 2 else 255
                # Decoders and CMYK conversions differ: a step for JPEG, more for CMYK's conversion.
                tolerance = 48 if i == 1 else 8
                if not near(left, [255, 0, 0, want_alpha], tolerance) or not near(right, [0, 0, 255, want_alpha], tolerance):
                    failures.append("%s picture %d (%s): %s %s" % (fmt, i, kind, left, right))
            if kinds[2] != "png":
                failures.append("%s: the masked picture is %s" % (fmt, kinds[2]))
    for f in failures:
        print(f)
    print("pictures: %s" % ("all right" if not failures else "%d failures" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
