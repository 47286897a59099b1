#!/usr/bin/python3
"""Writes ordinary documents as flat ODT files and has LibreOffice make their PDFs, for the RTF and
Word outputs to be laid out by a word processor and compared with them page for page.

Usage: make_fixtures.py [FOLDER [NAME...]]   (default: the folder of this script and every document)
  lo-report-columns   a report page: heading, a bulleted list, a ruled table, then two columns with a
                      picture in the first and a footnote
  lo-table-pages      a ruled table running over two pages, a header cell spanning two columns and a
                      row of header cells turned a quarter
  lo-drop-cap         paragraphs opening with a drop capital three lines high
  lo-columns-pages    two columns over two pages
  lo-columns-article  a one-page article in three columns under a full-width heading
  lo-landscape        a landscape page: paragraphs and a ruled table
  lo-article-rule     a one-page article in 9 pt Liberation Sans: a title over three columns parted by a
                      line (0.5 cm gap), eighteen paragraphs with a small heading before every sixth
  lo-article-two      the same in two columns of 10 pt Liberation Serif with a line, over three pages
  lo-article-four     four columns without a line under a title, 8 pt Liberation Sans, one page
  lo-report-full      a justified report page: a heading, a paragraph with a drop capital two lines
                      high, a heading, a paragraph with a footnote, a numbered list, a ruled table with
                      a shaded header, two columns of six paragraphs, a picture and its caption, a
                      paragraph with a text box at its right (its lines wrap close to the box's edge),
                      a paragraph with a link
  rl-frames-pages     reportlab: two pages of two frames (US Letter, 2 cm margins, 0.8 cm gap, 9.5 pt
                      Helvetica), thirty paragraphs with a bold heading before every seventh
  rl-frames-three     reportlab: a title across an A4 page over three frames parted by lines, in Times
  cairo-lo-article-rule  pdftocairo -pdf of lo-article-rule
For each it writes NAME.words (the source's paragraphs in reading order, one a line), for LibreOffice's
NAME.fodt, and then runs soffice --headless --convert-to pdf on them (reportlab and pdftocairo write
theirs directly). The PDFs are committed beside this script.
"""
import os
import subprocess
import sys
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "order"))
import make_fixtures as order  # noqa: E402
from make_fixtures import Document, prose  # noqa: E402

