#!/usr/bin/python3
"""Writes PDFs with reportlab of the page patterns whose reading order and paragraphs are easy to get
wrong, for the conversions to be scored against.

Usage: make_layout_pdfs.py FOLDER
For each document NAME it writes NAME.pdf and NAME.words (the source's paragraphs in reading order, one
a line; a table row is one line, its cells in order); then prints the names:
  rl-columns-uneven  two justified columns, a paragraph running from the foot of the left one, which
                     ends a line lower than the right one, to the top of the right one
  rl-columns-three   three columns, the first two ending two lines below the third
  rl-hrules-table    a table of eight rows and five columns ruled across above and below its header and
                     below its last row, a wide gap between its third and fourth cells, between
                     paragraphs
  rl-partial-rules   a table with a shaded header row, a rule under it, a rule under part of the fourth
                     row and one under the last, a wide gap after its third cells
  rl-float-box       a framed box at the right margin from a paragraph's third line, its lines running
                     beside it
  rl-column-tables   two columns, each a paragraph, a table and a paragraph, the first paragraphs
                     ending level so that the tables stand side by side; a full-width paragraph under
  rl-cjk-lines       one-line Chinese and Japanese paragraphs (the PDF's own CID fonts, not embedded)
                     between Latin paragraphs, no space between paragraphs, the line before the first
                     Chinese one running to the right edge
  rl-indents         paragraphs with left, right, first-line and hanging indents
  rl-columns-gutter  two justified columns 20 pt apart in 12.5 pt type, so loosely leaded that the
                     lines stand apart; a full-width paragraph under them
  rl-columns-gutter-sans  the same in 13 pt Helvetica
  cairo-rl-columns-gutter  pdftocairo -pdf of rl-columns-gutter (no space characters)
  rl-report-tables   four tables of three to six columns ruled as reports rule them (a shaded header
                     with a rule above and below, a rule under the last row), the figures set flush
                     right under centred headings, a few cells empty; in 9 pt Helvetica
  rl-report-tables-times  the same in 11 pt Times
  ps-report-tables   the same tables written as PostScript and made by ps2pdf, in 10 pt Helvetica
  ps-report-tables-times  the same in 12 pt Times
  rl-cjk-stops       one-line Chinese, Japanese and Korean paragraphs of the same length, each ending
                     with a full stop of its script, between Latin paragraphs, no space between them
                     (the PDF's own CID fonts, not embedded), in 9 pt beside Helvetica
  rl-cjk-stops-times the same in 11 pt beside Times
  rl-columns-report  a title frame, two column frames and a full-width frame holding a heading right
                     under the longer column, a table of four columns of words and flush-right figures
                     ruled over and under its shaded header and under its last row, and a paragraph
  rl-columns-report-between  the same with two full-width paragraphs over the heading, five table
                     columns
  rl-columns-report-bare  three table columns, unruled, in 11 pt Times
  rl-columns-report-ruled  four table columns ruled under every row
  rl-columns-report-three  three column frames, five table columns, in 9 pt Helvetica
  cairo-rl-columns-report  pdftocairo -pdf of rl-columns-report
  rl-price-list      a contents in two columns, dots leading from each title to its page, a heading across
                     the page, then a price list in the same two columns without leaders: each name
                     flush left, its price flush right at the column's edge, the rows of the two
                     columns level; in 10 pt Helvetica, 18 pt apart
  rl-price-list-rule the same in 9 pt Times, the columns 10 pt apart with a rule between them
  rl-price-list-heading  the same in 10 pt Times, the columns 9 pt apart, the lines set close, under a
                     heading that runs on across the gutter and stands so close over the list that the
                     page's map takes it, the left half and the right column's names as one region
For the column report pages NAME.rows holds the table's rows, one a line.
Needs reportlab, ps2pdf and pdftocairo.
"""
import os
import shutil
import subprocess
import sys

