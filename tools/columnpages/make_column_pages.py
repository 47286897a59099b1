#!/usr/bin/python3
"""Makes pages set in columns, of given patterns, with random words per seed, and what was printed on
them in reading order, to measure how conversions read and lay out column pages.

Usage: make_column_pages.py OUTDIR [--patterns P,...] [--seeds A-B] [--jobs N]
  (defaults: the patterns of this file, seeds 1-10, as many jobs as processors)
  --patterns takes pattern names and the names of producers (libreoffice, reportlab, pdflatex,
  chromium, groff) for all of theirs, "new" for those of the other modules, "all" for every one

For each pattern and seed it writes NAME = PATTERN-SEED and its control PATTERN-flat-SEED (the same
words set without columns), and for some seeds NAME-cairo or NAME-gs (the PDF rewritten by
pdftocairo -pdf or Ghostscript's pdfwrite):
  NAME.pdf    LibreOffice's PDF of NAME.fodt (flat ODT, kept), or reportlab's for the frame patterns
  NAME.words  the printed paragraphs in reading order, one a line: a table row is one line, its cells
              joined by spaces (empty ones left out); on each page the running header first, then
              the body, then the page's footnotes, then the footer; a paragraph that runs onto the
              next page is split where the page ends
  NAME.json   pattern, producer, the parameters drawn, the page count, and every table as its rows
              of cell texts

Every parameter (face, size, paper, margins, columns, gutter, rule, alignment, paragraph and table
sizes, ruling, lists, pictures, footnotes) is drawn per seed; the words shrink until the columns fit
the pattern's pages, and a page LibreOffice still sets on a page more is made again with fewer.

Patterns: table-under-columns, sections-one-heading, uneven-table, list-opens-column,
stories-side-by-side, frames-subheadings, contents-and-prices, paper, long-columns, column-sections,
frames-table, report (two pages: a drop capital, a footnote, a list, a table of figures, columns and a
picture), frames-pages (three pages of two or three frames, a table in one). Needs LibreOffice (soffice), reportlab, poppler-utils and Ghostscript.

More patterns live in a module per producer, each with its control: office_pages.py (LibreOffice:
line spacing, indents, subheadings, mixed tables, contents over prices, blocks side by side; made
and written again as this file's own), drawn_pages.py (reportlab drawing blocks side by side row
by row), tex_pages.py (pdflatex), web_pages.py (Chromium) and groff_pages.py (groff -ms), which
are not written again; producer_kit.py holds what they share. Their patterns are named after what
they show, prefixed tex-, web-, ms- and drawn- by producer.
"""
import argparse
import base64
import concurrent.futures
import json
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import zlib
from xml.sax.saxutils import escape

from reportlab.lib import colors
from reportlab.lib.enums import TA_JUSTIFY, TA_LEFT, TA_RIGHT
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.utils import simpleSplit
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.platypus.doctemplate import ActionFlowable, LayoutError
from reportlab.platypus import BaseDocTemplate, Frame, FrameBreak, NextPageTemplate, PageTemplate, Paragraph, Spacer, Table, TableStyle

CM = 72 / 2.54
PAGES = {"A4": (21.0, 29.7), "Letter": (21.59, 27.94)}
FONT_FILES = {
    "Liberation Sans": ("liberation2/LiberationSans-Regular", "liberation2/LiberationSans-Bold",
                        "liberation2/LiberationSans-Italic"),
    "Liberation Serif": ("liberation2/LiberationSerif-Regular", "liberation2/LiberationSerif-Bold",
                         "liberation2/LiberationSerif-Italic"),
    "Carlito": ("crosextra/Carlito-Regular", "crosextra/Carlito-Bold", "crosextra/Carlito-Italic"),
    "DejaVu Sans": ("dejavu/DejaVuSans", "dejavu/DejaVuSans-Bold", "dejavu/DejaVuSans-Oblique"),
}
# Line height in ems, as LibreOffice sets the faces (their ascent and descent).
LEADING = {"Liberation Sans": 1.15, "Liberation Serif": 1.15, "Carlito": 1.22, "DejaVu Sans": 1.17}
# Proportional line spacing of running text, where a pattern asks for it.
SPACING = {"single": 1.0, "1.5": 1.5, "double": 2.0}
RUNNING = ("Justified", "Left", "Item")
GENERIC = {"Liberation Sans": "swiss", "Liberation Serif": "roman", "Carlito": "swiss", "DejaVu Sans": "swiss"}
LEADER_DOTS = re.compile(r"[.\u2026\u00b7_]{3,}")


def register_fonts():
    for face, files in FONT_FILES.items():
        for kind, file in zip(("", "-Bold", "-Italic"), files):
            name = face.replace(" ", "") + kind
            if name not in pdfmetrics.getRegisteredFontNames():
                pdfmetrics.registerFont(TTFont(name, "/usr/share/fonts/truetype/%s.ttf" % file))


def rl_font(face, bold=False, italic=False):
    return face.replace(" ", "") + ("-Bold" if bold else "-Italic" if italic else "")


