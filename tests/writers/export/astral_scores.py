"""Counts the characters beyond U+FFFF that every output of a PDF keeps, against pdftotext.

Usage: astral_scores.py WORKDIR NAME...
WORKDIR holds NAME.pdf and its outputs: NAME.txt (UTF-16), NAME.xls, NAME.epub, NAME.mobi,
NAME.html, and NAME-rtf.txt, NAME-doc.txt (LibreOffice's UTF-8 text of NAME-rtf.rtf and
NAME-doc.doc). For each NAME and format prints "NAME FORMAT KEPT OF", where OF is the number of
such characters pdftotext reads from the PDF (or NAME.expected holds, for a PDF whose text
pdftotext cannot read) and KEPT how many of them the format holds (each character counted as
often as the source has it, at most). Each reader is a program we did not
write: xlrd, lxml (EPUB, after epubcheck finds no error), mobitool, html5lib (after tidy finds no
error). A format whose check fails keeps nothing and prints the reason on a line of its own
starting with "#".
"""
import collections
import concurrent.futures
import glob
import os
import re
import subprocess
import sys
import tempfile
import zipfile

import html
import html5lib
import xlrd
import lxml.html


def astral(text):
    return collections.Counter(c for c in text if ord(c) > 0xFFFF)


def txt(work, name):
    return open(os.path.join(work, name + ".txt"), "rb").read().decode("utf-16")


def office_text(suffix):
    def read(work, name):
        return open(os.path.join(work, name + suffix + ".txt"), encoding="utf-8-sig").read()
    return read


def xls(work, name):
    book = xlrd.open_workbook(os.path.join(work, name + ".xls"))
    cells = []
    for sheet in book.sheets():
        for r in range(sheet.nrows):
            cells.extend(str(v) for v in sheet.row_values(r))
    return " ".join(cells)


def epubcheck(path):
    return subprocess.run(["java", "-jar", "/usr/share/java/epubcheck.jar", "-q", path], capture_output=True, text=True)


CHECKS = {}  # epubcheck's verdicts, found two books at a time (it takes seconds to start)


def epub(work, name):
    path = os.path.join(work, name + ".epub")
    check = CHECKS.get(path) or epubcheck(path)
    if check.returncode != 0:
        raise ValueError("epubcheck: " + (check.stdout + check.stderr).strip().replace("\n", " | "))
    texts = []
    with zipfile.ZipFile(path) as z:
        for item in z.namelist():
            if item.endswith((".xhtml", ".html", ".htm")):
                texts.append(lxml.html.document_fromstring(z.read(item)).text_content())
    return " ".join(texts)


def mobi(work, name):
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["mobitool", "-d", "-o", out, os.path.join(work, name + ".mobi")], capture_output=True,
                       check=True)
        rawml = open(glob.glob(os.path.join(out, "*.rawml"))[0], encoding="utf-8").read()
    return html.unescape(re.sub(r"<[^>]*>", " ", rawml))


def html_page(work, name):
    texts = []
    for path in sorted(glob.glob(os.path.join(work, name + "*.html"))):
        tidy = subprocess.run(["tidy", "-q", "-e", path], capture_output=True, text=True)
        if tidy.returncode >= 2:
            raise ValueError("tidy: " + tidy.stderr.strip().replace("\n", " | "))
        with open(path, "rb") as f:
            document = html5lib.parse(f, namespaceHTMLElements=False)
        texts.append("".join(document.itertext()))
    if not texts:
        raise ValueError("no HTML file")
    return " ".join(texts)


FORMATS = [("txt", txt), ("rtf", office_text("-rtf")), ("doc", office_text("-doc")), ("xls", xls), ("epub", epub),
           ("mobi", mobi), ("html", html_page)]


def main(work, names):
    books = [os.path.join(work, n + ".epub") for n in names if os.path.exists(os.path.join(work, n + ".epub"))]
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        CHECKS.update(zip(books, pool.map(epubcheck, books)))
    for name in names:
        expected = os.path.join(work, name + ".expected")
        if os.path.exists(expected):
            source = astral(open(expected, encoding="utf-8").read())
        else:
            source = astral(subprocess.run(["pdftotext", "-enc", "UTF-8", os.path.join(work, name + ".pdf"), "-"],
                                           capture_output=True, check=True).stdout.decode("utf-8"))
        total = sum(source.values())
        for kind, read in FORMATS:
            try:
                found = astral(read(work, name))
            except Exception as e:  # a file that is missing or fails its check keeps nothing
                print("# %s %s: %s" % (name, kind, e))
                found = collections.Counter()
            kept = sum(min(n, found[c]) for c, n in source.items())
            print("%s %s %d %d" % (name, kind, kept, total))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
