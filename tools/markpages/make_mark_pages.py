#!/usr/bin/python3
"""Makes one-page documents whose lines hold marks raised or lowered against them (superscript sentence
and footnote numbers, subscripts in formulas, logos that raise or lower a letter inside the word, drop
capitals, displays with stacked fractions, headings with affiliation marks), each beside a control with
the same words and no such mark, and what was printed on them in reading order.

Usage: make_mark_pages.py OUTDIR [--features F,...] [--producers P,...] [--seeds A-B] [--jobs N]
  (defaults: every feature and producer, seeds 1-6, as many jobs as processors)

For each feature, producer and seed it writes NAME = FEATURE-PRODUCER-SEED and its control
FEATURE-flat-PRODUCER-SEED:
  NAME.pdf    the page, set by the producer from NAME.tex (pdflatex, lualatex, xelatex), NAME.fodt
              (LibreOffice) or NAME.html (Chromium), the source kept beside it
  NAME.words  the printed paragraphs in reading order, one a line: the running head first, then the
              body top to bottom (a display of fractions as its numerators, its row and its
              denominators), then the footnotes, then the page number; a raised or lowered mark stands
              joined to the word it touches ("word1", "H2O", "LATEX": the logos' letters are capitals)
  NAME.json   pattern (FEATURE:PRODUCER, or FEATURE-flat:PRODUCER), producer, parameters, pages, tables
              ([]): what tools/columnpages/score_column_pages.py reads to score conversions

Features: sup (sentence numbers before sentences, footnote marks after words: real footnotes where the
producer has them), sub (formulas with lowered digits, indices), logo (LaTeX and TeX: TeX's own
logos, in LibreOffice and Chromium a small A raised and an E lowered with negative letter spacing as
web pages set them), dropcap (an initial over two or three lines: lettrine, LibreOffice's drop caps,
CSS's floated first letter), frac (displays with stacked fractions: TeX's \\frac and \\dfrac, MathML's
mfrac; not LibreOffice), affil (a title whose authors carry affiliation marks, the affiliations
under it). Type sizes 8 to 14 pt. Producers: pdflatex, lualatex, xelatex, lo (LibreOffice), chromium. On
half the TeX pages formulas are set with mhchem's \\ce.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "columnpages"))
from make_column_pages import Words  # noqa: E402

FEATURES = ("sup", "sub", "logo", "dropcap", "frac", "affil")
PRODUCERS = ("pdflatex", "lualatex", "xelatex", "lo", "chromium")
UNICODE_FACES = ("Latin Modern Roman", "Liberation Serif", "DejaVu Serif")
TEX_FACES = {"pdflatex": ("lmodern", "mathptmx", "mathpazo"), "lualatex": UNICODE_FACES, "xelatex": UNICODE_FACES}
OTHER_FACES = ("Liberation Serif", "Liberation Sans", "DejaVu Sans", "Carlito")
FORMULAS = (("H", ("2",), "O"), ("CO", ("2",), ""), ("CH", ("4",), ""), ("N", ("2",), ""), ("Fe", ("2",), "O", ("3",)),
            ("SO", ("4",), ""), ("NH", ("3",), ""), ("C", ("6",), "H", ("12",), "O", ("6",)), ("x", ("i",), ""),
            ("a", ("n",), ""))

# A paragraph is a list of pieces: ("t", text), ("sup", text), ("sub", text), ("logo", "LaTeX" | "TeX"),
# ("note", text) (a footnote: its mark here, its text at the page's foot), ("cap", paragraph's first
# word) (a drop capital), ("display", numerators, row pieces, denominators).


def flat_text(pieces, notes):
    """The paragraph's printed words, each mark joined to what it touches."""
    out = ""
    for kind, *rest in pieces:
        if kind == "note":
            notes.append(rest[0])
            out += str(len(notes))
        elif kind == "logo":
            out += rest[0].upper()  # the logos' small A and lowered E are capitals
        else:
            out += rest[0]
    return " ".join(out.split())


