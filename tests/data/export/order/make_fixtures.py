#!/usr/bin/python3
"""Writes the reading-order documents as flat ODT and HTML files and has LibreOffice make their PDFs.

Usage: make_fixtures.py [FOLDER [NAME...]]   (default: the folder of this script and every document)
For each document NAME it writes NAME.fodt (or NAME.html) and NAME.words: the source's paragraphs in
reading order, one a line (a table row is one line, its cells in order), NAME.turned where words are
turned a quarter (those words), NAME.cells where a table's header cells are turned (their words, one
cell a line), and then runs
  soffice --headless --convert-to pdf
on them. The PDFs are committed beside this script; the CJK page needs a font with Chinese and
Japanese glyphs installed (WenQuanYi Zen Hei) when it is made.
"""
import base64
import os
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "writers", "export"))
from make_documents import png  # noqa: E402

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')

WORDS = ("meadow harbour lantern quarry thistle orchard beacon willow granite ferry summit canal pasture chimney "
         "saddle tundra glacier marble heron juniper cobble spindle timber river orbit velvet anchor bramble "
         "cinder drift ember fjord gravel hollow inlet jetty kestrel lagoon mosaic nettle oyster pebble quiver "
         "rafter sorrel tarn umber vessel wharf yarrow zephyr acorn badger candle dapple egret falcon gorse "
         "hazel island juniper kelp larch moss nectar otter plover quartz reed sedge thrush upland vale "
         "wicker yew alder birch copse delta estuary fen grove heath islet knoll loch mere").split()

FACES = {
    "Liberation Serif": "roman", "Liberation Sans": "swiss", "Carlito": "swiss", "Caladea": "roman",
    "WenQuanYi Zen Hei": "system",
}


def prose(seed, count):
    """count words of the list, the same for the same seed; a capital first word and a full stop."""
    state = seed * 7919 + 17
    out = []
    for _ in range(count):
        state = (state * 1103515245 + 12345) % (1 << 31)
        out.append(WORDS[(state >> 8) % len(WORDS)])
    return out[0].capitalize() + " " + " ".join(out[1:]) + "."


def text_style(name, face, size, text="", paragraph=""):
    return ('<style:style style:name="%s" style:family="paragraph"><style:paragraph-properties '
            'fo:margin-top="0cm" fo:margin-bottom="0.25cm" %s/><style:text-properties style:font-name="%s" '
            'fo:font-size="%s" %s/></style:style>' % (name, paragraph, face, size, text))


BASE_STYLES = [
    text_style("Body", "Liberation Serif", "11pt"),
    text_style("Head", "Liberation Sans", "16pt", 'fo:font-weight="bold"'),
    text_style("Sub", "Liberation Sans", "13pt", 'fo:font-weight="bold"'),
    text_style("Centre", "Liberation Serif", "11pt", paragraph='fo:text-align="center"'),
    text_style("Right", "Liberation Serif", "11pt", paragraph='fo:text-align="end"'),
    text_style("Justify", "Liberation Serif", "11pt", paragraph='fo:text-align="justify"'),
    text_style("CarlitoBody", "Carlito", "11pt"),
    text_style("CaladeaBody", "Caladea", "11pt"),
    text_style("SansBody", "Liberation Sans", "10pt"),
    text_style("CaladeaHead", "Caladea", "18pt", 'fo:font-weight="bold"'),
    text_style("CarlitoHead", "Carlito", "14pt", 'fo:font-weight="bold"'),
    text_style("Cjk", "WenQuanYi Zen Hei", "11pt",
               'style:font-name-asian="WenQuanYi Zen Hei" style:font-size-asian="11pt"'),
    '<style:style style:name="Cell" style:family="table-cell"><style:table-cell-properties fo:padding="0.08cm" '
    'fo:border="0.5pt solid #000000"/></style:style>',
    '<style:style style:name="Shaded" style:family="table-cell"><style:table-cell-properties fo:padding="0.08cm" '
    'fo:background-color="#c8c8c8" fo:border="0.5pt solid #000000"/></style:style>',
    '<style:style style:name="Cols2" style:family="section"><style:section-properties>'
    '<style:columns fo:column-count="2" fo:column-gap="0.8cm"/></style:section-properties></style:style>',
    '<style:style style:name="SubScript" style:family="text"><style:text-properties '
    'style:text-position="sub 58%"/></style:style>',
    '<style:style style:name="SuperScript" style:family="text"><style:text-properties '
    'style:text-position="super 58%"/></style:style>',
    '<style:style style:name="UpCell" style:family="text"><style:text-properties style:text-rotation-angle="90" '
    'style:text-rotation-scale="line-height" fo:font-weight="bold"/></style:style>',
    '<style:style style:name="Side" style:family="graphic"><style:graphic-properties draw:stroke="none" '
    'draw:fill="none" style:wrap="run-through" style:run-through="foreground" draw:auto-grow-height="false" '
    'draw:textarea-vertical-align="middle" draw:textarea-horizontal-align="center"/></style:style>',
    '<style:style style:name="SideWords" style:family="text"><style:text-properties fo:font-size="14pt" '
    'fo:font-weight="bold"/></style:style>',
    '<style:style style:name="TopPicture" style:family="graphic"><style:graphic-properties style:wrap="none" '
    'style:vertical-pos="top" style:vertical-rel="paragraph" style:horizontal-pos="center" '
    'style:horizontal-rel="paragraph"/></style:style>',
]


