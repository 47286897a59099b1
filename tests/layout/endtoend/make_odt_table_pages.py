#!/usr/bin/python3
"""Writes flat ODT documents holding tables drawn with only some of their rules, merged cells, tables
beside text and tables in and across text columns, and appends their cells to truth.tsv.

Usage: make_odt_table_pages.py <folder>
Truth lines: 'NAME<TAB>kind<TAB>table<TAB>row<TAB>column<TAB>text' (column: the first grid column the cell
covers). kind: ruled (every cell has rules on all four sides), grid (rules between the cells only: the
outer frame is missing), narrow (the same with too few rules between columns to complete the frame: found
only in part), open (too few rules to close any cell: horizontal rules only, an outer frame
only, a rule under the header only)."""
import os
import sys
from xml.sax.saxutils import escape

WORDS = ["amber", "basil", "clover", "dill", "fennel", "garlic", "hyssop", "indigo", "jasmine", "kelp",
         "lovage", "mint", "nutmeg", "oregano", "parsley", "quinoa", "radish", "sage", "tarragon", "violet"]

PROSE = ("Field notes were gathered every morning along the northern hedge, where the soil stays damp "
         "well into summer and the light arrives late over the ridge. ")

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')

LINE = "0.5pt solid #000000"


def border_style(top, bottom, left, right):
    return "B%d%d%d%d" % (top, bottom, left, right)


def styles():
    out = ['<style:style style:name="Tbl" style:family="table"><style:table-properties style:width="14cm" '
           'table:align="left" fo:margin-top="0.3cm" fo:margin-bottom="0.3cm"/></style:style>',
           '<style:style style:name="TblNarrow" style:family="table"><style:table-properties style:width="7.5cm" '
           'table:align="left" fo:margin-top="0.3cm" fo:margin-bottom="0.3cm"/></style:style>',
           '<style:style style:name="Cols" style:family="section"><style:section-properties>'
           '<style:columns fo:column-count="2" fo:column-gap="0.8cm"/></style:section-properties></style:style>',
           '<style:style style:name="Beside" style:family="graphic" style:parent-style-name="Frame"><style:graphic-properties style:wrap="right" '
           'style:horizontal-pos="left" style:horizontal-rel="paragraph" style:vertical-pos="top" '
           'style:vertical-rel="paragraph" fo:border="none" fo:padding="0cm" '
           'fo:margin-right="0.4cm" fo:background-color="transparent" draw:fill="none"/></style:style>']
    for bits in range(16):
        sides = [(bits >> k) & 1 for k in range(4)]
        props = "".join(' fo:border-%s="%s"' % (name, LINE if on else "none")
                        for name, on in zip(("top", "bottom", "left", "right"), sides))
        out.append('<style:style style:name="%s" style:family="table-cell"><style:table-cell-properties '
                   'fo:padding="0.12cm"%s/></style:style>' % (border_style(*sides), props))
    return "\n".join(out)


def sides(rules, r, c, rows, columns, row_span=1, column_span=1):
    last_row, last_column = r + row_span - 1 == rows - 1, c + column_span - 1 == columns - 1
    if rules == "all":
        return 1, 1, 1, 1
    if rules == "horizontal":
        return 1, 1, 0, 0
    if rules == "frame":
        return int(r == 0), int(last_row), int(c == 0), int(last_column)
    if rules == "header":
        return 0, int(r == 0), 0, 0
    if rules == "inner":
        return int(r > 0), 0, int(c > 0), 0
    if rules == "open_sides":
        return 1, 1, int(c > 0), 0
    raise ValueError(rules)