class Page:
    def __init__(self, feature, producer, seed, flat, shrink=1.0):
        key = "%s/%s/%d" % (feature, producer, seed)
        rng = random.Random(key)  # the control draws the same parameters, words and marks
        self.rng, self.feature, self.producer, self.flat = rng, feature, producer, flat
        self.size = rng.choice([s / 2 for s in range(16, 29)])
        self.face = rng.choice(TEX_FACES.get(producer, OTHER_FACES))
        self.paper = rng.choice(("a4", "letter"))
        self.margin = round(rng.uniform(2.0, 3.0), 1)
        self.head = rng.choice(("none", "plain", "fancy")) if producer in ("pdflatex", "lualatex", "lo") else "none"
        self.caplines = rng.choice((2, 3))
        self.w = Words(random.Random(key + "/words"))
        # Half the TeX pages set their chemical formulas with mhchem's \ce (drawn apart, so that the
        # other parameters stay as they were).
        self.ce = producer in TEX_FACES and random.Random(key + "/ce").random() < 0.5
        self.head_words = self.w.title(rng.randint(2, 4))
        self.blocks = []  # (style, pieces): style "title", "authors", "affil", "heading", "body", "display"
        self.words_per_para = max(20, int(rng.randint(45, 80) * 11 / self.size * shrink))
        self.build()

    # -- content
    def sentence_pieces(self, count):
        """A paragraph's text, with the feature's marks put in (none for the control)."""
        r, f, flat = self.rng, self.feature, self.flat
        text = self.w.text(count)
        words = text.split()
        pieces = []
        for i, word in enumerate(words):
            sep = " " if i else ""
            starts = i == 0 or words[i - 1].endswith(".")
            number, after, note = str(r.randint(1, 40)), str(r.randint(1, 9)), r.random() < 0.5
            note_text = self.w.text(r.randint(6, 14))
            formula, logo = r.choice(FORMULAS), r.choice(("LaTeX", "TeX"))
            if f == "sup" and starts and r.random() < 0.5 and not flat:
                pieces += [("t", sep), ("sup", number)]
                sep = ""
            pieces.append(("t", sep + word))
            if f == "sup" and r.random() < 0.06 and not flat:
                pieces.append(("note", note_text) if note and self.producer != "chromium" else ("sup", after))
            if f == "sub" and r.random() < 0.08:
                pieces += [("t", " ")] + self.formula(formula)
            if f == "logo" and r.random() < 0.07:
                pieces += [("t", " "), ("t", logo) if flat else ("logo", logo)]
        return pieces

    def formula(self, parts):
        if self.ce and not self.flat and parts[0][0].isupper():
            return [("ce", "".join(p[0] if isinstance(p, tuple) else p for p in parts))]
        out = []
        for p in parts:
            if isinstance(p, tuple):
                out.append(("t", p[0]) if self.flat else ("sub", p[0]))
            elif p:
                out.append(("t", p))
        return out

    def display(self):
        r = self.rng
        n = r.randint(1, 3)
        nums = [self.w.fresh(7) for _ in range(n)]
        dens = [self.w.fresh(7) for _ in range(n)]
        lhs = self.w.fresh(6)
        return ("display", lhs, nums, dens, r.choice(("frac", "dfrac")))

    def build(self):
        r, f = self.rng, self.feature
        if f == "affil":
            self.blocks.append(("title", [("t", self.w.title(r.randint(3, 6)))]))
            authors, k = [], r.randint(2, 3)
            for i in range(r.randint(2, 4)):
                name = self.w.title(2)
                marks = sorted(r.sample(range(1, k + 1), r.randint(1, min(2, k))))
                authors.append((name, ",".join(map(str, marks))))
            pieces = []
            for i, (name, marks) in enumerate(authors):
                pieces.append(("t", (", " if i else "") + name))
                if not self.flat:
                    pieces.append(("sup", marks))
            self.blocks.append(("authors", pieces))
            for i in range(1, k + 1):
                line = self.w.title(r.randint(2, 5))
                self.blocks.append(("affil", ([] if self.flat else [("sup", str(i))]) + [("t", line)]))
        else:
            self.blocks.append(("heading", [("t", self.w.title(r.randint(2, 4)))]))
        paras = r.randint(3, 4)
        for i in range(paras):
            pieces = self.sentence_pieces(self.words_per_para)
            if f == "dropcap" and i in (0, 2) and not self.flat:
                first = pieces[0][1]
                pieces = [("cap", first)] + pieces[1:]
            self.blocks.append(("body", pieces))
            if f == "frac" and i < paras - 1 and (i == 0 or r.random() < 0.5):
                disp = self.display()
                self.blocks.append(("display", [disp]))
            if f == "dropcap" and i == 1:
                self.blocks.append(("heading", [("t", self.w.title(r.randint(2, 4)))]))

    def words(self):
        """The printed paragraphs in reading order, and the footnotes' texts."""
        notes, lines = [], []
        if self.head == "fancy":
            lines.append(self.head_words + " 1")
        for style, pieces in self.blocks:
            if style == "display":
                _, lhs, nums, dens, _ = pieces[0]
                if self.flat:
                    lines.append(lhs + " = " + " + ".join("%s/%s" % nd for nd in zip(nums, dens)))
                else:
                    lines.append(" ".join(nums) + " " + lhs + " = " + " + ".join([""] * len(nums)).strip() +
                                 " " + " ".join(dens))
                continue
            lines.append(flat_text(pieces, notes))
        for i, note in enumerate(notes):
            lines.append("%d %s" % (i + 1, note))
        if self.head == "plain":
            lines.append("1")
        return [" ".join(l.split()) for l in lines]

    # -- TeX
    def tex(self):
        s = self.size
        lua = self.producer in ("lualatex", "xelatex")
        opt = "10pt" if s < 10.5 else "11pt" if s < 11.5 else "12pt"
        pre = [r"\documentclass[%s,%spaper]{article}" % (opt, self.paper),
               r"\usepackage[margin=%scm]{geometry}" % self.margin, r"\usepackage{amsmath}", r"\usepackage{lettrine}", r"\renewcommand\LettrineTextFont{\normalfont}"]
        if self.ce:
            pre.append(r"\usepackage[version=4]{mhchem}")
        if lua:
            pre += [r"\usepackage{fontspec}", r"\setmainfont{%s}" % self.face]
        else:
            pre += [r"\usepackage[T1]{fontenc}", r"\usepackage{%s}" % self.face]
            if self.face == "lmodern":
                pre.append(r"\usepackage{textcomp}")
        pre += [r"\renewcommand\normalsize{\fontsize{%s}{%s}\selectfont}" % (s, round(s * 1.2, 1)),
                r"\hyphenpenalty=10000 \exhyphenpenalty=10000 \sloppy", r"\setlength\parindent{0pt}",
                r"\setlength\parskip{0.5\baselineskip}"]
        if self.head == "fancy":
            pre += [r"\usepackage{fancyhdr}", r"\pagestyle{fancy}", r"\fancyhf{}",
                    r"\fancyhead[L]{%s}" % self.head_words, r"\fancyhead[R]{\thepage}",
                    r"\renewcommand\headrulewidth{0pt}"]
        else:
            pre.append(r"\pagestyle{%s}" % ("plain" if self.head == "plain" else "empty"))
        body = [r"\begin{document}", r"\normalsize"]
        for style, pieces in self.blocks:
            if style == "display":
                _, lhs, nums, dens, kind = pieces[0]
                if self.flat:
                    body.append(r"\[ \mathrm{%s} = %s \]" % (lhs, " + ".join(
                        r"\mathrm{%s}/\mathrm{%s}" % nd for nd in zip(nums, dens))))
                else:
                    body.append(r"\[ \mathrm{%s} = %s \]" % (lhs, " + ".join(
                        r"\%s{\mathrm{%s}}{\mathrm{%s}}" % ((kind,) + nd) for nd in zip(nums, dens))))
                continue
            text = "".join(self.tex_piece(p) for p in pieces)
            if style == "title":
                body.append(r"\begin{center}{\Large\bfseries %s}\end{center}" % text)
            elif style == "authors":
                body.append(r"\begin{center}%s\end{center}" % text)
            elif style == "affil":
                body.append(r"\begin{center}\small %s\end{center}" % text)
            elif style == "heading":
                body.append(r"\section*{%s}" % text)
            else:
                body.append(text + "\n")
        body.append(r"\end{document}")
        return "\n".join(pre + body) + "\n"

    def tex_piece(self, p):
        lines = self.caplines
        kind, text = p[0], p[1]
        if kind == "t":
            return text
        if kind == "sup":
            return r"\textsuperscript{%s}" % text
        if kind == "sub":
            return r"\textsubscript{%s}" % text
        if kind == "logo":
            return r"\%s{}" % text
        if kind == "ce":
            return r"\ce{%s}" % text
        if kind == "note":
            return r"\footnote{%s}" % text
        if kind == "cap":
            return r"\lettrine[lines=%d]{%s}{%s}" % (lines, text[0], text[1:])
        raise ValueError(kind)

    # -- LibreOffice
    def fodt(self):
        s, face = self.size, self.face
        w, h = (21.0, 29.7) if self.paper == "a4" else (21.59, 27.94)
        styles = [
            '<style:style style:name="Body" style:family="paragraph"><style:paragraph-properties fo:margin-bottom='
            '"%.2fpt"/><style:text-properties style:font-name="%s" fo:font-size="%spt"/></style:style>' % (s * 0.6, face, s),
            '<style:style style:name="Cap" style:family="paragraph" style:parent-style-name="Body"><style:paragraph-'
            'properties><style:drop-cap style:lines="%d" style:length="1" style:distance="0.1cm"/>'
            '</style:paragraph-properties></style:style>' % self.caplines,
            '<style:style style:name="Head" style:family="paragraph"><style:paragraph-properties fo:margin-top="%.1fpt" '
            'fo:margin-bottom="%.1fpt"/><style:text-properties style:font-name="%s" fo:font-size="%spt" '
            'fo:font-weight="bold"/></style:style>' % (s, s * 0.5, face, round(s * 1.3, 1)),
            '<style:style style:name="Centre" style:family="paragraph"><style:paragraph-properties fo:text-align='
            '"center" fo:margin-bottom="%.1fpt"/><style:text-properties style:font-name="%s" fo:font-size="%spt"/>'
            '</style:style>' % (s * 0.4, face, s),
            '<style:style style:name="Title" style:family="paragraph" style:parent-style-name="Centre">'
            '<style:text-properties fo:font-size="%spt" fo:font-weight="bold"/></style:style>' % round(s * 1.6, 1),
            '<style:style style:name="Sup" style:family="text"><style:text-properties style:text-position="super 58%"/>'
            '</style:style>',
            '<style:style style:name="Sub" style:family="text"><style:text-properties style:text-position="sub 58%"/>'
            '</style:style>',
            '<style:style style:name="LogoA" style:family="text"><style:text-properties style:text-position="25%% 75%%" '
            'fo:letter-spacing="-%.2fpt"/></style:style>' % (s * 0.15),
            '<style:style style:name="LogoL" style:family="text"><style:text-properties fo:letter-spacing="-%.2fpt"/>'
            '</style:style>' % (s * 0.36),
            '<style:style style:name="LogoE" style:family="text"><style:text-properties style:text-position="-22%% 100%%" '
            'fo:letter-spacing="-%.2fpt"/></style:style>' % (s * 0.12),
            '<style:style style:name="LogoT" style:family="text"><style:text-properties fo:letter-spacing="-%.2fpt"/>'
            '</style:style>' % (s * 0.17),
        ]
        layout = ('<style:page-layout style:name="Page"><style:page-layout-properties fo:page-width="%scm" '
                  'fo:page-height="%scm" fo:margin-top="%scm" fo:margin-bottom="%scm" fo:margin-left="%scm" '
                  'fo:margin-right="%scm"/><style:header-style><style:header-footer-properties fo:min-height="0cm" '
                  'fo:margin-bottom="0.4cm"/></style:header-style><style:footer-style><style:header-footer-properties '
                  'fo:min-height="0cm" fo:margin-top="0.4cm"/></style:footer-style></style:page-layout>'
                  % (w, h, self.margin, self.margin, self.margin, self.margin))
        number = '<text:page-number text:select-page="current">1</text:page-number>'
        header = footer = ""
        if self.head == "fancy":
            header = ('<style:header><text:p text:style-name="Body">%s %s</text:p></style:header>'
                      % (escape(self.head_words), number))
        elif self.head == "plain":
            footer = '<style:footer><text:p text:style-name="Centre">%s</text:p></style:footer>' % number
        masters = ('<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="Page">%s%s'
                   '</style:master-page></office:master-styles>' % (header, footer))
        body = []
        for style, pieces in self.blocks:
            para = {"title": "Title", "authors": "Centre", "affil": "Centre", "heading": "Head"}.get(style, "Body")
            if pieces and pieces[0][0] == "cap":
                para = "Cap"
            body.append('<text:p text:style-name="%s">%s</text:p>' % (para, "".join(self.odt_piece(p) for p in pieces)))
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.2" '
                'office:mimetype="application/vnd.oasis.opendocument.text"><office:font-face-decls>'
                '<style:font-face style:name="%s" svg:font-family="\'%s\'"/></office:font-face-decls>'
                '<office:automatic-styles>%s%s</office:automatic-styles>%s<office:body><office:text>%s'
                '</office:text></office:body></office:document>\n'
                % (NS, face, face, "".join(styles), layout, masters, "".join(body)))

    def odt_piece(self, p):
        kind, text = p[0], p[1]
        span = '<text:span text:style-name="%s">%s</text:span>'
        if kind in ("t", "cap"):
            return escape(text).replace("  ", " <text:s/>")
        if kind == "sup":
            return span % ("Sup", escape(text))
        if kind == "sub":
            return span % ("Sub", escape(text))
        if kind == "logo":
            if text == "TeX":
                return span % ("LogoT", "T") + span % ("LogoE", "E") + "X"
            return span % ("LogoL", "L") + span % ("LogoA", "A") + span % ("LogoT", "T") + span % ("LogoE", "E") + "X"
        if kind == "note":
            return ('<text:note text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body>'
                    '<text:p text:style-name="Body">%s</text:p></text:note-body></text:note>' % escape(text))
        raise ValueError(kind)

    # -- Chromium
    def html(self):
        s = self.size
        css = ("@page{size:%s;margin:%scm} body{font-family:'%s';font-size:%spt;margin:0} p{margin:0 0 %.1fpt 0}"
               "h1{font-size:1.6em;text-align:center;margin:0 0 0.4em 0} h2{font-size:1.25em;margin:0.8em 0 0.4em 0}"
               ".c{text-align:center} .a{font-size:0.75em;vertical-align:0.25em;margin-left:-0.36em;"
               "margin-right:-0.15em} .e{vertical-align:-0.5ex;margin-left:-0.1667em;margin-right:-0.125em}"
               "p.d::first-letter{float:left;font-size:%.2fem;line-height:0.8;margin:0.06em 0.08em 0 0}"
               "math{font-size:1.1em}"
               % (self.paper.upper() if self.paper == "a4" else "letter", self.margin, self.face, s, s * 0.6,
                  {2: 2.4, 3: 3.4}[self.caplines]))
        body = []
        for style, pieces in self.blocks:
            if style == "display":
                _, lhs, nums, dens, kind = pieces[0]
                mt = "<mtext>%s</mtext>"
                if self.flat:
                    terms = "<mo>+</mo>".join(mt % n + "<mo>/</mo>" + mt % d for n, d in zip(nums, dens))
                else:
                    terms = "<mo>+</mo>".join("<mfrac>%s%s</mfrac>" % (mt % n, mt % d) for n, d in zip(nums, dens))
                body.append('<math display="block">%s<mo>=</mo>%s</math>' % (mt % lhs, terms))
                continue
            text = "".join(self.html_piece(p) for p in pieces)
            tag = {"title": "h1", "heading": "h2"}.get(style, "p")
            cls = ' class="c"' if style in ("authors", "affil") else ' class="d"' if pieces[0][0] == "cap" else ""
            body.append("<%s%s>%s</%s>" % (tag, cls, text, tag))
        return ('<!DOCTYPE html><html><head><meta charset="utf-8"><style>%s</style></head><body>%s</body></html>\n'
                % (css, "\n".join(body)))

    @staticmethod
    def html_piece(p):
        kind, text = p[0], p[1]
        if kind in ("t", "cap"):
            return escape(text)
        if kind == "sup":
            return "<sup>%s</sup>" % escape(text)
        if kind == "sub":
            return "<sub>%s</sub>" % escape(text)
        if kind == "logo":
            if text == "TeX":
                return 'T<span class="e">E</span>X'
            return 'L<span class="a">A</span>T<span class="e">E</span>X'
        raise ValueError(kind)


NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')


def pages_of(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def produce(page, base, work):
    """Sets the page with its producer into base.pdf; the source is kept beside it."""
    name = os.path.basename(base)
    if page.producer in TEX_FACES:
        open(base + ".tex", "w", encoding="utf-8").write(page.tex())
        subprocess.run([page.producer, "-interaction=batchmode", "-halt-on-error", "-output-directory", work,
                        base + ".tex"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        made = os.path.join(work, name + ".pdf")
    elif page.producer == "lo":
        open(base + ".fodt", "w", encoding="utf-8").write(page.fodt())
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://%s/profile" % work, "--convert-to",
                        "pdf", "--outdir", work, base + ".fodt"], env=dict(os.environ, HOME=work),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        made = os.path.join(work, name + ".pdf")
    else:
        open(base + ".html", "w", encoding="utf-8").write(page.html())
        made = os.path.join(work, name + ".pdf")
        subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
                        "--user-data-dir=%s/chrome" % work, "--print-to-pdf=%s" % made, base + ".html"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    if os.path.exists(made):
        shutil.move(made, base + ".pdf")


def make(outdir, feature, producer, seed, flat):
    pattern = feature + ("-flat" if flat else "")
    name = "%s-%s-%d" % (pattern, producer, seed)
    base = os.path.join(outdir, name)
    shrink = 1.0
    for attempt in range(4):
        page = Page(feature, producer, seed, flat, shrink)
        with tempfile.TemporaryDirectory() as work:
            produce(page, base, work)
        if os.path.exists(base + ".pdf") and pages_of(base + ".pdf") == 1:
            break
        shrink *= 0.75
    else:
        return name + ": not one page"
    open(base + ".words", "w", encoding="utf-8").write("\n".join(page.words()) + "\n")
    meta = {"pattern": "%s:%s" % (pattern, producer), "producer": producer, "feature": feature, "flat": flat,
            "size": page.size, "face": page.face, "paper": page.paper, "head": page.head, "pages": 1, "tables": []}
    json.dump(meta, open(base + ".json", "w"), indent=1)
    return None


def seeds(text):
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        out += list(range(int(a), int(b or a) + 1))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--features", default=",".join(FEATURES))
    parser.add_argument("--producers", default=",".join(PRODUCERS))
    parser.add_argument("--seeds", default="1-6")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)
    jobs = []
    for feature in args.features.split(","):
        for producer in args.producers.split(","):
            if feature == "frac" and producer == "lo":
                continue  # LibreOffice's formula objects are not set from a flat document
            for seed in seeds(args.seeds):
                for flat in (False, True):
                    jobs.append((args.outdir, feature, producer, seed, flat))
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for problem in pool.map(lambda j: make(*j), jobs):
            if problem:
                print(problem, file=sys.stderr)


if __name__ == "__main__":
    main()
