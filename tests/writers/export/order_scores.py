#!/usr/bin/python3
"""Scores the reading order of conversions against the source's paragraphs.

Usage: order_scores.py FOLDER NAME...
For each NAME, its source NAME.words (one paragraph a line, in reading order) and each output found in
FOLDER: NAME.txt (our plain text, UTF-16), NAME.html (its lines and cells in the order the file gives
them, as Python's parser reads it), NAME.epub, NAME.mobi (read by libmobi's mobitool), NAME-rtf.odt and
NAME-doc.odt (LibreOffice's readings of our RTF and Word files), and pdftotext's and mutool's text of
NAME.pdf (as "pdftotext" and "mutool"), prints lines "NAME OUTPUT MEASURE SCORE":
  chars     character similarity of the whole text with the source's (white space as single spaces)
  tau       Kendall's tau of the order in which the source's paragraphs stand in the output
  found     share of the source's paragraphs found in the output
  paras     paragraph F1: the output's paragraphs that equal a source paragraph (RTF, Word and books)
  turned    share of the words in NAME.turned (turned text) found as whole words (plain text only)
  rows      share of the lines in NAME.rows (a table's rows, one a line) found as whole paragraphs of the
            output (each of its lines a paragraph in plain text; not for HTML, which places each cell)
  tables    tables in the document (RTF and Word only)
  cells     share of the cells in NAME.cells (turned table header cells, one a line) found as the whole
            text of a table cell (RTF, Word, books, and the worksheet NAME.xls read by xlrd)
  lxml, html5lib  similarity of the words that lxml's HTML parser and html5lib find in the MOBI book's
            markup, in their order, with the words of mobitool's dump of it (1 when nothing is dropped
            or moved because the markup nests wrongly)
  nesting   similarity of the elements (with their depths) of html5lib's tree of the MOBI markup with
            those the markup writes: 1 when every element nests as HTML allows
"""
import collections
import difflib
import glob
import html
import html.parser
import os
import re
import subprocess
import sys
import tempfile
import unicodedata
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import epub_scores  # noqa: E402
import odt_paragraphs  # noqa: E402

BIDI_CONTROLS = re.compile("[\u200e\u200f\u202a-\u202e\u2066-\u2069\u00ad]")


def is_cjk(c):
    return unicodedata.east_asian_width(c) in ("W", "F")


def normalised(text):
    """White space as single spaces, none beside a Chinese or Japanese character (those scripts set
    no spaces: a line end inside a paragraph is no word gap)."""
    text = " ".join(BIDI_CONTROLS.sub("", text).replace("\xa0", " ").split())
    return "".join(c for i, c in enumerate(text)
                   if not (c == " " and ((i > 0 and is_cjk(text[i - 1])) or (i + 1 < len(text) and is_cjk(text[i + 1])))))


def tokens(text):
    """Words, and every Chinese or Japanese character a token of its own."""
    out = []
    for word in normalised(text).split():
        run = ""
        for c in word:
            if is_cjk(c):
                if run:
                    out.append(run)
                    run = ""
                out.append(c)
            else:
                run += c
        if run:
            out.append(run)
    return out


def similarity(a, b):
    return difflib.SequenceMatcher(None, a, b, autojunk=False).ratio()


def positions(source_paras, output_tokens):
    """Where each source paragraph starts in the output: the start its longest stretch of tokens in
    common with the output implies; None when not even half of a short paragraph is found."""
    matcher = difflib.SequenceMatcher(None, autojunk=False)
    matcher.set_seq2(output_tokens)
    out = []
    for para in source_paras:
        t = tokens(para)
        matcher.set_seq1(t)
        m = matcher.find_longest_match(0, len(t), 0, len(output_tokens))
        out.append(m.b - m.a if m.size >= min(len(t), 3) and m.size * 2 >= min(len(t), 6) else None)
    return out


def kendall_tau(values):
    """Kendall's tau of the found positions against their source order (ties count as neither)."""
    found = [v for v in values if v is not None]
    n = len(found)
    if n < 2:
        return 1.0
    score = 0
    for i in range(n):
        for j in range(i + 1, n):
            score += (found[j] > found[i]) - (found[j] < found[i])
    return score / (n * (n - 1) / 2)


def paragraph_f1(source_paras, output_paras):
    a = collections.Counter(normalised(p) for p in source_paras)
    b = collections.Counter(normalised(p) for p in output_paras if p.strip())
    common = sum((a & b).values())
    return 2 * common / (sum(a.values()) + sum(b.values())) if common else 0.0