from reportlab.lib import colors
from reportlab.lib.pagesizes import A4, letter
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.utils import simpleSplit
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
from reportlab.pdfgen import canvas
from reportlab.platypus import (BaseDocTemplate, Frame, FrameBreak, PageTemplate, Paragraph, SimpleDocTemplate, Spacer,
                                Table, TableStyle)
from reportlab.platypus.doctemplate import NextFrameFlowable

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_order_pdfs import (BODY, HEAD, ROWS, SUBHEAD, column_frames, full_frame, prose, table,  # noqa: E402
                             two_column_template, write_words)

# The tables and lines of the LibreOffice documents of the same patterns.
sys.path.insert(0, os.path.join(HERE, "..", "..", "data", "export", "order"))
from make_fixtures import (CHINESE_LINES, CRANES, JAPANESE_LINES, REPORT_TABLES, REPORT_TITLES,  # noqa: E402
                           STATION_TABLES, STOPPED_LINES, VESSELS)

LEFT, RIGHT, TOP = 60, A4[0] - 60, A4[1] - 70
FONT, SIZE, LEADING = "Times-Roman", 10.5, 13

def justified_line(c, x, y, words, width, last):
    """One line of words from x, spread to width unless it is a paragraph's last line."""
    t = c.beginText(x, y)
    t.setFont(FONT, SIZE)
    # The word spacing is part of the text state, kept from one text object to the next.
    t.setWordSpace(0 if last or len(words) < 2 else
                   (width - pdfmetrics.stringWidth(" ".join(words), FONT, SIZE)) / (len(words) - 1))
    t.textLine(" ".join(words))
    c.drawText(t)


def column_lines(paras, width):
    """The lines of the paragraphs set to width: (words, last line of its paragraph)."""
    out = []
    for p in paras:
        lines = simpleSplit(p, FONT, SIZE, width)
        out += [(ln.split(), k == len(lines) - 1) for k, ln in enumerate(lines)]
    return out


def columns_document(folder, name, title, paras, columns, longer_by, after, font=None):
    """paras flowed through `columns` justified columns whose first columns hold longer_by lines more
    than the last; a title above and a full-width paragraph after. font: (face, size, leading) of
    the columns' type, when not the default."""
    global FONT, SIZE, LEADING
    kept = FONT, SIZE, LEADING
    if font is not None:
        FONT, SIZE, LEADING = font
    try:
        return set_columns(folder, name, title, paras, columns, longer_by, after)
    finally:
        FONT, SIZE, LEADING = kept


def set_columns(folder, name, title, paras, columns, longer_by, after):
    c = canvas.Canvas(os.path.join(folder, name + ".pdf"), pagesize=A4)
    c.setFont("Helvetica-Bold", 15)
    c.drawString(LEFT, TOP, title)
    gap = 20
    width = (RIGHT - LEFT - gap * (columns - 1)) / columns
    lines = column_lines(paras, width)
    last = (len(lines) - longer_by * (columns - 1)) // columns
    counts = [last + longer_by] * (columns - 1)
    counts.append(len(lines) - sum(counts))
    top, k = TOP - 30, 0
    for col, count in enumerate(counts):
        for row in range(count):
            words, end = lines[k]
            justified_line(c, LEFT + col * (width + gap), top - row * LEADING, words, width, end)
            k += 1
    y = top - max(counts) * LEADING - 12
    for words, end in column_lines([after], RIGHT - LEFT):
        justified_line(c, LEFT, y, words, RIGHT - LEFT, end)
        y -= LEADING
    c.showPage()
    c.save()
    write_words(folder, name, [title] + paras + [after])
    return name


def rl_columns_uneven(folder):
    return columns_document(folder, "rl-columns-uneven", "Reports from the two harbours",
                            [prose(200, 70), prose(201, 95), prose(202, 60)], 2, 1, prose(203, 40))


def rl_columns_three(folder):
    return columns_document(folder, "rl-columns-three", "Three notes on the winter fodder",
                            [prose(210 + i, n) for i, n in enumerate((45, 60, 38, 52, 40))], 3, 2, prose(216, 45))


