#!/usr/bin/python3
"""Writes PDFs of known paragraphs the way reportlab, Ghostscript and cairo set them, for the reading
order of the conversions to be scored against.

Usage: make_order_pdfs.py FOLDER LIBREOFFICE_PDFS
For each document NAME it writes NAME.pdf and NAME.words (the source's paragraphs in reading order, one
a line; a table row is one line) and, where words are turned, NAME.turned (those words, one phrase a
line) and NAME.cells (the words of turned table header cells, one cell a line); then prints the names:
  rl-table          reportlab: a title, a ruled table with a shaded header row between paragraphs
  rl-columns-table  reportlab: a full-width title over two columns, a table in the first column
  rl-fullwidth      reportlab: two columns, a full-width heading and paragraph, two columns again
  rl-aligned        reportlab: centred and right-aligned paragraphs of several lines
  rl-scripts        reportlab: sub- and superscripts inside running lines
  ps-aligned        ps2pdf: centred and right-aligned lines shown word by word, a lowered 2 in H2O
  turned            reportlab: a side heading turned a quarter, a table with turned header cells
  rl-turned-side    reportlab: side headings turned up and down beside paragraphs in the middle of the
                    page, each read just before the paragraph it stands beside
  rl-two-tables     reportlab: two ruled tables between paragraphs, every font a base-14 one
  rl-pictures       reportlab: paragraphs, each of two followed by a picture (centred, then at the left)
  cairo-NAME        pdftocairo -pdf of LibreOffice's NAME.pdf from LIBREOFFICE_PDFS
Needs reportlab, ps2pdf and pdftocairo.
"""
import io
import os
import shutil
import subprocess
import sys

from reportlab.lib import colors
from reportlab.lib.enums import TA_CENTER, TA_RIGHT
from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.utils import simpleSplit
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.platypus import (BaseDocTemplate, Frame, FrameBreak, Image, PageTemplate, Paragraph,
                                SimpleDocTemplate, Spacer, Table, TableStyle)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_producer_pdfs  # noqa: E402
from make_documents import png  # noqa: E402

WORDS = ("meadow harbour lantern quarry thistle orchard beacon willow granite ferry summit canal pasture chimney "
         "saddle tundra glacier marble heron juniper cobble spindle timber river orbit velvet anchor bramble "
         "cinder drift ember fjord gravel hollow inlet jetty kestrel lagoon mosaic nettle oyster pebble quiver "
         "rafter sorrel tarn umber vessel wharf yarrow zephyr acorn badger candle dapple egret falcon gorse").split()

BODY = ParagraphStyle("body", fontName="Times-Roman", fontSize=11, leading=14, spaceAfter=8)
HEAD = ParagraphStyle("head", fontName="Helvetica-Bold", fontSize=16, leading=20, spaceAfter=10)
SUBHEAD = ParagraphStyle("subhead", fontName="Helvetica-Bold", fontSize=13, leading=16, spaceAfter=6)
CENTRE = ParagraphStyle("centre", parent=BODY, alignment=TA_CENTER)
RIGHT = ParagraphStyle("right", parent=BODY, alignment=TA_RIGHT)
ROWS = [["Station", "Freight", "Crane", "Shift"], ["Kestrel wharf", "1200 tonnes", "Three", "Early"],
        ["Heron quay", "860 tonnes", "Two", "Late"], ["Juniper pier", "2300 tonnes", "Four", "Night"]]


def prose(seed, count):
    state = seed * 104729 + 7
    out = []
    for _ in range(count):
        state = (state * 1103515245 + 12345) % (1 << 31)
        out.append(WORDS[(state >> 8) % len(WORDS)])
    return out[0].capitalize() + " " + " ".join(out[1:]) + "."


def write_words(folder, name, paras, turned=None, cells=None):
    with open(os.path.join(folder, name + ".words"), "w", encoding="utf-8") as f:
        f.write("\n".join(paras) + "\n")
    for ext, lines in ((".turned", turned), (".cells", cells)):
        if lines:
            with open(os.path.join(folder, name + ext), "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")


