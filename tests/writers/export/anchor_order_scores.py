#!/usr/bin/python3
"""Scores RTF and Word outputs read back in the order a word processor gives their text: a frame (a
column, a table, a box) is read where its anchor stands in the text, before the words after it and after
the words before it in its anchor's paragraph, as LibreOffice's reading, a screen reader or copying the
text meets it.

Usage: anchor_order_scores.py FOLDER NAME...
For each NAME, its source NAME.words (one paragraph a line, in reading order) and the outputs found in
FOLDER: NAME.txt (our plain text, UTF-16), NAME-rtf.odt and NAME-doc.odt (LibreOffice's readings of our
RTF and Word files); prints lines "NAME OUTPUT MEASURE SCORE" with the measures chars and tau of
order_scores.py.
"""
import os
import sys
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import order_scores  # noqa: E402

TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
PARAGRAPHS = {f"{{{TEXT}}}p", f"{{{TEXT}}}h"}
SPACE = f"{{{TEXT}}}s"


def read(element, out):
    """Appends the paragraphs under element in anchor order: a paragraph holding a frame is cut where
    the frame is anchored, the frame's paragraphs read there."""
    if element.tag not in PARAGRAPHS:
        for child in element:
            read(child, out)
        return
    own = []

    def flush():
        text = "".join(own)
        if text.strip():
            out.append(text)
        own.clear()

    def walk(e):
        if e.text:
            own.append(e.text)
        for child in e:
            if child.tag in PARAGRAPHS or any(c.tag in PARAGRAPHS for c in child.iter()):
                flush()
                read(child, out)
            else:
                if child.tag == SPACE:
                    own.append(" ")
                walk(child)
            if child.tail:
                own.append(child.tail)

    walk(element)
    flush()


def paragraphs(path):
    root = ET.fromstring(zipfile.ZipFile(path).read("content.xml"))
    out = []
    read(root.find(f"{{{OFFICE}}}body"), out)
    return out


def main(folder, names):
    for name in names:
        source = [p for p in open(os.path.join(folder, name + ".words"), encoding="utf-8").read().splitlines()
                  if p.strip()]
        whole = order_scores.normalised(" ".join(source))
        outputs = [("txt", name + ".txt", lambda p: open(p, encoding="utf-16").read().replace("\f", "\n").splitlines()),
                   ("rtf", name + "-rtf.odt", paragraphs), ("doc", name + "-doc.odt", paragraphs)]
        for kind, file, reader in outputs:
            path = os.path.join(folder, file)
            if not os.path.exists(path):
                continue
            try:
                paras = reader(path)
            except (OSError, KeyError, zipfile.BadZipFile, ET.ParseError):
                paras = []
            text = " ".join(paras)
            found = order_scores.positions(source, order_scores.tokens(text))
            print(f"{name} {kind} chars {order_scores.similarity(order_scores.normalised(text), whole):.4f}")
            print(f"{name} {kind} tau {order_scores.kendall_tau(found):.4f}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