def rl_columns_gutter(folder, name="rl-columns-gutter", font=("Times-Roman", 12.5, 15)):
    """The columns' lines a few points further apart than their type is high: the map cuts them line by
    line, the justified ones word by word, and only the narrow gutter parts the columns."""
    return columns_document(folder, name, "Reports from the two harbours",
                            [prose(300 + i, n) for i, n in enumerate((70, 95, 60, 50))], 2, 0, prose(304, 40), font)


def rl_columns_gutter_sans(folder):
    return rl_columns_gutter(folder, "rl-columns-gutter-sans", ("Helvetica", 13, 16))


def cairo_copy(folder, source):
    name = "cairo-" + source
    subprocess.run(["pdftocairo", "-pdf", os.path.join(folder, source + ".pdf"), os.path.join(folder, name + ".pdf")],
                   check=True)
    for ext in (".words", ".rows"):
        if os.path.exists(os.path.join(folder, source + ext)):
            shutil.copyfile(os.path.join(folder, source + ext), os.path.join(folder, name + ext))
    return name


def ruled_table_document(folder, name, title, seed, rows, widths, style):
    paras = [title, prose(seed, 45)] + [" ".join(r) for r in rows] + [prose(seed + 1, 40)]
    story = [Paragraph(paras[0], HEAD), Paragraph(paras[1], BODY), Table(rows, colWidths=widths, style=style,
                                                                         hAlign="LEFT"),
             Spacer(1, 10), Paragraph(paras[-1], BODY)]
    SimpleDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=A4).build(story)
    write_words(folder, name, paras)
    return name


def rl_hrules_table(folder):
    """Cells of two words mostly, the third column wide, the last two aligned right: a wide gap
    between the cells of every row, as between two columns of text."""
    style = [("FONTNAME", (0, 0), (-1, -1), "Helvetica"), ("FONTSIZE", (0, 0), (-1, -1), 9),
             ("LEFTPADDING", (0, 0), (-1, -1), 3), ("RIGHTPADDING", (0, 0), (-1, -1), 3),
             ("FONTNAME", (0, 0), (-1, 0), "Helvetica-Bold"), ("LINEABOVE", (0, 0), (-1, 0), 0.8, colors.black),
             ("LINEBELOW", (0, 0), (-1, 0), 0.5, colors.black), ("LINEBELOW", (0, -1), (-1, -1), 0.8, colors.black),
             ("ALIGN", (3, 0), (4, -1), "RIGHT")]
    return ruled_table_document(folder, "rl-hrules-table", "Vessels expected in the harbour", 250, VESSELS,
                                [76, 80, 120, 86, 84], style)


def rl_partial_rules(folder):
    style = [("FONTNAME", (0, 0), (-1, -1), "Helvetica"), ("FONTSIZE", (0, 0), (-1, -1), 9),
             ("LEFTPADDING", (0, 0), (-1, -1), 3), ("RIGHTPADDING", (0, 0), (-1, -1), 3),
             ("BACKGROUND", (0, 0), (-1, 0), colors.Color(0.8, 0.85, 0.92)),
             ("LINEBELOW", (0, 0), (-1, 0), 1, colors.black), ("LINEBELOW", (0, 3), (1, 3), 0.5, colors.black),
             ("LINEBELOW", (0, -1), (-1, -1), 0.5, colors.black), ("ALIGN", (4, 0), (4, -1), "RIGHT")]
    return ruled_table_document(folder, "rl-partial-rules", "Cranes on the northern quay", 252, CRANES,
                                [86, 60, 140, 66, 90], style)


