#!/usr/bin/python3
"""Makes the rule fixtures of the ruled-table detector tests from documents made by other programs.

Each document (HTML tables turned into PDF by LibreOffice, tables drawn by reportlab) is read
with pdfminer; its straight, axis-aligned strokes and thin filled rectangles become rule pieces
the way the page reader builds them (stroke pieces as thick as their line, filled rectangles as
they stand, pieces larger than 150 twips both ways dropped), in twips with y down. The expected
tables come from the documents' own definitions.

    /usr/bin/python3 tools/ruledfixtures/make_fixtures.py [output folder]

Output: one <name>.rules file per document (default tests/data/layout/ruled/).
"""
import os
import shutil
import subprocess
import sys
import tempfile

from pdfminer.high_level import extract_pages
from pdfminer.layout import LTCurve, LTFigure, LTLine, LTRect

TWIPS = 20


# ---------------------------------------------------------------- documents and their tables

def html_table(rows, border=1, padding=6):
    """rows: list of rows, each a list of (text, rowspan, colspan)."""
    out = ['<table border="%d" cellspacing="0" cellpadding="%d">' % (border, padding)]
    for row in rows:
        out.append("<tr>")
        for text, rs, cs in row:
            out.append('<td rowspan="%d" colspan="%d" width="%d">%s</td>' % (rs, cs, 90 * cs, text))
        out.append("</tr>")
    out.append("</table>")
    return "\n".join(out)


def plain(rows, columns, prefix="c"):
    return [[("%s%d%d" % (prefix, r, c), 1, 1) for c in range(columns)] for r in range(rows)]


def expected(rows):
    """Rows, columns and spanning cells (row, column, rowspan, colspan) of an HTML-style table."""
    taken = set()
    spans = []
    columns = 0
    for r, row in enumerate(rows):
        c = 0
        for _, rs, cs in row:
            while (r, c) in taken:
                c += 1
            if rs > 1 or cs > 1:
                spans.append((r, c, rs, cs))
            for dr in range(rs):
                for dc in range(cs):
                    taken.add((r + dr, c + dc))
            c += cs
        columns = max(columns, c)
    return (len(rows), columns, spans)


SPANS = [[("Header", 1, 2), ("C", 1, 1)],
         [("a", 2, 1), ("b", 1, 1), ("c", 1, 1)],
         [("e", 1, 1), ("f", 1, 1)],
         [("g", 1, 1), ("h", 1, 1), ("i", 1, 1)]]
NESTED_INNER = plain(2, 2, "n")
# The nested table keeps clear of its cell's borders: rules closer than the crossing reach (80 to
# 140 twips) would be read as meeting them.
NESTED_OUTER = [[("x", 1, 1), ("<p>nested</p>" + html_table(NESTED_INNER), 1, 1)],
                [("y", 1, 1), ("z", 1, 1)]]

HTML_DOCUMENTS = {
    "lo_spans": ([html_table(SPANS)], [expected(SPANS)]),
    "lo_plain": ([html_table(plain(5, 4))], [expected(plain(5, 4))]),
    "lo_two_tables": ([html_table(plain(3, 2)), "<p>Between the tables.</p>", html_table(plain(2, 3, "d"))],
                      [expected(plain(3, 2)), expected(plain(2, 3))]),
    "lo_nested": ([html_table(NESTED_OUTER, padding=14)], [expected(NESTED_OUTER), expected(NESTED_INNER)]),
    "lo_shaded_header": ([html_table(plain(4, 3)).replace("<tr>", '<tr bgcolor="#c0c0ff">', 1)],
                         [expected(plain(4, 3))]),
    "lo_unruled": ([html_table(plain(4, 3), border=0)], []),
    "lo_rows_only": ([html_table(plain(4, 3), border=0).replace("<td ", '<td style="border-bottom: 1px solid #000000" ')],
                     []),
}


def reportlab_documents(folder):
    from reportlab.lib import colors
    from reportlab.lib.pagesizes import letter
    from reportlab.platypus import Table, TableStyle
    from reportlab.pdfgen import canvas

    made = {}

    def draw(name, tables):
        path = os.path.join(folder, name + ".pdf")
        c = canvas.Canvas(path, pagesize=letter)
        for (data, style, x, y) in tables:
            t = Table(data, colWidths=[80] * len(data[0]), rowHeights=[24] * len(data))
            t.setStyle(TableStyle(style))
            _, h = t.wrapOn(c, 500, 700)
            t.drawOn(c, x, y - h)
        c.save()
        made[name] = path

    grid = [["r%dc%d" % (r, c) for c in range(4)] for r in range(6)]
    draw("rl_grid_span", [(grid, [("GRID", (0, 0), (-1, -1), 0.5, colors.black), ("SPAN", (0, 0), (1, 0))], 72, 720)])
    draw("rl_box_innergrid", [(grid, [("BOX", (0, 0), (-1, -1), 2, colors.black),
                                      ("INNERGRID", (0, 0), (-1, -1), 0.25, colors.grey),
                                      ("BACKGROUND", (0, 0), (-1, 0), colors.lightblue)], 72, 720)])
    small = [["s%d%d" % (r, c) for c in range(2)] for r in range(3)]
    draw("rl_side_by_side", [(small, [("GRID", (0, 0), (-1, -1), 1, colors.black)], 72, 720),
                             (small, [("GRID", (0, 0), (-1, -1), 1, colors.darkred)], 330, 700)])
    expectations = {
        "rl_grid_span": [(6, 4, [(0, 0, 1, 2)])],
        "rl_box_innergrid": [(6, 4, [])],
        "rl_side_by_side": [(3, 2, []), (3, 2, [])],
    }
    return made, expectations