def png(width, height):
    raw = b"".join(b"\x00" + b"".join(bytes((x * 9 % 256, y * 13 % 256, 150)) for x in range(width))
                   for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------- words

# No f, tt or ti: the faces set them as ligatures (Carlito tt and ti too), which is not what these
# pages measure, and Ghostscript's rewrite loses their text.
ONSETS = "b c d g h j k l m n p r s t v w z br dr gr pr tr st sk pl bl cl gl sl sp ch sh th".split()
VOWELS = "a e i o u a e o ai ea ou io".split()
CODAS = ["", "", "", "", "n", "r", "l", "s", "m", "nd", "st", "rk", "nt"]
SMALL = "the of and in to a is for on with by at as from or its was are".split()


class Words:
    """Pseudo-words from syllables, the same for the same random state; cells and figures are never
    repeated within a document, so a cell's words say where it stands in an output."""

    def __init__(self, rng, nouns=False):
        self.rng, self.used, self.running = rng, set(), set()
        self.nouns = nouns

    def syllables(self, longest):
        r = self.rng
        while True:
            n = r.choices((1, 2, 3, 4), (25, 45, 25, 5))[0]
            w = "".join(r.choice(ONSETS) + r.choice(VOWELS) + r.choice(CODAS) for _ in range(n))
            if len(w) <= longest and "tt" not in w and "ti" not in w:
                return w

    def word(self):
        """A word of running text: never one that stands in a cell or heading."""
        while True:
            w = self.syllables(13)
            if w not in self.used:
                self.running.add(w)
                return w

    def fresh(self, longest=13):
        """A word used nowhere else in the document."""
        while True:
            w = self.syllables(longest)
            if w not in self.used and w not in self.running and len(w) > 2:
                self.used.add(w)
                return w

    def text(self, count):
        """count words in sentences of six to sixteen words, now and then a comma."""
        out, left = [], max(count, 3)
        while left > 0:
            n = min(left, self.rng.randint(6, 16))
            if 0 < left - n < 4:
                n = left
            words = [self.rng.choice(SMALL) if self.rng.random() < 0.3 else self.word() for _ in range(n)]
            words[0] = self.word().capitalize()
            if n > 8 and self.rng.random() < 0.4:
                k = self.rng.randint(3, n - 3)
                words[k] += ","
            out.append(" ".join(words) + ".")
            left -= n
        if self.nouns:
            # Every fourth longer word or so capitalised, as German prose sets its nouns.
            return " ".join(w[0].upper() + w[1:] if w[0].islower() and len(w) > 3 and self.rng.random() < 0.25 else w
                            for w in " ".join(out).split())
        return " ".join(out)

    def title(self, count, longest=13):
        words = [self.fresh(longest) for _ in range(count)]
        return " ".join([words[0].capitalize()] + words[1:])

    def cell(self, count):
        # Short words: a word wider than its cell is broken inside, which no reader can undo.
        return self.title(count, 9)

    def figure(self):
        r = self.rng
        while True:
            kind = r.random()
            if kind < 0.3:
                f = "{:,.1f}".format(r.uniform(1000, 99999))
            elif kind < 0.6:
                f = "%.1f" % r.uniform(1, 99)
            elif kind < 0.8:
                f = str(r.randint(100, 9999))
            else:
                f = "%.2f" % r.uniform(0.01, 9.99)
            if f not in self.used:
                self.used.add(f)
                return f


# ---------------------------------------------------------------- parameters

def common(rng, fonts=("Liberation Sans", "Liberation Serif", "Carlito", "DejaVu Sans"), sizes=(8, 11)):
    sizes = [s / 2 for s in range(int(sizes[0] * 2), int(sizes[1] * 2) + 1)]
    return {"font": rng.choice(fonts), "size": rng.choice(sizes), "paper": rng.choice(("A4", "Letter")),
            "margin": round(rng.uniform(1.5, 2.54), 2), "justify": rng.random() < 0.6,
            "heading_font": rng.choice(("same", "Liberation Sans")), "gutter": round(rng.uniform(0.3, 1.0), 2),
            "rule": rng.random() < 0.4}


def table_params(rng, cols=(3, 5), rows=(3, 12), rulings=("grid", "rows", "report", "none")):
    n = rng.randint(*cols)
    return {"columns": n, "rows": rng.randint(*rows), "ruling": rng.choice(rulings),
            "numeric": [False] + [rng.random() < 0.6 for _ in range(n - 1)], "gaps": rng.random() < 0.2}


def table_rows(w, t):
    """A header row and t["rows"] rows: the first column one to three words, the others words or
    figures (numeric columns), now and then an empty figure cell when t["gaps"]."""
    rng = w.rng
    head = [w.cell(rng.randint(1, 2)) for _ in range(t["columns"])]
    rows = [head]
    for _ in range(t["rows"]):
        row = [w.cell(rng.randint(1, 3))]
        for k in range(1, t["columns"]):
            if t["numeric"][k]:
                row.append("" if t["gaps"] and rng.random() < 0.1 else w.figure())
            else:
                row.append(w.cell(rng.randint(1, 2)))
        rows.append(row)
    return rows


# ---------------------------------------------------------------- the ODT document

class Odt:
    """A flat ODT document in one face and size, its paragraphs in reading order as it is built, and an
    estimate of the height it takes (for fitting the content to its pages). flat sets every section in
    one column and drops column breaks: the control with the same words."""

    def __init__(self, p, flat=False, scale=1.0):
        register_fonts()
        self.p, self.flat, self.scale = p, flat, scale
        self.body, self.items, self.tables, self.styles, self.frames = [], [], [], {}, []
        self.header = self.footer = None
        self.page_w, self.page_h = PAGES[p["paper"]]
        self.width = (self.page_w - 2 * p["margin"]) * CM
        self.stack = [[[0.0], [self.width], False]]  # per container: column heights, widths, broken
        self.notes = 0

    # -- sizes
    @property
    def height(self):
        """The height of the body on a page: the page's less its margins, header and footer."""
        band = (self.p["size"] - 1) * LEADING[self.p["font"]] + 0.4 * CM
        bands = (self.header is not None) + (self.footer is not None)
        return (self.page_h - 2 * self.p["margin"]) * CM - band * bands

    def n(self, count):
        """A paragraph's word count, scaled down when the content must shrink to fit."""
        return max(6, int(round(count * self.scale)))

    def style(self, name, size=0, bold=False, italic=False, align=None, below=None, above=0.0, keep=False,
              face=None, extra="", brk=False):
        """The name of a paragraph style size points larger than the text, in the text's face unless
        face is given; extra goes into its paragraph properties."""
        key = name + ("Brk" if brk else "")
        if key not in self.styles:
            face = face or self.p["font"]
            pt = self.p["size"] + size
            below = self.p["size"] * 0.4 if below is None else below
            indent = name in RUNNING[:2] and self.p.get("parted") == "indent"
            if indent:
                below = 0.0
            props = 'fo:margin-top="%.1fpt" fo:margin-bottom="%.1fpt"' % (above, below)
            if indent:
                props += ' fo:text-indent="%.1fpt"' % (self.p["size"] * 1.5)
            if name in RUNNING and self.p.get("spacing", "single") != "single":
                props += ' fo:line-height="%d%%"' % (SPACING[self.p["spacing"]] * 100)
            if align:
                props += ' fo:text-align="%s"' % align
            if keep:
                props += ' fo:keep-with-next="always"'
            if brk:
                props += ' fo:break-before="column"'
            text = 'style:font-name="%s" fo:font-size="%.1fpt" fo:hyphenate="false"' % (face, pt)
            if bold:
                text += ' fo:font-weight="bold"'
            if italic:
                text += ' fo:font-style="italic"'
            self.styles[key] = (
                '<style:style style:name="%s" style:family="paragraph"><style:paragraph-properties %s>%s'
                '</style:paragraph-properties><style:text-properties %s/></style:style>'
                % (key, props, extra, text), face, pt, bold, italic, below + above)
        return key

    def body_style(self, brk=False, justify=None):
        justify = self.p["justify"] if justify is None else justify
        return self.style("Justified" if justify else "Left", align="justify" if justify else "start", brk=brk)

    def heading_style(self, level=1, keep=True, brk=False):
        face = None if self.p["heading_font"] == "same" or level == 3 else self.p["heading_font"]
        # A heading inside three columns in the text's face and size: larger ones more often left
        # LibreOffice's section unbalanced, running down the page in two of the three.
        size = {1: 5, 2: 2, 3: 0}[level]
        return self.style("H%d%s" % (level, "" if keep else "Loose"), size, bold=True, face=face, keep=keep,
                          above=self.p["size"] * 0.6, below=self.p["size"] * 0.3, brk=brk)

    def lines(self, text, style):
        """The lines text takes in style, as lines of single spacing."""
        _, face, pt, bold, italic, _ = self.styles[style]
        count = max(1, len(simpleSplit(text, rl_font(face, bold, italic), pt, self.stack[-1][1][self.column()])))
        return count * (SPACING[self.p.get("spacing", "single")] if style.replace("Brk", "") in RUNNING else 1)

    def column(self):
        top = self.stack[-1]
        return min(len(top[0]) - 1, len(top[1]) - 1)

    def grow(self, height):
        top = self.stack[-1]
        top[0][-1] += height

    def break_column(self):
        top = self.stack[-1]
        if len(top[0]) < len(top[1]):
            top[0].append(0.0)
            top[2] = True

    def estimate(self):
        """The estimated height of what was added so far, in points."""
        return self.stack[0][0][0]

    # -- content
    def add(self, markup, text, style, brk=False):
        if brk and not self.flat:
            self.break_column()
        self.body.append(markup)
        self.items.append({"kind": "body", "text": text})
        _, _, pt, _, _, space = self.styles[style]
        self.grow(self.lines(text, style) * pt * LEADING[self.p["font"]] + space)

    def para(self, text, style=None, brk=False):
        style = style or self.body_style()
        style = self.rebreak(style, brk)
        self.add('<text:p text:style-name="%s">%s</text:p>' % (style, escape(text)), text, style, brk=brk)

    def rebreak(self, style, brk):
        """style, or its twin that starts a new column."""
        if not brk or self.flat:
            return style
        key = style + "Brk"
        if key not in self.styles:
            xml, *rest = self.styles[style]
            xml = xml.replace('style:name="%s"' % style, 'style:name="%s"' % key).replace(
                "<style:paragraph-properties ", '<style:paragraph-properties fo:break-before="column" ')
            self.styles[key] = (xml, *rest)
        return key

    def lined(self, parts, style, brk=False):
        """A paragraph of lines broken by hand (a headline): read as one paragraph."""
        style = self.rebreak(style, brk)
        text = " ".join(parts)
        self.add('<text:p text:style-name="%s">%s</text:p>' % (style, "<text:line-break/>".join(map(escape, parts))),
                 text, style, brk=brk)
        self.grow((len(parts) - 1) * self.styles[style][2] * LEADING[self.p["font"]])

    def noted(self, text, note, style=None):
        """A paragraph whose last word carries a footnote: its number after the full stop, the note at
        the foot of the page, read after the page's body."""
        style = style or self.body_style()
        self.notes += 1
        k = self.notes
        foot = self.style("Note", -1.5, below=0)
        markup = ('<text:p text:style-name="%s">%s<text:note text:id="n%d" text:note-class="footnote">'
                  '<text:note-citation>%d</text:note-citation><text:note-body><text:p text:style-name="%s">%s'
                  '</text:p></text:note-body></text:note></text:p>' % (style, escape(text), k, k, foot, escape(note)))
        self.add(markup, text + str(k), style)
        self.items[-1]["note"] = "%d %s" % (k, note)

    def listing(self, items, numbered, brk=False):
        style = self.rebreak(self.style("Item", below=self.p["size"] * 0.15, align="start"), brk)
        name = "Numbers" if numbered else "Bullets"
        for i, t in enumerate(items):
            label = "%d." % (i + 1) if numbered else "\u2022"
            first = i == 0
            self.body.append(('<text:list text:style-name="%s">' % name if first else "") +
                             '<text:list-item><text:p text:style-name="%s">%s</text:p></text:list-item>'
                             % (style if first else style.replace("Brk", ""), escape(t)) +
                             ("</text:list>" if i == len(items) - 1 else ""))
            if first and brk and not self.flat:
                self.break_column()
            self.items.append({"kind": "body", "text": label + " " + t})
            _, _, pt, _, _, space = self.styles[style]
            self.grow(self.lines(label + "   " + t, style) * pt * LEADING[self.p["font"]] + space)

    def picture(self, width_cm, height_cm, caption):
        style = self.style("Picture", align="center", below=self.p["size"] * 0.2)
        width_cm = min(width_cm, self.stack[-1][1][self.column()] / CM)
        data = base64.b64encode(png(48, 30)).decode()
        self.body.append('<text:p text:style-name="%s"><draw:frame text:anchor-type="as-char" svg:width="%.2fcm" '
                         'svg:height="%.2fcm"><draw:image><office:binary-data>%s</office:binary-data></draw:image>'
                         '</draw:frame></text:p>' % (style, width_cm, height_cm, data))
        self.grow(height_cm * CM + self.p["size"])
        self.para(caption, self.style("Caption", -1, italic=True, align="center"))

    def tabbed(self, left, right, leader, brk=False, indent=0.0, bold=False):
        """An entry with its figure at a right tab at the column's edge (dots lead to it when leader),
        indent cm from the column's left edge."""
        width = self.stack[-1][1][self.column()] / CM - 0.02 - indent
        name = ("Leader" if leader else "Tabbed") + ("Indent" if indent else "") + ("Bold" if bold else "")
        style = self.style(name, align="start", below=self.p["size"] * 0.15, bold=bold,
                           extra='<style:tab-stops><style:tab-stop style:position="%.2fcm" style:type="right"%s/>'
                                 '</style:tab-stops>' % (width, ' style:leader-style="dotted" style:leader-text="."'
                                                         if leader else ""))
        if indent and "fo:margin-left" not in self.styles[style][0]:
            xml, *rest = self.styles[style]
            self.styles[style] = (xml.replace("<style:paragraph-properties ", '<style:paragraph-properties '
                                              'fo:margin-left="%.2fcm" ' % indent), *rest)
        style = self.rebreak(style, brk)
        self.add('<text:p text:style-name="%s">%s<text:tab/>%s</text:p>' % (style, escape(left), escape(right)),
                 left + " " + right, style, brk=brk)

    def table(self, rows, t):
        """A table across its container, its columns of one width, ruled as t["ruling"] says; numeric
        columns set flush right."""
        k = len(self.tables)
        self.tables.append(rows)
        edge = "0.5pt solid #000000"
        borders = {"grid": lambda r: 'fo:border="%s"' % edge,
                   "rows": lambda r: 'fo:border="none" fo:border-bottom="%s"%s' % (
                       edge, ' fo:border-top="%s"' % edge if r == 0 else ""),
                   "report": lambda r: 'fo:border="none"%s' % (
                       ' fo:border-top="1pt solid #000000" fo:border-bottom="%s"' % edge if r == 0 else
                       ' fo:border-bottom="1pt solid #000000"' if r == len(rows) - 1 else ""),
                   "none": lambda r: 'fo:border="none"'}[t["ruling"]]
        kinds = sorted({0, 1, len(rows) - 1})
        for r in kinds:
            self.styles["T%dC%d" % (k, r)] = (
                '<style:style style:name="T%dC%d" style:family="table-cell"><style:table-cell-properties '
                'fo:padding="0.08cm" %s/></style:style>' % (k, r, borders(r)), None, 0, False, False, 0)
        self.styles["T%d" % k] = ('<style:style style:name="T%d" style:family="table"><style:table-properties '
                                  'style:width="%.2fcm" table:align="margins" fo:margin-bottom="%.1fpt"/>'
                                  '</style:style>' % (k, self.stack[-1][1][self.column()] / CM, self.p["size"] * 0.6),
                                  None, 0, False, False, 0)
        cell = self.style("Cell", -0.5, below=0, align="start")
        right = self.style("CellRight", -0.5, below=0, align="end")
        head = self.style("CellHead", -0.5, below=0, bold=True, align="start")
        head_right = self.style("CellHeadRight", -0.5, below=0, bold=True, align="end")
        out = ['<table:table table:name="Table%d" table:style-name="T%d"><table:table-column '
               'table:number-columns-repeated="%d"/>' % (k, k, len(rows[0]))]
        width = self.stack[-1][1][self.column()] / len(rows[0]) - 0.16 * CM
        height = 0.0
        for r, row in enumerate(rows):
            cell_style = "T%dC%d" % (k, r if r in kinds else 1)
            cells = []
            for c, text in enumerate(row):
                style = (head_right if t["numeric"][c] else head) if r == 0 else \
                    (right if t["numeric"][c] else cell)
                cells.append('<table:table-cell table:style-name="%s" office:value-type="string"><text:p '
                             'text:style-name="%s">%s</text:p></table:table-cell>' % (cell_style, style, escape(text)))
            out.append("<table:table-row>%s</table:table-row>" % "".join(cells))
            self.items.append({"kind": "body", "text": " ".join(c for c in row if c)})
            deepest = max(len(simpleSplit(c or "x", rl_font(self.p["font"], r == 0), self.p["size"] - 0.5, width))
                          for c in row)
            height += deepest * (self.p["size"] - 0.5) * LEADING[self.p["font"]] + 0.2 * CM
        out.append("</table:table>")
        self.body.append("".join(out))
        self.grow(height + self.p["size"] * 0.6)

    def boxed(self, texts, styles):
        """Paragraphs in a ruled box across the measure (an abstract)."""
        for text, style in zip(texts, styles):
            xml, *rest = self.styles[style]
            key = style + "Box"
            if key not in self.styles:
                self.styles[key] = (xml.replace('style:name="%s"' % style, 'style:name="%s"' % key).replace(
                    "<style:paragraph-properties ", '<style:paragraph-properties fo:border="0.5pt solid #000000" '
                    'fo:padding="0.2cm" style:join-border="true" '), *rest)
            self.para(text, key)
        self.grow(0.5 * CM)

    def section(self, build, columns, gutter, rule=False, widths=None, balance=True):
        """Content that build() adds set in columns (one when the document is flat): widths are
        relative column widths, gutter in cm."""
        if self.flat or columns == 1:
            build()
            return
        start = len(self.body)
        widths = widths or [1] * columns
        outer = self.stack[-1][1][self.column()]
        inner = outer - gutter * CM * (columns - 1)
        self.stack.append([[0.0], [inner * w / sum(widths) for w in widths], False])
        build()
        heights, _, broken = self.stack.pop()
        self.grow(max(heights) if broken or not balance else sum(heights) / columns + self.p["size"] * 1.2)
        inner_xml = "".join(self.body[start:])
        del self.body[start:]
        name = "Sect%d" % len(self.styles)
        cols = "".join('<style:column style:rel-width="%d*" fo:start-indent="%.3fcm" fo:end-indent="%.3fcm"/>'
                       % (w * 1000, 0 if i == 0 else gutter / 2, 0 if i == columns - 1 else gutter / 2)
                       for i, w in enumerate(widths))
        sep = ('<style:column-sep style:width="0.5pt" style:color="#000000" style:height="100%" '
               'style:vertical-align="top"/>' if rule else "")
        self.styles[name] = ('<style:style style:name="%s" style:family="section"><style:section-properties%s>'
                             '<style:columns fo:column-count="%d" fo:column-gap="%.2fcm">%s%s</style:columns>'
                             '</style:section-properties></style:style>'
                             % (name, "" if balance else ' text:dont-balance-text-columns="true"', columns, gutter,
                                sep, cols), None, 0, False, False, 0)
        self.body.append('<text:section text:name="%s" text:style-name="%s">%s</text:section>'
                         % (name, name, inner_xml))

    def figure_on_page(self, page, height_cm, caption):
        """A picture with its caption under it across the measure at the top of a page (two frames
        anchored to the page), read after that page's running header."""
        data = base64.b64encode(png(64, 30)).decode()
        caption_style = self.style("Caption", -1, italic=True, align="center")
        width = self.width / CM
        self.styles["FigureFrame"] = (
            '<style:style style:name="FigureFrame" style:family="graphic"><style:graphic-properties style:wrap="none" '
            'fo:margin-bottom="0.3cm" draw:fill="none" draw:stroke="none" fo:padding="0cm" fo:border="none" '
            'style:vertical-pos="from-top" style:vertical-rel="page-content" style:horizontal-pos="center" '
            'style:horizontal-rel="page-content"/></style:style>', None, 0, False, False, 0)
        caption_height = 2 * (self.p["size"] - 1) * LEADING[self.p["font"]] / CM + 0.1
        self.frames.append(
            '<draw:frame draw:style-name="FigureFrame" draw:name="Figure" text:anchor-type="page" '
            'text:anchor-page-number="%d" svg:y="0cm" svg:width="%.2fcm" svg:height="%.2fcm" draw:z-index="0">'
            '<draw:image><office:binary-data>%s</office:binary-data></draw:image></draw:frame>'
            '<draw:frame draw:style-name="FigureFrame" draw:name="Caption" text:anchor-type="page" '
            'text:anchor-page-number="%d" svg:y="%.2fcm" svg:width="%.2fcm" svg:height="%.2fcm" draw:z-index="1">'
            '<draw:text-box><text:p text:style-name="%s">%s</text:p></draw:text-box></draw:frame>'
            % (page, width * 0.7, height_cm, data, page, height_cm + 0.15, width, caption_height, caption_style,
               escape(caption)))
        self.items.append({"kind": "pagetop", "page": page, "text": caption})
        self.grow(height_cm * CM + 2 * self.p["size"] + 0.4 * CM)

    # -- the file
    def fodt(self):
        p = self.p
        faces = {p["font"], "Liberation Sans"}
        decls = "".join('<style:font-face style:name="%s" svg:font-family="\'%s\'" style:font-family-generic="%s"/>'
                        % (f, f, GENERIC[f]) for f in sorted(faces))
        lists = ('<text:list-style style:name="Bullets"><text:list-level-style-bullet text:level="1" '
                 'text:bullet-char="\u2022"><style:list-level-properties text:list-level-position-and-space-mode='
                 '"label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" '
                 'text:list-tab-stop-position="0.5cm" fo:text-indent="-0.5cm" fo:margin-left="0.5cm"/>'
                 '</style:list-level-properties></text:list-level-style-bullet></text:list-style>'
                 '<text:list-style style:name="Numbers"><text:list-level-style-number text:level="1" '
                 'style:num-suffix="." style:num-format="1"><style:list-level-properties '
                 'text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment '
                 'text:label-followed-by="listtab" text:list-tab-stop-position="0.6cm" fo:text-indent="-0.6cm" '
                 'fo:margin-left="0.6cm"/></style:list-level-properties></text:list-level-style-number>'
                 '</text:list-style>')
        band = self.style("Band", -1, below=0, extra='<style:tab-stops><style:tab-stop style:position="%.2fcm" '
                          'style:type="right"/></style:tab-stops>' % (self.width / CM))
        layout = ('<style:page-layout style:name="Page"><style:page-layout-properties fo:page-width="%scm" '
                  'fo:page-height="%scm" fo:margin-top="%scm" fo:margin-bottom="%scm" fo:margin-left="%scm" '
                  'fo:margin-right="%scm"/><style:header-style><style:header-footer-properties fo:min-height="0cm" '
                  'fo:margin-bottom="0.4cm"/></style:header-style><style:footer-style><style:header-footer-properties '
                  'fo:min-height="0cm" fo:margin-top="0.4cm"/></style:footer-style></style:page-layout>'
                  % (self.page_w, self.page_h, p["margin"], p["margin"], p["margin"], p["margin"]))
        header = footer = ""
        if self.header:
            header = '<style:header><text:p text:style-name="%s">%s<text:tab/>%s</text:p></style:header>' % (
                band, escape(self.header[0]), escape(self.header[1]))
        if self.footer:
            footer = ('<style:footer><text:p text:style-name="%s">%s<text:page-number text:select-page="current">1'
                      '</text:page-number></text:p></style:footer>' % (band, escape(self.footer)))
        masters = ('<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="Page">%s%s'
                   '</style:master-page></office:master-styles>' % (header, footer))
        styles = "".join(s[0] for s in self.styles.values())
        frames = "".join(self.frames)
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.2" '
                'office:mimetype="application/vnd.oasis.opendocument.text"><office:font-face-decls>%s'
                '</office:font-face-decls><office:automatic-styles>%s%s%s</office:automatic-styles>%s<office:body>'
                '<office:text>%s%s</office:text></office:body></office:document>\n'
                % (NS, decls, lists, styles, layout, masters, frames, "".join(self.body)))


NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')


def column_width(p, columns, gutter=None):
    """The width of one of columns equal columns of the page p describes, in points."""
    gutter = p["gutter"] if gutter is None else gutter
    return ((PAGES[p["paper"]][0] - 2 * p["margin"] - gutter * (columns - 1)) / columns) * CM


def fitting(text_words, face, size, width, bold=True):
    """The longest head of the words that fits one line of width points."""
    while len(text_words) > 1 and pdfmetrics.stringWidth(" ".join(text_words), rl_font(face, bold), size) > width:
        text_words = text_words[:-1]
    return " ".join(text_words)


# ---------------------------------------------------------------- the patterns set by LibreOffice

def table_under_columns(rng):
    p = common(rng)
    p.update(columns=rng.choice((2, 2, 3)), wide_first=rng.random() < 0.25, justify=True,
             paragraphs=[rng.randint(30, 90) for _ in range(rng.randint(3, 6))],
             between=rng.randint(20, 50) if rng.random() < 0.4 else 0, head_words=rng.randint(1, 4),
             table=table_params(rng))
    return p


def build_table_under_columns(d, w, p):
    d.para(w.title(p["head_words"]), d.heading_style(1))
    d.section(lambda: [d.para(w.text(d.n(n))) for n in p["paragraphs"]], p["columns"], p["gutter"], p["rule"],
              [2] + [1] * (p["columns"] - 1) if p["wide_first"] else None)
    if p["between"]:
        d.para(w.text(d.n(p["between"])))
    d.para(w.title(w.rng.randint(1, 4)), d.heading_style(2))
    d.table(table_rows(w, p["table"]), p["table"])