def rl_float_box(folder):
    """A paragraph whose lines from the third stop short of a framed box at the right margin and whose
    later lines run under it, full width; the box holds a heading and a sentence."""
    name = "rl-float-box"
    c = canvas.Canvas(os.path.join(folder, name + ".pdf"), pagesize=A4)
    title, before, text, after = "Dues and duties of the harbour", prose(220, 45), prose(221, 160), prose(223, 40)
    box = ["Harbour dues", prose(222, 22)]
    c.setFont("Helvetica-Bold", 15)
    c.drawString(LEFT, TOP, title)
    y = TOP - 28
    for words, end in column_lines([before], RIGHT - LEFT):
        justified_line(c, LEFT, y, words, RIGHT - LEFT, end)
        y -= LEADING
    y -= 8
    box_w, pad, box_gap = 150, 6, 14
    inner = simpleSplit(box[1], "Helvetica", 9, box_w - 2 * pad)
    box_h = 2 * pad + 12 + 11 * len(inner)
    box_top = y + SIZE - 2 * LEADING  # beside the paragraph's third line and on
    c.setFillColor(colors.Color(0.94, 0.94, 0.94))
    c.rect(RIGHT - box_w, box_top - box_h, box_w, box_h, stroke=1, fill=1)
    c.setFillColor(colors.black)
    c.setFont("Helvetica-Bold", 10)
    c.drawString(RIGHT - box_w + pad, box_top - pad - 9, box[0])
    c.setFont("Helvetica", 9)
    for k, ln in enumerate(inner):
        c.drawString(RIGHT - box_w + pad, box_top - pad - 21 - 11 * k, ln)
    narrow = RIGHT - LEFT - box_w - box_gap
    words = text.split()
    while words:
        width = narrow if box_top - box_h - 4 < y + SIZE and y < box_top else RIGHT - LEFT
        line = simpleSplit(" ".join(words), FONT, SIZE, width)[0].split()
        words = words[len(line):]
        justified_line(c, LEFT, y, line, width, not words)
        y -= LEADING
    y -= 8
    for words, end in column_lines([after], RIGHT - LEFT):
        justified_line(c, LEFT, y, words, RIGHT - LEFT, end)
        y -= LEADING
    c.showPage()
    c.save()
    write_words(folder, name, [title, before, text] + box + [after])
    return name


def rl_column_tables(folder):
    """In a smaller sans type than the LibreOffice page, the two first paragraphs eight lines each."""
    name = "rl-column-tables"
    sans = ParagraphStyle("sans", fontName="Helvetica", fontSize=9.5, leading=12, spaceAfter=6)
    rows = [["Berth", "Vessel", "Arrival"], ["North", "Marble orbit", "Monday"], ["South", "Velvet anchor", "Friday"]]
    head, col1, col2, after = "Tables in both columns of a page", [prose(260, 50), prose(261, 40)], \
        [prose(262, 52), prose(263, 65)], prose(264, 60)
    frames = [full_frame(790, 750)] + column_frames(750, 420) + [full_frame(420, 60)]
    story = [Paragraph(head, HEAD), FrameBreak(), Paragraph(col1[0], sans), table(rows, [50, 90, 60]), Spacer(1, 8),
             Paragraph(col1[1], sans), FrameBreak(), Paragraph(col2[0], sans), table(ROWS), Spacer(1, 8),
             Paragraph(col2[1], sans), FrameBreak(), Paragraph(after, sans)]
    two_column_template(os.path.join(folder, name + ".pdf"), frames).build(story)
    write_words(folder, name, [head, col1[0]] + [" ".join(r) for r in rows] + [col1[1], col2[0]] +
                [" ".join(r) for r in ROWS] + [col2[1], after])
    return name