# ---------------------------------------------------------------- PDF paths to rule pieces

def rgb(colour):
    if colour is None:
        return (0, 0, 0)
    if isinstance(colour, (int, float)):
        colour = (colour,)
    colour = [float(v) for v in colour]
    if len(colour) == 1:
        g = round(colour[0] * 255)
        return (g, g, g)
    if len(colour) == 3:
        return tuple(round(v * 255) for v in colour)
    if len(colour) == 4:
        c, m, y, k = colour
        return tuple(round(255 * (1 - v) * (1 - k)) for v in (c, m, y))
    return (0, 0, 0)


def stroke_piece(x1, y1, x2, y2, width):
    """A stroke from (x1, y1) to (x2, y2), twips with y down, as thick as its line."""
    half = int(width / 2)
    if x1 == x2:
        return (min(y1, y2), x1 - half, x1 - half + max(width, 1), max(y1, y2))
    if y1 == y2:
        return (y1 - half, min(x1, x2), max(x1, x2), y1 - half + max(width, 1))
    return None


def pieces_of_page(page):
    height = page.bbox[3]
    tw = lambda v: int(round(v * TWIPS))
    point = lambda p: (tw(p[0]), tw(height - p[1]))
    pieces = []

    def add(piece, colour):
        if piece is None:
            return
        top, left, right, bottom = piece
        right = max(right, left + 1)
        bottom = max(bottom, top + 1)
        if right - left > 150 and bottom - top > 150:
            return
        pieces.append((top, left, right, bottom) + rgb(colour))

    def walk(items):
        for e in items:
            if isinstance(e, LTFigure):
                walk(e)
                continue
            if not isinstance(e, (LTLine, LTRect, LTCurve)):
                continue
            width = max(1, int(round(e.linewidth * TWIPS))) if e.linewidth else 1
            if isinstance(e, LTRect) and e.fill:
                x0, y0, x1, y1 = e.bbox
                add((tw(height - y1), tw(x0), tw(x1), tw(height - y0)), e.non_stroking_color)
            if not e.stroke:
                continue
            pts = [point(p) for p in e.pts]
            if isinstance(e, LTRect):
                pts = pts + pts[:1]
            for a, b in zip(pts, pts[1:]):
                add(stroke_piece(a[0], a[1], b[0], b[1], width), e.stroking_color)

    walk(page)
    return (tw(page.bbox[2]), tw(page.bbox[3]), pieces)


def write_fixture(folder, name, source, pdf, tables):
    # LibreOffice may start an HTML document with an empty page: take the page with the rules.
    drawn = [pieces_of_page(page) for page in extract_pages(pdf)]
    drawn = [d for d in drawn if d[2]] or drawn[:1]
    if len(drawn) > 1:
        raise SystemExit("%s: rules on %d pages" % (name, len(drawn)))
    width, height, pieces = drawn[0]
    with open(os.path.join(folder, name + ".rules"), "w") as f:
        f.write("# %s: %s; made by tools/ruledfixtures/make_fixtures.py\n" % (name, source))
        f.write("page %d %d\n" % (width, height))
        for p in pieces:
            f.write("rule %d %d %d %d %d %d %d\n" % p)
        for rows, columns, spans in tables:
            f.write("table %d %d%s\n" % (rows, columns, "".join(" span %d %d %d %d" % s for s in spans)))
    print("%s: %d pieces, %d tables" % (name, len(pieces), len(tables)))


def main():
    top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "tests", "data", "layout", "ruled")
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="ruledfixtures")
    try:
        sources = []
        for name, (parts, _) in HTML_DOCUMENTS.items():
            path = os.path.join(work, name + ".html")
            with open(path, "w") as f:
                f.write("<html><body><p>%s</p>\n%s\n<p>The end.</p></body></html>\n" % (name, "\n".join(parts)))
            sources.append(path)
        env = dict(os.environ, HOME=work)
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + os.path.join(work, "lo"),
                        "--convert-to", "pdf:writer_pdf_Export", "--outdir", work] + sources,
                       check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        for name, (_, tables) in HTML_DOCUMENTS.items():
            write_fixture(out, name, "HTML table made into PDF by LibreOffice", os.path.join(work, name + ".pdf"), tables)
        made, expectations = reportlab_documents(work)
        for name, pdf in made.items():
            write_fixture(out, name, "table drawn by reportlab", pdf, expectations[name])
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
