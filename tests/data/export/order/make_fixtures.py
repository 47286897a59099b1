#!/usr/bin/python3
"""Writes the reading-order documents as flat ODT and HTML files and has LibreOffice make their PDFs.

Usage: make_fixtures.py [FOLDER [NAME...]]   (default: the folder of this script and every document)
For each document NAME it writes NAME.fodt (or NAME.html) and NAME.words: the source's paragraphs in
reading order, one a line (a table row is one line, its cells in order, empty ones left out),
NAME.turned where words are turned a quarter (those words), NAME.cells where a table's header cells
are turned (their words, one cell a line), and then runs
  soffice --headless --convert-to pdf
on them. The PDFs are committed beside this script; the CJK pages need fonts with Chinese, Japanese
and Korean glyphs installed (WenQuanYi Zen Hei; AR PL UMing, IPAMincho and UnBatang) when they are
made: the Debian packages fonts-wqy-zenhei, fonts-arphic-uming, fonts-ipafont-mincho and
fonts-unfonts-core, which need not be installed system-wide (a fontconfig file naming their unpacked
folder, given in FONTCONFIG_FILE, will do).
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
    if "fo:margin-bottom" not in paragraph:
        paragraph += ' fo:margin-bottom="0.25cm"'
    return ('<style:style style:name="%s" style:family="paragraph"><style:paragraph-properties '
            'fo:margin-top="0cm" %s/><style:text-properties style:font-name="%s" '
            'fo:font-size="%s" %s/></style:style>' % (name, paragraph, face, size, text))


def indent_style(name, left, right, first, below="0.25cm", face="Liberation Serif"):
    """A paragraph style with left, right and first-line indents (a negative first-line indent hangs)."""
    return text_style(name, face, "11pt", paragraph='fo:margin-left="%s" fo:margin-right="%s" fo:text-indent="%s" '
                      'fo:margin-bottom="%s"' % (left, right, first, below))


BASE_STYLES = [
    text_style("Body", "Liberation Serif", "11pt"),
    text_style("Head", "Liberation Sans", "16pt", 'fo:font-weight="bold"'),
    text_style("Sub", "Liberation Sans", "13pt", 'fo:font-weight="bold"'),
    text_style("Centre", "Liberation Serif", "11pt", paragraph='fo:text-align="center"'),
    text_style("Right", "Liberation Serif", "11pt", paragraph='fo:text-align="end"'),
    text_style("Justify", "Liberation Serif", "11pt", paragraph='fo:text-align="justify"'),
    text_style("NextColumn", "Liberation Serif", "11pt", paragraph='fo:text-align="justify" fo:break-before="column"'),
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
    '<style:style style:name="Cols3" style:family="section"><style:section-properties>'
    '<style:columns fo:column-count="3" fo:column-gap="0.8cm"/></style:section-properties></style:style>',
    text_style("Plain", "Liberation Serif", "11pt", paragraph='fo:margin-bottom="0cm"'),
    text_style("CjkPlain", "WenQuanYi Zen Hei", "11pt",
               'style:font-name-asian="WenQuanYi Zen Hei" style:font-size-asian="11pt"', 'fo:margin-bottom="0cm"'),
    text_style("SansPlain", "Liberation Sans", "10pt", paragraph='fo:margin-bottom="0cm"'),
    text_style("SansRight", "Liberation Sans", "10pt", paragraph='fo:margin-bottom="0cm" fo:text-align="end"'),
    text_style("SansCentre", "Liberation Sans", "10pt", paragraph='fo:margin-bottom="0cm" fo:text-align="center"'),
    '<style:style style:name="RuleBelow" style:family="table-cell"><style:table-cell-properties '
    'fo:padding="0.08cm" fo:border="none" fo:border-bottom="0.5pt solid #000000"/></style:style>',
    '<style:style style:name="RuleBoth" style:family="table-cell"><style:table-cell-properties '
    'fo:padding="0.08cm" fo:border="none" fo:border-top="0.5pt solid #000000" '
    'fo:border-bottom="0.5pt solid #000000"/></style:style>',
    '<style:style style:name="Bare" style:family="table-cell"><style:table-cell-properties fo:padding="0.08cm" '
    'fo:border="none"/></style:style>',
    '<style:style style:name="ShadedBoth" style:family="table-cell"><style:table-cell-properties '
    'fo:padding="0.08cm" fo:background-color="#d9d9d9" fo:border="none" fo:border-top="0.5pt solid #000000" '
    'fo:border-bottom="0.5pt solid #000000"/></style:style>',
    '<style:style style:name="ShadedRule" style:family="table-cell"><style:table-cell-properties '
    'fo:padding="0.08cm" fo:background-color="#d0d8e8" fo:border="none" '
    'fo:border-bottom="1pt solid #000000"/></style:style>',
    '<style:style style:name="Box" style:family="graphic"><style:graphic-properties style:wrap="parallel" '
    'style:number-wrapped-paragraphs="no-limit" style:horizontal-pos="right" style:horizontal-rel="paragraph" '
    'style:vertical-pos="from-top" style:vertical-rel="paragraph" fo:margin-left="0.4cm" fo:margin-bottom="0.2cm" '
    'fo:border="0.5pt solid #000000" fo:padding="0.2cm" fo:background-color="#f0f0f0"/></style:style>',
    '<style:style style:name="LeftBox" style:family="graphic"><style:graphic-properties style:wrap="parallel" '
    'style:number-wrapped-paragraphs="no-limit" style:horizontal-pos="left" style:horizontal-rel="paragraph" '
    'style:vertical-pos="from-top" style:vertical-rel="paragraph" fo:margin-right="0.4cm" fo:margin-bottom="0.2cm" '
    'fo:border="0.5pt solid #000000" fo:padding="0.2cm"/></style:style>',
    indent_style("LeftInd", "1.5cm", "0cm", "0cm"), indent_style("RightInd", "0cm", "3cm", "0cm"),
    indent_style("FirstInd", "0cm", "0cm", "1.25cm"), indent_style("Hanging", "1.25cm", "0cm", "-1.25cm"),
    indent_style("BothInd", "2cm", "2cm", "0cm"), indent_style("FirstRight", "0cm", "2.5cm", "1cm", "0cm"),
    indent_style("HangRight", "1cm", "1.5cm", "-0.75cm", "0cm"), indent_style("FirstPlain", "0cm", "0cm", "1cm", "0cm"),
    indent_style("LeftPlain", "2.5cm", "0cm", "0cm", "0cm"),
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
        self.name, self.body, self.paras, self.turned, self.cells, self.styles = name, [], [], [], [], []
        self.rows = []  # the lines of a table's rows that must each come out as one paragraph
        self.page = None  # (width, height, margin) in cm, when not LibreOffice's default page
        self.restyle = []  # (text, replacement) pairs applied to the faces and styles: other type
        self.faces = dict(FACES)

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

    def section(self, build, style="Cols2"):
        """A section in columns (two unless style says otherwise) whose content build(doc) adds."""
        start = len(self.body)
        build(self)
        inner = "".join(self.body[start:])
        del self.body[start:]
        self.body.append('<text:section text:name="S%d" text:style-name="%s">%s</text:section>' % (start, style, inner))

    def ruled_table(self, rows, cell_style, header_style, widths, right_from=None, centred_header=False):
        """A table of rows whose cells carry the given styles (the header row header_style), its columns
        widths (cm) wide, the text of the columns from right_from on aligned right, or of the columns
        right_from names when it is a tuple (the header's centred when centred_header). Empty cells are
        left out of the row's line of the source."""
        cols = "".join('<table:table-column table:style-name="C%d_%d"/>' % (len(self.body), k)
                       for k in range(len(widths)))
        self.styles.append(
            '<style:style style:name="T%d" style:family="table"><style:table-properties style:width="%.2fcm" '
            'table:align="left"/></style:style>' % (len(self.body), sum(widths)) +
            "".join('<style:style style:name="C%d_%d" style:family="table-column"><style:table-column-properties '
                    'style:column-width="%.2fcm"/></style:style>' % (len(self.body), k, w)
                    for k, w in enumerate(widths)))

        def paragraph_style(r, k):
            if right_from is None or (k not in right_from if isinstance(right_from, tuple) else k < right_from):
                return "SansPlain"
            return "SansCentre" if r == 0 and centred_header else "SansRight"
        out = ['<table:table table:name="T%d" table:style-name="T%d">%s' % (len(self.body), len(self.body), cols)]
        for r, row in enumerate(rows):
            style = header_style if r == 0 else cell_style(r) if callable(cell_style) else cell_style
            out.append("<table:table-row>" + "".join(
                '<table:table-cell table:style-name="%s" office:value-type="string"><text:p '
                'text:style-name="%s">%s</text:p></table:table-cell>'
                % (style, paragraph_style(r, k), escape(c)) for k, c in enumerate(row)) +
                "</table:table-row>")
            self.paras.append(" ".join(c for c in row if c))
        out.append("</table:table>")
        self.body.append("".join(out))

    def report_table(self, rows, widths):
        """A table as reports rule it: a shaded header row with a rule above and below it, a rule under
        the last row, none between the columns; the first column words, the others figures set
        flush right under centred headings."""
        self.ruled_table(rows, lambda r: "RuleBelow" if r == len(rows) - 1 else "Bare", "ShadedBoth", widths, 1,
                         centred_header=True)

    def boxed_para(self, text, box, width="5.5cm", down="0cm", left=False, style="Body"):
        """A paragraph with a framed text box floated at its right (or left), down from its top, the
        paragraph's lines running beside it; the box is read after the paragraph (before it at the left)."""
        frame = ('<draw:frame draw:style-name="%s" text:anchor-type="paragraph" svg:width="%s" svg:y="%s" '
                 'draw:z-index="0"><draw:text-box fo:min-height="1cm">%s</draw:text-box></draw:frame>'
                 % ("LeftBox" if left else "Box", width, down,
                    "".join('<text:p text:style-name="SansPlain">%s</text:p>' % escape(b) for b in box)))
        self.body.append('<text:p text:style-name="%s">%s%s</text:p>' % (style, frame, escape(text)))
        self.paras += (box + [text]) if left else ([text] + box)

    def write(self, folder):
        for ext, lines in ((".turned", self.turned), (".cells", self.cells), (".rows", self.rows)):
            if lines:
                with open(os.path.join(folder, self.name + ext), "w", encoding="utf-8") as f:
                    f.write("\n".join(lines) + "\n")
        faces = "".join('<style:font-face style:name="%s" svg:font-family="\'%s\'" style:font-family-generic="%s"/>'
                        % (f, f, g) for f, g in self.faces.items())
        with open(os.path.join(folder, self.name + ".fodt"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.2" '
                    'office:mimetype="application/vnd.oasis.opendocument.text"><office:font-face-decls>%s'
                    '</office:font-face-decls><office:automatic-styles>%s</office:automatic-styles>'
                    '%s<office:body><office:text>%s</office:text></office:body></office:document>\n'
                    % (NS, self.restyled(faces),
                       self.restyled("".join(BASE_STYLES + self.styles + self.page_layout())), self.master_page(),
                       "".join(self.body)))
        write_words(folder, self.name, self.paras)

    def page_layout(self):
        if self.page is None:
            return []
        width, height, margin = self.page
        return ['<style:page-layout style:name="Page"><style:page-layout-properties fo:page-width="%scm" '
                'fo:page-height="%scm" fo:margin-top="%scm" fo:margin-bottom="%scm" fo:margin-left="%scm" '
                'fo:margin-right="%scm"/></style:page-layout>' % (width, height, margin, margin, margin, margin)]

    def master_page(self):
        if self.page is None:
            return ""
        return ('<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="Page"/>'
                '</office:master-styles>')

    def restyled(self, styles):
        for text, replacement in self.restyle:
            styles = styles.replace(text, replacement)
        return styles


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


VESSELS = [["Vessel name", "Home port", "Cargo", "Master aboard", "Day due"],
           ["Kestrel star", "Northern wharf", "Timber", "Alder Heron", "Early Monday"],
           ["Heron light", "Juniper pier", "Grain", "Birch Sedge", "Late Tuesday"],
           ["Marble orbit", "Granite quay", "Coal", "Hazel Moss", "Noon Wednesday"],
           ["Velvet anchor", "Hollow inlet", "Salt", "Larch Reed", "Early Thursday"],
           ["Bramble rose", "Cinder dock", "Wool", "Sedge Yew", "Late Friday"],
           ["Ember glow", "Lagoon basin", "Stone", "Thrush Vale", "Noon Saturday"],
           ["Thistle down", "Quarry landing", "Iron", "Yarrow Fen", "Early Sunday"]]
CRANES = [["Crane", "Safe lift", "Operator on duty", "Duty shift", "Last inspection"],
          ["North gantry", "40 tonnes", "Alder Heron", "Early shift", "March third"],
          ["South gantry", "35 tonnes", "Birch Sedge", "Late shift", "April first"],
          ["Mobile one", "12 tonnes", "Hazel Moss", "Night shift", "May second"],
          ["Mobile two", "12 tonnes", "Larch Reed", "Early shift", "June fourth"],
          ["Floating sheerleg", "120 tonnes", "Sedge Yew", "Day shift", "July fifth"]]
CHINESE_LINES = ["港口的货运量在春季明显增加。", "北方码头的起重机每天工作到深夜，工人们分成三个班次。",
                 "管理委员会决定下个月增加两台新的起重机。", "仓库的屋顶必须在雨季之前修好。"]
JAPANESE_LINES = ["港の北側にある倉庫は古い石造りの建物です。", "春になると多くの船が入港します。",
                  "倉庫の隣には小さな食堂があり、昼休みに人が集まります。"]

# Tables as reports set them: horizontal rules only, a shaded header, figures flush right, a few cells
# empty (and a word here and there in a column of figures); three to six columns. Widths in cm.
REPORT_TABLES = [
    ([["Harbour", "Arrivals", "Tonnes", "Berths"],
      ["Kestrel wharf", "124", "18,250", "6"],
      ["Heron quay", "closed", "", "4"],
      ["Juniper pier", "87", "12,400", ""],
      ["Marble basin", "211", "none", "9"],
      ["Velvet inlet", "45", "none", "2"]], [4.0, 2.6, 2.6, 2.4]),
    ([["Crane", "Jan", "Feb", "Mar", "Apr", "Total"],
      ["North gantry", "312", "298", "", "344", "954"],
      ["South gantry", "280", "", "301", "322", "903"],
      ["Mobile one", "95", "102", "88", "", "285"],
      ["Floating sheerleg", "12", "9", "14", "11", "46"]], [4.2, 1.9, 1.9, 1.9, 1.9, 2.2]),
    ([["Cargo", "Tonnes", "Share"],
      ["Timber", "4,120", "31%"],
      ["Grain", "", "nil"],
      ["Coal", "2,870", "22%"],
      ["Salt", "960", ""],
      ["Wool", "", "5%"]], [4.5, 3.0, 2.5]),
    ([["Berth", "Length", "Depth", "Cranes", "Vessels"],
      ["North one", "240 m", "12.5 m", "2", "31"],
      ["North two", "180 m", "", "1", "18"],
      ["South", "310 m", "14.0 m", "", "44"],
      ["Coal jetty", "95 m", "8.0 m", "1", ""]], [3.6, 2.4, 2.4, 2.2, 2.4]),
]
REPORT_TITLES = ["Traffic of the harbours in the first quarter", "Lifts by crane", "Cargo by kind", "The berths"]

# One-line paragraphs of the same length in each script, each ending with a full stop of its own
# script (Korean sets spaces and Latin stops), one after another without space between them.
STOPPED_LINES = [
    ["港口的货运量在今年春季明显增加。", "北方码头的起重机每天工作到深夜。", "管理委员会决定下个月增加新设备。",
     "新的起重机什么时候能够运到港口？"],
    ["港の北側にある倉庫は古い建物です。", "春になると多くの船が入港します。", "港の食堂は昼休みにとても混みます！"],
    ["항구의 화물량은 봄에 크게 늘었습니다.", "북쪽 부두의 크레인은 밤늦게까지 일합니다.",
     "새 크레인은 언제 항구에 도착합니까?"],
]


# Tables of three, four and five columns of words and figures, each with the columns set flush right:
# a figure can end a few points before the next column's words begin ("24.4 Brick food deep").
STATIONS = [["Station", "Tonnes", "Crew", "Berths", "Notes"],
            ["Kestrel wharf", "1,240", "24.4", "6", "Brick food deep"],
            ["Heron quay", "860", "12.0", "4", "Stone and salt"],
            ["Juniper pier", "2,310", "31.5", "9", "Grain for the mill"],
            ["Marble basin", "415", "8.2", "2", "Timber held over"],
            ["Velvet inlet", "1,075", "19.9", "3", "Wool bales dry"]]
STATION_TABLES = {3: ([[r[0], r[1], r[4]] for r in STATIONS], (1,)),
                  4: ([[r[0], r[1], r[2], r[4]] for r in STATIONS], (1, 2)),
                  5: (STATIONS, (1, 2, 3))}

COLUMN_REPORT_STYLES = [
    text_style("SansItalic", "Liberation Sans", "10pt", 'fo:font-style="italic"'),
    text_style("SansJustify", "Liberation Sans", "10pt", paragraph='fo:text-align="justify"'),
    text_style("SansItem", "Liberation Sans", "10pt", paragraph='fo:margin-bottom="0.1cm"'),
    text_style("Caption", "Liberation Sans", "9pt", 'fo:font-style="italic"', 'fo:text-align="center"'),
    text_style("Foot", "Liberation Sans", "8pt", paragraph='fo:margin-bottom="0cm"'),
    '<text:list-style style:name="Bullets"><text:list-level-style-bullet text:level="1" text:bullet-char="\u2022">'
    '<style:list-level-properties text:list-level-position-and-space-mode="label-alignment">'
    '<style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="0.6cm" '
    'fo:text-indent="-0.6cm" fo:margin-left="0.6cm"/></style:list-level-properties>'
    '</text:list-level-style-bullet></text:list-style>',
]


def column_reports():
    """Report pages with a section in columns and a table of words and figures under it, ruled as reports
    rule tables (rules over and under the shaded header and under the last row, none between the
    columns), unruled, or ruled under every row; the table under its heading right under the columns,
    or with full-width paragraphs between. The first is a whole report page on US Letter in 10-point
    Liberation Sans (an italic paragraph, a footnote, a bulleted list, a picture with its caption and a
    link around the columns and the table)."""
    out = []
    for name, columns, rules, between, section, restyle in (
            ("lo-columns-report", 4, "report", 0, "Cols2", []),
            ("lo-columns-report-between", 5, "report", 2, "Cols2", []),
            ("lo-columns-report-bare", 3, "none", 0, "Cols2", [("Liberation Sans", "Carlito"),
                                                              ("Liberation Serif", "Caladea")]),
            ("lo-columns-report-ruled", 4, "every", 0, "Cols2", []),
            ("lo-columns-report-three", 5, "report", 0, "Cols3", [])):
        whole = name == "lo-columns-report"
        d = Document(name)
        d.restyle = restyle
        d.styles += COLUMN_REPORT_STYLES
        if whole:
            d.page = (21.59, 27.94, 2.54)
        d.para("Harbour report for the spring", "Head")
        d.para(prose(300, 24), "SansItalic")
        d.para("Traffic at the wharves", "Sub")
        text, note = prose(301, 36), prose(309, 10)
        if whole:
            # The note's number stands at the paragraph's end; its text at the foot of the page.
            d.para(text + "1", "SansBody", escape(text) + '<text:note text:id="n1" text:note-class="footnote">'
                   '<text:note-citation>1</text:note-citation><text:note-body><text:p text:style-name="Foot">%s'
                   '</text:p></text:note-body></text:note>' % escape(note))
            items = [prose(302 + i, 7) for i in range(3)]
            d.body.append('<text:list text:style-name="Bullets">%s</text:list>' % "".join(
                '<text:list-item><text:p text:style-name="SansItem">%s</text:p></text:list-item>' % escape(t)
                for t in items))
            d.paras += ["\u2022 " + t for t in items]
        else:
            d.para(text, "SansBody")
        d.section(lambda doc: [doc.para(prose(310 + i, 45), "SansJustify" if whole else "Justify") for i in range(5)],
                  section)
        for i in range(between):
            d.para(prose(320 + i, 30), "SansBody")
        d.para("Figures by station", "Sub")
        rows, right = STATION_TABLES[columns]
        measure = 16.51 if whole else 17.0
        if rules == "report":
            cell, header = (lambda r: "RuleBelow" if r == len(rows) - 1 else "Bare"), "ShadedBoth"
        elif rules == "every":
            cell, header = "RuleBelow", "RuleBoth"
        else:
            cell, header = "Bare", "Bare"
        d.ruled_table(rows, cell, header, [measure / columns] * columns, right)
        d.rows = [" ".join(r) for r in rows]
        if whole:
            d.picture(5, 1.6, (50, 16))
            d.para("The northern wharf at low water", "Caption")
            link = prose(331, 6)[:-1]
            before, after = prose(330, 14)[:-1] + " at ", " " + prose(332, 6).lower()
            anchor = ('<text:a xmlns:xlink="http://www.w3.org/1999/xlink" xlink:type="simple" '
                      'xlink:href="https://example.org/harbour">%s</text:a>' % escape(link))
            d.para(before + link + after, "SansBody", escape(before) + anchor + escape(after))
            d.paras.append("1 " + note)
        else:
            d.para(prose(330, 30), "SansBody")
        out.append(d)
    return out


def layout_documents():
    """Pages whose reading order and paragraphs are easy to get wrong: columns of unequal length, tables
    ruled one way, a box floated beside a paragraph, tables side by side in two columns, one-line Chinese
    and Japanese paragraphs between Latin ones, paragraphs with every kind of indent; tables ruled as
    reports rule them (in two faces and sizes, and one across the measure under its heading), one-line
    Chinese, Japanese and Korean paragraphs of one length, each ending with a full stop (the faces
    WenQuanYi Zen Hei, AR PL UMing, IPAMincho and UnBatang must be installed when they are made)."""
    out = []

    d = Document("lo-columns-uneven")
    d.para("Reports from the two harbours", "Head")
    d.para(prose(100, 40))
    d.section(lambda doc: [doc.para(prose(101 + i, n), "Justify") for i, n in enumerate((70, 55, 62))])
    d.para(prose(105, 45))
    out.append(d)

    d = Document("lo-columns-three")
    d.para("Three notes on the winter fodder", "Head")
    d.section(lambda doc: [doc.para(prose(110 + i, n), "Justify") for i, n in enumerate((45, 38, 50, 42, 35))],
              "Cols3")
    d.para(prose(116, 50))
    out.append(d)

    def table_page(name, title, seed, rows, rules, header, widths, right_from):
        d = Document(name)
        d.para(title, "Head")
        d.para(prose(seed, 45))
        d.ruled_table(rows, rules, header, widths, right_from)
        d.para(prose(seed + 1, 40))
        return d

    # Rules above and below the header and below the last row only, as tables in reports are ruled.
    out.append(table_page("lo-hrules-table", "Vessels expected in the harbour", 120, VESSELS,
                          lambda r: "RuleBelow" if r == len(VESSELS) - 1 else "Bare", "RuleBoth",
                          [2.7, 2.9, 4.2, 3.0, 3.2], 3))
    out.append(table_page("lo-partial-rules", "Cranes on the northern quay", 122, CRANES,
                          lambda r: "RuleBelow" if r in (3, len(CRANES) - 1) else "Bare", "ShadedRule",
                          [3.2, 2.2, 5.0, 2.4, 3.2], 4))

    # The same page in other faces and sizes: in small sans type the box's heading stands on the
    # baseline of the paragraph's first line beside it; in larger type the box's paragraph and the
    # next box's run on together.
    for name, restyle in (("lo-float-box", []),
                          ("lo-float-box-sans", [("Liberation Serif", "DejaVu Sans"),
                                                 ("Liberation Sans", "DejaVu Serif"),
                                                 ('fo:font-size="11pt"', 'fo:font-size="9pt"'),
                                                 ('fo:font-size="10pt"', 'fo:font-size="8.5pt"')]),
                          ("lo-float-box-carlito", [("Liberation Serif", "Carlito"), ("Liberation Sans", "Caladea"),
                                                    ('fo:font-size="11pt"', 'fo:font-size="12.5pt"'),
                                                    ('fo:font-size="10pt"', 'fo:font-size="11.5pt"')])):
        d = Document(name)
        d.restyle = restyle
        d.para("Dues and duties of the harbour", "Head")
        d.para(prose(130, 45))
        d.boxed_para(prose(131, 150), ["Harbour dues", prose(132, 18)])
        d.para(prose(133, 40))
        d.boxed_para(prose(134, 110), ["Berth fees", prose(135, 12)], width="4.5cm", left=True)
        d.para(prose(136, 30))
        out.append(d)

    # A table in each column at the same height, under paragraphs that end level: a clear strip runs
    # across the page above the tables, yet each column is read to its end.
    d = Document("lo-column-tables")
    d.para("Tables in both columns of a page", "Head")

    def cols(doc):
        doc.para(prose(115, 60), "Justify")
        doc.table(ROWS_B)
        doc.para(prose(116, 50), "Justify")
        doc.para(prose(117, 55), "NextColumn")
        doc.table(ROWS)
        doc.para(prose(118, 45), "Justify")
    d.section(cols)
    d.para(prose(119, 40))
    out.append(d)

    d = Document("lo-cjk-lines")
    d.para("Harbour notes in three languages", "Head")
    d.para(prose(140, 45), "Plain")
    for line in CHINESE_LINES:
        d.para(line, "CjkPlain")
    d.para(prose(141, 40), "Plain")
    for line in JAPANESE_LINES:
        d.para(line, "CjkPlain")
    d.para(prose(142, 35), "Plain")
    out.append(d)

    d = Document("lo-indents")
    d.para("Paragraphs with every kind of indent", "Head")
    for i, style in enumerate(("LeftInd", "RightInd", "FirstInd", "Hanging", "BothInd", "Body", "FirstRight",
                               "HangRight", "FirstPlain", "FirstPlain", "LeftPlain", "Plain")):
        d.para(prose(150 + i, 38 + (i * 11) % 30), style)
    out.append(d)

    for name, restyle in (("lo-report-tables", []),
                          ("lo-report-tables-serif", [("Liberation Sans", "Liberation Serif"),
                                                      ('fo:font-size="10pt"', 'fo:font-size="12pt"')])):
        d = Document(name)
        d.restyle = restyle
        for k, (rows, widths) in enumerate(REPORT_TABLES):
            d.para(REPORT_TITLES[k], "Sub")
            d.para(prose(160 + k, 30 + 7 * k))
            d.report_table(rows, widths)
        d.para(prose(165, 35))
        out.append(d)

    # A report page: a table under its heading across the whole measure, its columns of one width.
    d = Document("lo-report-page")
    d.para("Harbour traffic in the first quarter", "Head")
    d.para(prose(166, 40))
    d.para(REPORT_TITLES[0], "Sub")
    d.report_table(REPORT_TABLES[0][0], [17.0 / 4] * 4)
    d.para(prose(167, 45))
    out.append(d)

    out += column_reports()

    # Chinese, Japanese and Korean in one sans face at 11 points, and in Ming, Mincho and Batang faces
    # at 12 points beside Carlito.
    for name, faces, size, latin in (
            ("lo-cjk-stops", ["WenQuanYi Zen Hei"] * 3, "11pt", "Liberation Serif"),
            ("lo-cjk-stops-serif", ["AR PL UMing CN", "IPAMincho", "UnBatang"], "12pt", "Carlito")):
        d = Document(name)
        d.faces.update({f: "system" for f in faces})
        d.styles += [text_style("Line%d" % k, face, size, 'style:font-name-asian="%s" style:font-size-asian="%s"'
                                % (face, size), 'fo:margin-bottom="0cm"') for k, face in enumerate(faces)]
        d.styles.append(text_style("Latin", latin, size, paragraph='fo:margin-bottom="0cm"'))
        d.para("Harbour notes in four languages", "Head")
        d.para(prose(170, 45), "Latin")
        for k, lines in enumerate(STOPPED_LINES):
            for line in lines:
                d.para(line, "Line%d" % k)
            d.para(prose(171 + k, 35 + 5 * k), "Latin")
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
    docs = [d for d in documents() + layout_documents() if not names or d.name in names]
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