EXTRA_STYLES = [
    '<style:style style:name="Drop" style:family="paragraph"><style:paragraph-properties fo:margin-top="0cm" '
    'fo:margin-bottom="0.25cm" fo:text-align="justify"><style:drop-cap style:lines="3" style:length="1" '
    'style:distance="0.1cm"/></style:paragraph-properties><style:text-properties '
    'style:font-name="Liberation Serif" fo:font-size="11pt"/></style:style>',
    '<style:style style:name="Turned" style:family="text"><style:text-properties style:text-rotation-angle="90" '
    'style:text-rotation-scale="line-height"/></style:style>',
    '<text:list-style style:name="Bullets"><text:list-level-style-bullet text:level="1" text:bullet-char="\u2022">'
    '<style:list-level-properties text:list-level-position-and-space-mode="label-alignment">'
    '<style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="0.8cm" '
    'fo:text-indent="-0.5cm" fo:margin-left="0.8cm"/></style:list-level-properties>'
    '</text:list-level-style-bullet></text:list-style>',
    '<text:list-style style:name="Numbers"><text:list-level-style-number text:level="1" style:num-suffix="." '
    'style:num-format="1"><style:list-level-properties text:list-level-position-and-space-mode="label-alignment">'
    '<style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="0.8cm" '
    'fo:text-indent="-0.5cm" fo:margin-left="0.8cm"/></style:list-level-properties>'
    '</text:list-level-style-number></text:list-style>',
    '<style:style style:name="Drop2" style:family="paragraph"><style:paragraph-properties fo:margin-top="0cm" '
    'fo:margin-bottom="0.25cm" fo:text-align="justify"><style:drop-cap style:lines="2" style:length="1" '
    'style:distance="0.1cm"/></style:paragraph-properties><style:text-properties '
    'style:font-name="Liberation Serif" fo:font-size="11pt"/></style:style>',
    order.text_style("Caption", "Liberation Serif", "10pt", 'fo:font-style="italic"', 'fo:text-align="center"'),
    order.text_style("ArtHead", "Liberation Sans", "18pt", 'fo:font-weight="bold"'),
    order.text_style("ArtSub", "Liberation Sans", "10pt", 'fo:font-weight="bold"', 'fo:margin-bottom="0.1cm"'),
    order.text_style("ArtBody", "Liberation Sans", "9pt", paragraph='fo:text-align="justify"'),
    order.text_style("ArtSerifHead", "Liberation Serif", "20pt", 'fo:font-weight="bold"'),
    order.text_style("ArtSerifSub", "Liberation Serif", "11pt", 'fo:font-weight="bold"', 'fo:margin-bottom="0.1cm"'),
    order.text_style("ArtSerif", "Liberation Serif", "10pt", paragraph='fo:text-align="justify"'),
    order.text_style("ArtSmall", "Liberation Sans", "8pt"),
    order.text_style("ArtSmallSub", "Liberation Sans", "9pt", 'fo:font-weight="bold"', 'fo:margin-bottom="0.1cm"'),
    '<style:style style:name="Cols3Rule" style:family="section"><style:section-properties><style:columns '
    'fo:column-count="3" fo:column-gap="0.5cm"><style:column-sep style:width="0.02cm" style:color="#000000" '
    'style:height="100%" style:vertical-align="top"/></style:columns></style:section-properties></style:style>',
    '<style:style style:name="Cols2Rule" style:family="section"><style:section-properties><style:columns '
    'fo:column-count="2" fo:column-gap="0.6cm"><style:column-sep style:width="0.02cm" style:color="#000000" '
    'style:height="100%" style:vertical-align="top"/></style:columns></style:section-properties></style:style>',
    '<style:style style:name="TightBox" style:family="graphic"><style:graphic-properties style:wrap="parallel" '
    'style:number-wrapped-paragraphs="no-limit" style:horizontal-pos="right" style:horizontal-rel="paragraph" '
    'style:vertical-pos="from-top" style:vertical-rel="paragraph" fo:border="0.5pt solid #000000" '
    'fo:padding="0.2cm" fo:background-color="#e8eef8"/></style:style>',
    '<style:style style:name="Cols4" style:family="section"><style:section-properties><style:columns '
    'fo:column-count="4" fo:column-gap="0.5cm"/></style:section-properties></style:style>',
]

LANDSCAPE = ('<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="Wide"/>'
             '</office:master-styles>')
WIDE = ('<style:page-layout style:name="Wide"><style:page-layout-properties fo:page-width="29.7cm" '
        'fo:page-height="21cm" style:print-orientation="landscape" fo:margin-top="2cm" fo:margin-bottom="2cm" '
        'fo:margin-left="2cm" fo:margin-right="2cm"/></style:page-layout>')

ROWS = [["Station", "Freight", "Crane", "Shift"], ["Kestrel wharf", "1200 tonnes", "Three", "Early"],
        ["Heron quay", "860 tonnes", "Two", "Late"], ["Juniper pier", "2300 tonnes", "Four", "Night"]]
BERTHS = ["Kestrel", "Heron", "Juniper", "Plover", "Thrush", "Egret", "Falcon", "Badger", "Otter", "Larch"]


