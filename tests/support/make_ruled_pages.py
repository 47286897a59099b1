#!/usr/bin/python3
"""One-page drawings full of ruling lines, and pages shaped like slow real ones, made two ways.

Every page is first described as drawing operations in points (y up); the description is then
drawn by reportlab (--maker reportlab) or written as PostScript and turned into PDF by Ghostscript
(--maker ghostscript, ps2pdf). Rule counts are of the strokes and filled bars drawn.

    grid        graph paper: every cell edge a stroke of its own, a label in every few cells
    underlines  columns of words, each word underlined by a stroke of its own
    formboxes   a form: labels, an outlined box per field, a comb of character boxes
    form        a real-shaped form: sections with shaded bars, fields with captions, tick boxes
    chart       a real-shaped chart page: gridlines, bars, a value label on every bar, tick labels
    book        a real-shaped book (--pages, default 352): headings, paragraphs, a ruled table
                and a footnote rule now and then, page numbers (reportlab only draws it; with
                --maker ghostscript the same text goes through PostScript)

    make_ruled_pages.py KIND out.pdf [--rules N] [--pages N] [--maker reportlab|ghostscript]
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

PAGE_W, PAGE_H = 612.0, 792.0
MARGIN = 36.0


class Page:
    """Drawing operations: ('line', x1, y1, x2, y2, width), ('box', x, y, w, h, width) stroked,
    ('bar', x, y, w, h, grey) filled, ('text', x, y, size, string)."""

    def __init__(self):
        self.ops = []
        self.rules = 0

    def line(self, x1, y1, x2, y2, width=0.5):
        self.ops.append(("line", x1, y1, x2, y2, width))
        self.rules += 1

    def box(self, x, y, w, h, width=0.5):
        self.ops.append(("box", x, y, w, h, width))
        self.rules += 4

    def bar(self, x, y, w, h, grey=0.0):
        self.ops.append(("bar", x, y, w, h, grey))
        self.rules += 1

    def text(self, x, y, size, string):
        self.ops.append(("text", x, y, size, string))


def side_for(rules, per_cell):
    """Cells along each side of a square grid giving about `rules` rules at per_cell rules a cell."""
    return max(2, int((rules / per_cell) ** 0.5 + 0.5))


def grid_page(rules):
    page = Page()
    n = side_for(rules, 2)
    cell = min((PAGE_W - 2 * MARGIN) / n, (PAGE_H - 2 * MARGIN) / n)
    top = PAGE_H - MARGIN
    for r in range(n + 1):
        y = top - r * cell
        for c in range(n):
            page.line(MARGIN + c * cell, y, MARGIN + (c + 1) * cell, y, 0.3)
    for c in range(n + 1):
        x = MARGIN + c * cell
        for r in range(n):
            page.line(x, top - r * cell, x, top - (r + 1) * cell, 0.3)
    every = max(1, n // 12)
    size = max(3.0, min(8.0, cell * every * 0.3))
    for r in range(0, n, every):
        for c in range(0, n, every):
            page.text(MARGIN + c * cell + 1, top - (r + 1) * cell + 1, size, "%d:%d" % (r, c))
    return page


def underlines_page(rules):
    page = Page()
    columns = max(2, int((rules / 60.0) ** 0.5))
    col_w = (PAGE_W - 2 * MARGIN) / columns
    per_line = 3
    lines = max(1, rules // (columns * per_line))
    pitch = (PAGE_H - 2 * MARGIN) / lines
    size = max(2.0, min(10.0, pitch * 0.7))
    word_w = col_w / per_line
    words = ["alpha", "beta", "gamma", "delta", "omega", "sigma", "kappa"]
    k = 0
    for c in range(columns):
        for i in range(lines):
            y = PAGE_H - MARGIN - (i + 1) * pitch + pitch * 0.25
            for j in range(per_line):
                x = MARGIN + c * col_w + j * word_w
                w = words[k % len(words)]
                k += 1
                page.text(x, y, size, w)
                length = len(w) * size * 0.5
                page.line(x, y - size * 0.15, x + length, y - size * 0.15, max(0.2, size * 0.06))
    return page


def formboxes_page(rules):
    page = Page()
    # A field: a caption, an outlined box (4 rules) and a comb of 8 character boxes (each 4 rules).
    per_field = 4 + 8 * 4
    fields = max(1, rules // per_field)
    columns = max(1, int((fields / 8.0) ** 0.5))
    rows = (fields + columns - 1) // columns
    col_w = (PAGE_W - 2 * MARGIN) / columns
    pitch = (PAGE_H - 2 * MARGIN) / rows
    size = max(2.0, min(9.0, pitch * 0.3))
    k = 0
    for c in range(columns):
        for r in range(rows):
            if k >= fields:
                break
            x = MARGIN + c * col_w
            y = PAGE_H - MARGIN - (r + 1) * pitch
            page.text(x + 1, y + pitch * 0.65, size, "Field %d" % (k + 1))
            page.box(x + 1, y + pitch * 0.05, col_w * 0.45, pitch * 0.5, 0.4)
            comb = (col_w * 0.5) / 8
            for i in range(8):
                page.box(x + col_w * 0.48 + i * comb, y + pitch * 0.05, comb, pitch * 0.5, 0.3)
            k += 1
    return page


def form_page(rules):
    """A tax-form-like page: section bars, captioned fields, tick boxes, rows of amounts."""
    page = Page()
    rng = random.Random(5)
    y = PAGE_H - MARGIN
    section = 0
    captions = ["Name", "Address", "City", "Postcode", "Date of birth", "Reference", "Amount", "Signature"]
    while page.rules < rules and y > MARGIN + 40:
        section += 1
        page.bar(MARGIN, y - 12, PAGE_W - 2 * MARGIN, 12, 0.8)
        page.text(MARGIN + 3, y - 9, 8, "Part %d. Details of the claim" % section)
        y -= 16
        for row in range(6):
            if y < MARGIN + 20:
                break
            x = MARGIN
            while x < PAGE_W - MARGIN - 60:
                w = rng.choice([60, 90, 120, 150])
                w = min(w, PAGE_W - MARGIN - x)
                page.text(x + 1, y - 5, 5, captions[rng.randrange(len(captions))])
                page.box(x, y - 20, w, 20, 0.4)
                if rng.random() < 0.3:
                    for i in range(int(w // 8)):
                        page.line(x + 4 + i * 8, y - 20, x + 4 + i * 8, y - 16, 0.3)
                x += w
            y -= 22
        for row in range(4):
            if y < MARGIN + 12:
                break
            page.box(MARGIN, y - 8, 8, 8, 0.4)
            page.text(MARGIN + 12, y - 7, 6, "Tick if the amount on line %d includes tax" % (section * 10 + row))
            page.text(PAGE_W - MARGIN - 70, y - 7, 6, "%d.%02d" % (rng.randrange(10000), rng.randrange(100)))
            page.line(PAGE_W - MARGIN - 80, y - 9, PAGE_W - MARGIN, y - 9, 0.4)
            y -= 11
        y -= 4
    return page


def chart_page(rules):
    """A bar chart with gridlines, a value label on every bar and tick labels on both axes."""
    page = Page()
    bars = max(10, rules // 3)
    left, bottom, right, top = MARGIN + 30, MARGIN + 30, PAGE_W - MARGIN, PAGE_H - MARGIN - 20
    page.text(left, top + 6, 10, "Quarterly results by region")
    ticks = 20
    for i in range(ticks + 1):
        y = bottom + (top - bottom) * i / ticks
        page.line(left, y, right, y, 0.2)
        page.text(MARGIN, y - 2, 5, "%d" % (i * 50))
    rng = random.Random(7)
    w = (right - left) / bars
    size = max(2.0, min(6.0, w * 0.8))
    for i in range(bars):
        x = left + i * w
        h = (top - bottom) * (0.1 + 0.85 * rng.random())
        page.bar(x + w * 0.15, bottom, w * 0.7, h, 0.2 + 0.6 * (i % 3) / 3)
        page.line(x + w / 2, bottom, x + w / 2, bottom - 3, 0.3)
        page.text(x + w * 0.1, bottom + h + 1, size, "%d" % int(h * 3))
        if i % max(1, bars // 40) == 0:
            page.text(x, bottom - 10, size, "Q%d" % (i % 4 + 1))
    page.line(left, bottom, right, bottom, 0.8)
    page.line(left, bottom, left, top, 0.8)
    return page


# ------------------------------------------------------------------ the two makers

def draw_reportlab(pages, path):
    from reportlab.pdfgen import canvas
    c = canvas.Canvas(path, pagesize=(PAGE_W, PAGE_H))
    for page in pages:
        font = None
        for op in page.ops:
            kind = op[0]
            if kind == "line":
                c.setLineWidth(op[5])
                c.line(op[1], op[2], op[3], op[4])
            elif kind == "box":
                c.setLineWidth(op[5])
                c.rect(op[1], op[2], op[3], op[4], stroke=1, fill=0)
            elif kind == "bar":
                c.setFillGray(op[5])
                c.rect(op[1], op[2], op[3], op[4], stroke=0, fill=1)
                c.setFillGray(0)
            else:
                if font != op[3]:
                    c.setFont("Helvetica", op[3])
                    font = op[3]
                c.drawString(op[1], op[2], op[4])
        c.showPage()
    c.save()


def ps_string(s):
    return "(" + s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def draw_ghostscript(pages, path):
    out = ["%!PS-Adobe-3.0", "%%%%BoundingBox: 0 0 %d %d" % (PAGE_W, PAGE_H),
           "<< /PageSize [%d %d] >> setpagedevice" % (PAGE_W, PAGE_H),
           "/L { setlinewidth newpath moveto lineto stroke } bind def",
           "/B { setlinewidth newpath 4 2 roll moveto dup 0 exch rlineto exch 0 rlineto neg 0 exch rlineto"
           " closepath stroke } bind def",
           "/F { setgray newpath 4 2 roll moveto dup 0 exch rlineto exch 0 rlineto neg 0 exch rlineto"
           " closepath fill 0 setgray } bind def",
           "/T { moveto show } bind def"]
    for page in pages:
        size = None
        for op in page.ops:
            kind = op[0]
            if kind == "line":
                out.append("%.2f %.2f %.2f %.2f %.2f L" % (op[3], op[4], op[1], op[2], op[5]))
            elif kind == "box":
                out.append("%.2f %.2f %.2f %.2f %.2f B" % (op[1], op[2], op[3], op[4], op[5]))
            elif kind == "bar":
                out.append("%.2f %.2f %.2f %.2f %.2f F" % (op[1], op[2], op[3], op[4], op[5]))
            else:
                if size != op[3]:
                    out.append("/Helvetica findfont %.2f scalefont setfont" % op[3])
                    size = op[3]
                out.append("%s %.2f %.2f T" % (ps_string(op[4]), op[1], op[2]))
        out.append("showpage")
    with tempfile.NamedTemporaryFile("w", suffix=".ps", delete=False) as f:
        f.write("\n".join(out) + "\n")
        ps = f.name
    try:
        subprocess.run(["ps2pdf", ps, path], check=True)
    finally:
        os.unlink(ps)


# ------------------------------------------------------------------ the book

BOOK_WORDS = ("the of and to in is that for it as was with be by on not he this are or his from at which but have "
              "an had they you were their one all we can her has there been if more when will would who so no "
              "memory error thread stack allocation report program option tool value block heap leak check").split()


def book_pages(count):
    """The book as drawing operations, one Page each: a running head, paragraphs of 11-point text,
    a heading on every fourth page, a ruled table on every seventh, a footnote rule on every fifth."""
    rng = random.Random(11)
    pages = []
    for n in range(count):
        page = Page()
        page.text(MARGIN + 36, PAGE_H - 40, 8, "Chapter %d. The tool in practice" % (n // 20 + 1))
        page.line(MARGIN + 36, PAGE_H - 44, PAGE_W - MARGIN - 36, PAGE_H - 44, 0.5)
        y = PAGE_H - 70
        if n % 4 == 0:
            page.text(MARGIN + 36, y, 16, "%d.%d Section heading of page %d" % (n // 20 + 1, n % 20, n + 1))
            y -= 28
        table_at = 3 if n % 7 == 0 else -1
        para = 0
        while y > 110:
            if para == table_at:
                rows, cols, cw = 6, 4, 110
                for r in range(rows + 1):
                    page.line(MARGIN + 36, y - r * 14, MARGIN + 36 + cols * cw, y - r * 14, 0.5)
                for c in range(cols + 1):
                    page.line(MARGIN + 36 + c * cw, y, MARGIN + 36 + c * cw, y - rows * 14, 0.5)
                for r in range(rows):
                    for c in range(cols):
                        page.text(MARGIN + 40 + c * cw, y - r * 14 - 10, 9, "%s %d" % (rng.choice(BOOK_WORDS), r * c))
                y -= rows * 14 + 16
            lines = rng.randint(3, 8)
            for i in range(lines):
                if y <= 110:
                    break
                words = []
                while len(" ".join(words)) < 88:
                    words.append(rng.choice(BOOK_WORDS))
                x = MARGIN + 36 + (18 if i == 0 else 0)
                page.text(x, y, 11, " ".join(words)[:88 if i < lines - 1 else rng.randint(20, 80)])
                y -= 13.5
            y -= 6
            para += 1
        if n % 5 == 0:
            page.line(MARGIN + 36, 100, MARGIN + 180, 100, 0.5)
            page.text(MARGIN + 36, 90, 8, "1 A footnote of page %d says where the tool reads its options." % (n + 1))
        page.text(PAGE_W / 2, 50, 9, "%d" % (n + 1))
        pages.append(page)
    return pages


KINDS = {"grid": grid_page, "underlines": underlines_page, "formboxes": formboxes_page, "form": form_page,
         "chart": chart_page}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=sorted(KINDS) + ["book"])
    parser.add_argument("out")
    parser.add_argument("--rules", type=int, default=1000)
    parser.add_argument("--pages", type=int, default=352)
    parser.add_argument("--maker", choices=["reportlab", "ghostscript"], default="reportlab")
    args = parser.parse_args()
    pages = book_pages(args.pages) if args.kind == "book" else [KINDS[args.kind](args.rules)]
    (draw_reportlab if args.maker == "reportlab" else draw_ghostscript)(pages, args.out)
    print("%s: %d page(s), %d rules" % (args.out, len(pages), sum(p.rules for p in pages)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