def sections_one_heading(rng):
    p = common(rng)
    p.update(paragraphs=[[rng.randint(35, 90) for _ in range(3)] for _ in range(2)], head_words=rng.randint(1, 4),
             sub_words=rng.randint(2, 3))
    return p


def build_sections_one_heading(d, w, p):
    d.para(w.title(p["head_words"]), d.heading_style(1))
    face = p["font"] if p["heading_font"] == "same" else p["heading_font"]
    for i, counts in enumerate(p["paragraphs"]):
        if i:
            # Short enough to stay clear of the right column.
            d.para(fitting(w.title(p["sub_words"]).split(), face, p["size"] + 2, column_width(p, 2) * 0.8),
                   d.heading_style(2))
        d.section(lambda: [d.para(w.text(d.n(n))) for n in counts], 2, p["gutter"], p["rule"])


def uneven_table(rng):
    p = common(rng)
    left = rng.randint(2, 3)
    p.update(left=[rng.randint(20, 45) for _ in range(left)],
             right=[rng.randint(40, 75) for _ in range(left + rng.randint(1, 2))], title=rng.random() < 0.6,
             head_words=rng.randint(1, 4), table=table_params(rng, rows=(3, 9)), closing=rng.randint(25, 60))
    return p


def build_uneven_table(d, w, p):
    if p["title"]:
        d.para(w.title(w.rng.randint(1, 4)), d.heading_style(1))

    def columns():
        for n in p["left"]:
            d.para(w.text(d.n(n)))
        for i, n in enumerate(p["right"]):
            d.para(w.text(d.n(n)), brk=i == 0)
    d.section(columns, 2, p["gutter"], p["rule"])
    d.para(w.title(p["head_words"]), d.heading_style(2))
    d.table(table_rows(w, p["table"]), p["table"])
    d.para(w.text(d.n(p["closing"])))


def list_opens_column(rng):
    p = common(rng)
    p.update(gutter=round(rng.uniform(0.3, 0.6), 2), title=rng.random() < 0.5,
             before=[rng.randint(35, 80) for _ in range(rng.randint(2, 3))], picture=rng.random() < 0.4,
             items=[rng.randint(5, 18) for _ in range(rng.randint(3, 6))], numbered=rng.random() < 0.5,
             after=[rng.randint(30, 70) for _ in range(rng.randint(1, 3))])
    return p


def build_list_opens_column(d, w, p):
    if p["title"]:
        d.para(w.title(w.rng.randint(1, 4)), d.heading_style(1))

    def columns():
        for n in p["before"]:
            d.para(w.text(d.n(n)))
        if p["picture"]:
            d.picture(5, 3, "Figure 1. " + w.text(w.rng.randint(4, 10)))
        d.listing([w.text(n) for n in p["items"]], p["numbered"], brk=True)
        for n in p["after"]:
            d.para(w.text(d.n(n)))
    d.section(columns, 2, p["gutter"], p["rule"])


def stories_side_by_side(rng):
    p = common(rng)
    stories = 3 if rng.random() < 0.35 else 2
    p.update(stories=[{"headline": (rng.randint(2, 3), rng.randint(2, 3)), "standfirst": rng.randint(10, 25),
                       "paragraphs": [rng.randint(30, 70) for _ in range(rng.randint(2, 5))]} for _ in range(stories)],
             nameplate=rng.random() < 0.4, headline_size=rng.choice((5, 6, 7, 8)))
    return p


def build_stories_side_by_side(d, w, p):
    if p["nameplate"]:
        d.para(w.title(w.rng.randint(1, 3)), d.style("Nameplate", 10, bold=True, align="center"))
    count = len(p["stories"])
    width = column_width(p, count) - 2
    face = p["font"] if p["heading_font"] == "same" else p["heading_font"]
    headline = d.style("Headline", p["headline_size"], bold=True, keep=True, align="start",
                       face=None if p["heading_font"] == "same" else p["heading_font"])
    standfirst = d.style("Standfirst", 1, italic=True, align="start", below=p["size"] * 0.8)

    def columns():
        for i, s in enumerate(p["stories"]):
            parts = [fitting(w.title(k).split(), face, p["size"] + p["headline_size"], width) for k in s["headline"]]
            d.lined(parts, headline, brk=i > 0)
            d.para(w.text(d.n(s["standfirst"])), standfirst)
            for n in s["paragraphs"]:
                d.para(w.text(d.n(n)))
    d.section(columns, count, p["gutter"], p["rule"], balance=False)


def contents_and_prices(rng):
    p = common(rng)
    p.update(entries=rng.randint(14, 34), prices=rng.randint(12, 30), price_leader=rng.random() < 0.5,
             head_words=rng.randint(1, 3), price_words=rng.randint(1, 4))
    return p


def build_contents_and_prices(d, w, p):
    r = w.rng
    width = column_width(p, 2) * 0.7  # entries of one line, room left for the leader and the figure
    d.para(w.title(p["head_words"]), d.heading_style(1))

    def contents():
        page = r.randint(2, 5)
        for _ in range(p["entries"]):
            d.tabbed(fitting(w.title(r.randint(2, 6)).split(), p["font"], p["size"], width, False), str(page), True)
            page += r.randint(1, 12)
    d.section(contents, 2, p["gutter"], p["rule"])
    d.para(w.title(p["price_words"]), d.heading_style(1))

    def prices():
        for _ in range(p["prices"]):
            price = w.figure() if r.random() < 0.3 else "%d.%02d" % (r.randint(1, 480), r.choice((0, 50, 95, 25)))
            w.used.add(price)
            d.tabbed(fitting(w.title(r.randint(1, 4)).split(), p["font"], p["size"], width, False), price,
                     p["price_leader"])
    d.section(prices, 2, p["gutter"], p["rule"])