def rl_cjk_lines(folder):
    name = "rl-cjk-lines"
    for font in ("STSong-Light", "HeiseiKakuGo-W5"):
        pdfmetrics.registerFont(UnicodeCIDFont(font))
    # In small sans type the first Latin paragraph's last line runs to the right edge, the Chinese
    # line under it stops short: only the change of script after a full stop parts them.
    plain = ParagraphStyle("plain", fontName="Helvetica", fontSize=9, leading=11)
    chinese = ParagraphStyle("zh", parent=plain, fontName="STSong-Light")
    japanese = ParagraphStyle("ja", parent=plain, fontName="HeiseiKakuGo-W5")
    paras = [("Harbour notes in three languages", HEAD), (prose(230, 45), plain)] + \
        [(t, chinese) for t in CHINESE_LINES] + [(prose(231, 40), plain)] + [(t, japanese) for t in JAPANESE_LINES] + \
        [(prose(232, 35), plain)]
    SimpleDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=A4).build([Paragraph(t, s) for t, s in paras])
    write_words(folder, name, [t for t, _ in paras])
    return name


def rl_indents(folder):
    name = "rl-indents"
    kinds = [dict(leftIndent=40), dict(rightIndent=90), dict(firstLineIndent=30), dict(leftIndent=36, firstLineIndent=-36),
             dict(leftIndent=56, rightIndent=56), dict(), dict(rightIndent=70, firstLineIndent=28, spaceAfter=0),
             dict(leftIndent=28, rightIndent=42, firstLineIndent=-22, spaceAfter=0),
             dict(firstLineIndent=28, spaceAfter=0), dict(firstLineIndent=28, spaceAfter=0),
             dict(leftIndent=70, spaceAfter=0), dict(spaceAfter=0)]
    paras = [("Paragraphs with every kind of indent", HEAD)] + \
        [(prose(240 + i, 26 + (i * 7) % 20), ParagraphStyle("k%d" % i, parent=BODY, **k)) for i, k in enumerate(kinds)]
    SimpleDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=A4).build([Paragraph(t, s) for t, s in paras])
    write_words(folder, name, [t for t, _ in paras])
    return name


def report_table_style(font, size):
    """Rules above and below the shaded header and under the last row; figures flush right under
    centred headings."""
    return [("FONTNAME", (0, 0), (-1, -1), font), ("FONTSIZE", (0, 0), (-1, -1), size),
            ("LEADING", (0, 0), (-1, -1), size * 1.2),
            ("BACKGROUND", (0, 0), (-1, 0), colors.Color(0.85, 0.85, 0.85)),
            ("LINEABOVE", (0, 0), (-1, 0), 0.5, colors.black), ("LINEBELOW", (0, 0), (-1, 0), 0.5, colors.black),
            ("LINEBELOW", (0, -1), (-1, -1), 0.5, colors.black), ("ALIGN", (1, 0), (-1, 0), "CENTER"),
            ("ALIGN", (1, 1), (-1, -1), "RIGHT")]


def report_paras():
    """The source's paragraphs of the report pages: per table a title, a paragraph and the rows (empty
    cells left out); a paragraph after the last."""
    out = []
    for k, (rows, _) in enumerate(REPORT_TABLES):
        out += [REPORT_TITLES[k], prose(270 + k, 30 + 7 * k)] + [" ".join(c for c in r if c) for r in rows]
    return out + [prose(275, 35)]


def rl_report_tables(folder, name="rl-report-tables", font=("Helvetica", 9)):
    face, size = font
    bold = {"Helvetica": "Helvetica-Bold", "Times-Roman": "Times-Bold"}[face]
    title = ParagraphStyle("title", fontName=bold, fontSize=size + 3, leading=size + 6, spaceAfter=4)
    body = ParagraphStyle("body", fontName=face, fontSize=size, leading=size * 1.25, spaceAfter=6)
    story = []
    for k, (rows, widths) in enumerate(REPORT_TABLES):
        story += [Paragraph(REPORT_TITLES[k], title), Paragraph(prose(270 + k, 30 + 7 * k), body),
                  Table(rows, colWidths=[w * size / 10 * 28.35 for w in widths], style=report_table_style(face, size),
                        hAlign="LEFT"), Spacer(1, 8)]
    story.append(Paragraph(prose(275, 35), body))
    SimpleDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=A4).build(story)
    write_words(folder, name, report_paras())
    return name


