"""Writes the source documents of the conversion tests as flat OpenDocument files (LibreOffice
makes PDFs of them), each with a .words file holding its text in reading order.

Usage: make_documents.py OUTDIR
The PDFs in tests/data/export were made from its output with
  soffice --headless --convert-to pdf *.fodt
"""
import base64
import os
import random
import struct
import sys
import zlib

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
    "xlink": "http://www.w3.org/1999/xlink",
}

STYLES = """
<office:font-face-decls>
 <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
</office:font-face-decls>
<office:automatic-styles>
 <style:style style:name="Cols2" style:family="section"><style:section-properties>
  <style:columns fo:column-count="2" fo:column-gap="0.6cm"/></style:section-properties></style:style>
 <style:style style:name="Cols3" style:family="section"><style:section-properties>
  <style:columns fo:column-count="3" fo:column-gap="0.5cm"/></style:section-properties></style:style>
 <style:style style:name="Body" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.2cm"/>
  <style:text-properties style:font-name="Liberation Serif" fo:font-size="11pt"/></style:style>
 <style:style style:name="Centre" style:family="paragraph" style:parent-style-name="Body">
  <style:paragraph-properties fo:text-align="center"/></style:style>
 <style:style style:name="Justify" style:family="paragraph" style:parent-style-name="Body">
  <style:paragraph-properties fo:text-align="justify"/></style:style>
 <style:style style:name="Indent" style:family="paragraph" style:parent-style-name="Body">
  <style:paragraph-properties fo:margin-left="2cm"/></style:style>
 <style:style style:name="Head" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.3cm"/>
  <style:text-properties style:font-name="Liberation Serif" fo:font-size="16pt" fo:font-weight="bold"/></style:style>
 <style:style style:name="Box" style:family="graphic"><style:graphic-properties fo:border="0.06pt solid #000000"
  style:wrap="none" fo:padding="0.1cm"/></style:style>
</office:automatic-styles>
"""

WORDS = ("harbour office pier freight volume crane shift union rota team rest price diesel pilot tender summer "
         "winter north river bridge market garden school letter window number paper table chair light stone "
         "water field forest mountain valley village station engine wagon signal ticket morning evening "
         "answer question reason method result report member council budget").split()


def prose(rng, words):
    out = [rng.choice(WORDS).capitalize()]
    for i in range(words - 1):
        out.append(rng.choice(WORDS))
    return " ".join(out) + "."


def png(width, height):
    raw = b"".join(b"\x00" + b"".join(bytes((x * 16 % 256, y * 16 % 256, 160)) for x in range(width))
                   for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class Document:
    def __init__(self):
        self.body = []
        self.words = []

    def para(self, text, style="Body"):
        self.body.append(f'<text:p text:style-name="{style}">{text}</text:p>')
        self.words.append(text)

    def heading(self, text):
        self.body.append(f'<text:h text:style-name="Head" text:outline-level="1">{text}</text:h>')
        self.words.append(text)

    def columns(self, count, paragraphs):
        inner = "".join(f'<text:p text:style-name="Justify">{p}</text:p>' for p in paragraphs)
        self.body.append(f'<text:section text:name="S{len(self.body)}" text:style-name="Cols{count}">{inner}'
                         "</text:section>")
        self.words.extend(paragraphs)

    def bullets(self, items):
        inner = "".join(f'<text:list-item><text:p text:style-name="Body">{i}</text:p></text:list-item>'
                        for i in items)
        self.body.append(f"<text:list>{inner}</text:list>")
        self.words.extend(items)

    def table(self, rows):
        cols = len(rows[0])
        inner = "".join("<table:table-row>" + "".join(
            f'<table:table-cell office:value-type="string"><text:p>{c}</text:p></table:table-cell>' for c in row) +
                        "</table:table-row>" for row in rows)
        self.body.append(f'<table:table table:name="T{len(self.body)}"><table:table-column '
                         f'table:number-columns-repeated="{cols}"/>{inner}</table:table>')
        for row in rows:
            self.words.extend(row)

    def text_box(self, box_text, after):
        self.body.append('<text:p text:style-name="Body"><draw:frame draw:style-name="Box" draw:name="Box1" '
                         'text:anchor-type="paragraph" svg:x="9cm" svg:y="0cm" svg:width="7cm" svg:height="2.5cm">'
                         f'<draw:text-box><text:p text:style-name="Body">{box_text}</text:p></draw:text-box>'
                         f'</draw:frame>{after}</text:p>')
        # The box stands beside the top of its paragraph: readers take it first.
        self.words.extend([box_text, after])

    def picture(self, caption):
        data = base64.b64encode(png(48, 32)).decode()
        self.body.append('<text:p text:style-name="Body"><draw:frame draw:name="Pic1" text:anchor-type="as-char" '
                         'svg:width="4cm" svg:height="2.7cm"><draw:image><office:binary-data>' + data +
                         f'</office:binary-data></draw:image></draw:frame> {caption}</text:p>')
        self.words.append(caption)

    def write(self, path):
        ns = " ".join(f'xmlns:{k}="{v}"' for k, v in NS.items())
        with open(path + ".fodt", "w", encoding="utf-8") as f:
            f.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {ns} office:version="1.2" '
                    f'office:mimetype="application/vnd.oasis.opendocument.text">{STYLES}'
                    f'<office:body><office:text>{"".join(self.body)}</office:text></office:body></office:document>')
        with open(path + ".words", "w", encoding="utf-8") as f:
            f.write("\n".join(self.words) + "\n")


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    rng = random.Random(7)

    d = Document()
    d.heading("Annual harbour report")
    d.para(prose(rng, 60))
    d.para(prose(rng, 25), "Centre")
    d.para(prose(rng, 70), "Justify")
    d.bullets([prose(rng, 8) for _ in range(3)])
    d.para(prose(rng, 40), "Indent")
    d.write(os.path.join(outdir, "one_column"))

    for count in (2, 3):
        d = Document()
        d.heading(f"Notes in {count} columns")
        d.columns(count, [prose(rng, 90) for _ in range(4)])
        d.write(os.path.join(outdir, f"columns{count}"))

    d = Document()
    d.heading("Freight by station")
    d.para(prose(rng, 30))
    d.table([[prose(rng, 2).rstrip("."), prose(rng, 3).rstrip("."), prose(rng, 2).rstrip(".")] for _ in range(4)])
    d.para(prose(rng, 30))
    d.write(os.path.join(outdir, "table"))

    d = Document()
    d.heading("Boxes and pictures")
    d.text_box(prose(rng, 12), prose(rng, 40))
    d.picture(prose(rng, 6))
    d.para(prose(rng, 50))
    d.write(os.path.join(outdir, "boxes"))


if __name__ == "__main__":
    main(sys.argv[1])