def paper(rng):
    p = common(rng, sizes=(9, 10.5))
    p.update(gutter=round(rng.uniform(0.5, 0.9), 2), rule=rng.random() < 0.2, header=rng.random() < 0.6,
             boxed=rng.random() < 0.4, authors=rng.randint(2, 4), abstract=rng.randint(70, 140),
             title_words=rng.randint(4, 9), figure=round(rng.uniform(4, 6.5), 1),
             table=table_params(rng, cols=(3, 3), rows=(3, 5), rulings=("grid", "rows", "report")),
             lengths=[rng.randint(50, 130) for _ in range(40)], list_items=rng.randint(3, 5))
    return p


def build_paper(d, w, p):
    r = w.rng
    title = w.title(p["title_words"])
    authors = [w.fresh().capitalize() + " " + w.fresh().capitalize() for _ in range(p["authors"])]
    if p["header"]:
        d.header = (" ".join(title.split()[:3]), authors[0].split()[1] + " et al.")
    d.footer = "Page "
    d.para(title, d.style("Title", 7, bold=True, align="center", below=p["size"]))
    d.para(", ".join(authors), d.style("Authors", 1, align="center", below=p["size"]))
    d.para("Abstract", d.style("Label", 0, bold=True, align="start", keep=True, below=2))
    abstract = d.style("Abstract", -0.5, align="justify", below=p["size"])
    if p["boxed"]:
        d.boxed([w.text(p["abstract"])], [abstract])
    else:
        d.para(w.text(p["abstract"]), abstract)
    first_page = 2 * (d.height - d.estimate() - 3 * p["size"])  # the footnote at the page's foot
    target = 2 * (d.height - d.estimate()) + 2 * (d.height - p["figure"] * CM - 3 * p["size"]) * 0.7
    d.figure_on_page(2, p["figure"], "Figure 1. " + w.text(r.randint(6, 14)))
    state = {"table": False}

    def heading(k):
        d.para("%d %s" % (k, w.title(r.randint(1, 4))), d.heading_style(2))

    def paragraph(k, i, text):
        if k == 1 and i == 1:
            d.noted(text, w.text(r.randint(8, 20)))
        else:
            d.para(text)
        if k == 2 and i == 0:
            d.listing([w.text(r.randint(5, 14)) for _ in range(p["list_items"])], False)
        # The table goes early into the left column of the second page.
        if not state["table"] and (p.get("table_after") == (k, i) or
                                   "table_after" not in p and sum(d.stack[-1][0]) > first_page + 4 * p["size"]):
            state["table"] = True
            p["table_after"] = (k, i)
            d.para("Table 1. " + w.title(r.randint(2, 5)), d.style("Caption", -1, italic=True, align="center"))
            d.table(table_rows(w, p["table"]), p["table"])
    d.section(lambda: running_text(d, w, p, target, heading, paragraph), 2, p["gutter"], p["rule"])
    p.setdefault("table_after", None)


def running_text(d, w, p, target, heading, paragraph):
    """Sections of two to four paragraphs, each opened by heading(k), until the columns hold target
    points; the count is kept in p, so that the control replays the same words. paragraph(k, i, text)
    sets the i-th paragraph of section k, and may close the section."""
    r = w.rng
    lengths = iter(p["lengths"])
    count = p.get("paragraphs")
    k = i = n = 0
    per = r.randint(2, 4)
    while sum(d.stack[-1][0]) < target if count is None else n < count:
        if i == 0:
            k += 1
            heading(k)
        new_section = paragraph(k, i, w.text(next(lengths)))
        n, i = n + 1, i + 1
        if i == per or new_section:
            i, per = 0, r.randint(2, 4)
    p["paragraphs"] = n


def long_columns(rng):
    preset = rng.choice((None, None, None, ("Letter", "Carlito", 9), ("A4", "DejaVu Sans", 8)))
    p = common(rng, sizes=(8, 10))
    if preset:
        p.update(paper=preset[0], font=preset[1], size=preset[2])
    p.update(columns=rng.choice((2, 2, 3)) if p["size"] <= 9.5 else 2,
             lead=rng.randint(30, 60) if rng.random() < 0.5 else 0, header=rng.random() < 0.3,
             lengths=[rng.randint(40, 120) for _ in range(80)], list_items=rng.randint(4, 7))
    # Which column foot the list runs across, and which one a heading is left at (none: headings
    # keep with their paragraph); the last column of the first page runs on to the second.
    feet = rng.sample(range(1, p["columns"] + 1), 2)
    p.update(list_foot=feet[0], heading_foot=feet[1] if rng.random() < 0.5 else 0)
    return p


def build_long_columns(d, w, p):
    r = w.rng
    title = w.title(r.randint(2, 5))
    if p["header"]:
        d.header = (w.title(r.randint(1, 3)), w.title(r.randint(1, 2)))
    d.footer = "Page "
    d.para(title, d.heading_style(1))
    if p["lead"]:
        d.para(w.text(p["lead"]), d.style("Lead", 1, italic=True, align="start"))
    column = d.height - d.estimate()
    target = p["columns"] * column + p["columns"] * d.height * 0.55
    line = p["size"] * LEADING[p["font"]]
    state = {"n": 0, "foot": False}

    def heading(k):
        if k > 1:
            d.para(w.title(r.randint(1, 4)), d.heading_style(2, keep=not state["foot"]))
            state["foot"] = False

    def cut(text, room):
        """The head of text that ends room points down, as its own paragraph (None when too little fits)."""
        words = text.split()
        for m in range(len(words), 5, -1):
            head = " ".join(words[:m]).rstrip(",.") + "."
            if d.lines(head, d.body_style()) * line + p["size"] * 0.4 <= room:
                return m
        return 0

    def paragraph(k, i, text):
        n = state["n"]
        state["n"] += 1
        filled = sum(d.stack[-1][0])
        length = d.lines(text, d.body_style()) * line + p["size"] * 0.4
        if "list_after" not in p and filled + length > p["list_foot"] * column - 2 * line:
            # The paragraph stops three lines above the column's foot and the list runs on into the next.
            p["list_after"] = (n, cut(text, p["list_foot"] * column - 3 * line - filled))
        if p["heading_foot"] and "heading_after" not in p and filled + length > p["heading_foot"] * column - line:
            # Room for the heading under the paragraph and less than a line after it.
            heading = p["size"] * 0.9 + (p["size"] + 2) * LEADING[p["font"]]
            p["heading_after"] = (n, cut(text, p["heading_foot"] * column - heading - 0.6 * line - filled))
        for key in ("list_after", "heading_after"):
            if p.get(key) and p[key][0] == n and p[key][1]:
                text = " ".join(text.split()[:p[key][1]]).rstrip(",.") + "."
        if p.get("list_after") and p["list_after"] == (n, 0):
            d.listing([w.text(r.randint(6, 20)) for _ in range(p["list_items"])], False)
        d.para(text)
        if p.get("list_after") and p["list_after"][0] == n and p["list_after"][1]:
            d.listing([w.text(r.randint(6, 20)) for _ in range(p["list_items"])], False)
        if p.get("heading_after") and p["heading_after"][0] == n:
            state["foot"] = True
            return True
        return False
    d.section(lambda: running_text(d, w, p, target, heading, paragraph), p["columns"], p["gutter"], p["rule"])
    p.setdefault("list_after", None)
    p.setdefault("heading_after", None)


def column_sections(rng):
    p = common(rng)
    p.update(head_words=rng.randint(1, 4), intro=rng.randint(25, 60),
             two=[rng.randint(30, 70) for _ in range(rng.randint(2, 4))], table=table_params(
                 rng, rows=(3, 8), rulings=("grid",)), three=[rng.randint(25, 55) for _ in range(5)],
             closing=rng.randint(20, 50))
    return p


def build_column_sections(d, w, p):
    r = w.rng
    d.para(w.title(p["head_words"]), d.heading_style(1))
    d.para(w.text(d.n(p["intro"])))
    d.section(lambda: [d.para(w.text(d.n(n))) for n in p["two"]], 2, p["gutter"], p["rule"])
    d.para(w.title(r.randint(1, 4)), d.heading_style(2))
    d.table(table_rows(w, p["table"]), p["table"])

    def three():
        d.para(w.title(r.randint(1, 3)), d.heading_style(3))
        for n in p["three"]:
            d.para(w.text(d.n(n)))
    d.section(three, 3, p["gutter"], p["rule"])
    d.para(w.text(d.n(p["closing"])))


def report(rng):
    p = common(rng, sizes=(9, 11))
    p.update(title_words=rng.randint(2, 6), opening=rng.randint(50, 100), head_words=rng.randint(1, 4),
             noted=rng.randint(30, 70), note=rng.randint(8, 20), items=[rng.randint(6, 16) for _ in range(3)],
             table=table_params(rng, cols=(3, 5), rows=(3, 5), rulings=("grid", "rows", "report")),
             table_at=rng.choice(("after-list", "after-list", "before-list", "after-noted")),
             columns=rng.choice((2, 2, 3)), per_column=rng.randint(2, 3), broken=rng.random() < 0.5,
             column_paragraphs=[rng.randint(50, 120) for _ in range(9)], figure=round(rng.uniform(2.5, 5), 1),
             caption=rng.randint(4, 12), drop_lines=rng.choice((2, 3, 3, 4)))
    p["table"]["numeric"] = [False] + [True] * (p["table"]["columns"] - 1)
    return p


