#!/usr/bin/python3
"""Pages with a list of lines inside a tall brace, bracket or bar that the producer builds from glyph
pieces (pdflatex's \\left...\\right with Computer Modern's extension glyphs, groff eqn's piles), with
text above and below, varied by seed: delimiter, one side or both, 3 to 14 lines, 8 to 14 pt,
typewriter or roman entries. A page is right when our
plain text holds the page's words in their order (the pieces are no words).

Usage: stacked_piece_pages.py --out DIR [--count N] [--seed S] [--converter LABEL=PATH ...]
  (needs pdflatex and groff; prints the share of pages right per producer and converter)"""
import argparse
import os
import random
import re
import subprocess

WORDS = ("title author affil address email thanks date keywords subject abstract dedication translator "
         "volume issue pages editor series note remark comment").split()
DELIMS = ((r"\{", r"\}"), ("[", "]"), ("|", "|"), (r"\lfloor", r"\rfloor"), (r"\lceil", r"\rceil"))
EQN_DELIMS = (("{", "}"), ("[", "]"), ("|", "|"))


def entries(rng, n):
    return [" ".join(rng.sample(WORDS, rng.randint(1, 3))) + " %d" % (i + 1) for i in range(n)]


def latex_page(rng):
    n, size = rng.randint(3, 14), rng.choice((8, 9, 10, 11, 12, 14))
    left, right = rng.choice(DELIMS)
    if rng.random() < 0.3:
        left, right = (left, ".") if rng.random() < 0.5 else (".", right)
    lines = entries(rng, n)
    face = rng.choice((r"\texttt", r"\textrm"))
    body = "\\\\\n".join("%s{%s}" % (face, line) for line in lines)
    before = "The lines stand in this order:"
    after = "The text goes on below the brace."
    # The brace stands as a display of its own: a line beside its middle would be read there.
    lead = before + "\n\n$"
    tex = (r"\documentclass{article}\usepackage[paperwidth=14cm,paperheight=20cm,margin=1cm]{geometry}"
           "\n\\pagestyle{empty}\\parindent=0pt\\begin{document}\\fontsize{%d}{%d}\\selectfont\n"
           "%s\\left%s\\begin{tabular}{@{}l@{}}%s\\end{tabular}\\right%s$\n\n%s\n\\end{document}\n"
           % (size, size * 6 // 5, lead, left, body, right, after))
    return tex, [before] + lines + [after]


def groff_page(rng):
    n, size = rng.randint(3, 14), rng.choice((8, 9, 10, 11, 12, 14))
    left, right = rng.choice(EQN_DELIMS)
    lines = entries(rng, n)
    pile = " above ".join('"%s"' % line for line in lines)
    before, after = "The lines stand in this order:", "The text goes on below the pile."
    src = ".ps %d\n.vs %d\n.PP\n%s\n.EQ\nleft %s pile { %s } right %s\n.EN\n.PP\n%s\n" % (
        size, size * 6 // 5, before, left, pile, right, after)
    return src, [before] + lines + [after]


def make(out, count, seed):
    pages = []
    for i in range(count):
        rng = random.Random(seed * 1000 + i)
        producer = "pdflatex" if i % 2 == 0 else "groff"
        base = os.path.join(out, "%s-%03d" % (producer, i))
        if producer == "pdflatex":
            src, lines = latex_page(rng)
            with open(base + ".tex", "w") as f:
                f.write(src)
            subprocess.run(["pdflatex", "-interaction=nonstopmode", os.path.basename(base) + ".tex"], cwd=out,
                           stdout=subprocess.DEVNULL, check=True)
        else:
            src, lines = groff_page(rng)
            with open(base + ".pdf", "wb") as f:
                subprocess.run(["groff", "-e", "-ms", "-Tpdf"], input=src.encode(), stdout=f, check=True)
        pages.append((producer, base, lines))
    return pages


def words(text):
    return [w for w in re.findall(r"\w+", text)]


def read(converter, pdf):
    out = pdf + ".txt"
    subprocess.run([converter, "--convert", "txt", pdf, out], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=120)
    with open(out, encoding="utf-16") as f:
        return f.read()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--count", type=int, default=40)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--converter", action="append", default=[])
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    pages = make(args.out, args.count, args.seed)
    for spec in args.converter or ["ours=build/bench/ConvertBench"]:
        label, _, path = spec.rpartition("=")
        right = {}
        for producer, base, lines in pages:
            ok = words(read(path, base + ".pdf")) == words("\n".join(lines))
            r = right.setdefault(producer, [0, 0])
            r[0] += ok
            r[1] += 1
            if not ok:
                print("%s: wrong %s" % (label or path, base))
        for producer, (good, total) in sorted(right.items()):
            print("%s %s: %d/%d pages right" % (label or path, producer, good, total))


if __name__ == "__main__":
    main()