def table(rows, width=None):
    t = Table(rows, colWidths=width)
    t.setStyle(TableStyle([("GRID", (0, 0), (-1, -1), 0.6, colors.black),
                           ("BACKGROUND", (0, 0), (-1, 0), colors.Color(0.78, 0.78, 0.78)),
                           ("FONTNAME", (0, 0), (-1, 0), "Helvetica-Bold"), ("FONTNAME", (0, 1), (-1, -1), "Helvetica"),
                           ("FONTSIZE", (0, 0), (-1, -1), 10)]))
    return t


def rl_table(folder):
    name = "rl-table"
    paras = ["Freight by station in the spring quarter", prose(1, 60)] + [" ".join(r) for r in ROWS] + \
        [prose(2, 50), prose(3, 40)]
    story = [Paragraph(paras[0], HEAD), Paragraph(paras[1], BODY), table(ROWS), Spacer(1, 10),
             Paragraph(paras[-2], BODY), Paragraph(paras[-1], BODY)]
    SimpleDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=A4).build(story)
    write_words(folder, name, paras)
    return name


def two_column_template(path, frames):
    doc = BaseDocTemplate(path, pagesize=A4)
    doc.addPageTemplates([PageTemplate(id="page", frames=frames)])
    return doc


def column_frames(top, bottom):
    """Two columns between top and bottom (points from the page's foot)."""
    left, width, gap = 56, (A4[0] - 112 - 24) / 2, 24
    return [Frame(left, bottom, width, top - bottom, id="c1%d" % top, showBoundary=0),
            Frame(left + width + gap, bottom, width, top - bottom, id="c2%d" % top, showBoundary=0)]


def full_frame(top, bottom):
    return Frame(56, bottom, A4[0] - 112, top - bottom, id="f%d" % top, showBoundary=0)


def rl_columns_table(folder):
    name = "rl-columns-table"
    head = "A table inside a column of text"
    rows = [["Berth", "Vessel", "Arrival"], ["North", "Marble orbit", "Monday"], ["South", "Velvet anchor", "Friday"]]
    col1 = [prose(10, 60), prose(11, 40)]
    col2 = [prose(12, 70), prose(13, 60), prose(14, 50)]
    frames = [full_frame(790, 740)] + column_frames(740, 60)
    story = [Paragraph(head, HEAD), FrameBreak()] + [Paragraph(p, BODY) for p in col1] + \
        [table(rows, [50, 90, 60]), Spacer(1, 10)] + [Paragraph(col2[0], BODY), FrameBreak()] + \
        [Paragraph(p, BODY) for p in col2[1:]]
    two_column_template(os.path.join(folder, name + ".pdf"), frames).build(story)
    write_words(folder, name, [head] + col1 + [" ".join(r) for r in rows] + col2)
    return name


def rl_fullwidth(folder):
    name = "rl-fullwidth"
    head, middle_head = "Notes of the harbour board", "Decisions taken by the whole board"
    top = [prose(20 + i, 45) for i in range(4)]
    middle = prose(30, 70)
    bottom = [prose(40 + i, 40) for i in range(4)]
    frames = [full_frame(790, 750)] + column_frames(750, 520) + [full_frame(520, 400)] + column_frames(400, 100)
    story = [Paragraph(head, HEAD), FrameBreak()] + [Paragraph(p, BODY) for p in top[:2]] + [FrameBreak()] + \
        [Paragraph(p, BODY) for p in top[2:]] + [FrameBreak(), Paragraph(middle_head, SUBHEAD), Paragraph(middle, BODY),
                                                 FrameBreak()] + \
        [Paragraph(p, BODY) for p in bottom[:2]] + [FrameBreak()] + [Paragraph(p, BODY) for p in bottom[2:]]
    two_column_template(os.path.join(folder, name + ".pdf"), frames).build(story)
    write_words(folder, name, [head] + top + [middle_head, middle] + bottom)
    return name