def build_report(d, w, p):
    """A report: a title, a paragraph opening with a capital dropped over two to four lines, a heading,
    a paragraph with a footnote, a numbered list of three items and a ruled table of figures set flush
    right (the table before the list, after it or right after the noted paragraph), then a section in
    columns, a picture across the measure and its caption."""
    r = w.rng
    d.para(w.title(p["title_words"]), d.style("Title", 7, bold=True, align="center", below=p["size"]))
    drop = d.style("DropCap", extra='<style:drop-cap style:lines="%d" style:length="1" style:distance="0.1cm"/>'
                   % p["drop_lines"],
                   align="justify" if p["justify"] else "start")
    d.para(w.text(d.n(p["opening"])), drop)
    d.grow(p["size"] * 1.5)
    d.para(w.title(p["head_words"]), d.heading_style(2))
    d.noted(w.text(d.n(p["noted"])), w.text(p["note"]))

    def table():
        d.table(table_rows(w, p["table"]), p["table"])
    if p["table_at"] == "after-noted":
        table()
    if p["table_at"] == "before-list":
        table()
    d.listing([w.text(n) for n in p["items"]], True)
    if p["table_at"] == "after-list":
        table()
    count = p["columns"] * p["per_column"]

    def columns():
        for i, n in enumerate(p["column_paragraphs"][:count]):
            d.para(w.text(d.n(n)), brk=p["broken"] and i and i % p["per_column"] == 0)
    d.section(columns, p["columns"], p["gutter"], p["rule"], balance=not p["broken"])
    d.picture(p["figure"] * 1.6, p["figure"], "Figure 1. " + w.text(p["caption"]))

# ---------------------------------------------------------------- the patterns set by reportlab

class Rl:
    """A reportlab page of frames: the story, the paragraphs in reading order, the tables. flat sets
    the whole story in one frame under the title."""

    def __init__(self, p, flat=False, scale=1.0):
        register_fonts()
        self.p, self.flat, self.scale = p, flat, scale
        self.story, self.items, self.tables = [], [], []
        self.page_w, self.page_h = (v * CM for v in PAGES[p["paper"]])
        self.margin = p["margin"] * CM
        self.width = self.page_w - 2 * self.margin
        size, face = p["size"], p["font"]
        lead = size * LEADING[face] * 1.05
        self.head_face = head_face = face if p["heading_font"] == "same" else p["heading_font"]
        self.body = ParagraphStyle("body", fontName=rl_font(face), fontSize=size, leading=lead, spaceAfter=size * 0.5,
                                   alignment=TA_JUSTIFY if p["justify"] else TA_LEFT)
        self.head = ParagraphStyle("head", fontName=rl_font(head_face, True), fontSize=size + 2,
                                   leading=(size + 2) * 1.2, spaceBefore=size * 0.3, spaceAfter=size * 0.4,
                                   keepWithNext=1)
        self.title = ParagraphStyle("title", parent=self.head, fontSize=size + 7, leading=(size + 7) * 1.2)
        self.cell = ParagraphStyle("cell", fontName=rl_font(face), fontSize=size - 0.5, leading=(size - 0.5) * 1.2)
        self.cell_right = ParagraphStyle("cellr", parent=self.cell, alignment=TA_RIGHT)
        self.cell_head = ParagraphStyle("cellh", parent=self.cell, fontName=rl_font(face, True))
        self.cell_head_right = ParagraphStyle("cellhr", parent=self.cell_head, alignment=TA_RIGHT)

    def n(self, count):
        return max(6, int(round(count * self.scale)))

    def one_line(self, title):
        """As much of title as its frame holds on one line."""
        return fitting(title.split(), self.head_face, self.p["size"] + 7, self.width)

    def para(self, text, style=None):
        self.story.append(Paragraph(escape(text), style or self.body))
        self.items.append({"kind": "body", "text": text})

    def table(self, rows, t, width):
        self.tables.append(rows)
        styles = [("VALIGN", (0, 0), (-1, -1), "TOP"), ("TOPPADDING", (0, 0), (-1, -1), 2),
                  ("BOTTOMPADDING", (0, 0), (-1, -1), 3)]
        last = len(rows) - 1
        styles += {"grid": [("GRID", (0, 0), (-1, -1), 0.5, colors.black)],
                   "rows": [("LINEABOVE", (0, 0), (-1, 0), 0.5, colors.black),
                            ("LINEBELOW", (0, 0), (-1, -1), 0.5, colors.black)],
                   "report": [("LINEABOVE", (0, 0), (-1, 0), 1, colors.black),
                              ("LINEBELOW", (0, 0), (-1, 0), 0.5, colors.black),
                              ("LINEBELOW", (0, last), (-1, last), 1, colors.black)],
                   "none": []}[t["ruling"]]
        cells = [[Paragraph(escape(c), (self.cell_head_right if t["numeric"][k] else self.cell_head) if r == 0 else
                            (self.cell_right if t["numeric"][k] else self.cell)) for k, c in enumerate(row)]
                 for r, row in enumerate(rows)]
        table = Table(cells, colWidths=[width / len(rows[0])] * len(rows[0]), style=TableStyle(styles))
        self.story += [table, Spacer(1, self.p["size"] * 0.6)]
        self.items += [{"kind": "body", "text": " ".join(c for c in row if c)} for row in rows]

    def frame_break(self):
        if not self.flat:
            self.story.append(FrameBreak())

    def height(self, flowables, width):
        total = 0
        for f in flowables:
            if isinstance(f, ActionFlowable):
                continue
            total += f.wrap(width, 1e6)[1] + f.getSpaceBefore() + f.getSpaceAfter()
        return total

    def build(self, path, frames, rules=(), later=()):
        """frames: (x, y, width, height) in points from the page's lower left; rules: vertical lines
        (x, bottom, top) drawn on every page; later: (frames, rules) of the pages after the first,
        which the story asks for by NextPageTemplate("p1"), "p2"..."""
        if self.flat:
            top = frames[0]
            frames = [top, (self.margin, self.margin, self.width, top[1] - self.margin)]
            rules = ()

        doc = BaseDocTemplate(path, pagesize=(self.page_w, self.page_h), leftMargin=self.margin,
                              rightMargin=self.margin, topMargin=self.margin, bottomMargin=self.margin,
                              title="", author="")
        def template(name, frames, rules):
            def on_page(canvas, doc):
                canvas.setLineWidth(0.5)
                for x, bottom, top in rules:
                    canvas.line(x, bottom, x, top)
            return PageTemplate(id=name, onPage=on_page, frames=[
                Frame(x, y, w, h, leftPadding=0, rightPadding=0, topPadding=0, bottomPadding=0, id="f%d" % i)
                for i, (x, y, w, h) in enumerate(frames)])
        first = template("page", frames, rules)
        if self.flat and later:
            # The pages after the first hold the whole measure from margin to margin.
            first.autoNextPageTemplate = "p1"
            later = [([(self.margin, self.margin, self.width, self.page_h - 2 * self.margin)], ())]
        doc.addPageTemplates([first] + [template("p%d" % (i + 1), f, r) for i, (f, r) in enumerate(later)])
        doc.build(list(self.story))


def frames_subheadings(rng):
    p = common(rng)
    p.update(frames=rng.choice((2, 3, 3, 3, 4)) if p["size"] <= 9.5 else rng.choice((2, 3)),
             flow=rng.random() < 0.5, title=rng.randint(2, 6) if rng.random() < 0.7 else 0)
    p["sections"] = [{"head": rng.randint(1, 4), "paragraphs": [rng.randint(40, 110) for _ in range(rng.randint(2, 4))],
                      "last": rng.randint(3, 6)} for _ in range(p["frames"])]
    return p


def frame_layout(d, p, top, count, bottom=None):
    """count column frames from top down to bottom (the bottom margin), and the rules between them."""
    bottom = d.margin if bottom is None else bottom
    gutter = p["gutter"] * CM
    width = (d.width - gutter * (count - 1)) / count
    frames = [(d.margin + i * (width + gutter), bottom, width, top - bottom) for i in range(count)]
    rules = [(d.margin + i * (width + gutter) - gutter / 2, bottom, top) for i in range(1, count)] \
        if p["rule"] else []
    return frames, rules, width


def build_frames_subheadings(d, w, p, path=None):
    """Each frame opens with a subheading and ends with a one-line paragraph; when p["flow"] the
    sections run on from frame to frame, else each fits its own frame."""
    title_height = (p["size"] + 7) * 1.2 + 0.5 * CM if p["title"] else 0
    top = d.page_h - d.margin - title_height
    frames, rules, width = frame_layout(d, p, top, p["frames"])
    if p["title"]:
        d.para(d.one_line(w.title(p["title"])), d.title)
    d.frame_break()
    last_style = ParagraphStyle("last", parent=d.body, alignment=TA_LEFT)
    for i, s in enumerate(p["sections"]):
        start = len(d.story)
        d.para(w.title(s["head"]), d.head)
        for n in s["paragraphs"]:
            d.para(w.text(d.n(n)))
        d.para(fitting(w.text(s["last"]).split(), p["font"], p["size"], width * 0.9, False), last_style)
        if not p["flow"] and i < len(p["sections"]) - 1:
            d.frame_break()
        d.fits = getattr(d, "fits", True) and (p["flow"] or d.height(d.story[start:], width) <= top - d.margin)
    if p["flow"]:
        d.fits = d.height(d.story, width) <= (top - d.margin) * p["frames"] * 0.88
    if path:
        d.build(path, [(d.margin, top, d.width, title_height)] + frames, rules)


