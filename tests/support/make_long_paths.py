#!/usr/bin/python3
"""Pages of long vector paths, the way plotting and mapping programs draw them, made several ways.

    curve-reportlab     a heading, a caption and one measured curve of --points points, stroked
    curve-clipped       the reportlab page with the curve clipped to a frame inside its plot area, as
                        plotting programs clip a line to its axes
    curve-ghostscript   the same page as a PostScript program turned into PDF by ps2pdf
    map-ghostscript     a heading and --paths regions of --points points each, filled and outlined,
                        by ps2pdf
    map-cairo           the Ghostscript map redrawn by cairo (pdftocairo -pdf)

    make_long_paths.py KIND out.pdf [--points N] [--paths N]
"""
import argparse
import math
import os
import random
import subprocess
import sys
import tempfile

HEADING = "Measured response of the test rig"
CAPTION = "Figure 1: amplitude over time, one sample per point"
MAP_HEADING = "Regions of the survey area"


def curve_points(n):
    """A noisy damped wave over the page's plot area (points), seeded so every run draws the same."""
    rng = random.Random(59)
    left, right, bottom, top = 60.0, 552.0, 200.0, 640.0
    middle, half = (bottom + top) / 2, (top - bottom) / 2
    for i in range(n):
        t = i / max(n - 1, 1)
        y = middle + half * 0.8 * math.exp(-2 * t) * math.sin(t * 60) + rng.uniform(-8, 8)
        yield left + (right - left) * t, y


def region_points(index, n, columns, rows):
    """A wobbly closed outline inside grid cell index."""
    rng = random.Random(index)
    w, h = 492.0 / columns, 520.0 / rows
    cx = 60 + w * (index % columns + 0.5)
    cy = 120 + h * (index // columns + 0.5)
    for i in range(n):
        a = 2 * math.pi * i / n
        r = 0.42 * (0.75 + 0.25 * math.sin(5 * a + index) + rng.uniform(-0.05, 0.05))
        yield cx + r * w * math.cos(a), cy + r * h * math.sin(a)


def curve_reportlab(out, points, clipped=False):
    from reportlab.lib.pagesizes import letter
    from reportlab.pdfgen import canvas

    c = canvas.Canvas(out, pagesize=letter)
    c.setFont("Helvetica-Bold", 16)
    c.drawString(60, 720, HEADING)
    c.setFont("Times-Roman", 11)
    c.drawString(60, 170, CAPTION)
    if clipped:
        frame = c.beginPath()
        frame.rect(100, 250, 400, 340)
        c.clipPath(frame, stroke=0, fill=0)
    c.setLineWidth(0.5)
    c.setStrokeColorRGB(0.1, 0.2, 0.6)
    path = c.beginPath()
    for i, (x, y) in enumerate(curve_points(points)):
        if i == 0:
            path.moveTo(x, y)
        else:
            path.lineTo(x, y)
    c.drawPath(path, stroke=1, fill=0)
    c.showPage()
    c.save()


def ps_text(x, y, font, size, text):
    return "/%s findfont %d scalefont setfont %g %g moveto (%s) show\n" % (font, size, x, y, text)


def ps2pdf(program, out):
    with tempfile.TemporaryDirectory() as folder:
        ps = os.path.join(folder, "page.ps")
        with open(ps, "w") as f:
            f.write("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 792\n<< /PageSize [612 792] >> setpagedevice\n")
            f.write(program)
            f.write("showpage\n")
        subprocess.run(["ps2pdf", ps, out], check=True)


def curve_ghostscript(out, points):
    lines = [ps_text(60, 720, "Helvetica-Bold", 16, HEADING), ps_text(60, 170, "Times-Roman", 11, CAPTION)]
    lines.append("0.5 setlinewidth 0.1 0.2 0.6 setrgbcolor newpath\n")
    for i, (x, y) in enumerate(curve_points(points)):
        lines.append("%.2f %.2f %s\n" % (x, y, "moveto" if i == 0 else "lineto"))
    lines.append("stroke\n")
    ps2pdf("".join(lines), out)


def map_ghostscript(out, points, paths):
    columns = max(1, int(math.sqrt(paths)))
    rows = (paths + columns - 1) // columns
    lines = [ps_text(60, 720, "Helvetica-Bold", 16, MAP_HEADING)]
    for index in range(paths):
        shade = 0.55 + 0.4 * ((index * 37) % 10) / 10
        lines.append("newpath\n")
        for i, (x, y) in enumerate(region_points(index, points, columns, rows)):
            lines.append("%.2f %.2f %s\n" % (x, y, "moveto" if i == 0 else "lineto"))
        lines.append("closepath gsave %.2f %.2f 0.5 setrgbcolor fill grestore 0.3 setlinewidth 0 setgray stroke\n"
                     % (shade, shade))
    ps2pdf("".join(lines), out)


def map_cairo(out, points, paths):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "map.pdf")
        map_ghostscript(source, points, paths)
        subprocess.run(["pdftocairo", "-pdf", source, out], check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["curve-reportlab", "curve-clipped", "curve-ghostscript", "map-ghostscript", "map-cairo"])
    parser.add_argument("out")
    parser.add_argument("--points", type=int, default=10000)
    parser.add_argument("--paths", type=int, default=300)
    a = parser.parse_args()
    if a.kind in ("curve-reportlab", "curve-clipped"):
        curve_reportlab(a.out, a.points, a.kind == "curve-clipped")
    elif a.kind == "curve-ghostscript":
        curve_ghostscript(a.out, a.points)
    elif a.kind == "map-ghostscript":
        map_ghostscript(a.out, a.points, a.paths)
    else:
        map_cairo(a.out, a.points, a.paths)
    return 0


if __name__ == "__main__":
    sys.exit(main())
