#!/usr/bin/python3
"""Makes one-page documents whose margin holds short notes level with lines of the body, and a
control set in two narrow columns, to measure whether a conversion reads each note where it stands
(a margin note is not a column of its own) and still reads true columns column by column.

Usage: make_margin_pages.py OUTDIR [--patterns P,...] [--seeds A-B]
  (defaults: every pattern, seeds 1-10)

Patterns:
  tex-describe    ltxdoc's \\DescribeMacro: macro names stacked in the left margin, level with the
                  first line of the paragraph that describes them
  tex-marginpar   article's \\marginpar: notes of a few words, wrapped to two or three lines, in the
                  left or right margin, level with the first line of a paragraph
  tex-codeindex   a listing of numbered code lines with the names a line defines in the left margin
                  beside it (the index of documented code)
  tex-macrocode   doc's macro environments: the names each defines stacked in the left margin at the
                  top of its numbered code lines, one group under another down the page
  web-sidenotes   Chromium printing HTML whose short notes float into the left or right margin
  tex-wordlist    control: a word list in two narrow columns (and a title over them), read column by
                  column
Each NAME = PATTERN-SEED gets NAME.pdf, NAME.words (what was printed, in reading order, one paragraph
a line: a margin note right before the body line it stands level with) and NAME.json, as
tools/columnpages/score_column_pages.py reads them:
  score_column_pages.py OUTDIR --outputs txt --converter build/bench/ConvertBench
Needs pdflatex and chromium."""
import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "columnpages"))
from producer_kit import NounWords, page_count, seeded  # noqa: E402
from tex_pages import pdflatex  # noqa: E402
from web_pages import chromium  # noqa: E402

TEX_SIZES = ("10pt", "11pt", "12pt")
WEB_FACES = ("Liberation Serif", "Liberation Sans", "DejaVu Serif", "Carlito")


def macro_name(w):
    """A control sequence name as documentation sets it: letters, now and then an @ or a colon."""
    name = w.fresh(9)
    r = w.rng
    if r.random() < 0.3:
        name += "@" + w.fresh(6)
    if r.random() < 0.3:
        name += ":" + r.choice(("n", "N", "nn", "Nn", "x"))
    return name


def tex_escape(text):
    out = []
    for c in text:
        out.append({"\\": "\\textbackslash{}", "{": "\\{", "}": "\\}", "#": "\\#", "_": "\\_"}.get(c, c))
    return "".join(out)


def describe(rng, w):
    size = rng.choice(TEX_SIZES)
    items, body = [], []
    body.append("\\section{%s}" % w.fresh().capitalize())
    items.append("1 " + body[-1][9:-1])
    for _ in range(rng.randint(3, 5)):
        names = ["\\" + macro_name(w) for _ in range(rng.choice((1, 1, 2, 3)))]
        text = w.text(rng.randint(45, 80))
        body.append("".join("\\DescribeMacro{%s}" % n for n in names) + "\n" + text + "\n")
        items += names + [text]
        if rng.random() < 0.4:
            text = w.text(rng.randint(20, 40))
            body.append(text + "\n")
            items.append(text)
    tex = ("\\documentclass[%s]{ltxdoc}\n\\pagestyle{empty}\n\\begin{document}\n%s\n\\end{document}\n"
           % (size, "\n".join(body)))
    return tex, items, {"size": size}


def macrocode(rng, w):
    """doc's macro environments: the names each defines stacked in the left margin at the top of its
    listing of numbered code lines, a few lines apart from the next group, under paragraphs and
    sections. Words are not broken at lines' ends, so that what was printed is the words."""
    size = rng.choice(TEX_SIZES)
    items, body = [], []
    number = 1
    for section in range(1, rng.randint(2, 3) + 1):
        title = w.fresh().capitalize()
        body.append("\\section{%s}" % title)
        items.append("%d %s" % (section, title))
        for _ in range(rng.randint(1, 3)):
            if rng.random() < 0.5:
                text = w.text(rng.randint(15, 35))
                body.append(text + "\n")
                items.append(text)
            names = ["\\" + w.fresh(rng.randint(6, 12)) for _ in range(rng.choice((1, 2, 3, 3)))]
            body += ["\\begin{macro}{%s}" % n for n in names]
            items += names
            code = []
            for n in names + ["\\" + w.fresh(8) for _ in range(rng.randint(0, 2))]:
                code.append("\\newcommand{%s}{%s}" % (n, w.fresh(5)))
                items.append("%d %s" % (number, code[-1]))
                number += 1
            body.append("\\begin{macrocode}\n%s\n%%    \\end{macrocode}" % "\n".join(code))
            body += ["\\end{macro}"] * len(names)
    tex = ("\\documentclass[%s]{ltxdoc}\n\\pagestyle{empty}\n\\hyphenpenalty=10000\n\\begin{document}\n%s\n"
           "\\end{document}\n" % (size, "\n".join(body)))
    return tex, items, {"size": size}


def paragraphs_with_notes(rng, w, lengths, setting):
    """Four to six paragraphs, six in ten with a note of one to four words level with their first
    line; setting(note or None, text) gives each paragraph's markup. The markup and the items."""
    items, parts = [], []
    for _ in range(rng.randint(4, 6)):
        text = w.text(rng.randint(*lengths))
        note = " ".join(w.fresh(7) for _ in range(rng.randint(1, 4))) if rng.random() < 0.6 else None
        parts.append(setting(note, text))
        items += ([note] if note else []) + [text]
    return parts, items


