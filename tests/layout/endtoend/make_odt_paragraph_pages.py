#!/usr/bin/python3
"""Writes flat ODT documents of known paragraphs with text boxes (framed, filled, anchored to the page
and in a paragraph, holding several paragraphs), initial letters dropped over several lines (a letter,
a whole word, in two columns) and three columns of text.

Usage: make_odt_paragraph_pages.py <folder>
For each document NAME it writes NAME.fodt and NAME.expected: one paragraph a line, in reading order,
single-spaced. A line starting with "[box N] " is a paragraph of text box N: a box's paragraphs come
together, in their order, but may stand anywhere among the page's paragraphs.
"""
import os
import sys
from xml.sax.saxutils import escape

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')

WORDS = ("meadow harbour lantern quarry thistle orchard beacon willow granite ferry summit canal "
         "pasture chimney saddle tundra glacier marble heron juniper cobble spindle timber river "
         "orbit velvet anchor bramble cinder drift ember fjord gravel hollow inlet jetty").split()

FONT = ('<style:font-face style:name="Liberation Sans" svg:font-family="\'Liberation Sans\'" '
        'style:font-family-generic="swiss"/>')

TEXT = 'style:font-name="Liberation Sans" fo:font-size="11pt"'

STYLES = [
    '<style:style style:name="Body" style:family="paragraph"><style:paragraph-properties fo:margin-top="0cm" '
    'fo:margin-bottom="0.28cm"/><style:text-properties %s/></style:style>' % TEXT,
    '<style:style style:name="Heading" style:family="paragraph"><style:paragraph-properties fo:margin-top="0cm" '
    'fo:margin-bottom="0.4cm"/><style:text-properties style:font-name="Liberation Sans" fo:font-size="18pt"/>'
    '</style:style>',
    # An initial letter dropped over three lines, and a whole word dropped over two.
    '<style:style style:name="DropLetter" style:family="paragraph">'
    '<style:paragraph-properties><style:drop-cap style:length="1" style:lines="3" style:distance="0.1cm"/>'
    '</style:paragraph-properties><style:text-properties %s/></style:style>' % TEXT,
    '<style:style style:name="DropWord" style:family="paragraph">'
    '<style:paragraph-properties><style:drop-cap style:length="word" style:lines="3" style:distance="0.1cm"/>'
    '</style:paragraph-properties><style:text-properties %s/></style:style>' % TEXT,
    '<style:style style:name="Cols2" style:family="section"><style:section-properties>'
    '<style:columns fo:column-count="2" fo:column-gap="0.8cm"/></style:section-properties></style:style>',
    '<style:style style:name="Cols3" style:family="section"><style:section-properties>'
    '<style:columns fo:column-count="3" fo:column-gap="0.6cm"/></style:section-properties></style:style>',
    # Text boxes: a thin frame, a frame with a fill, both beside the text that wraps around them.
    '<style:style style:name="Framed" style:family="graphic" style:parent-style-name="Frame"><style:graphic-properties style:wrap="parallel" '
    'style:horizontal-pos="right" style:horizontal-rel="paragraph" style:vertical-pos="top" '
    'style:vertical-rel="paragraph" fo:border="0.06cm solid #000000" fo:padding="0.2cm" '
    'fo:margin-left="0.3cm" fo:margin-right="0.3cm" fo:margin-top="0.1cm" fo:margin-bottom="0.1cm" '
    'draw:fill="none" fo:background-color="transparent"/></style:style>',
    '<style:style style:name="Filled" style:family="graphic" style:parent-style-name="Frame"><style:graphic-properties style:wrap="parallel" '
    'style:horizontal-pos="left" style:horizontal-rel="paragraph" style:vertical-pos="top" '
    'style:vertical-rel="paragraph" fo:border="0.06cm solid #1f3a93" fo:padding="0.2cm" '
    'fo:margin-left="0.3cm" fo:margin-right="0.3cm" fo:margin-top="0.1cm" fo:margin-bottom="0.1cm" '
    'draw:fill="solid" draw:fill-color="#dce6f2" fo:background-color="#dce6f2"/></style:style>',
    '<style:style style:name="OnPage" style:family="graphic" style:parent-style-name="Frame"><style:graphic-properties style:wrap="parallel" '
    'style:horizontal-pos="from-left" style:horizontal-rel="page" style:vertical-pos="from-top" '
    'style:vertical-rel="page" fo:border="0.06cm solid #000000" fo:padding="0.2cm" '
    'fo:margin-left="0.3cm" fo:margin-right="0.3cm" fo:margin-top="0.1cm" fo:margin-bottom="0.1cm" '
    'draw:fill="none" fo:background-color="transparent"/></style:style>',
]


def sentence(seed, count):
    return " ".join(WORDS[(seed * 11 + i * 5) % len(WORDS)] for i in range(count))