class Page:
    def __init__(self, name, kind):
        self.name, self.kind, self.body, self.truth, self.tables = name, kind, [], [], 0

    def prose(self, paragraphs=1):
        for p in range(paragraphs):
            self.body.append("<text:p>%s</text:p>" % escape(PROSE * 2))

    def table(self, rows, columns, rules="all", spans=None, style="Tbl"):
        """spans: {(row, column): (row span, column span)} for merged cells."""
        t, spans = self.tables, spans or {}
        self.tables += 1
        covered = set()
        for (r, c), (rs, cs) in spans.items():
            covered |= {(r + i, c + j) for i in range(rs) for j in range(cs)} - {(r, c)}
        out = ['<table:table table:name="T%d" table:style-name="%s">' % (t, style),
               '<table:table-column table:number-columns-repeated="%d"/>' % columns]
        for r in range(rows):
            out.append("<table:table-row>")
            for c in range(columns):
                if (r, c) in covered:
                    out.append("<table:covered-table-cell/>")
                    continue
                rs, cs = spans.get((r, c), (1, 1))
                text = "%s %d%d%d" % (WORDS[(t * 7 + r * 3 + c) % len(WORDS)], t, r, c)
                span = ""
                if rs > 1:
                    span += ' table:number-rows-spanned="%d"' % rs
                if cs > 1:
                    span += ' table:number-columns-spanned="%d"' % cs
                out.append('<table:table-cell table:style-name="%s"%s office:value-type="string"><text:p>%s</text:p>'
                           '</table:table-cell>' % (border_style(*sides(rules, r, c, rows, columns, rs, cs)), span,
                                                    escape(text)))
                self.truth.append((t, r, c, text))
            out.append("</table:table-row>")
        out.append("</table:table>")
        return "\n".join(out)

    def add_table(self, *args, **kwargs):
        self.body.append(self.table(*args, **kwargs))

    def write(self, folder, truth_file):
        with open(os.path.join(folder, self.name + ".fodt"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.2" '
                    'office:mimetype="application/vnd.oasis.opendocument.text">\n<office:automatic-styles>\n%s\n'
                    '</office:automatic-styles>\n<office:body><office:text>\n%s\n</office:text></office:body>'
                    '</office:document>\n' % (NS, styles(), "\n".join(self.body)))
        for (t, r, c, text) in self.truth:
            truth_file.write("%s\t%s\t%d\t%d\t%d\t%s\n" % (self.name, self.kind, t, r, c, text))


def page_with_table(name, kind, rows, columns, rules, spans=None):
    page = Page(name, kind)
    page.prose()
    page.add_table(rows, columns, rules, spans)
    return page


def pages():
    simple = [page_with_table("open_" + rules, "open", 4, 3, rules) for rules in ("horizontal", "frame", "header")]
    # Six rows and four columns give eight rule pieces: the fewest that reach the ruled detector.
    simple.append(page_with_table("grid_inner", "grid", 6, 4, "inner"))
    # Every row rule and the rules between columns, none at the sides: with three rules across the
    # frame is completed; with two (three columns) only the middle column closes into cells.
    simple.append(page_with_table("grid_open_sides", "grid", 4, 4, "open_sides"))
    simple.append(page_with_table("narrow_open_sides", "narrow", 6, 3, "open_sides"))
    simple.append(page_with_table("ruled_merged", "ruled", 5, 4, "all", {(0, 1): (1, 2), (1, 0): (2, 1), (3, 2): (2, 2)}))

    beside = Page("ruled_beside_text", "ruled")
    frame_table = beside.table(4, 2, "all", style="TblNarrow")
    beside.body.append('<text:p><draw:frame draw:style-name="Beside" draw:name="Box" text:anchor-type="paragraph" '
                       'svg:width="7.6cm" svg:x="0cm" svg:y="0cm"><draw:text-box fo:min-height="1cm">%s'
                       '</draw:text-box></draw:frame>%s</text:p>' % (frame_table, escape(PROSE * 5)))
    beside.prose()

    in_column = Page("ruled_in_column", "ruled")
    in_column.body.append('<text:section text:style-name="Cols" text:name="S0">')
    in_column.prose(2)
    in_column.add_table(4, 2, "all", style="TblNarrow")
    in_column.prose(5)
    in_column.body.append("</text:section>")

    across = Page("ruled_across_columns", "ruled")
    across.body.append('<text:section text:style-name="Cols" text:name="S0">')
    across.prose(4)
    across.body.append("</text:section>")
    across.add_table(3, 4, "all")
    across.body.append('<text:section text:style-name="Cols" text:name="S1">')
    across.prose(4)
    across.body.append("</text:section>")
    return simple + [beside, in_column, across]


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "truth.tsv"), "a") as truth_file:
        for page in pages():
            page.write(folder, truth_file)


if __name__ == "__main__":
    main()
