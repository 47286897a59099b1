"""Prints the paragraphs of OpenDocument files, text frames included, one a line, in document order."""
import sys
import zipfile
import xml.etree.ElementTree as ET

TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
PARAGRAPHS = {f"{{{TEXT}}}p", f"{{{TEXT}}}h"}


def paragraphs(element, out):
    """Appends the text of element's paragraphs; a paragraph nested in another (a frame) comes first."""
    own = []

    def walk(e, collect):
        if e.text:
            collect.append(e.text)
        for child in e:
            if child.tag in PARAGRAPHS:
                paragraphs(child, out)
            else:
                if child.tag == f"{{{TEXT}}}s":
                    collect.append(" ")
                walk(child, collect)
            if child.tail:
                collect.append(child.tail)

    if element.tag in PARAGRAPHS:
        walk(element, own)
        out.append("".join(own))
    else:
        for child in element:
            paragraphs(child, out)


def text_of(name):
    """The paragraphs of one file, one a line."""
    root = ET.fromstring(zipfile.ZipFile(name).read("content.xml"))
    out = []
    paragraphs(root.find(f"{{{OFFICE}}}body"), out)
    return "\n".join(p for p in out if p.strip())


if __name__ == "__main__":
    for name in sys.argv[1:]:
        print(text_of(name))