def rl_report_tables_times(folder):
    return rl_report_tables(folder, "rl-report-tables-times", ("Times-Roman", 11))


def ps_string(text):
    return "(%s)" % text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def ps_report_tables(folder, name="ps-report-tables", font=("Helvetica", 10)):
    """The report tables drawn as PostScript: each cell's text shown at its place, the header's shading
    a filled rectangle, the rules stroked lines; a table that would not fit starts a new page."""
    face, size = font
    bold = {"Helvetica": "Helvetica-Bold", "Times-Roman": "Times-Bold"}[face]
    width = lambda s: pdfmetrics.stringWidth(s, face, size)
    left, right, leading, row, pad = 60, A4[0] - 60, size * 1.25, size * 1.7, 4
    out = ["%!PS"]
    y = A4[1] - 70

    def show(font_name, font_size, x, y, text):
        out.append("/%s findfont %g scalefont setfont %.2f %.2f moveto %s show"
                   % (font_name, font_size, x, y, ps_string(text)))
    for k, (rows, widths) in enumerate(REPORT_TABLES):
        lines = simpleSplit(prose(270 + k, 30 + 7 * k), face, size, right - left)
        if y - (len(lines) + 2) * leading - (len(rows) + 1) * row < 60:
            out.append("showpage")
            y = A4[1] - 70
        show(bold, size + 3, left, y, REPORT_TITLES[k])
        y -= leading + 6
        for line in lines:
            show(face, size, left, y, line)
            y -= leading
        y -= 4
        edges = [left]
        for w in widths:
            edges.append(edges[-1] + w * size / 10 * 28.35)
        top = y + size
        out.append("gsave 0.85 setgray %.2f %.2f %.2f %.2f rectfill grestore" % (left, top - row, edges[-1] - left, row))
        for r, cells in enumerate(rows):
            base = top - r * row - row + (row - size) / 2 + size * 0.2
            for c, text in enumerate(cells):
                if not text:
                    continue
                if c == 0:
                    x = edges[0] + pad
                elif r == 0:
                    x = (edges[c] + edges[c + 1] - width(text)) / 2
                else:
                    x = edges[c + 1] - pad - width(text)
                show(face, size, x, base, text)
        bottom = top - len(rows) * row
        out.append("0.5 setlinewidth")
        for at in (top, top - row, bottom):
            out.append("newpath %.2f %.2f moveto %.2f %.2f lineto stroke" % (left, at, edges[-1], at))
        y = bottom - leading - 8
    for line in simpleSplit(prose(275, 35), face, size, right - left):
        show(face, size, left, y, line)
        y -= leading
    out.append("showpage")
    ps = os.path.join(folder, name + ".ps")
    with open(ps, "w") as f:
        f.write("\n".join(out) + "\n")
    subprocess.run(["ps2pdf", "-sPAPERSIZE=a4", ps, os.path.join(folder, name + ".pdf")], check=True)
    write_words(folder, name, report_paras())
    return name


def ps_report_tables_times(folder):
    return ps_report_tables(folder, "ps-report-tables-times", ("Times-Roman", 12))


def rl_cjk_stops(folder, name="rl-cjk-stops", font=("Helvetica", 9, 11)):
    face, size, leading = font
    cid = ["STSong-Light", "HeiseiMin-W3", "HYSMyeongJo-Medium"]
    for f in cid:
        pdfmetrics.registerFont(UnicodeCIDFont(f))
    plain = ParagraphStyle("plain", fontName=face, fontSize=size, leading=leading)
    scripts = [ParagraphStyle("s%d" % k, parent=plain, fontName=f) for k, f in enumerate(cid)]
    paras = [("Harbour notes in four languages", HEAD), (prose(280, 45), plain)]
    for k, lines in enumerate(STOPPED_LINES):
        paras += [(t, scripts[k]) for t in lines] + [(prose(281 + k, 35 + 5 * k), plain)]
    SimpleDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=A4).build([Paragraph(t, s) for t, s in paras])
    write_words(folder, name, [t for t, _ in paras])
    return name