class Document:
    def __init__(self, name):
        self.name, self.body, self.paras, self.turned, self.cells = name, [], [], [], []

    def para(self, text, style="Body", markup=None):
        self.body.append('<text:p text:style-name="%s">%s</text:p>' % (style, markup or escape(text)))
        self.paras.append(text)

    def table(self, rows, header_style="Cell", turned_header=False):
        """A ruled table; the header row's cells in header_style, their words turned a quarter when asked."""
        cols = len(rows[0])
        out = ['<table:table table:name="T%d"><table:table-column table:number-columns-repeated="%d"/>'
               % (len(self.body), cols)]
        for r, row in enumerate(rows):
            cell_style = header_style if r == 0 else "Cell"
            turned = turned_header and r == 0
            out.append("<table:table-row>" + "".join(
                '<table:table-cell table:style-name="%s" office:value-type="string"><text:p '
                'text:style-name="Body">%s</text:p></table:table-cell>'
                % (cell_style, '<text:span text:style-name="UpCell">%s</text:span>' % escape(c) if turned
                   else escape(c)) for c in row) + "</table:table-row>")
            self.paras.append(" ".join(row))
        out.append("</table:table>")
        self.body.append("".join(out))

    def picture(self, width_cm, height_cm, pixels, style="Centre", before="", after=""):
        """A paragraph holding a picture set as a character, with the words before and after it."""
        self.body.append('<text:p text:style-name="%s">%s%s%s</text:p>' % (style, escape(before), frame(
            width_cm, height_cm, pixels, 'text:anchor-type="as-char"'), escape(after)))
        self.paras += [t for t in (before.strip(), after.strip()) if t]

    def picture_above(self, text, width_cm, height_cm, pixels):
        """A paragraph with a picture anchored at its top, centred, the text below it."""
        self.body.append('<text:p text:style-name="Body">%s%s</text:p>' % (frame(
            width_cm, height_cm, pixels, 'draw:style-name="TopPicture" text:anchor-type="paragraph" svg:y="0cm"'),
            escape(text)))
        self.paras.append(text)

    def section(self, build):
        """A two-column section whose content build(doc) adds."""
        start = len(self.body)
        build(self)
        inner = "".join(self.body[start:])
        del self.body[start:]
        self.body.append('<text:section text:name="S%d" text:style-name="Cols2">%s</text:section>' % (start, inner))

    def write(self, folder):
        for ext, lines in ((".turned", self.turned), (".cells", self.cells)):
            if lines:
                with open(os.path.join(folder, self.name + ext), "w", encoding="utf-8") as f:
                    f.write("\n".join(lines) + "\n")
        faces = "".join('<style:font-face style:name="%s" svg:font-family="\'%s\'" style:font-family-generic="%s"/>'
                        % (f, f, g) for f, g in FACES.items())
        with open(os.path.join(folder, self.name + ".fodt"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.2" '
                    'office:mimetype="application/vnd.oasis.opendocument.text"><office:font-face-decls>%s'
                    '</office:font-face-decls><office:automatic-styles>%s</office:automatic-styles>'
                    '<office:body><office:text>%s</office:text></office:body></office:document>\n'
                    % (NS, faces, "".join(BASE_STYLES), "".join(self.body)))
        write_words(folder, self.name, self.paras)


def frame(width_cm, height_cm, pixels, placing):
    data = base64.b64encode(png(*pixels)).decode()
    return ('<draw:frame %s svg:width="%scm" svg:height="%scm"><draw:image><office:binary-data>%s'
            '</office:binary-data></draw:image></draw:frame>' % (placing, width_cm, height_cm, data))


def write_words(folder, name, paras):
    with open(os.path.join(folder, name + ".words"), "w", encoding="utf-8") as f:
        f.write("\n".join(paras) + "\n")


ROWS = [["Station", "Freight", "Crane", "Shift"], ["Kestrel wharf", "1200 tonnes", "Three", "Early"],
        ["Heron quay", "860 tonnes", "Two", "Late"], ["Juniper pier", "2300 tonnes", "Four", "Night"]]
ROWS_B = [["Berth", "Vessel", "Arrival"], ["North", "Marble orbit", "Monday"], ["South", "Velvet anchor", "Friday"]]


def documents():
    out = []

    d = Document("lo-table-between")
    d.para("Freight by station in the spring quarter", "Head")
    d.para(prose(1, 60))
    d.table(ROWS)
    d.para(prose(2, 50))
    d.para(prose(3, 40))
    out.append(d)

    d = Document("lo-shaded-header")
    d.para("Cranes and shifts at the northern harbour", "Head")
    d.para(prose(4, 45))
    d.table(ROWS, header_style="Shaded")
    d.para(prose(5, 55))
    d.para(prose(6, 35))
    out.append(d)

    d = Document("lo-two-tables")
    d.para("Two tables of the harbour office", "Head")
    d.para(prose(7, 40))
    d.table(ROWS)
    d.para(prose(8, 45))
    d.table(ROWS_B)
    d.para(prose(9, 40))
    out.append(d)

    d = Document("lo-table-columns")
    d.para("A table inside a column of text", "Head")

    def cols(doc):
        doc.para(prose(10, 70), "Justify")
        doc.para(prose(11, 50), "Justify")
        doc.table(ROWS_B)
        doc.para(prose(12, 80), "Justify")
        doc.para(prose(13, 90), "Justify")
        doc.para(prose(14, 60), "Justify")
    d.section(cols)
    out.append(d)

    d = Document("lo-fullwidth")
    d.para("Notes of the harbour board", "Head")
    d.section(lambda doc: [doc.para(prose(20 + i, 55), "Justify") for i in range(4)])
    d.para("Decisions taken by the whole board", "Sub")
    d.para(prose(30, 70))
    d.section(lambda doc: [doc.para(prose(40 + i, 50), "Justify") for i in range(4)])
    out.append(d)

    d = Document("lo-office-fonts")
    d.para("Survey of the upland pastures", "CaladeaHead")
    d.para(prose(50, 70), "CarlitoBody")
    d.para("Grazing and the state of the walls", "Sub")
    d.para(prose(51, 60), "Body")
    d.para("Water and the winter fodder", "CarlitoHead")
    d.para(prose(52, 65), "CaladeaBody")
    d.para(prose(53, 45), "SansBody")
    d.para("Notes for the next season", "CarlitoHead")
    d.para(prose(54, 50), "CarlitoBody")
    out.append(d)

    d = Document("lo-aligned")
    d.para("Centred and right-aligned paragraphs", "Head")
    d.para(prose(60, 40), "Centre")
    d.para(prose(61, 45), "Right")
    d.para(prose(62, 50), "Body")
    d.para(prose(63, 30), "Centre")
    d.para(prose(64, 55), "Right")
    d.para(prose(65, 60), "Justify")
    out.append(d)

    d = Document("lo-cjk")
    cjk = ["港口的货运量在春季明显增加，北方码头的起重机每天工作到深夜，工人们分成三个班次轮流值守。"
           "管理委员会决定在下个月增加两台新的起重机，以便缩短船只在港口等待的时间。"
           "码头附近的仓库也要重新整修，屋顶和地面都已经很旧了，雨季到来之前必须完成全部工程。",
           "山谷里的村庄依靠河流生活，春天的时候河水上涨，农民们忙着修理水渠和田埂。"
           "秋天收获以后，村民们把粮食运到镇上的市场出售，换回过冬需要的物品。"
           "村口有一棵很老的槐树，夏天的傍晚老人们常常坐在树下聊天，孩子们在旁边的空地上玩耍。",
           "这座城市的图书馆收藏了大量的古籍和地图，每年都有许多学者从各地来到这里查阅资料。"
           "图书馆的阅览室安静明亮，窗外可以看到整片的竹林和远处的山峰。"
           "每逢周末还会举办讲座和展览，介绍本地的历史和文化，吸引了很多年轻的读者。",
           "港の北側にある倉庫は古い石造りの建物で、百年以上前から使われている。"
           "春になると多くの船が入港し、荷物の積み下ろしで朝から晩までにぎやかになる。"
           "倉庫の隣には小さな食堂があり、港で働く人たちが昼休みに集まって温かい汁物を食べている。",
           "山の上の小さな村では、冬の間は雪に閉ざされるため、人々は秋のうちに薪と食料を蓄えておく。"
           "春が来ると雪解け水が川に流れ込み、谷全体が新しい緑に包まれる。"
           "夏には都会から多くの登山客が訪れ、村の宿はどこも満員になり、子供たちも手伝いに忙しい。"]
    d.para("Harbour and village notes", "Head")
    for p in cjk:
        d.para(p, "Cjk")
    out.append(d)

    d = Document("lo-scripts")
    d.para("Formulas in running text", "Head")
    pieces = [
        [("Water is written H", None), ("2", "SubScript"), ("O and carbon dioxide CO", None), ("2", "SubScript"),
         (" in every chemistry lesson of the school, while " + prose(70, 25).lower(), None)],
        [("The energy E = mc", None), ("2", "SuperScript"), (" follows from the mass, and " + prose(71, 20).lower() +
                                                             " the area grows with r", None), ("2", "SuperScript"),
         (" for every circle " + prose(72, 15).lower(), None)],
        [("The series x", None), ("1", "SubScript"), (" plus x", None), ("2", "SubScript"),
         (" plus x", None), ("3", "SubScript"), (" converges when " + prose(73, 30).lower(), None)],
    ]
    for p in pieces:
        markup = "".join('<text:span text:style-name="%s">%s</text:span>' % (s, escape(t)) if s else escape(t)
                         for t, s in p)
        d.para("".join(t for t, _ in p), "Body", markup)
    d.para(prose(74, 40), "Body")
    out.append(d)

    d = Document("lo-turned")
    side = "Annual survey results"
    # A side heading up the left margin: a shape without line or fill, turned a quarter, holding the words.
    d.body.append('<text:p text:style-name="Body"><draw:custom-shape draw:style-name="Side" text:anchor-type="page" '
                  'text:anchor-page-number="1" svg:width="8cm" svg:height="1cm" '
                  'draw:transform="rotate (1.5707963267949) translate (0.7cm 11cm)"><text:p><text:span '
                  'text:style-name="SideWords">%s</text:span></text:p><draw:enhanced-geometry '
                  'svg:viewBox="0 0 21600 21600" draw:type="rectangle" '
                  'draw:enhanced-path="M 0 0 L 21600 0 21600 21600 0 21600 0 0 Z N"/></draw:custom-shape></text:p>'
                  % side)
    d.paras.append(side)
    d.para(prose(80, 70))
    d.para(prose(81, 50))
    rows = [["Vessel name", "Gross tonnage", "Arrival day", "Berth"], ["Kestrel", "1200", "Monday", "North"],
            ["Heron", "860", "Tuesday", "South"]]
    d.table(rows, turned_header=True)
    d.turned = [side, " ".join(rows[0])]
    d.cells = rows[0]
    d.para(prose(82, 40))
    out.append(d)

    d = Document("lo-pictures")
    d.para("Photographs of the harbour works", "Head")
    d.para(prose(100, 60))
    d.picture(7, 4, (64, 40))
    d.para(prose(101, 45))
    d.para(prose(102, 35))
    d.picture(4, 3, (40, 30), "Body")
    d.para(prose(103, 50))
    out.append(d)

    d = Document("lo-picture-anchored")
    d.para("Drawings of the new crane", "Head")
    d.para(prose(104, 55))
    d.picture_above(prose(105, 50), 6, 3.5, (60, 36))
    d.picture(3, 2, (30, 20), "Body", before=prose(106, 40) + " ")
    d.para(prose(107, 30))
    out.append(d)
    return out


HTML_PARAS = [prose(90, 45), prose(91, 50), prose(92, 35)]


def html_document(folder):
    name = "html-table"
    head = "Harbour freight on a web page"
    rows = ROWS
    cells = "".join("<tr>%s</tr>" % "".join(("<th style=\"background:#c8c8c8\">%s</th>" if r == 0 else "<td>%s</td>")
                                            % escape(c) for c in row) for r, row in enumerate(rows))
    html = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%s</title></head><body><h1>%s</h1><p>%s</p>"
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">%s</table><p>%s</p><p>%s</p></body></html>\n"
            % (head, head, HTML_PARAS[0], cells, HTML_PARAS[1], HTML_PARAS[2]))
    with open(os.path.join(folder, name + ".html"), "w", encoding="utf-8") as f:
        f.write(html)
    write_words(folder, name, [head, HTML_PARAS[0]] + [" ".join(r) for r in rows] + HTML_PARAS[1:])
    return name