def marginpar(rng, w):
    size = rng.choice(TEX_SIZES)
    left = rng.random() < 0.5

    def setting(note, text):
        if note is None:
            return text + "\n"
        head, rest = text.split(" ", 1)
        return "%s\\marginpar{\\footnotesize\\raggedright %s} %s\n" % (head, note, rest)

    body, items = paragraphs_with_notes(rng, w, (50, 90), setting)
    tex = ("\\documentclass[%s]{article}\n\\pagestyle{empty}\n\\begin{document}\n%s%s\n\\end{document}\n"
           % (size, "\\reversemarginpar\n" if left else "", "\n".join(body)))
    return tex, items, {"size": size, "side": "left" if left else "right"}


def codeindex(rng, w):
    size = rng.choice(TEX_SIZES)
    items, lines = [], []
    intro = w.text(rng.randint(25, 45))
    items.append(intro)
    number = rng.randint(1, 2000)
    for _ in range(rng.randint(18, 30)):
        code = "\\" + macro_name(w) + " " + " ".join(
            rng.choice(("{", "}", "#1", "\\" + w.fresh(8), w.fresh(6))) for _ in range(rng.randint(0, 4)))
        name = "\\" + macro_name(w) if rng.random() < 0.25 else None
        margin = "\\llap{\\footnotesize\\ttfamily %s\\hspace{3.5em}}" % tex_escape(name) if name else ""
        lines.append("\\noindent%s\\llap{\\tiny %d\\ }\\texttt{%s}\\par" % (margin, number, tex_escape(code)))
        if name:
            items.append(name)
        items.append("%d %s" % (number, code))
        number += 1
    tex = ("\\documentclass[%s]{article}\n\\usepackage[left=1.8in]{geometry}\n\\pagestyle{empty}\n"
           "\\setlength{\\parskip}{0pt}\n\\begin{document}\n%s\n\n%s\n\\end{document}\n"
           % (size, intro, "\n".join(lines)))
    return tex, items, {"size": size}


def wordlist(rng, w):
    size = rng.choice(TEX_SIZES)
    title = w.text(rng.randint(3, 6)).rstrip(".")
    words = [w.fresh() + (" " + w.fresh() if rng.random() < 0.3 else "") for _ in range(rng.randint(30, 56))]
    width, gutter = rng.choice(("5cm", "6cm", "7cm")), rng.choice(("1.5em", "2em", "3em"))
    tex = ("\\documentclass[%s]{article}\n\\usepackage{multicol}\n\\usepackage[textwidth=%s]{geometry}\n"
           "\\setlength{\\columnsep}{%s}\n"
           "\\pagestyle{empty}\n\\setlength{\\parindent}{0pt}\n\\begin{document}\n\\textbf{%s}\n"
           "\\begin{multicols}{2}\n%s\n\\end{multicols}\n\\end{document}\n"
           % (size, width, gutter, title, "\\\\\n".join(words)))
    # multicols balances the columns: the first holds the larger half.
    return tex, [title] + words, {"size": size, "width": width, "gutter": gutter}


def sidenotes(rng, w):
    face, size = rng.choice(WEB_FACES), rng.choice((9, 10, 11, 12, 13))
    left = rng.random() < 0.5
    parts, items = paragraphs_with_notes(
        rng, w, (45, 80),
        lambda note, text: '<p>%s%s</p>' % ('<span class="note">%s</span>' % note if note else "", text))
    side = "left" if left else "right"
    html = ("<!DOCTYPE html><html><head><style>@page{size:A4;margin:2cm}"
            "body{font-family:'%s';font-size:%dpt;margin-%s:150px}"
            ".note{float:%s;width:110px;margin-%s:-140px;font-size:80%%}</style></head><body>%s</body></html>"
            % (face, size, side, side, side, "".join(parts)))
    return html, items, {"face": face, "size": size, "side": side}


PATTERNS = {"tex-describe": describe, "tex-marginpar": marginpar, "tex-codeindex": codeindex, "tex-macrocode": macrocode,
            "web-sidenotes": sidenotes, "tex-wordlist": wordlist}


def make(pattern, seed, outdir):
    name = "%s-%d" % (pattern, seed)
    pdf = os.path.join(outdir, name + ".pdf")
    for shrink in range(6):
        rng = seeded(pattern, seed * 10 + shrink)
        source, items, params = PATTERNS[pattern](rng, NounWords(rng))
        if pattern.startswith("web-"):
            chromium(source, pdf)
        elif not pdflatex(source, pdf):
            raise RuntimeError("pdflatex failed on " + name)
        if page_count(pdf) == 1:
            break
    else:
        raise RuntimeError(name + " does not fit on a page")
    with open(os.path.join(outdir, name + (".html" if pattern.startswith("web-") else ".tex")), "w",
              encoding="utf-8") as f:
        f.write(source)
    with open(os.path.join(outdir, name + ".words"), "w", encoding="utf-8") as f:
        f.write("\n".join(items) + "\n")
    producer = "chromium" if pattern.startswith("web-") else "pdflatex"
    with open(os.path.join(outdir, name + ".json"), "w", encoding="utf-8") as f:
        json.dump({"pattern": pattern, "producer": producer, "seed": seed, "params": params, "tables": [],
                   "pages": 1}, f, indent=1)
        f.write("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--patterns", default=",".join(PATTERNS))
    parser.add_argument("--seeds", default="1-10")
    args = parser.parse_args()
    first, last = (int(x) for x in args.seeds.split("-"))
    os.makedirs(args.outdir, exist_ok=True)
    for pattern in args.patterns.split(","):
        if pattern not in PATTERNS:
            sys.exit("no pattern " + pattern)
        for seed in range(first, last + 1):
            make(pattern, seed, args.outdir)


if __name__ == "__main__":
    main()