def frames_table(rng):
    p = common(rng)
    p.update(run=rng.random() < 0.5, title=rng.randint(2, 6), left_head=rng.randint(1, 4),
             left_table=table_params(rng, cols=(3, 3), rows=(3, 6), rulings=("grid",)),
             left=[rng.randint(30, 70) for _ in range(rng.randint(1, 3))],
             right=[rng.randint(40, 90) for _ in range(rng.randint(2, 4))],
             bottom_head=rng.randint(1, 4), bottom_table=table_params(rng, rows=(3, 8)))
    return p


def build_frames_table(d, w, p, path=None):
    """A title frame, two column frames (a ruled table under a heading in the left one; a paragraph
    running from the first into the second when p["run"]) and a full-width frame with a heading and
    a table below them."""
    title_height = (p["size"] + 7) * 1.2 + 0.5 * CM
    d.para(d.one_line(w.title(p["title"])), d.title)
    d.frame_break()
    gutter = p["gutter"] * CM
    column = (d.width - gutter) / 2
    start = len(d.story)
    d.para(w.title(p["left_head"]), d.head)
    d.table(table_rows(w, p["left_table"]), p["left_table"], column)
    for n in p["left"]:
        d.para(w.text(d.n(n)))
    left = d.story[start:]
    if p["run"]:
        # Set once the frames are known: long enough to run four lines into the second frame.
        run_words, run_story, run_item = w.text(300).split(), len(d.story), len(d.items)
        d.para("")
    else:
        d.frame_break()
    start_right = len(d.story)
    for n in p["right"]:
        d.para(w.text(d.n(n)))
    right = d.story[start_right:]
    d.frame_break()
    start_bottom = len(d.story)
    d.para(w.title(p["bottom_head"]), d.head)
    d.table(table_rows(w, p["bottom_table"]), p["bottom_table"], d.width)
    bottom_height = d.height(d.story[start_bottom:], d.width) + 0.3 * CM
    top = d.page_h - d.margin - title_height
    columns_bottom = d.margin + bottom_height
    frames, rules, _ = frame_layout(d, p, top, 2, columns_bottom)
    space = top - columns_bottom
    if p["run"]:
        room = space - d.height(left, column) + 4 * d.body.leading
        m = 10
        while m < len(run_words) and Paragraph(" ".join(run_words[:m]), d.body).wrap(column, 1e6)[1] < room:
            m += 5
        d.items[run_item]["text"] = " ".join(run_words[:m]).rstrip(",.") + "."
        d.story[run_story] = Paragraph(escape(d.items[run_item]["text"]), d.body)
        d.fits = d.height(d.story[start:start_bottom], column) <= space * 1.85 and \
            d.height(left, column) < space * 0.8
    else:
        d.fits = d.height(left, column) <= space * 0.98 and d.height(right, column) <= space * 0.98
    if path:
        d.build(path, [(d.margin, top, d.width, title_height)] + frames +
                [(d.margin, d.margin, d.width, bottom_height)], rules)


def frames_pages(rng):
    p = common(rng)
    p.update(pages=[rng.choice((2, 3)) for _ in range(3)], title=rng.randint(2, 6))
    frames = sum(p["pages"])
    p["table_in"] = rng.randrange(frames)
    page = next(i for i in range(3) if sum(p["pages"][:i + 1]) > p["table_in"])
    # Three columns of a frame a third of the measure wide keep short words whole.
    p["table"] = table_params(rng, cols=(2, 3) if p["pages"][page] == 3 else (3, 4), rows=(3, 6),
                              rulings=("grid", "rows", "report"))
    p["frames"] = [{"head": rng.randint(1, 4), "paragraphs": [rng.randint(40, 130) for _ in range(rng.randint(1, 3))],
                    "table_first": rng.random() < 0.5} for _ in range(frames)]
    return p


def build_frames_pages(d, w, p, path=None):
    """Three pages of two or three column frames each (a title across the first page's top), each
    frame a heading and its paragraphs; one frame holds a ruled table, before or after its text."""
    title_height = (p["size"] + 7) * 1.2 + 0.5 * CM
    top_first = d.page_h - d.margin - title_height
    top = d.page_h - d.margin
    d.para(d.one_line(w.title(p["title"])), d.title)
    d.frame_break()
    d.fits = True
    k = 0
    templates = []
    for page, count in enumerate(p["pages"]):
        frames, rules, width = frame_layout(d, p, top_first if page == 0 else top, count)
        if page == 0:
            frames = [(d.margin, top_first, d.width, title_height)] + frames
        templates.append((frames, rules))
        if page + 1 < len(p["pages"]) and not d.flat:
            d.story.append(NextPageTemplate("p%d" % (page + 1)))
        for i in range(count):
            f = p["frames"][k]
            start = len(d.story)
            d.para(w.title(f["head"]), d.head)
            if k == p["table_in"] and f["table_first"]:
                d.table(table_rows(w, p["table"]), p["table"], width)
            for n in f["paragraphs"]:
                d.para(w.text(d.n(n)))
            if k == p["table_in"] and not f["table_first"]:
                d.table(table_rows(w, p["table"]), p["table"], width)
            room = (top_first if page == 0 else top) - d.margin
            d.fits = d.fits and d.height(d.story[start:], width) <= room * 0.96
            k += 1
            if page + 1 < len(p["pages"]) or i + 1 < count:
                d.frame_break()
    if path:
        d.build(path, templates[0][0], templates[0][1], templates[1:])


PATTERNS = {
    "table-under-columns": (table_under_columns, build_table_under_columns, 1),
    "sections-one-heading": (sections_one_heading, build_sections_one_heading, 1),
    "uneven-table": (uneven_table, build_uneven_table, 1),
    "list-opens-column": (list_opens_column, build_list_opens_column, 1),
    "stories-side-by-side": (stories_side_by_side, build_stories_side_by_side, 1),
    "frames-subheadings": (frames_subheadings, build_frames_subheadings, 1),
    "contents-and-prices": (contents_and_prices, build_contents_and_prices, 1),
    "paper": (paper, build_paper, 2),
    "long-columns": (long_columns, build_long_columns, 2),
    "column-sections": (column_sections, build_column_sections, 1),
    "frames-table": (frames_table, build_frames_table, 1),
    "report": (report, build_report, 2),
    "frames-pages": (frames_pages, build_frames_pages, 3),
}
REPORTLAB = ("frames-subheadings", "frames-table", "frames-pages")
# Made only when named: the fixed samples of the other patterns stay as they were.
ASKED_BY_NAME = ("report", "frames-pages")
SCALES = (1.0, 0.85, 0.72, 0.6, 0.5, 0.42, 0.35)
GROWN = (2.2, 1.9, 1.6, 1.35, 1.15)


def seeded(pattern, seed):
    return random.Random(seed ^ zlib.crc32(pattern.encode()))


# Patterns set by other producers, each in a module of its own: pattern -> (producer, module); the
# module's make(pattern, seed, outdir) sets the page and its control and returns their records.
PRODUCERS = {"pdflatex": "tex_pages", "chromium": "web_pages", "groff": "groff_pages", "libreoffice": "office_pages",
             "reportlab": "drawn_pages"}


def more_patterns():
    """pattern -> (producer, module) of the other modules; the patterns of a module without make()
    are of this file's kind (draw, build, pages) and join PATTERNS (and REPORTLAB)."""
    import importlib
    out = {}
    for producer, module in PRODUCERS.items():
        try:
            found = importlib.import_module(module)
        except ModuleNotFoundError as e:
            if e.name != module:
                raise
            continue
        out.update({pattern: (producer, module) for pattern in found.PATTERNS})
    return out


def join_patterns(more):
    """Takes the other modules' patterns of this file's kind into PATTERNS; returns the rest."""
    import importlib
    rest = {}
    for pattern, (producer, module) in more.items():
        found = importlib.import_module(module)
        if hasattr(found, "make"):
            rest[pattern] = (producer, module)
        else:
            PATTERNS[pattern] = found.PATTERNS[pattern]
            if producer == "reportlab":
                global REPORTLAB
                REPORTLAB = REPORTLAB + (pattern,)
    return rest


def make_more(pattern, seed, outdir):
    """The records of a pattern of another producer's module and its control; none (with a word on
    stderr) where the producer failed or the page came out otherwise than the pattern wants."""
    import importlib
    module = importlib.import_module(more_patterns()[pattern][1])
    try:
        return module.make(pattern, seed, outdir)
    except (RuntimeError, subprocess.SubprocessError, OSError) as e:
        print("%s seed %d left out: %s" % (pattern, seed, e), file=sys.stderr)
        return []


def make_document_or_none(pattern, seed, flat, outdir, largest=None):
    """make_document, or None (with a word on stderr) where reportlab cannot lay the words out."""
    try:
        return make_document(pattern, seed, flat, outdir, largest)
    except LayoutError as e:
        print("%s seed %d%s left out: %s" % (pattern, seed, " flat" if flat else "", e), file=sys.stderr)
        return None


