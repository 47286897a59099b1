#!/usr/bin/python3
"""Makes column pages the way other producers set them, with what was printed in reading order:
journal papers by pdflatex (article class, two columns: a figure across both over an unbalanced last
page with a section heading low in the left column; a figure of lines only, with a caption, opening
the left column; a bullet level with a numbered list's last item across the gutter; a bold subheading
halfway down a full left column beside a short right one; a list of references in one column, whose
justified first lines stretch the space after the authors' small capitals), a page Chromium prints
from HTML with a CSS grid (main text and a bordered sidebar), and LibreOffice pages in double line
spacing (two and three justified columns).

Usage: make_column_producer_pages.py OUTDIR [--seed N]
Writes NAME.pdf, its source (NAME.tex, NAME.html or NAME.fodt) and NAME.words (one paragraph a line,
in reading order) for every page kind below; prints the names made. Seed 1 makes the committed ones.
Needs pdflatex, chromium and LibreOffice (soffice).
"""
import argparse
import html
import os
import random
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

WORDS = ("the of and to in a is that for it as was with be by on not he this are or his from at which but have an "
         "they you were her she there been one all we their has would when if so no will more other its some what "
         "about into them only could new these two may first then do any like my now over such our man me even most "
         "made after also did many before must through back years where much your way well down should because each "
         "just those people how too little state good very make world still own see men work long get here between "
         "both life being under never day same another know while last might us great old year off come since "
         "against go came right used take three states himself few house use during without again place around "
         "however home small found thought went say part once general high upon school every does got united left "
         "number course war until always away something fact though water less public put think almost hand enough "
         "far took head yet government system better set told nothing night end why called didn't eyes find going "
         "look asked later knew point next program city business give group toward young let room president side "
         "social given present several order national possible rather second face per among form important often "
         "things looked early white case john become large big need four within felt along children saw best church "
         "ever least power development light thing family interest want members mind country area others done turned "
         "although open god service certain kind problem began different door thus help sense means whole matter "
         "perhaps itself york times law human line above name example action company hands local show whether five "
         "history gave today either act feet across taken past quite anything seen having death week experience").split()
NOUNS = ("Harbour Council Meadow Archive Lantern Quarry Orchard Railway Garrison Chapel Mill Ferry Bridge Beacon "
         "Granary Tannery Foundry Market Abbey Vicarage Dock Tower Forge Brewery").split()


def sentence(rng, lo=8, hi=16):
    words = [rng.choice(WORDS) if rng.random() > 0.12 else rng.choice(NOUNS) for _ in range(rng.randint(lo, hi))]
    words[0] = words[0][:1].upper() + words[0][1:]
    return " ".join(words) + "."


def paragraph(rng, words):
    out = []
    while sum(len(s.split()) for s in out) < words:
        out.append(sentence(rng))
    return " ".join(out)


def heading(rng, n=3):
    return " ".join(rng.choice(NOUNS) for _ in range(n))


def run(cmd, cwd):
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)


# --- pdflatex --------------------------------------------------------------------------------------

TEX_HEAD = r"""\documentclass[10pt,twocolumn]{article}
\usepackage[a4paper,margin=2cm]{geometry}
\pagestyle{empty}
\hyphenpenalty=10000 \exhyphenpenalty=10000 \sloppy
\begin{document}
"""


def tex_title(rng, paras):
    title = heading(rng, 4)
    author = heading(rng, 2)
    paras += [title, author]
    return "\\title{%s}\\author{%s}\\date{}\\maketitle\n" % (title, author)


def tex_section(rng, paras, number):
    name = heading(rng, 2)
    paras.append("%d %s" % (number, name))
    return "\\section{%s}\n" % name


def tex_para(rng, paras, words):
    p = paragraph(rng, words)
    paras.append(p)
    return p + "\n\n"


def tex_figure_star(rng, paras):
    cap = sentence(rng, 10, 14)
    paras.append("Figure 1: " + cap)
    return ("\\begin{figure*}[t]\\centering\\framebox{\\rule{0pt}{3cm}\\rule{0.8\\textwidth}{0pt}}"
            "\\caption{%s}\\end{figure*}\n" % cap)


def tex_lines_figure(rng, paras):
    """A figure of lines only (no text in it) with a two-line caption."""
    cap = sentence(rng, 16, 18)
    paras.append("Figure 1: " + cap)
    return ("\\begin{figure}[t]\\centering\\setlength{\\unitlength}{1mm}\\begin{picture}(70,40)"
            "\\put(0,0){\\line(1,0){70}}\\put(0,0){\\line(0,1){40}}"
            "\\put(8,0){\\framebox(8,30){}}\\put(24,0){\\framebox(8,18){}}\\put(40,0){\\framebox(8,36){}}"
            "\\put(56,0){\\framebox(8,12){}}\\end{picture}"
            "\\caption{%s}\\end{figure}\n" % cap)


