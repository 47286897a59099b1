#!/usr/bin/python3
"""Makes one-page documents of running text that holds words in a typewriter face (package and file
names, commands, web addresses), each beside a control that sets the same words in the text face
alone, and what was printed on them, to measure whether a reading keeps every word apart.

Usage: make_word_gap_pages.py OUTDIR [--producers P,...] [--seeds A-B] [--jobs N]
  (defaults: every producer, seeds 1-10, 4 jobs)

Producers: pdflatex, lualatex, xelatex (\\texttt and \\verb), dvips (latex, dvips with no font map
so that every face is a bitmap, ps2pdf: Type 3 fonts), libreoffice (Liberation Mono runs in a
flat ODT set headless), chromium (HTML <code> printed headless). For each producer and seed it writes
NAME = PRODUCER-tt-SEED and its control PRODUCER-plain-SEED:
  NAME.pdf    the page
  NAME.txt    the printed paragraphs, one a line, words parted by single spaces
  NAME.json   producer, pattern and the parameters drawn (faces, type size 8-14 pt, justified or
              ragged, share of typewriter words)
A document that runs onto a second page is made again with fewer words.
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

PRODUCERS = ("pdflatex", "lualatex", "xelatex", "dvips", "libreoffice", "chromium")

TEXT_WORDS = """the of and to in is was that for on are with as his they be at one have this from by hot
word but what some we can out other were all there when up use your how said an each she which do their
time if will way about many then them write would like so these her long make thing see him two has look
more day could go come did number sound no most people my over know water than call first who may down
side been now find any new work part take get place made live where after back little only round man year
came show every good me give our under name very through just form sentence great think say help low line
differ turn cause much mean before move right boy old too same tell does set three want air well also play
small end put home read hand port large spell add even land here must big high such follow act why ask men
change went light kind off need house picture try us again animal point mother world near build self earth
father head stand own page should country found answer school grow study still learn plant cover food sun
four between state keep eye never last let thought city tree cross farm hard start might story saw far sea
draw left late run while press close night real life few north open seem together next white children
begin got walk example ease paper group always music those both mark often letter until mile river car
feet care second book carry took science eat room friend began idea fish mountain stop once base hear
horse cut sure watch color face wood main enough plain girl usual young ready above ever red list though
feel talk bird soon body dog family direct pose leave song measure door product black short numeral class
wind question happen complete ship area half rock order fire south problem piece told knew pass since top
whole king space heard best hour better during hundred five remember step early hold west ground interest
reach fast verb sing listen six table travel less morning ten simple several vowel toward war lay against
pattern slow center love person money serve appear road map rain rule govern pull cold notice voice unit
power town fine certain fly fall lead cry dark machine note wait plan figure star box noun field rest
correct able pound done beauty drive stood contain front teach week final gave green quick develop ocean
warm free minute strong special mind behind clear tail produce fact street inch multiply nothing course
stay wheel full force blue object decide surface deep moon island foot system busy test record boat common
gold possible plane stead dry wonder laugh thousand ago ran check game shape equate miss brought heat snow
tire bring yes distant fill east paint language among""".split()

# Words set in the typewriter face: letters, digits and a few signs every producer prints as they are
# and breaks no line at.
TT_WORDS = """graphicx hyperref amsmath xcolor tikz babel fontspec geometry natbib biblatex listings
notes.pdf main.tex README Makefile setup.py config.yaml index.html report.log data.csv thesis.cls
make grep ls cat sed awk pdflatex latexmk bibtex kpsewhich tlmgr git diff patch tar gzip
www.example.org example.com user@example.com ctan.org debian.org v2.1 x86 utf8 0x1F ID42 FooBar
mkdir chmod printf malloc stdio.h errno EOF NULL argv argc""".split()
TT_LATEX_ONLY = ["https://ctan.org/pkg/graphicx", "/usr/share/doc", "a/b/c", "http://example.com"]
VERB_WORDS = ["\\section", "\\usepackage", "\\begin", "\\item", "\\label", "\\ref", "\\cite", "\\emph",
              "\\newcommand", "\\textbf"]

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')

LATEX_FACES = {
    "pdflatex": ["", "\\usepackage[T1]{fontenc}\\usepackage{lmodern}",
                 "\\usepackage[T1]{fontenc}\\usepackage{mathptmx}\\usepackage{courier}",
                 "\\usepackage{charter}"],
    "lualatex": ["\\usepackage{fontspec}",
                 "\\usepackage{fontspec}\\setmainfont{Liberation Serif}\\setmonofont{Liberation Mono}",
                 "\\usepackage{fontspec}\\setmainfont{DejaVu Serif}\\setmonofont{DejaVu Sans Mono}",
                 "\\usepackage{fontspec}\\setmonofont{Nimbus Mono PS}"],
}
LATEX_FACES["xelatex"] = LATEX_FACES["lualatex"]
# Faces with Metafont sources, which dvips draws as bitmaps when no font map names a program for them.
LATEX_FACES["dvips"] = ["", "\\usepackage[T1]{fontenc}"]
LO_FACES = [("Liberation Serif", "Liberation Mono"), ("Liberation Sans", "Liberation Mono"),
            ("Carlito", "Liberation Mono"), ("DejaVu Serif", "Liberation Mono")]
HTML_FACES = [("serif", "monospace"), ("Liberation Serif", "Liberation Mono"), ("DejaVu Sans", "DejaVu Sans Mono"),
              ("Carlito", "Liberation Mono")]


def draw(rng, producer):
    """The parameters of one seed, shared by its page and its control."""
    faces = {"libreoffice": LO_FACES, "chromium": HTML_FACES}.get(producer) or LATEX_FACES[producer]
    size = rng.choice((8, 9, 10, 10, 11, 12, 12, 14))
    return {"size": size, "justify": rng.random() < 0.6, "faces": rng.randrange(len(faces)),
            "tt_share": rng.choice((0.06, 0.1, 0.15, 0.25)), "paragraphs": rng.randint(2, 5),
            "fill": rng.uniform(0.45, 0.75)}


def paragraphs(rng, producer, p, count):
    """count words in paragraphs of sentences, as [[(word, kind)]]; kind is '', 'tt' or 'verb'."""
    tt = TT_WORDS + (TT_LATEX_ONLY if producer in LATEX_FACES else [])
    out, left = [], count
    for k in range(p["paragraphs"]):
        n = left if k == p["paragraphs"] - 1 else max(12, count // p["paragraphs"])
        left -= n
        para, start = [], True
        while len(para) < n:
            if rng.random() < p["tt_share"] and not start:
                if producer in LATEX_FACES and rng.random() < 0.3:
                    para.append([rng.choice(VERB_WORDS), "verb"])
                else:
                    para.append([rng.choice(tt), "tt"])
            else:
                w = rng.choice(TEXT_WORDS)
                para.append([w.capitalize() if start else w, ""])
            start = False
            if len(para) >= n or rng.random() < 0.09:
                para[-1][0] += "."  # the stop belongs to the word, in the face of the text after it
                para[-1].append(".")
                start = True
            elif rng.random() < 0.06:
                para[-1][0] += ","
                para[-1].append(",")
        out.append(para)
    return out


def split_mark(item):
    """(word without its trailing stop or comma, the mark)."""
    word, kind = item[0], item[1]
    mark = item[2] if len(item) > 2 else ""
    return (word[:-len(mark)] if mark else word), kind, mark


def marked_markup(para, plain, typewriter):
    """A paragraph's words as XML text, each typewriter word put in the template `typewriter`."""
    words = []
    for item in para:
        w, kind, mark = split_mark(item)
        words.append(escape(w + mark) if plain or not kind else typewriter % escape(w) + escape(mark))
    return " ".join(words)