def rl_cjk_stops_times(folder):
    return rl_cjk_stops(folder, "rl-cjk-stops-times", ("Times-Roman", 11, 14))


def rl_columns_report(folder, name="rl-columns-report", columns=4, rules="report", between=0, sections=2,
                      font=("Helvetica", 10)):
    """A title frame, frames for the columns, then a full-width frame holding a heading and a table of
    words and figures (ruled over and under its shaded header and under its last row, unruled, or
    ruled under every row), a paragraph after it; full-width paragraphs before the heading when
    asked. The frames have no padding: the heading stands right under the longer column."""
    face, size = font
    width, height = letter
    margin, gap = 72, 18
    plain = ParagraphStyle("plain", fontName=face, fontSize=size, leading=size * 1.25, spaceAfter=6)
    justified = ParagraphStyle("justified", parent=plain, alignment=4)
    title, head = "Harbour report for the spring", "Figures by station"
    text = [prose(310 + i, 45 if sections == 2 else 60) for i in range(5)]
    middle = [prose(320 + i, 30) for i in range(between)]
    after = prose(330, 30)
    rows, right = STATION_TABLES[columns]
    style = [("FONTNAME", (0, 0), (-1, -1), face), ("FONTSIZE", (0, 0), (-1, -1), size),
             ("LEADING", (0, 0), (-1, -1), size * 1.2)] + [("ALIGN", (c, 0), (c, -1), "RIGHT") for c in right]
    if rules == "report":
        style += [("BACKGROUND", (0, 0), (-1, 0), colors.Color(0.85, 0.85, 0.85)),
                  ("LINEABOVE", (0, 0), (-1, 0), 0.5, colors.black), ("LINEBELOW", (0, 0), (-1, 0), 0.5, colors.black),
                  ("LINEBELOW", (0, -1), (-1, -1), 0.5, colors.black)]
    elif rules == "every":
        style += [("LINEABOVE", (0, 0), (-1, 0), 0.5, colors.black), ("LINEBELOW", (0, 0), (-1, -1), 0.5, colors.black)]
    measure, top, bottom = width - 2 * margin, height - margin - 40, 360
    column = (measure - gap * (sections - 1)) / sections
    bare = dict(leftPadding=0, rightPadding=0, topPadding=0, bottomPadding=0)
    columns_frames = [Frame(margin + k * (column + gap), bottom, column, top - bottom, id="c%d" % k, **bare)
                      for k in range(sections)]
    frames = [Frame(margin, top, measure, 40, id="title", **bare)] + columns_frames + \
        [Frame(margin, margin, measure, bottom - margin, id="under", **bare)]
    # Whichever column the text ends in, what follows starts the frame under the columns.
    story = [Paragraph(title, HEAD), FrameBreak()] + [Paragraph(p, justified) for p in text] + \
        [NextFrameFlowable("under"), FrameBreak()] + \
        [Paragraph(p, plain) for p in middle] + \
        [Paragraph(head, SUBHEAD), Table(rows, colWidths=[measure / columns] * columns, style=style, hAlign="LEFT"),
         Paragraph(after, plain)]
    doc = BaseDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=letter)
    doc.addPageTemplates([PageTemplate(id="page", frames=frames)])
    doc.build(story)
    lines = [" ".join(r) for r in rows]
    write_words(folder, name, [title] + text + middle + [head] + lines + [after])
    with open(os.path.join(folder, name + ".rows"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return name


def rl_columns_reports(folder):
    """The column report pages in the patterns of the LibreOffice ones: three to five table columns, full-width
    paragraphs between, the table unruled (in Times) or ruled under every row, three columns above."""
    return [rl_columns_report(folder), rl_columns_report(folder, "rl-columns-report-between", 5, between=2),
            rl_columns_report(folder, "rl-columns-report-bare", 3, "none", font=("Times-Roman", 11)),
            rl_columns_report(folder, "rl-columns-report-ruled", 4, "every"),
            rl_columns_report(folder, "rl-columns-report-three", 5, sections=3, font=("Helvetica", 9))]


def rl_price_list(folder, name="rl-price-list", font=("Helvetica", 10), gap=18, rule=False,
                  head="Prices for the season", below=24, leading=1.3):
    """A contents and a price list in the same two columns; the list has no leaders, so the white
    between a name and its price is as clear as the gutter."""
    face, size = font
    pitch = size * leading
    c = canvas.Canvas(os.path.join(folder, name + ".pdf"), pagesize=A4)
    width = (RIGHT - LEFT - gap) / 2
    edges = [(LEFT, LEFT + width), (LEFT + width + gap, RIGHT)]
    title = "Harbour shop"
    c.setFont("Helvetica-Bold", 15)
    c.drawString(LEFT, TOP, title)

    def two_columns(entries, top, draw):
        half = (len(entries) + 1) // 2
        for k, entry in enumerate(entries):
            left, right = edges[k // half]
            draw(entry, left, right, top - (k % half) * pitch)
        if rule:
            c.setLineWidth(0.5)
            c.line(LEFT + width + gap / 2, top + size, LEFT + width + gap / 2, top - (half - 1) * pitch - 3)
        return top - half * pitch

    def with_leader(entry, left, right, y):
        text, page = entry
        c.setFont(face, size)
        c.drawString(left, y, text)
        c.drawRightString(right, y, page)
        start = left + pdfmetrics.stringWidth(text + " ", face, size)
        dots = int((right - pdfmetrics.stringWidth(" " + page, face, size) - start) / pdfmetrics.stringWidth(".", face, size))
        c.drawString(start, y, "." * dots)
        entry.append("." * dots)

    def without_leader(entry, left, right, y):
        c.setFont(face, size)
        c.drawString(left, y, entry[0])
        c.drawRightString(right, y, entry[1])

    contents = [[" ".join(prose(400 + k, 2 + k % 3).rstrip(".").split()), str(3 + 4 * k)] for k in range(16)]
    prices = [[" ".join(prose(440 + k, 1 + k % 4).rstrip(".").split()), "%d.%02d" % (3 + (k * 37) % 180, (k * 25) % 100)]
              for k in range(22)]
    y = two_columns(contents, TOP - 30, with_leader)
    c.setFont("Helvetica-Bold", 12)
    c.drawString(LEFT, y - 10, head)
    two_columns(prices, y - 10 - below, without_leader)
    c.showPage()
    c.save()
    write_words(folder, name, [title] + ["%s %s %s" % (t, dots, p) for t, p, dots in contents] + [head] +
                ["%s %s" % (t, p) for t, p in prices])
    return name


def rl_price_lists(folder):
    return [rl_price_list(folder), rl_price_list(folder, "rl-price-list-rule", ("Times-Roman", 9), 10, True),
            rl_price_list(folder, "rl-price-list-heading", ("Times-Roman", 10), 9,
                          head="Prices for the whole of the coming summer season", below=12.5, leading=1.1)]


def main(folder):
    names = [rl_columns_uneven(folder), rl_columns_three(folder), rl_hrules_table(folder), rl_partial_rules(folder),
             rl_float_box(folder), rl_column_tables(folder), rl_cjk_lines(folder), rl_indents(folder),
             rl_columns_gutter(folder), rl_columns_gutter_sans(folder)]
    names.append(cairo_copy(folder, "rl-columns-gutter"))
    names += [rl_report_tables(folder), rl_report_tables_times(folder), ps_report_tables(folder),
              ps_report_tables_times(folder), rl_cjk_stops(folder), rl_cjk_stops_times(folder)]
    names += rl_columns_reports(folder)
    names.append(cairo_copy(folder, "rl-columns-report"))
    names += rl_price_lists(folder)
    print(" ".join(names))


if __name__ == "__main__":
    main(sys.argv[1])