def rl_aligned(folder):
    name = "rl-aligned"
    paras = [("Centred and right-aligned paragraphs", HEAD), (prose(60, 40), CENTRE), (prose(61, 45), RIGHT),
             (prose(62, 50), BODY), (prose(63, 30), CENTRE), (prose(64, 55), RIGHT)]
    SimpleDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=A4).build([Paragraph(t, s) for t, s in paras])
    write_words(folder, name, [t for t, _ in paras])
    return name


def rl_scripts(folder):
    name = "rl-scripts"
    marked = ["Water is written H<sub>2</sub>O and carbon dioxide CO<sub>2</sub> in every lesson while " +
              prose(70, 25).lower(),
              "The energy E = mc<super>2</super> follows from the mass and " + prose(71, 20).lower()[:-1] +
              " while the area grows with r<super>2</super> for every circle " + prose(72, 15).lower(),
              "The series x<sub>1</sub> plus x<sub>2</sub> plus x<sub>3</sub> converges when " + prose(73, 30).lower()]
    plain = [m.replace("<sub>", "").replace("</sub>", "").replace("<super>", "").replace("</super>", "")
             for m in marked]
    head = "Formulas in running text"
    story = [Paragraph(head, HEAD)] + [Paragraph(m, BODY) for m in marked] + [Paragraph(prose(74, 40), BODY)]
    SimpleDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=A4).build(story)
    write_words(folder, name, [head] + plain + [prose(74, 40)])
    return name


def ps_aligned(folder):
    """Lines shown word by word (no space glyphs): two centred paragraphs, a right-aligned one, and a
    line whose formula lowers a smaller 2."""
    name = "ps-aligned"
    size, leading, left, right = 11, 14, 72, 523
    width = lambda s: pdfmetrics.stringWidth(s, "Times-Roman", size)
    space = width(" ")
    paras = [("centre", prose(80, 40)), ("right", prose(81, 45)), ("centre", prose(82, 30)), ("left", prose(83, 35))]
    out = ["%!PS", "/Times-Roman findfont %d scalefont setfont" % size]
    y = 760
    for kind, text in paras:
        words, line, lines = text.split(), [], []
        for w in words:
            if line and width(" ".join(line + [w])) > (right - left) * 0.8:
                lines.append(line)
                line = []
            line.append(w)
        lines.append(line)
        for ln in lines:
            w = width(" ".join(ln))
            x = left if kind == "left" else right - w if kind == "right" else (left + right - w) / 2
            out.append("%.2f %.2f moveto" % (x, y))
            out += ["(%s) show %.3f 0 rmoveto" % (word, space) for word in ln]
            y -= leading
        y -= leading
    # H2O: the 2 a size smaller and lowered by a quarter of the size.
    formula = "Water is written H2O in every lesson of the school"
    out.append("%.2f %.2f moveto" % (left, y))
    for word in formula.split():
        if word == "H2O":
            out += ["(H) show", "/Times-Roman findfont %d scalefont setfont 0 %.2f rmoveto (2) show 0 %.2f rmoveto"
                    % (size * 7 // 10, -size / 4, size / 4), "/Times-Roman findfont %d scalefont setfont (O) show"
                    % size]
        else:
            out.append("(%s) show" % word)
        out.append("%.3f 0 rmoveto" % space)
    out.append("showpage")
    ps = os.path.join(folder, name + ".ps")
    with open(ps, "w") as f:
        f.write("\n".join(out) + "\n")
    subprocess.run(["ps2pdf", "-sPAPERSIZE=a4", ps, os.path.join(folder, name + ".pdf")], check=True)
    write_words(folder, name, [t for _, t in paras] + [formula])
    return name


def turned(folder):
    name = make_producer_pdfs.turned_document(folder)
    write_words(folder, name, open(os.path.join(folder, name + ".words"), encoding="utf-8").read().splitlines(),
                ["Annual harbour survey results", "Vessel Tonnage Arrival Berth"],
                ["Vessel", "Tonnage", "Arrival", "Berth"])
    return name


def rl_turned_side(folder):
    """Paragraphs set line by line, a heading turned up in the left margin beside the third and a
    note turned down in the right margin beside the fifth, each centred on its paragraph."""
    name = "rl-turned-side"
    c = canvas.Canvas(os.path.join(folder, name + ".pdf"), pagesize=A4)
    left, width, leading = 110, 400, 14
    title = "Harbour notes with side headings"
    paras = [prose(90, 50), prose(91, 45), prose(92, 90), prose(93, 40), prose(94, 85), prose(95, 30)]
    side = {2: ("Berths and cranes", 90, 72), 4: ("Dues reviewed yearly", -90, 530)}
    c.setFont("Helvetica-Bold", 16)
    c.drawString(left, 780, title)
    y, source = 750, [title]
    for i, text in enumerate(paras):
        lines = simpleSplit(text, "Times-Roman", 11, width)
        c.setFont("Times-Roman", 11)
        for k, line in enumerate(lines):
            c.drawString(left, y - k * leading, line)
        if i in side:
            words, angle, x = side[i]
            middle = y - (len(lines) - 1) * leading / 2
            half = pdfmetrics.stringWidth(words, "Helvetica-Bold", 12) / 2
            c.saveState()
            c.translate(x, middle - half if angle > 0 else middle + half)
            c.rotate(angle)
            c.setFont("Helvetica-Bold", 12)
            c.drawString(0, 0, words)
            c.restoreState()
            source.append(words)
        source.append(text)
        y -= len(lines) * leading + 10
    c.showPage()
    c.save()
    write_words(folder, name, source, [side[2][0], side[4][0]])
    return name


def rl_two_tables(folder):
    name = "rl-two-tables"
    rows = [["Berth", "Vessel", "Arrival"], ["North", "Marble orbit", "Monday"], ["South", "Velvet anchor", "Friday"]]
    head, paras = "Two tables of the harbour office", [prose(7, 40), prose(8, 45), prose(9, 40)]
    story = [Paragraph(head, HEAD), Paragraph(paras[0], BODY), table(ROWS), Spacer(1, 10), Paragraph(paras[1], BODY),
             table(rows, [80, 110, 80]), Spacer(1, 10), Paragraph(paras[2], BODY)]
    SimpleDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=A4).build(story)
    write_words(folder, name, [head, paras[0]] + [" ".join(r) for r in ROWS] + [paras[1]] +
                [" ".join(r) for r in rows] + [paras[2]])
    return name