class BookText(html.parser.HTMLParser):
    """The paragraphs of an e-book's or HTML file's markup: each block element a paragraph; style sheets
    are no text."""
    BLOCKS = ("p", "td", "th", "div", "tr", "li", "h1", "h2", "h3", "h4", "h5", "h6", "br", "table")

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.paras, self.current, self.in_style = [], [], False

    def handle_starttag(self, tag, attrs):
        self.in_style = self.in_style or tag == "style"
        if tag in self.BLOCKS:
            self.flush()

    def handle_endtag(self, tag):
        self.in_style = self.in_style and tag != "style"
        if tag in self.BLOCKS:
            self.flush()

    def handle_data(self, data):
        if not self.in_style:
            self.current.append(data)

    def flush(self):
        text = "".join(self.current)
        if text.strip():
            self.paras.append(text)
        self.current = []


def epub_paragraphs(path):
    parser = BookText()
    for document in epub_scores.spine_documents(path):
        parser.feed(document[document.find("<body"):])
    parser.flush()
    return parser.paras


def html_paragraphs(path):
    parser = BookText()
    document = open(path, encoding="latin-1").read()
    parser.feed(document[document.lower().find("<body"):])
    parser.flush()
    return parser.paras


def mobi_markup(path):
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(["mobitool", "-d", "-o", work, path], capture_output=True, check=True)
        return open(glob.glob(os.path.join(work, "*.rawml"))[0], encoding="utf-8").read()


class WrittenElements(html.parser.HTMLParser):
    """The elements of the body as the markup writes them: (tag, depth) in document order."""
    VOID = ("img", "br", "hr", "meta")

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.elements, self.depth = [], 0

    def handle_starttag(self, tag, attrs):
        self.elements.append((tag, self.depth))
        self.depth += tag not in self.VOID

    def handle_startendtag(self, tag, attrs):
        self.elements.append((tag, self.depth))

    def handle_endtag(self, tag):
        self.depth -= 1


def parsed_elements(element, depth=0):
    """(tag, depth) of the elements under a parsed body, the table sections that HTML implies left out."""
    out = []
    for child in element:
        if not isinstance(child.tag, str):
            continue
        if child.tag in ("tbody", "thead"):
            out += parsed_elements(child, depth)
        else:
            out += [(child.tag, depth)] + parsed_elements(child, depth + 1)
    return out


def markup_scores(path):
    """(measure, score): the similarity of the words lxml and html5lib read from the MOBI markup with the
    words of the markup itself, every tag a word break; and "nesting", the similarity of the elements
    of html5lib's tree (the parse HTML prescribes) with those the markup writes, each with its depth."""
    import html5lib
    import lxml.html
    rawml = mobi_markup(path)
    dump = tokens(html.unescape(re.sub(r"<[^>]*>", " ", rawml)))
    strict = html5lib.parse(rawml, treebuilder="etree", namespaceHTMLElements=False)
    trees = {"lxml": lxml.html.document_fromstring(rawml), "html5lib": strict}
    scores = [(parser, difflib.SequenceMatcher(None, tokens(" ".join(tree.itertext())), dump, autojunk=False).ratio())
              for parser, tree in trees.items()]
    body = rawml[rawml.find("<body>") + len("<body>"):rawml.rfind("<mbp:pagebreak")]
    written = WrittenElements()
    written.feed(body)
    parsed = parsed_elements(strict.find("body"))
    parsed = [(tag, depth) for tag, depth in parsed if tag != "guide" and not tag.startswith("mbp")]
    scores.append(("nesting", difflib.SequenceMatcher(None, parsed, written.elements, autojunk=False).ratio()))
    return scores


def mobi_paragraphs(path):
    rawml = mobi_markup(path)
    parser = BookText()
    parser.feed(rawml[rawml.find("<body"):])
    parser.flush()
    return [html.unescape(p) for p in parser.paras]


def tables_of(path):
    return zipfile.ZipFile(path).read("content.xml").decode("utf-8").count("<table:table ")


def odt_cells(path):
    """The text of every table cell of an OpenDocument file."""
    import xml.etree.ElementTree as ET
    cell = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}table-cell"
    root = ET.fromstring(zipfile.ZipFile(path).read("content.xml"))
    return [" ".join("".join(c.itertext()).split()) for c in root.iter(cell)]


