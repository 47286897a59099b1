"""Scores EPUB conversions of the test documents against their sources.

Usage: epub_scores.py DATADIR WORKDIR NAME...
For each NAME prints "NAME epub SCORE": the character similarity of the text of NAME.epub (its
content files in spine order, read with python's zipfile and html.parser) with NAME.words, then
"NAME pictures-epub N": the img elements of the book. A missing book scores 0.
"""
import html.parser
import os
import posixpath
import re
import sys
import zipfile

from conversion_scores import similarity, words_of


class TextOf(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self.images = 0
        self.in_body = False

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.in_body = True
        elif tag in ("p", "td", "div", "tr", "br"):
            self.parts.append(" ")
        elif tag == "img":
            self.images += 1

    def handle_endtag(self, tag):
        if tag in ("p", "td", "div"):
            self.parts.append(" ")

    def handle_data(self, data):
        if self.in_body:
            self.parts.append(data)


def spine_documents(path):
    """The content files of a book, in spine order."""
    with zipfile.ZipFile(path) as z:
        opf = z.read("OEBPS/content.opf").decode("utf-8")
        hrefs = dict(re.findall(r'<item id="([^"]+)" href="([^"]+)"', opf))
        return [z.read(posixpath.join("OEBPS", hrefs[idref])).decode("utf-8")
                for idref in re.findall(r'<itemref idref="([^"]+)"', opf)]


def book_text(path):
    parser = TextOf()
    for document in spine_documents(path):
        parser.feed(document)
    return "".join(parser.parts).replace("\xa0", " "), parser.images


def main(datadir, workdir, names):
    for name in names:
        source = words_of(open(os.path.join(datadir, name + ".words"), encoding="utf-8").read())
        path = os.path.join(workdir, name + ".epub")
        score, images = 0, 0
        if os.path.exists(path):
            text, images = book_text(path)
            score = similarity(words_of(text), source)
        print(f"{name} epub {score:.4f}")
        print(f"{name} pictures-epub {images}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