def make_document(pattern, seed, flat, outdir, largest=None):
    """Builds one document (its PDF at once for reportlab, its .fodt for LibreOffice), its words
    scaled by no more than largest; returns what the reading order and the .json need."""
    draw, build, pages = PATTERNS[pattern]
    name = "%s%s-%d" % (pattern, "-flat" if flat else "", seed)
    reportlab = pattern in REPORTLAB
    scale = 1.0
    p = draw(seeded(pattern, seed))
    # The words shrink until the columns fit their pages (text that flows from frame to frame grows
    # until it fills them; the two-page patterns fill their pages paragraph by paragraph); the control
    # takes the same words.
    scales = (1.0,) if pages > 1 and not reportlab else (GROWN if p.get("flow") else ()) + SCALES
    for scale in [s for s in scales if largest is None or s <= largest]:
        trial = dict(p)
        rng = seeded(pattern, seed)
        draw(rng)
        d = (Rl if reportlab else Odt)(trial, scale=scale)
        build(d, Words(rng, p.get("nouns", False)), trial)
        if reportlab and d.fits or not reportlab and d.estimate() <= pages * d.height * 0.92:
            break
    p = trial
    rng = seeded(pattern, seed)
    draw(rng)
    d = (Rl if reportlab else Odt)(p, flat=flat, scale=scale)
    if reportlab:
        build(d, Words(rng, p.get("nouns", False)), p, os.path.join(outdir, name + ".pdf"))
    else:
        build(d, Words(rng, p.get("nouns", False)), p)
        with open(os.path.join(outdir, name + ".fodt"), "w", encoding="utf-8") as f:
            f.write(d.fodt())
    params = {k: v for k, v in p.items() if k not in ("lengths",)}
    params["scale"] = scale
    return {"name": name, "pattern": pattern + ("-flat" if flat else ""), "producer": "reportlab" if reportlab
            else "libreoffice", "seed": seed, "params": params, "items": d.items, "tables": d.tables,
            "header": getattr(d, "header", None), "footer": getattr(d, "footer", None)}


# ---------------------------------------------------------------- what was printed, page by page

def page_texts(pdf):
    """The text of each page as pdftotext reads it, leader dots taken out."""
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True, check=True).stdout
    return [LEADER_DOTS.sub(" ", page) for page in text.split("\f")[:-1]]


def reading_order(meta, pages):
    """The lines of NAME.words: on each page its running header, a figure anchored at its top, the
    body that stands on it (a paragraph that runs on to the next page split where the page ends), the
    footnotes cited on it, its footer. Which page a body word stands on is found by taking the words
    of the pages in order, each from the page where the previous one stood or a later one."""
    import collections
    bags = [collections.Counter(page.split()) for page in pages]
    for i, bag in enumerate(bags):
        bag.subtract(" ".join(meta["header"] or ()).split() + ("%s%d" % (meta["footer"], i + 1)).split()
                     if meta["footer"] is not None else " ".join(meta["header"] or ()).split())
    body = [[] for _ in pages]
    notes = [[] for _ in pages]
    current = 0
    for item in meta["items"]:
        if item["kind"] != "body":
            continue
        pieces = {}
        for token in item["text"].split():
            for i in range(current, len(bags)):
                if bags[i][token] > 0:
                    current = i
                    bags[i][token] -= 1
                    break
            pieces.setdefault(current, []).append(token)
        for i, tokens in pieces.items():
            body[i].append(" ".join(tokens))
        if "note" in item:
            # The note is printed at the foot of the page that cites it, or of a later one where
            # it did not fit there.
            wanted = collections.Counter(item["note"].split())
            page = next((i for i in range(current, len(bags)) if all(bags[i][t] >= n for t, n in wanted.items())),
                        current)
            bags[page].subtract(wanted)
            notes[page].append(item["note"])
    out = []
    for i in range(len(pages)):
        if meta["header"]:
            out.append(" ".join(meta["header"]))
        out += [item["text"] for item in meta["items"] if item["kind"] == "pagetop" and
                min(item["page"], len(pages)) == i + 1]
        out += body[i] + notes[i]
        if meta["footer"] is not None:
            out.append("%s%d" % (meta["footer"], i + 1))
    return out


def finish(meta, outdir):
    """Writes NAME.words and NAME.json from the PDF that was made."""
    pages = page_texts(os.path.join(outdir, meta["name"] + ".pdf"))
    with open(os.path.join(outdir, meta["name"] + ".words"), "w", encoding="utf-8") as f:
        f.write("\n".join(reading_order(meta, pages)) + "\n")
    record = {k: meta[k] for k in ("pattern", "producer", "seed", "params", "tables")}
    record["pages"] = len(pages)
    with open(os.path.join(outdir, meta["name"] + ".json"), "w", encoding="utf-8") as f:
        json.dump(record, f, indent=1)
        f.write("\n")


def libreoffice_pdfs(outdir, names, jobs, tries=2):
    """Has LibreOffice set NAME.fodt as NAME.pdf, in jobs processes with a profile each; a batch
    whose process fails (a first start on a new profile now and then does) is set once more."""
    if not names:
        return
    with tempfile.TemporaryDirectory() as work:
        running = []
        for k in range(min(jobs, len(names))):
            home = os.path.join(work, str(k))
            batch = [n + ".fodt" for n in names[k::jobs]]
            running.append(subprocess.Popen(
                ["soffice", "--headless", "-env:UserInstallation=file://%s/profile" % home, "--convert-to", "pdf",
                 "--outdir", outdir] + batch, cwd=outdir, env=dict(os.environ, HOME=home),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        for process in running:
            process.wait()
    missing = [n for n in names if not os.path.exists(os.path.join(outdir, n + ".pdf"))]
    if missing and tries > 1:
        libreoffice_pdfs(outdir, missing, 1, tries - 1)
    elif missing:
        sys.exit("LibreOffice made no PDF of " + " ".join(missing))


def rewrite(outdir, meta, producer):
    """NAME-producer.pdf: the PDF written again by pdftocairo or Ghostscript, with the same words."""
    source = os.path.join(outdir, meta["name"] + ".pdf")
    name = "%s-%s" % (meta["name"], producer)
    target = os.path.join(outdir, name + ".pdf")
    if producer == "cairo":
        subprocess.run(["pdftocairo", "-pdf", source, target], check=True)
    else:
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", target, source],
                       check=True, stdout=subprocess.DEVNULL)
    return dict(meta, name=name, producer=producer)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--patterns", default=",".join(p for p in PATTERNS if p not in ASKED_BY_NAME),
                        help="patterns or producers (%s) or all; by default the LibreOffice and reportlab "
                             "patterns of this file" % ", ".join(PRODUCERS))
    parser.add_argument("--seeds", default="1-10", help="A-B, both included")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    more = more_patterns()
    groups = {producer: [p for p, (made_by, _) in more.items() if made_by == producer] for producer in PRODUCERS}
    groups["libreoffice"] = [p for p in PATTERNS if p not in REPORTLAB] + groups["libreoffice"]
    groups["reportlab"] = list(REPORTLAB) + groups["reportlab"]
    groups["all"] = list(PATTERNS) + list(more)
    groups["new"] = list(more)
    more = join_patterns(more)
    patterns = []
    for name in args.patterns.split(","):
        for pattern in groups.get(name, [name]):
            if pattern not in PATTERNS and pattern not in more:
                sys.exit("no pattern %s (there are %s)" % (pattern, ", ".join(list(PATTERNS) + list(more))))
            if pattern not in patterns:
                patterns.append(pattern)
    others = [p for p in patterns if p in more]
    patterns = [p for p in patterns if p in PATTERNS]
    first, _, last = args.seeds.partition("-")
    seeds = range(int(first), int(last or first) + 1)
    os.makedirs(args.outdir, exist_ok=True)
    outdir = os.path.abspath(args.outdir)
    tasks = [(pattern, seed, flat) for pattern in patterns for seed in seeds for flat in (False, True)]
    with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
        made = [(p, s) for p in others for s in seeds]
        more_metas = pool.map(make_more, *zip(*made), [outdir] * len(made)) if made else []
        metas = [m for m in pool.map(make_document_or_none, *zip(*tasks), [outdir] * len(tasks)) if m] \
            if tasks else []
        libreoffice_pdfs(outdir, [m["name"] for m in metas if m["producer"] == "libreoffice"], args.jobs)
        # Where LibreOffice took a page more than the pattern has (the estimate fell short, or it left
        # a section unbalanced), the page and its control are made again with fewer words.
        for _ in range(3):
            redo = [m for m in metas if m["producer"] == "libreoffice" and not m["pattern"].endswith("-flat") and
                    PATTERNS[m["pattern"]][2] == 1 and m["params"]["scale"] > SCALES[-1] and
                    len(page_texts(os.path.join(outdir, m["name"] + ".pdf"))) > 1]
            if not redo:
                break
            tasks = [(m["pattern"], m["seed"], flat, outdir, SCALES[SCALES.index(m["params"]["scale"]) + 1])
                     for m in redo for flat in (False, True)]
            again = {m["name"]: m for m in pool.map(make_document_or_none, *zip(*tasks)) if m}
            libreoffice_pdfs(outdir, list(again), args.jobs)
            metas = [again.get(m["name"], m) for m in metas]
        more_metas = list(more_metas)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        # Every other seed is written again by another producer: cairo for 1, 5, 9..., Ghostscript for 3, 7...
        variants = [pool.submit(rewrite, outdir, m, "cairo" if m["seed"] % 4 == 1 else "gs") for m in metas
                    if not m["pattern"].endswith("-flat") and m["seed"] % 2 == 1]
        metas += [v.result() for v in variants]
        metas += [m for pair in more_metas for m in pair]
        list(pool.map(lambda m: finish(m, outdir), metas))
    print("%d documents in %s" % (len(metas), outdir))


if __name__ == "__main__":
    main()