class BookCells(html.parser.HTMLParser):
    """The text of every table cell of an e-book's markup."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.cells, self.current = [], None

    def handle_starttag(self, tag, attrs):
        if tag in ("td", "th"):
            self.current = []

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.current is not None:
            self.cells.append(" ".join("".join(self.current).split()))
            self.current = None

    def handle_data(self, data):
        if self.current is not None:
            self.current.append(data)


def book_cells(markup):
    parser = BookCells()
    parser.feed(markup)
    return parser.cells


def epub_cells(path):
    return [c for document in epub_scores.spine_documents(path) for c in book_cells(document)]


def mobi_cells(path):
    return [html.unescape(c) for c in book_cells(mobi_markup(path))]


def xls_cells(path):
    import xlrd
    sheets = xlrd.open_workbook(path).sheets()
    return [str(v) for s in sheets for r in range(s.nrows) for v in s.row_values(r)]


def cells_of(folder, name, kind):
    """The table cells of one output, None for outputs without tables."""
    readers = {"rtf": (name + "-rtf.odt", odt_cells), "doc": (name + "-doc.odt", odt_cells),
               "epub": (name + ".epub", epub_cells), "mobi": (name + ".mobi", mobi_cells),
               "xls": (name + ".xls", xls_cells)}
    if kind not in readers:
        return None
    file, read = readers[kind]
    try:
        return read(os.path.join(folder, file))
    except (OSError, subprocess.CalledProcessError, IndexError, KeyError, zipfile.BadZipFile):
        return []


def peer_text(command):
    return subprocess.run(command, capture_output=True, text=True).stdout


def outputs(folder, name):
    """(kind, paragraphs) of every output of NAME that exists."""
    pdf = os.path.join(folder, name + ".pdf")
    found = []
    readers = [("txt", name + ".txt", lambda p: open(p, encoding="utf-16").read().replace("\f", "\n").splitlines()),
               ("html", name + ".html", html_paragraphs), ("epub", name + ".epub", epub_paragraphs),
               ("mobi", name + ".mobi", mobi_paragraphs),
               ("rtf", name + "-rtf.odt", lambda p: odt_paragraphs.text_of(p).splitlines()),
               ("doc", name + "-doc.odt", lambda p: odt_paragraphs.text_of(p).splitlines())]
    for kind, file, read in readers:
        path = os.path.join(folder, file)
        if os.path.exists(path):
            try:
                found.append((kind, read(path)))
            except (subprocess.CalledProcessError, IndexError, KeyError, zipfile.BadZipFile):
                found.append((kind, []))
    found.append(("pdftotext", peer_text(["pdftotext", pdf, "-"]).splitlines()))
    found.append(("mutool", peer_text(["mutool", "draw", "-q", "-F", "txt", "-o", "-", pdf]).splitlines()))
    return found


def main(folder, names):
    for name in names:
        source = open(os.path.join(folder, name + ".words"), encoding="utf-8").read().splitlines()
        source = [p for p in source if p.strip()]
        turned_path = os.path.join(folder, name + ".turned")
        turned = open(turned_path, encoding="utf-8").read().split() if os.path.exists(turned_path) else []
        rows_path = os.path.join(folder, name + ".rows")
        rows = [r for r in open(rows_path, encoding="utf-8").read().splitlines() if r.strip()] \
            if os.path.exists(rows_path) else []
        cells_path = os.path.join(folder, name + ".cells")
        header = [c for c in open(cells_path, encoding="utf-8").read().splitlines() if c.strip()] \
            if os.path.exists(cells_path) else []
        whole = normalised(" ".join(source))
        texts = outputs(folder, name)
        for kind in [k for k, _ in texts] + ["xls"] if header else []:
            cells = cells_of(folder, name, kind)
            if cells is not None and (kind != "xls" or os.path.exists(os.path.join(folder, name + ".xls"))):
                have = set(normalised(c) for c in cells)
                print(f"{name} {kind} cells {sum(1 for c in header if normalised(c) in have) / len(header):.4f}")
        for kind, paras in texts:
            text = " ".join(paras)
            found = positions(source, tokens(text))
            print(f"{name} {kind} chars {similarity(normalised(text), whole):.4f}")
            print(f"{name} {kind} tau {kendall_tau(found):.4f}")
            print(f"{name} {kind} found {sum(f is not None for f in found) / len(found):.4f}")
            if kind in ("rtf", "doc", "epub", "mobi"):
                print(f"{name} {kind} paras {paragraph_f1(source, paras):.4f}")
            if kind in ("rtf", "doc"):
                print(f"{name} {kind} tables {tables_of(os.path.join(folder, f'{name}-{kind}.odt'))}")
            if kind == "mobi" and paras:
                for parser, score in markup_scores(os.path.join(folder, name + ".mobi")):
                    print(f"{name} {kind} {parser} {score:.4f}")
            if rows and kind in ("txt", "epub", "mobi", "rtf", "doc"):
                have = set(normalised(p) for p in paras)
                print(f"{name} {kind} rows {sum(1 for r in rows if normalised(r) in have) / len(rows):.4f}")
            if kind == "txt" and turned:
                words = collections.Counter(tokens(text))
                print(f"{name} {kind} turned {sum(1 for w in turned if words[w] > 0) / len(turned):.4f}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