class Page:
    def __init__(self, name):
        self.name, self.body, self.expected, self.boxes = name, [], [], 0

    def heading(self, text):
        self.body.append('<text:p text:style-name="Heading">%s</text:p>' % escape(text))
        self.expected.append(text)

    def para(self, text, style="Body", box=None):
        """A body paragraph, with a text box anchored in it when box is given (as made by text_box)."""
        self.body.append('<text:p text:style-name="%s">%s%s</text:p>' % (style, box or "", escape(text)))
        self.expected.append(text)

    def text_box(self, style, width_cm, paragraphs, x_cm=None, y_cm=None):
        """A text box holding the given paragraphs; anchored to the page at (x, y) when given, else to
        the paragraph it is put in."""
        n = self.boxes
        self.boxes += 1
        anchor = 'text:anchor-type="page" text:anchor-page-number="1" svg:x="%scm" svg:y="%scm"' % (x_cm, y_cm) \
            if x_cm is not None else 'text:anchor-type="paragraph"'
        inner = "".join('<text:p text:style-name="Body">%s</text:p>' % escape(p) for p in paragraphs)
        self.expected.extend("[box %d] %s" % (n, p) for p in paragraphs)
        return ('<draw:frame draw:style-name="%s" draw:name="Box%d" %s svg:width="%scm">'
                '<draw:text-box fo:min-height="0.5cm">%s</draw:text-box></draw:frame>' % (style, n, anchor, width_cm, inner))

    def columns(self, style, paragraphs):
        self.body.append('<text:section text:style-name="%s" text:name="S%d">' % (style, len(self.body)))
        for style_name, text in paragraphs:
            self.para(text, style_name)
        self.body.append("</text:section>")

    def write(self, folder):
        with open(os.path.join(folder, self.name + ".fodt"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.2" '
                    'office:mimetype="application/vnd.oasis.opendocument.text">\n<office:font-face-decls>%s'
                    '</office:font-face-decls>\n<office:automatic-styles>\n%s\n</office:automatic-styles>\n'
                    '<office:body><office:text>\n%s\n</office:text></office:body></office:document>\n'
                    % (NS, FONT, "\n".join(STYLES), "\n".join(self.body)))
        with open(os.path.join(folder, self.name + ".expected"), "w", encoding="utf-8") as f:
            for line in self.expected:
                f.write(line + "\n")


def text_boxes():
    framed = Page("textbox_framed")
    framed.heading("A framed box beside the text")
    framed.para(sentence(1, 40))
    framed.para(sentence(2, 90), box=framed.text_box("Framed", 5, [sentence(3, 14)]))
    framed.para(sentence(4, 35))

    filled = Page("textbox_filled")
    filled.heading("A filled box of several paragraphs")
    filled.para(sentence(5, 30))
    filled.para(sentence(6, 110), box=filled.text_box("Filled", 6, [sentence(7, 12), sentence(8, 9), sentence(9, 15)]))
    filled.para(sentence(10, 40))

    on_page = Page("textbox_on_page")
    on_page.heading("A box placed on the page")
    on_page.para(sentence(11, 45))
    on_page.para(sentence(12, 60), box=on_page.text_box("OnPage", 6, [sentence(13, 10), sentence(14, 10)], 11.5, 12))
    on_page.para(sentence(15, 50))
    on_page.para(sentence(16, 30))
    return [framed, filled, on_page]


def drop_caps():
    letter = Page("dropcap_letter")
    letter.heading("An initial letter")
    letter.para("Orchard " + sentence(17, 70), "DropLetter")
    letter.para(sentence(18, 40))
    letter.para("Willow " + sentence(19, 50), "DropLetter")

    word = Page("dropcap_word")
    word.heading("An initial word")
    word.para("Harbour " + sentence(20, 70), "DropWord")
    word.para(sentence(21, 40))
    word.para("Meadow " + sentence(30, 60), "DropWord")

    columns = Page("dropcap_columns")
    columns.heading("Initial letters in two columns")
    columns.columns("Cols2", [("DropLetter", "Granite " + sentence(22, 60)), ("Body", sentence(23, 30)),
                              ("DropLetter", "Timber " + sentence(24, 70)), ("Body", sentence(25, 35)),
                              ("DropLetter", "Marble " + sentence(26, 50))])
    return [letter, word, columns]


def three_columns():
    page = Page("three_columns")
    page.heading("Three columns")
    page.columns("Cols3", [("Body", sentence(27 + i, n)) for i, n in enumerate((45, 30, 60, 25, 50, 35, 40, 20))])
    return [page]


def main():
    folder = sys.argv[1]
    for page in text_boxes() + drop_caps() + three_columns():
        page.write(folder)


if __name__ == "__main__":
    main()