def rl_pictures(folder):
    name = "rl-pictures"
    head = "Photographs of the harbour works"
    paras = [prose(100, 60), prose(101, 45), prose(102, 35), prose(103, 50)]

    def picture(pixels, width, height, align):
        return Image(io.BytesIO(png(*pixels)), width=width, height=height, hAlign=align)
    story = [Paragraph(head, HEAD), Paragraph(paras[0], BODY), picture((64, 40), 200, 125, "CENTER"), Spacer(1, 8),
             Paragraph(paras[1], BODY), Paragraph(paras[2], BODY), picture((40, 30), 120, 90, "LEFT"), Spacer(1, 8),
             Paragraph(paras[3], BODY)]
    SimpleDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=A4).build(story)
    write_words(folder, name, [head] + paras)
    return name


def cairo(folder, source_folder, source):
    name = "cairo-" + source
    subprocess.run(["pdftocairo", "-pdf", os.path.join(source_folder, source + ".pdf"),
                    os.path.join(folder, name + ".pdf")], check=True)
    shutil.copyfile(os.path.join(source_folder, source + ".words"), os.path.join(folder, name + ".words"))
    return name


def main(folder, source_folder):
    names = [rl_table(folder), rl_columns_table(folder), rl_fullwidth(folder), rl_aligned(folder), rl_scripts(folder),
             ps_aligned(folder), turned(folder), rl_turned_side(folder), rl_two_tables(folder),
             rl_pictures(folder)]
    names += [cairo(folder, source_folder, s) for s in ("lo-table-between", "lo-fullwidth", "lo-two-tables")]
    print(" ".join(names))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