# ---------------------------------------------------------------- LaTeX

def latex_source(p, paras, producer, plain):
    size = p["size"]
    body = []
    for para in paras:
        words = []
        for item in para:
            w, kind, mark = split_mark(item)
            if plain or not kind:
                w = w.replace("\\", "\\textbackslash{}") if "\\" in w else w
                words.append(w + mark)
            elif kind == "verb":
                words.append("\\verb|%s|%s" % (w, mark))
            else:
                words.append("\\texttt{%s}%s" % (w, mark))
        body.append(" ".join(words))
    align = "" if p["justify"] else "\\raggedright"
    return ("\\documentclass{article}\n%s\n\\usepackage[a4paper,margin=2.5cm]{geometry}\n\\pagestyle{empty}\n"
            "\\hyphenpenalty=10000 \\exhyphenpenalty=10000 \\emergencystretch=4em \\parindent=0pt "
            "\\parskip=6pt\n\\begin{document}\n\\fontsize{%s}{%s}\\selectfont %s\n%s\n\\end{document}\n"
            % (LATEX_FACES[producer][p["faces"]], size, round(size * 1.25, 1), align, "\n\n".join(body)))


def latex_pdf(producer, tex, work, name):
    with open(os.path.join(work, name + ".tex"), "w", encoding="utf-8") as f:
        f.write(tex)
    engine = "latex" if producer == "dvips" else producer
    run = subprocess.run([engine, "-interaction=nonstopmode", "-halt-on-error", name + ".tex"], cwd=work,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if run.returncode != 0:
        raise RuntimeError("%s failed on %s: %s" % (producer, name, run.stdout.decode("utf-8", "replace")[-600:]))
    if producer == "dvips":
        # An empty font map: every face is drawn from bitmaps, which ps2pdf writes as Type 3 fonts.
        open(os.path.join(work, "none.map"), "w").close()
        for command in (["dvips", "-u", "none.map", "-D", "600", "-o", name + ".ps", name + ".dvi"],
                        ["ps2pdf", name + ".ps", name + ".pdf"]):
            run = subprocess.run(command, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
            if run.returncode != 0:
                raise RuntimeError("%s failed on %s: %s" % (command[0], name, run.stdout.decode("utf-8", "replace")[-600:]))
    return os.path.join(work, name + ".pdf")


# ---------------------------------------------------------------- LibreOffice

def fodt_source(p, paras, plain):
    text_face, mono = LO_FACES[p["faces"]]
    align = "justify" if p["justify"] else "start"
    styles = ('<style:style style:name="Body" style:family="paragraph"><style:paragraph-properties '
              'fo:text-align="%s" fo:margin-bottom="0.2cm" fo:hyphenation-keep="false"/><style:text-properties '
              'style:font-name="%s" fo:font-size="%spt" fo:hyphenate="false"/></style:style>'
              '<style:style style:name="TT" style:family="text"><style:text-properties style:font-name="%s"/>'
              '</style:style>' % (align, text_face, p["size"], mono))
    layout = ('<style:page-layout style:name="Page"><style:page-layout-properties fo:page-width="21cm" '
              'fo:page-height="29.7cm" fo:margin-top="2.5cm" fo:margin-bottom="2.5cm" fo:margin-left="2.5cm" '
              'fo:margin-right="2.5cm"/></style:page-layout>')
    body = ['<text:p text:style-name="Body">%s</text:p>' % marked_markup(para, plain, '<text:span text:style-name="TT">%s</text:span>')
            for para in paras]
    faces = "".join('<style:font-face style:name="%s" svg:font-family="\'%s\'"/>' % (f, f) for f in (text_face, mono))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.2" '
            'office:mimetype="application/vnd.oasis.opendocument.text"><office:font-face-decls>%s'
            '</office:font-face-decls><office:automatic-styles>%s%s</office:automatic-styles><office:master-styles>'
            '<style:master-page style:name="Standard" style:page-layout-name="Page"/></office:master-styles>'
            '<office:body><office:text>%s</office:text></office:body></office:document>\n'
            % (NS, faces, styles, layout, "".join(body)))


def libreoffice_pdf(source, work, name):
    path = os.path.join(work, name + ".fodt")
    with open(path, "w", encoding="utf-8") as f:
        f.write(source)
    home = os.path.join(work, "lo-profile")
    for _ in range(2):
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://%s" % home, "--convert-to", "pdf",
                        "--outdir", work, path], cwd=work, env=dict(os.environ, HOME=home),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        if os.path.exists(os.path.join(work, name + ".pdf")):
            return os.path.join(work, name + ".pdf")
    raise RuntimeError("LibreOffice made no PDF of " + name)