class LayoutDocument(Document):
    def __init__(self, name, master=""):
        super().__init__(name)
        self.styles += EXTRA_STYLES
        self.master = master
        self.links = False

    def bullets(self, items):
        self.body.append('<text:list text:style-name="Bullets">' + "".join(
            '<text:list-item><text:p text:style-name="Plain">%s</text:p></text:list-item>' % escape(i)
            for i in items) + "</text:list>")
        self.paras += items

    def footnote_para(self, text, note):
        """A paragraph whose last word carries a footnote; the note is read at the foot of the page."""
        self.body.append('<text:p text:style-name="Justify">%s<text:note text:id="n%d" text:note-class="footnote">'
                         '<text:note-citation>1</text:note-citation><text:note-body><text:p text:style-name="Plain">'
                         '%s</text:p></text:note-body></text:note></text:p>' % (escape(text), len(self.body),
                                                                                escape(note)))
        self.paras.append(text)

    def numbers(self, items):
        self.body.append('<text:list text:style-name="Numbers">' + "".join(
            '<text:list-item><text:p text:style-name="Plain">%s</text:p></text:list-item>' % escape(i)
            for i in items) + "</text:list>")
        self.paras += items

    def tight_box_para(self, text, box, width="5cm"):
        """A paragraph with a text box at its right from its first line, its lines wrapping close to the
        box's edge (no gap but the box's padding); the box is read after the paragraph."""
        frame = ('<draw:frame draw:style-name="TightBox" text:anchor-type="paragraph" svg:width="%s" svg:y="0cm" '
                 'draw:z-index="0"><draw:text-box fo:min-height="1cm">%s</draw:text-box></draw:frame>'
                 % (width, "".join('<text:p text:style-name="SansPlain">%s</text:p>' % escape(b) for b in box)))
        self.body.append('<text:p text:style-name="Justify">%s%s</text:p>' % (frame, escape(text)))
        self.paras += [text] + box

    def heading(self, text, style, level):
        self.body.append('<text:h text:style-name="%s" text:outline-level="%d">%s</text:h>' % (style, level,
                                                                                             escape(text)))
        self.paras.append(text)

    def link_para(self, before, link, after, url):
        self.body.append('<text:p text:style-name="Justify">%s<text:a xlink:type="simple" xlink:href="%s">%s</text:a>'
                         '%s</text:p>' % (escape(before), escape(url), escape(link), escape(after)))
        self.paras.append(before + link + after)

    def long_table(self, rows):
        """A ruled table: a header cell over the second and third columns, a row of turned header cells."""
        out = ['<table:table table:name="Long"><table:table-column table:number-columns-repeated="5"/>',
               '<table:table-header-rows>',
               '<table:table-row><table:table-cell table:style-name="Shaded"><text:p text:style-name="Body">Berth'
               '</text:p></table:table-cell><table:table-cell table:style-name="Shaded" '
               'table:number-columns-spanned="2"><text:p text:style-name="Centre">Tonnage handled</text:p>'
               '</table:table-cell><table:covered-table-cell/><table:table-cell table:style-name="Shaded" '
               'table:number-columns-spanned="2"><text:p text:style-name="Centre">Cranes working</text:p>'
               '</table:table-cell><table:covered-table-cell/></table:table-row>',
               '<table:table-row>' + "".join(
                   '<table:table-cell table:style-name="Cell"><text:p text:style-name="Body">'
                   '<text:span text:style-name="Turned">%s</text:span></text:p></table:table-cell>' % h
                   for h in ("Name", "Inbound", "Outbound", "Day", "Night")) + '</table:table-row>',
               '</table:table-header-rows>']
        self.paras += ["Berth Tonnage handled Cranes working", "Name Inbound Outbound Day Night"]
        for row in rows:
            out.append("<table:table-row>" + "".join(
                '<table:table-cell table:style-name="Cell" office:value-type="string"><text:p '
                'text:style-name="Body">%s</text:p></table:table-cell>' % escape(c) for c in row) +
                "</table:table-row>")
            self.paras.append(" ".join(row))
        out.append("</table:table>")
        self.body.append("".join(out))

    def write(self, folder):
        super().write(folder)
        if not self.master and not self.links:
            return
        path = os.path.join(folder, self.name + ".fodt")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if self.master:
            text = text.replace("<office:automatic-styles>", "<office:automatic-styles>" + WIDE, 1)
        text = text.replace("<office:document ", '<office:document xmlns:xlink="http://www.w3.org/1999/xlink" ', 1)
        if self.master:
            text = text.replace("<office:body>", self.master + "<office:body>", 1)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def documents():
    out = []

    d = LayoutDocument("lo-report-columns")
    d.para("Harbour report for the spring", "Head")
    d.para(prose(200, 45))
    d.bullets([prose(201 + k, 9 + k) for k in range(4)])
    d.table(ROWS)

    def cols(doc):
        doc.para(prose(206, 55), "Justify")
        doc.picture(6, 3.5, (120, 70), style="Centre")
        doc.para(prose(207, 50), "Justify")
        doc.footnote_para(prose(208, 60), prose(209, 14))
        doc.para(prose(210, 45), "Justify")
    d.section(cols)
    d.para(prose(211, 35))
    out.append(d)

    d = LayoutDocument("lo-table-pages")
    d.para("Tonnage at every berth", "Head")
    d.para(prose(220, 40))
    d.long_table([[BERTHS[k % len(BERTHS)] + " " + str(k + 1), str(400 + 37 * k), str(380 + 29 * k), str(k % 5 + 1),
                   str(k % 3)] for k in range(44)])
    d.para(prose(221, 40))
    out.append(d)

    d = LayoutDocument("lo-drop-cap")
    d.para("The keeper of the northern light", "Head")
    for k in range(4):
        d.para(prose(230 + k, 70 + 9 * k), "Drop")
    out.append(d)

    d = LayoutDocument("lo-columns-pages")
    d.para("A long letter from the harbour", "Head")
    d.section(lambda doc: [doc.para(prose(240 + i, 70 + (i * 13) % 40), "Justify") for i in range(12)])
    out.append(d)

    d = LayoutDocument("lo-columns-article")
    d.para("Notes on the winter moorings", "Head")
    d.section(lambda doc: [doc.para(prose(260 + i, 60 + (i * 11) % 30), "Justify") for i in range(7)], "Cols3")
    out.append(d)

    d = LayoutDocument("lo-landscape", LANDSCAPE)
    d.para("Freight by station across the year", "Head")
    d.para(prose(280, 80))
    d.table(ROWS)
    d.para(prose(281, 90))
    out.append(d)

    def article(name, title, styles, columns, count, every, seed, lengths):
        """A title over a section in columns: count paragraphs, a small heading before every every-th."""
        head, sub, body = styles
        d = LayoutDocument(name)
        d.heading(title, head, 1)

        def cols(doc):
            for i in range(count):
                if i % every == 0:
                    doc.heading("Part %d: %s" % (i // every + 1, prose(seed + 90 + i, 3).rstrip(".")), sub, 3)
                doc.para(prose(seed + i, lengths[0] + (i * 7) % lengths[1]), body)
        d.section(cols, columns)
        return d

    out.append(article("lo-article-rule", "Notes on the winter moorings", ("ArtHead", "ArtSub", "ArtBody"),
                       "Cols3Rule", 18, 6, 300, (40, 25)))
    out.append(article("lo-article-two", "A season at the northern harbour",
                       ("ArtSerifHead", "ArtSerifSub", "ArtSerif"), "Cols2Rule", 32, 8, 400, (60, 40)))
    out.append(article("lo-article-four", "Four notes on the harbour walls", ("ArtHead", "ArtSmallSub", "ArtSmall"),
                       "Cols4", 16, 4, 500, (35, 20)))

    d = LayoutDocument("lo-report-full")
    d.links = True
    d.heading("Harbour works in the autumn", "Head", 1)
    d.para(prose(600, 45), "Drop2")
    d.heading("Dredging of the inner basin", "Sub", 2)
    d.footnote_para(prose(601, 35), prose(602, 10))
    d.numbers([prose(603 + k, 8 + 2 * k) for k in range(3)])
    d.table(ROWS, header_style="Shaded")
    d.section(lambda doc: [doc.para(prose(610 + i, 25 + (i * 9) % 15), "Justify") for i in range(6)])
    d.picture(4, 2, (100, 50), style="Centre")
    d.para("Figure 1. The new quay wall seen from the basin", "Caption")
    d.tight_box_para(prose(620, 60), ["Works notice", prose(621, 10)])
    d.link_para(prose(622, 25)[:-1] + " at ", "the harbour office pages", ", where " + prose(623, 12).lower(),
                "https://example.org/harbour")
    out.append(d)
    return out


def rl_frames_pages(folder):
    """Thirty paragraphs in two frames a page over two pages, a bold heading before every seventh."""
    from reportlab.lib.pagesizes import letter
    from reportlab.lib.styles import ParagraphStyle
    from reportlab.lib.units import cm
    from reportlab.platypus import BaseDocTemplate, Frame, PageTemplate, Paragraph
    body = ParagraphStyle("body", fontName="Helvetica", fontSize=9.5, leading=12, spaceAfter=6, alignment=4)
    head = ParagraphStyle("head", fontName="Helvetica-Bold", fontSize=11, leading=14, spaceAfter=4, spaceBefore=4)
    width = (letter[0] - 4 * cm - 0.8 * cm) / 2
    frames = [Frame(2 * cm + k * (width + 0.8 * cm), 2 * cm, width, letter[1] - 4 * cm, id="f%d" % k,
                    leftPadding=0, rightPadding=0, topPadding=0, bottomPadding=0) for k in range(2)]
    name = "rl-frames-pages"
    doc = BaseDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=letter)
    doc.addPageTemplates([PageTemplate(id="page", frames=frames)])
    story, paras = [], []
    for i in range(30):
        if i % 7 == 0:
            title = "Section %d: %s" % (i // 7 + 1, prose(700 + i, 3).rstrip("."))
            story.append(Paragraph(title, head))
            paras.append(title)
        paras.append(prose(710 + i, 30 + (i * 11) % 25))
        story.append(Paragraph(paras[-1], body))
    doc.build(story)
    order.write_words(folder, name, paras)
    return name


def rl_frames_three(folder):
    """A title across an A4 page over three frames parted by lines, in Times."""
    from reportlab.lib.pagesizes import A4
    from reportlab.lib.styles import ParagraphStyle
    from reportlab.lib.units import cm
    from reportlab.platypus import BaseDocTemplate, Frame, FrameBreak, PageTemplate, Paragraph
    body = ParagraphStyle("body", fontName="Times-Roman", fontSize=10, leading=12.5, spaceAfter=5, alignment=4)
    head = ParagraphStyle("head", fontName="Times-Bold", fontSize=20, leading=24, spaceAfter=6)
    sub = ParagraphStyle("sub", fontName="Times-Bold", fontSize=11, leading=14, spaceAfter=3)
    gap, top, foot = 0.6 * cm, A4[1] - 2 * cm, 2 * cm
    width = (A4[0] - 4 * cm - 2 * gap) / 3
    title_bottom = top - 1.5 * cm
    frames = [Frame(2 * cm, title_bottom, A4[0] - 4 * cm, top - title_bottom, id="title", leftPadding=0,
                    rightPadding=0, topPadding=0, bottomPadding=0)]
    frames += [Frame(2 * cm + k * (width + gap), foot, width, title_bottom - foot, id="c%d" % k, leftPadding=0,
                     rightPadding=0, topPadding=0, bottomPadding=0) for k in range(3)]

    def rules(canvas, doc):
        canvas.setLineWidth(0.5)
        for k in (1, 2):
            x = 2 * cm + k * (width + gap) - gap / 2
            canvas.line(x, foot, x, title_bottom - 4)

    name = "rl-frames-three"
    doc = BaseDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=A4)
    doc.addPageTemplates([PageTemplate(id="page", frames=frames, onPage=rules)])
    paras = ["Three reports from the upland farms"]
    story = [Paragraph(paras[0], head), FrameBreak()]
    for i in range(12):
        if i % 4 == 0:
            paras.append("Farm %d: %s" % (i // 4 + 1, prose(800 + i, 2).rstrip(".")))
            story.append(Paragraph(paras[-1], sub))
        paras.append(prose(810 + i, 35 + (i * 11) % 20))
        story.append(Paragraph(paras[-1], body))
    doc.build(story)
    order.write_words(folder, name, paras)
    return name


def cairo_copy(folder, source):
    name = "cairo-" + source
    subprocess.run(["pdftocairo", "-pdf", os.path.join(folder, source + ".pdf"), os.path.join(folder, name + ".pdf")],
                   check=True)
    with open(os.path.join(folder, source + ".words"), encoding="utf-8") as f:
        words = f.read()
    with open(os.path.join(folder, name + ".words"), "w", encoding="utf-8") as f:
        f.write(words)
    return name


MADE = {"rl-frames-pages": rl_frames_pages, "rl-frames-three": rl_frames_three,
        "cairo-lo-article-rule": lambda folder: cairo_copy(folder, "lo-article-rule")}


def main(folder, names):
    os.makedirs(folder, exist_ok=True)
    docs = [d for d in documents() if not names or d.name in names]
    for d in docs:
        d.write(folder)
    if docs:
        with order.tempfile.TemporaryDirectory() as profile:
            env = dict(os.environ, HOME=profile)
            subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://%s/profile" % profile,
                            "--convert-to", "pdf"] + [d.name + ".fodt" for d in docs], cwd=folder, env=env,
                           check=True)
    # The copies are made from the PDFs above.
    for name, make in MADE.items():
        if not names or name in names:
            make(folder)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)), sys.argv[2:])