def html_picture_document(folder):
    name = "html-picture"
    head = "Harbour pictures on a web page"
    paras = [prose(110, 50), prose(111, 40), prose(112, 45)]

    def img(pixels, size):
        return '<img src="data:image/png;base64,%s" width="%d" height="%d" alt="">' % (
            base64.b64encode(png(*pixels)).decode(), size[0], size[1])
    html = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%s</title></head><body><h1>%s</h1><p>%s</p>"
            "<p>%s</p><p>%s</p>%s<p>%s</p></body></html>\n"
            % (head, head, paras[0], img((64, 40), (240, 150)), paras[1], img((40, 30), (160, 120)), paras[2]))
    with open(os.path.join(folder, name + ".html"), "w", encoding="utf-8") as f:
        f.write(html)
    write_words(folder, name, [head] + paras)
    return name


def main(folder, names):
    """Writes the documents (only those named, when names are given) and has LibreOffice make their PDFs."""
    os.makedirs(folder, exist_ok=True)
    docs = [d for d in documents() if not names or d.name in names]
    for d in docs:
        d.write(folder)
    htmls = [make(folder) for make, name in ((html_document, "html-table"), (html_picture_document, "html-picture"))
             if not names or name in names]
    with tempfile.TemporaryDirectory() as profile:
        env = dict(os.environ, HOME=profile)
        run = ["soffice", "--headless", "-env:UserInstallation=file://%s/profile" % profile]
        if docs:
            subprocess.run(run + ["--convert-to", "pdf"] + [d.name + ".fodt" for d in docs], cwd=folder, env=env,
                           check=True)
        for html in htmls:
            subprocess.run(run + ["--infilter=HTML (StarWriter)", "--convert-to", "pdf", html + ".html"], cwd=folder,
                           env=env, check=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)), sys.argv[2:])