def tex_unbalanced(rng):
    """Page 2: a figure across both columns; the left column to the foot, a section low in it, the
    right column ending halfway down."""
    paras, body = [], TEX_HEAD
    body += tex_title(rng, paras)
    body += tex_section(rng, paras, 1)
    for _ in range(6):
        body += tex_para(rng, paras, 110)
    fig = tex_figure_star(rng, [])
    caption = "Figure 1: " + fig.split("\\caption{")[1].split("}\\end")[0]
    body += fig
    for _ in range(4):
        body += tex_para(rng, paras, 90)
    body += tex_section(rng, paras, 2)
    for _ in range(3):
        body += tex_para(rng, paras, 110)
    body += "\\end{document}\n"
    return body, paras, caption


def tex_lines_figure_page(rng):
    paras, body = [], TEX_HEAD
    body += tex_title(rng, paras)
    fig = tex_lines_figure(rng, [])
    caption = "Figure 1: " + fig.split("\\caption{")[1].split("}\\end")[0]
    body += fig
    body += tex_section(rng, paras, 1)
    for _ in range(8):
        body += tex_para(rng, paras, 90)
    body += "\\end{document}\n"
    return body, paras, caption


def tex_list_level(rng, gap=0.0):
    """The left column ends in a two-line bullet; the right column ends in a numbered list whose
    second item stands level with it (gap, in points, moves the list down to there)."""
    paras, body = [], TEX_HEAD
    body += tex_section(rng, paras, 1)
    for _ in range(4):
        body += tex_para(rng, paras, 100)
    body += "\\begin{itemize}\n"
    for _ in range(2):
        item = sentence(rng, 14, 16)
        paras.append(item)
        body += "\\item %s\n" % item
    body += "\\end{itemize}\n\\newpage\n"
    for _ in range(3):
        body += tex_para(rng, paras, 100)
    body += "\\vspace*{%.1fpt}\\begin{enumerate}\n" % gap
    for k in range(3):
        item = sentence(rng, 5, 7)
        paras.append("%d. %s" % (k + 1, item))
        body += "\\item %s\n" % item
    body += "\\end{enumerate}\n\\end{document}\n"
    return body, paras, None


def list_level_gap(pdf, half):
    """How far the numbered list's second item stands above the last line of the left column."""
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], check=True, capture_output=True, text=True).stdout
    words = [(float(x0), float(y1), w) for x0, y1, w in
             __import__("re").findall(r'xMin="([\d.]+)" yMin="[\d.]+" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)<', out)]
    left = max(y for x, y, w in words if x < half)
    item = [y for x, y, w in words if x > half and w == "2."]
    return left - item[0] if item else 0.0


def tex_subheading(rng):
    """Two unbalanced columns: a full left column with a bold subheading halfway down, a right column
    ending above it."""
    paras, body = [], TEX_HEAD
    body += tex_section(rng, paras, 1)
    for _ in range(3):
        body += tex_para(rng, paras, 90)
    name = heading(rng, 2)
    paras.append(name)
    body += "\\paragraph{%s}\\mbox{}\\\\\n" % name
    for _ in range(5):
        body += tex_para(rng, paras, 100)
    body += "\\end{document}\n"
    return body, paras, None


REF_NAMES = ("Raichle Goossens Mittelbach Samarin Franz Willberg Forssman Lamport Knuth Carlisle Oberdiek Braams "
             "Schroeder Fairbairns Kohm Tantau").split()
REF_LONG = ("Kurzbeschreibung Lesetypographie Anwendervereinigung Deutschsprachige Begleiter Typographie Schriftsatz "
            "Handbuch Einfuehrung Zeichensatz Dokumentation Satzspiegel Gestaltung").split()
REF_SHORT = "the of and package class manual guide notes with for".split()