# ---------------------------------------------------------------- Chromium

def html_source(p, paras, plain):
    text_face, mono = HTML_FACES[p["faces"]]
    body = ["<p>%s</p>" % marked_markup(para, plain, "<code>%s</code>") for para in paras]
    return ("<!DOCTYPE html><html><head><meta charset='utf-8'><style>@page { size: A4; margin: 2.5cm } "
            "body { margin: 0; font-family: '%s'; font-size: %spt; text-align: %s; hyphens: manual } "
            "p { margin: 0 0 6pt 0 } code { font-family: '%s'; font-size: 1em; white-space: nowrap }</style>"
            "</head><body>%s</body></html>\n" % (text_face, p["size"], "justify" if p["justify"] else "left", mono,
                                                 "".join(body)))


def chromium_pdf(source, work, name):
    path = os.path.join(work, name + ".html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(source)
    out = os.path.join(work, name + ".pdf")
    profile = os.path.join(work, "chromium-profile")
    subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--user-data-dir=" + profile, "--no-pdf-header-footer", "--print-to-pdf=" + out,
                    "file://" + path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    if not os.path.exists(out):
        raise RuntimeError("Chromium made no PDF of " + name)
    return out


# ---------------------------------------------------------------- one seed

def page_count(pdf):
    info = subprocess.run(["pdfinfo", pdf], stdout=subprocess.PIPE, text=True, check=True).stdout
    return int(next(line.split()[1] for line in info.splitlines() if line.startswith("Pages:")))


def make_one(outdir, producer, seed):
    rng = random.Random("%s-%d" % (producer, seed))
    p = draw(rng, producer)
    words = int(p["fill"] * 44000 / (p["size"] ** 2))
    content_rng = random.Random(rng.random())
    names = []
    with tempfile.TemporaryDirectory() as work:
        for attempt in range(6):
            paras = paragraphs(random.Random(content_rng.random() if attempt == 0 else attempt), producer, p, words)
            made = []
            for pattern, plain in (("tt", False), ("plain", True)):
                name = "%s-%s-%d" % (producer, pattern, seed)
                if producer in LATEX_FACES:
                    pdf = latex_pdf(producer, latex_source(p, paras, producer, plain), work, name)
                elif producer == "libreoffice":
                    pdf = libreoffice_pdf(fodt_source(p, paras, plain), work, name)
                else:
                    pdf = chromium_pdf(html_source(p, paras, plain), work, name)
                made.append((name, pattern, pdf))
            if all(page_count(pdf) == 1 for _, _, pdf in made):
                break
            words = int(words * 0.8)
        for name, pattern, pdf in made:
            shutil.copy(pdf, os.path.join(outdir, name + ".pdf"))
            with open(os.path.join(outdir, name + ".txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(" ".join(item[0] for item in para) for para in paras) + "\n")
            meta = dict(p, name=name, producer=producer, pattern=pattern, seed=seed, words=words)
            with open(os.path.join(outdir, name + ".json"), "w", encoding="utf-8") as f:
                json.dump(meta, f)
            names.append(name)
    return names


def seed_range(text):
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        out.extend(range(int(a), int(b or a) + 1))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("outdir")
    ap.add_argument("--producers", default=",".join(PRODUCERS))
    ap.add_argument("--seeds", default="1-10")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    os.makedirs(args.outdir, exist_ok=True)
    outdir = os.path.abspath(args.outdir)
    tasks = [(pr, s) for pr in args.producers.split(",") for s in seed_range(args.seeds)]
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {pool.submit(make_one, outdir, pr, s): (pr, s) for pr, s in tasks}
        for f in concurrent.futures.as_completed(futures):
            try:
                f.result()
            except Exception as e:  # one failed seed does not stop the others
                failed += 1
                print("%s-%d: %s" % (futures[f] + (e,)), file=sys.stderr)
    print("%d documents, %d seeds failed" % (2 * (len(tasks) - failed), failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
