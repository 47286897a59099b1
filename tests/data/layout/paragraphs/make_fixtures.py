#!/usr/bin/python3
"""Makes the paragraph fixtures of the layout tests: HTML documents of known paragraphs are set by
LibreOffice (headless) into PDF, and pdfminer reads back where every word stands.

For each document NAME it writes:
  NAME.words     one word a line: x baseline size width (twips, y down) and the word's text (UTF-8)
  NAME.expected  one paragraph a line: its words as the source has them, single-spaced
  NAME.pdf       the page itself, for the tests that read it through the page reader

Text is set in Liberation Sans; a test measures each word with a font of plain metrics whose one
advance gives the word its width on the page. Run again with /usr/bin/python3 when the documents
change; the outputs are committed.
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

from pdfminer.high_level import extract_pages
from pdfminer.layout import LTAnno, LTChar, LTTextContainer, LTTextLine

HERE = os.path.dirname(os.path.abspath(__file__))

STYLE = """
body { font-family: 'Liberation Sans'; font-size: 11pt; }
h1 { font-family: 'Liberation Sans'; font-size: 18pt; font-weight: normal; }
p { margin-top: 0; margin-bottom: 8pt; }
p.centre { text-align: center; }
p.justify { text-align: justify; }
p.indent { text-indent: 36pt; }
p.right { text-align: right; }
p.quote { margin-left: 54pt; margin-right: 54pt; }
"""

WORDS = ("layout analysis groups the objects of a page into regions columns lines and paragraphs so "
         "that a word processor can flow the text again while every picture stays near the line it "
         "belongs to").split()


def sentence(seed, count):
    return " ".join(WORDS[(seed * 7 + i * 3) % len(WORDS)] for i in range(count))


# Paragraphs as (class, text); class "h1" is a heading, "li" an item of a bulleted list (the
# expected text starts with the bullet LibreOffice draws), "columns" starts a two-column section
# that holds the paragraphs after it.
DOCUMENTS = {
    "single_column": [
        ("h1", "Paragraphs of one column"),
        ("", sentence(1, 40)),
        ("justify", sentence(2, 55)),
        ("centre", "a centred line"),
        ("indent", sentence(3, 45)),
        ("", "one short line"),
        ("justify", sentence(4, 30)),
        ("right", "set to the right"),
        ("", sentence(5, 25)),
    ],
    "lists_and_indents": [
        ("h1", "Lists and indents"),
        ("", sentence(6, 35)),
        ("li", sentence(7, 6)),
        ("li", sentence(8, 24)),
        ("li", sentence(9, 5)),
        ("", sentence(10, 20)),
        ("quote", sentence(11, 40)),
        ("", "first short paragraph"),
        ("", "second short paragraph"),
        ("justify", sentence(12, 50)),
    ],
    "two_columns": [
        ("h1", "Two columns"),
        ("columns", ""),
        ("", sentence(13, 45)),
        ("justify", sentence(14, 60)),
        ("", sentence(15, 30)),
        ("justify", sentence(16, 70)),
        ("", sentence(17, 40)),
    ],
}

BULLET = "\u2022"


def write_html(path, paragraphs):
    body = []
    in_list = False
    for cls, text in paragraphs:
        if in_list and cls != "li":
            body.append("</ul>")
            in_list = False
        if cls == "h1":
            body.append("<h1>%s</h1>" % html.escape(text))
        elif cls == "li":
            if not in_list:
                body.append("<ul>")
                in_list = True
            body.append("<li>%s</li>" % html.escape(text))
        elif cls == "columns":
            body.append('<multicol cols="2" gutter="36">')
        else:
            attr = ' class="%s"' % cls if cls else ""
            body.append("<p%s>%s</p>" % (attr, html.escape(text)))
    if in_list:
        body.append("</ul>")
    if any(cls == "columns" for cls, _ in paragraphs):
        body.append("</multicol>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("<html><head><meta charset='utf-8'><style>%s</style></head><body>%s</body></html>"
                % (STYLE, "\n".join(body)))


def convert(sources, outdir):
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    env = dict(os.environ, HOME=profile)
    try:
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + profile,
                        "--infilter=HTML (StarWriter)", "--convert-to", "pdf", "--outdir", outdir] + sources,
                       check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def words_of(pdf):
    """Every word of the first page: (x, baseline, size, width, text), twips with y down."""
    words = []
    for page in extract_pages(pdf):
        height = page.height

        def lines(item):
            if isinstance(item, LTTextLine):
                yield item
            elif isinstance(item, LTTextContainer):
                for child in item:
                    yield from lines(child)

        for item in page:
            for line in lines(item):
                current = []
                for obj in list(line) + [None]:
                    if isinstance(obj, LTChar) and not obj.get_text().isspace():
                        current.append(obj)
                        continue
                    if current:
                        first = current[0]
                        width = current[-1].matrix[4] + current[-1].adv - first.matrix[4]
                        words.append((round(first.matrix[4] * 20), round((height - first.matrix[5]) * 20),
                                      round(first.size * 20), round(width * 20),
                                      "".join(c.get_text() for c in current)))
                        current = []
        break
    return words


def main():
    out = tempfile.mkdtemp(prefix="paragraph-fixtures-")
    try:
        sources = []
        for name, paragraphs in DOCUMENTS.items():
            path = os.path.join(out, name + ".html")
            write_html(path, paragraphs)
            sources.append(path)
        convert(sources, out)
        for name, paragraphs in DOCUMENTS.items():
            shutil.copyfile(os.path.join(out, name + ".pdf"), os.path.join(HERE, name + ".pdf"))
            words = words_of(os.path.join(out, name + ".pdf"))
            with open(os.path.join(HERE, name + ".words"), "w", encoding="utf-8") as f:
                for x, baseline, size, width, text in words:
                    f.write("%d %d %d %d %s\n" % (x, baseline, size, width, text))
            with open(os.path.join(HERE, name + ".expected"), "w", encoding="utf-8") as f:
                for cls, text in paragraphs:
                    if cls == "columns":
                        continue
                    if cls == "li":
                        text = BULLET + " " + text
                    f.write(re.sub(r"\s+", " ", text).strip() + "\n")
            print(name, len(words), "words", file=sys.stderr)
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main()
