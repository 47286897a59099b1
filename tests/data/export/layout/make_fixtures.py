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
For each it writes NAME.fodt and NAME.words (the source's paragraphs in reading order, one a line) and
then runs soffice --headless --convert-to pdf on them. The PDFs are committed beside this script.
"""
import os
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
        if not self.master:
            return
        path = os.path.join(folder, self.name + ".fodt")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        text = text.replace("<office:automatic-styles>", "<office:automatic-styles>" + WIDE, 1)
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
    return out


def main(folder, names):
    os.makedirs(folder, exist_ok=True)
    docs = [d for d in documents() if not names or d.name in names]
    for d in docs:
        d.write(folder)
    with order.tempfile.TemporaryDirectory() as profile:
        env = dict(os.environ, HOME=profile)
        order.subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://%s/profile" % profile,
                              "--convert-to", "pdf"] + [d.name + ".fodt" for d in docs], cwd=folder, env=env,
                             check=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)), sys.argv[2:])