def tex_references(rng):
    """A list of references in one column: authors in small capitals, titles in italics, long words
    that stretch the justified lines' spaces, each entry under a label with a hanging indent."""
    paras, body = ["References"], r"""\documentclass[12pt]{article}
\usepackage[a4paper,margin=2.5cm]{geometry}
\pagestyle{empty}
\begin{document}
\begin{thebibliography}{99}
"""
    for k in range(20):
        authors = "; ".join("%s, %s." % (rng.choice(REF_NAMES), rng.choice("ABCDFGHKLMP"))
                            for _ in range(rng.randint(1, 3)))
        title = " ".join(rng.choice(REF_LONG if rng.random() < 0.6 else REF_SHORT) for _ in range(rng.randint(1, 4)))
        title = title[0].upper() + title[1:]
        rest = rng.choice(["Addison-Wesley, Bonn, 1st edn., %d.", "Mainz, May %d.", "Hermann Schmidt, Mainz, %d.",
                           "Deutschsprachige Anwendervereinigung e.V., May %d. Version 2.5c."]) % rng.randint(1990, 2005)
        body += "\\bibitem{r%d} \\textsc{%s}: \\emph{%s}. %s\n" % (k, authors, title, rest)
        paras.append("[%d] %s: %s. %s" % (k + 1, authors, title, rest))
    body += "\\end{thebibliography}\n\\end{document}\n"
    return body, paras, None


def make_tex(out, name, maker, rng):
    state = rng.getstate()
    body, paras, figure = maker(rng)
    if maker is tex_list_level:
        pdf = compile_tex(out, name, body)
        rng.setstate(state)
        body, paras, figure = maker(rng, max(0.0, list_level_gap(pdf, 297.6)))
    compile_tex(out, name, body)
    return paras, figure


def compile_tex(out, name, body):
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, name + ".tex"), "w") as f:
            f.write(body)
        run(["pdflatex", "-interaction=batchmode", name + ".tex"], tmp)
        os.replace(os.path.join(tmp, name + ".pdf"), os.path.join(out, name + ".pdf"))
    with open(os.path.join(out, name + ".tex"), "w") as f:
        f.write(body)
    return os.path.join(out, name + ".pdf")


# --- Chromium --------------------------------------------------------------------------------------

def chromium_grid(out, name, rng):
    """Main text in the left two thirds; from its first subheading down a bordered grey sidebar at
    the right (heading, paragraph, three-item list, paragraph)."""
    paras = []
    title = heading(rng, 3)
    intro = ["<h1>%s</h1>" % title]
    paras.append(title)
    for _ in range(2):
        p = paragraph(rng, 55)
        intro.append("<p>%s</p>" % p)
        paras.append(p)
    sub = heading(rng, 2)
    main = ["<h2>%s</h2>" % sub]
    paras.append(sub)
    for _ in range(5):
        p = paragraph(rng, 55)
        main.append("<p>%s</p>" % p)
        paras.append(p)
    side_head = heading(rng, 2)
    first = paragraph(rng, 40)
    items = [sentence(rng, 4, 6) for _ in range(3)]
    last = paragraph(rng, 30)
    side = ["<h3>%s</h3>" % side_head, "<p>%s</p>" % first,
            "<ul>%s</ul>" % "".join("<li>%s</li>" % i for i in items), "<p>%s</p>" % last]
    # The sidebar is read after the main text, as the HTML gives it.
    paras += [side_head, first] + items + [last]
    page = ("<!DOCTYPE html><html><head><meta charset='utf-8'><style>"
            "@page{size:A4;margin:2cm} body{font-family:'Liberation Serif',serif;font-size:11pt;line-height:1.35}"
            ".grid{display:grid;grid-template-columns:2fr 1fr;column-gap:1.5em;align-items:start}"
            "h1{font-size:20pt} h2{font-size:14pt} .intro{grid-column:1 / span 2}"
            ".side{grid-column:2;grid-row:2;border:1px solid #777;background:#eee;padding:0.6em;font-size:10pt}"
            "</style></head><body><div class='grid'><div class='intro'>%s</div>"
            "<div class='main' style='grid-column:1;grid-row:2'>%s</div><div class='side'>%s</div></div>"
            "</body></html>") % ("".join(intro), "".join(main), "".join(side))
    src = os.path.join(out, name + ".html")
    with open(src, "w") as f:
        f.write(page)
    run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
         "--print-to-pdf=" + os.path.join(out, name + ".pdf"), "file://" + os.path.abspath(src)], out)
    return paras, None


# --- LibreOffice -----------------------------------------------------------------------------------

FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/></office:font-face-decls>
<office:automatic-styles>
<style:style style:name="Sect" style:family="section"><style:section-properties text:dont-balance-text-columns="false"><style:columns fo:column-count="{cols}" fo:column-gap="0.5cm"/></style:section-properties></style:style>
<style:style style:name="P" style:family="paragraph"><style:paragraph-properties fo:text-align="justify" fo:line-height="200%" fo:margin-bottom="0cm" fo:text-indent="0.5cm"/><style:text-properties style:font-name="Liberation Serif" fo:font-size="{size}pt"/></style:style>
<style:style style:name="H" style:family="paragraph"><style:paragraph-properties fo:line-height="200%" fo:margin-top="0.2cm"/><style:text-properties style:font-name="Liberation Serif" fo:font-size="{hsize}pt" fo:font-weight="bold"/></style:style>
<style:page-layout style:name="PL"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/></style:page-layout>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="PL"/></office:master-styles>
<office:body><office:text>
{body}
</office:text></office:body></office:document>
"""


def lo_double(out, name, rng, cols):
    """Sections in columns, double spacing, justified; short sections whose last lines stand at the
    top of a column or of a page in short columns."""
    paras, body = [], []
    for s in range(3 if cols == 2 else 4):
        h = heading(rng, 2)
        paras.append(h)
        body.append("<text:h text:style-name='H' text:outline-level='1'>%s</text:h>" % escape(h))
        inner = []
        for _ in range(rng.randint(2, 3) if cols == 2 else rng.randint(1, 2)):
            p = paragraph(rng, rng.randint(50, 120))
            paras.append(p)
            inner.append("<text:p text:style-name='P'>%s</text:p>" % escape(p))
        body.append("<text:section text:style-name='Sect' text:name='S%d'>%s</text:section>" % (s, "".join(inner)))
    src = os.path.join(out, name + ".fodt")
    with open(src, "w") as f:
        f.write(FODT.replace("{cols}", str(cols)).replace("{size}", "11").replace("{hsize}", "13")
                .replace("{body}", "\n".join(body)))
    with tempfile.TemporaryDirectory() as tmp:
        run(["soffice", "-env:UserInstallation=file://" + tmp + "/profile", "--headless", "--convert-to", "pdf",
             "--outdir", out, src], tmp)
    return paras, None


def page_texts(pdf):
    text = subprocess.run(["pdftotext", "-raw", pdf, "-"], check=True, capture_output=True, text=True).stdout
    pages = [page.split() for page in text.split("\f") if page.strip()]
    # Without the page's number at its foot.
    return [" ".join(words[:-1] if words[-1].isdigit() else words) for words in pages]


def split_at_pages(paras, pdf):
    """A paragraph a page ends in is two: what the next page shows first (a float, a header) comes
    between its parts."""
    out = []
    pages = page_texts(pdf)
    ends = [" ".join(p.split()[-4:]) for p in pages[:-1]]
    for para in paras:
        for end in ends:
            at = para.find(end)
            if at >= 0 and at + len(end) < len(para):
                out.append(para[:at + len(end)])
                para = para[at + len(end):].strip()
        out.append(para)
    return out


def placed_figure(paras, caption, pdf):
    """The caption of a float goes where the page shows it: before the paragraph (or part) whose first
    words follow it in drawing order."""
    if not caption:
        return paras
    text = " ".join(page_texts(pdf))
    key = " ".join(caption.split()[-4:])
    at = text.find(key)
    after = text[at + len(key):].split()[:5]
    for k, para in enumerate(paras):
        first = para.split()[:5]
        if first == after[:len(first)]:
            return paras[:k] + [caption] + paras[k:]
    return paras + [caption]

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    suffix = "" if args.seed == 1 else "-%d" % args.seed
    kinds = [
        ("tex-figure-unbalanced", lambda rng, n: make_tex(args.out, n, tex_unbalanced, rng)),
        ("tex-lines-figure", lambda rng, n: make_tex(args.out, n, tex_lines_figure_page, rng)),
        ("tex-list-level", lambda rng, n: make_tex(args.out, n, tex_list_level, rng)),
        ("tex-subheading", lambda rng, n: make_tex(args.out, n, tex_subheading, rng)),
        ("tex-references", lambda rng, n: make_tex(args.out, n, tex_references, rng)),
        ("chr-grid-sidebar", lambda rng, n: chromium_grid(args.out, n, rng)),
        ("lo-double-two", lambda rng, n: lo_double(args.out, n, rng, 2)),
        ("lo-double-three", lambda rng, n: lo_double(args.out, n, rng, 3)),
    ]
    for kind, make in kinds:
        name = kind + suffix
        rng = random.Random("%s-%d" % (kind, args.seed))
        paras, figure = make(rng, name)
        paras = placed_figure(split_at_pages(paras, os.path.join(args.out, name + ".pdf")), figure,
                              os.path.join(args.out, name + ".pdf"))
        with open(os.path.join(args.out, name + ".words"), "w") as f:
            f.write("\n".join(paras) + "\n")
        print(name)


if __name__ == "__main__":
    sys.exit(main())
