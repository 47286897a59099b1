#!/usr/bin/python3
"""Sets one-column pages that carry things a column finder may take for columns, with pdflatex,
Chromium and LibreOffice (from RTF), and scores our plain text of them.

Usage: make_one_column_pages.py OUTDIR [--count N] [--patterns P ...] [--producers latex,chromium,office]
                                [--converter PATH] [--jobs N] [--score-only]
       make_one_column_pages.py --check FIXTURE_DIR --converter PATH
  (--check scores the committed NAME.pdf and NAME.json of FIXTURE_DIR in a scratch folder and fails
  when one is wrong)

Patterns (each varies its words, type size, counts and sizes by seed):
  ruler    a test page: rulers of numbers along the left and top margins, centred lines, and a figure
           (a picture and its caption) under them
  letter   a letterhead: a logo at the top left, the sender's block at the top right, a back-address
           line under the logo and below the sender's block, the recipient, a date and the letter
  vocab    a ruled table of three columns (a picture, a word, its translation) under a heading and a
           paragraph, and a footer at the foot of the page
  boxes    pairs of framed boxes of code side by side (a source and what it gives), each pair after a
           paragraph, a heading and a paragraph under the last pair, and a footer
  framed   a framed box of a paragraph at the head of the page, on its right half, and running text
           well down the page under it, and a footer

Each page's lines of words are recorded in reading order (rulers' numbers are left out); a page is right
when every line stands in our text and in that order (Kendall's tau of their places, 1.0 wanted) and the
footer comes last. Prints each wrong page and the share right per pattern and producer.
"""
import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import tempfile
import sys
import threading
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "columnpages"))
from make_column_pages import Words, png  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PRODUCERS = ("latex", "chromium", "office")
OFFICE = threading.Lock()
PATTERNS = ("ruler", "letter", "vocab", "boxes", "framed")


def seeded(name, seed):
    return random.Random(seed * 7919 + zlib.crc32(name.encode()))


# ------------------------------------------------------------------ contents of each pattern

def ruler(rng):
    w = Words(rng)
    return {"size": rng.choice((9, 10, 11, 12)),
            "title": w.title(rng.randint(2, 4)),
            "centred": [w.title(rng.randint(3, 7)) for _ in range(rng.randint(2, 5))],
            "caption": "Figure 1: " + w.title(rng.randint(3, 6)),
            "after": w.text(rng.randint(20, 50)),
            "ticks": rng.choice((5, 10)),
            "figure": (rng.uniform(5, 9), rng.uniform(3, 6))}


def letter(rng):
    w = Words(rng)
    sender = [w.title(2), w.title(2), "%d %s" % (rng.randint(10, 99), w.title(1)),
              "Tel. %d %d" % (rng.randint(100, 999), rng.randint(10000, 99999))]
    back = " \u00b7 ".join([sender[0], sender[2], w.title(1)])
    return {"size": rng.choice((9, 10, 11, 12)),
            "sender": sender[:rng.randint(3, 4)], "back": back,
            "recipient": [w.title(2), w.title(2), "%d %s" % (rng.randint(1, 99), w.title(1))],
            "date": "%d %s %d" % (rng.randint(1, 28), w.title(1), rng.randint(1990, 2030)),
            "body": [w.text(rng.randint(25, 60)) for _ in range(rng.randint(1, 3))],
            "logo": (rng.uniform(2.0, 3.5), rng.uniform(1.2, 2.2))}


def vocab(rng):
    w = Words(rng)
    return {"size": rng.choice((9, 10, 11, 12)),
            "heading": w.title(rng.randint(2, 4)),
            "intro": w.text(rng.randint(15, 40)),
            "rows": [(w.fresh(), w.fresh()) for _ in range(rng.randint(3, 9))],
            "head": rng.random() < 0.5,
            "picture": rng.uniform(0.8, 1.6),
            "footer": w.title(3) + " \u2013 %d" % rng.randint(1, 40)}


def boxes(rng):
    w = Words(rng)

    def box(lines):
        return ["%s = %s" % (w.fresh(), w.fresh()) for _ in range(lines)]
    return {"size": rng.choice((9, 10, 11, 12)),
            "heading": w.title(rng.randint(2, 3)),
            "pairs": [(w.text(rng.randint(12, 30)), box(rng.randint(2, 5)), box(rng.randint(1, 4)))
                      for _ in range(rng.randint(1, 3))],
            "after": w.title(rng.randint(2, 3)), "last": w.text(rng.randint(10, 30)),
            "footer": w.title(2) + " %d" % rng.randint(1, 40)}


def framed(rng):
    w = Words(rng)
    return {"size": rng.choice((9, 10, 11, 12)), "box": w.text(rng.randint(20, 45)),
            "drop": rng.randint(60, 140), "body": [w.text(rng.randint(30, 60)) for _ in range(rng.randint(1, 3))],
            "footer": w.title(2) + " %d" % rng.randint(1, 40)}


CONTENTS = {"ruler": ruler, "letter": letter, "vocab": vocab, "boxes": boxes, "framed": framed}


def expected(pattern, c):
    """The page's lines of words in reading order, the footer last."""
    if pattern == "ruler":
        return [c["title"]] + c["centred"] + [c["caption"], c["after"]]
    if pattern == "boxes":
        return ([c["heading"]] + [x for text, left, right in c["pairs"] for x in [text] + left + right] +
                [c["after"], c["last"], c["footer"]])
    if pattern == "letter":
        return c["sender"] + [c["back"]] + c["recipient"] + [c["date"]] + c["body"]
    if pattern == "framed":
        return [c["box"]] + c["body"] + [c["footer"]]
    cells = (["Picture", "Word", "Translation"] if c["head"] else []) + [x for r in c["rows"] for x in r]
    return [c["heading"], c["intro"]] + cells + [c["footer"]]


# ------------------------------------------------------------------ pdflatex

def tex_escape(s):
    return s.replace("\u00b7", "\\textperiodcentered{}").replace("\u2013", "--")


def latex(pattern, c, d):
    sz = c["size"]
    pre = ["\\documentclass[%dpt]{article}" % min(12, max(10, sz)), "\\usepackage[T1]{fontenc}",
           "\\usepackage[utf8]{inputenc}", "\\usepackage{graphicx,eso-pic,fancyhdr}",
           "\\usepackage[a4paper,margin=2.5cm]{geometry}", "\\pagestyle{empty}"]
    body = []
    if pattern == "ruler":
        tick = c["ticks"]
        marks = []
        for k, y in enumerate(range(0, 280, tick)):
            marks.append("\\put(3,%d){\\makebox(0,0)[l]{\\tiny %d}}\\put(0,%d){\\line(1,0){2}}" % (287 - y, y, 287 - y))
        for k, x in enumerate(range(20, 200, tick)):
            marks.append("\\put(%d,291){\\makebox(0,0)[b]{\\tiny %d}}\\put(%d,295){\\line(0,1){2}}" % (x, x, x))
        pre.append("\\AddToShipoutPictureBG{\\setlength{\\unitlength}{1mm}%s}" % "".join(marks))
        body += ["\\begin{center}", "{\\Large\\bfseries %s}\\\\[1ex]" % c["title"]]
        body += ["%s\\\\" % s for s in c["centred"]]
        body += ["\\end{center}", "\\vspace{2ex}", "\\begin{center}",
                 "\\includegraphics[width=%.1fcm,height=%.1fcm]{fig.png}\\\\[1ex]" % c["figure"],
                 "%s" % c["caption"], "\\end{center}", "", c["after"]]
    elif pattern == "letter":
        body += ["\\noindent\\begin{minipage}[t]{0.45\\textwidth}\\vspace{0pt}",
                 "\\includegraphics[width=%.1fcm,height=%.1fcm]{fig.png}" % c["logo"],
                 "\\end{minipage}\\hfill\\begin{minipage}[t]{0.4\\textwidth}\\vspace{0pt}\\raggedleft",
                 "\\\\\n".join(c["sender"]), "\\end{minipage}", "", "\\vspace{1.5cm}",
                 "\\noindent{\\scriptsize\\underline{%s}}\\\\[1ex]" % tex_escape(c["back"]),
                 "\\\\\n".join(c["recipient"]), "", "\\vspace{1cm}", "\\hfill %s" % c["date"], "",
                 "\\vspace{1cm}"]
        body += [p + "\n" for p in c["body"]]
    elif pattern == "boxes":
        pre += ["\\pagestyle{fancy}", "\\fancyhf{}", "\\renewcommand{\\headrulewidth}{0pt}",
                "\\fancyfoot[R]{%s}" % tex_escape(c["footer"]), "\\setlength{\\fboxsep}{6pt}"]

        def framed(lines):
            return ("\\fbox{\\begin{minipage}[t]{0.43\\textwidth}\\ttfamily\\small %s\\end{minipage}}"
                    % "\\\\\n".join(lines))
        body.append("\\section*{%s}" % c["heading"])
        for text, left, right in c["pairs"]:
            body += [text, "", "\\medskip\\noindent", framed(left) + "\\hfill" + framed(right), "", "\\medskip"]
        body += ["\\section*{%s}" % c["after"], c["last"]]
    elif pattern == "framed":
        pre += ["\\pagestyle{fancy}", "\\fancyhf{}", "\\renewcommand{\\headrulewidth}{0pt}",
                "\\fancyfoot[C]{%s}" % tex_escape(c["footer"])]
        body += ["\\noindent\\hfill\\fbox{\\begin{minipage}[t]{0.42\\textwidth}\\raggedright %s\\end{minipage}}"
                 % c["box"], "", "\\vspace{%dmm}" % c["drop"]]
        body += [p + "\n" for p in c["body"]]
    else:
        pre += ["\\pagestyle{fancy}", "\\fancyhf{}", "\\renewcommand{\\headrulewidth}{0pt}",
                "\\fancyfoot[C]{%s}" % tex_escape(c["footer"])]
        rows = []
        if c["head"]:
            rows.append("\\textbf{Picture} & \\textbf{Word} & \\textbf{Translation}\\\\\\hline")
        for a, b in c["rows"]:
            rows.append("\\raisebox{-.4\\height}{\\includegraphics[width=%.1fcm]{fig.png}} & %s & %s\\\\\\hline"
                        % (c["picture"], a, b))
        body += ["\\section*{%s}" % c["heading"], c["intro"], "", "\\begin{center}",
                 "\\begin{tabular}{|c|l|l|}\\hline"] + rows + ["\\end{tabular}", "\\end{center}"]
    src = "\n".join(pre + ["\\begin{document}", "\\fontsize{%d}{%d}\\selectfont" % (sz, sz * 1.2)] + body +
                    ["\\end{document}", ""])
    open(os.path.join(d, "page.tex"), "w").write(src)
    subprocess.run(["pdflatex", "-interaction=batchmode", "page.tex"], cwd=d, capture_output=True, timeout=120)
    return os.path.join(d, "page.pdf")


# ------------------------------------------------------------------ Chromium

def html_escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;")


def chromium(pattern, c, d):
    sz = c["size"]
    css = ["@page { size: A4; margin: 0 }",
           "body { margin: 0; font-family: 'Liberation Serif'; font-size: %dpt }" % sz,
           ".page { position: relative; width: 210mm; height: 296mm; }"]
    body = []
    if pattern == "ruler":
        for y in range(0, 280, c["ticks"]):
            body.append('<div style="position:absolute;left:3mm;top:%dmm;font-size:6pt">%d</div>' % (y + 5, y))
        for x in range(20, 200, c["ticks"]):
            body.append('<div style="position:absolute;left:%dmm;top:3mm;font-size:6pt">%d</div>' % (x, x))
        body.append('<div style="position:absolute;left:25mm;right:25mm;top:30mm;text-align:center">')
        body.append("<h2>%s</h2>" % c["title"] + "".join("<div>%s</div>" % s for s in c["centred"]))
        body.append('<p><img src="fig.png" style="width:%.1fcm;height:%.1fcm"></p><p>%s</p>' % (c["figure"] + (c["caption"],)))
        body.append('<p style="text-align:left">%s</p></div>' % c["after"])
    elif pattern == "letter":
        body.append('<img src="fig.png" style="position:absolute;left:25mm;top:15mm;width:%.1fcm;height:%.1fcm">' % c["logo"])
        body.append('<div style="position:absolute;right:25mm;top:15mm;text-align:right">%s</div>'
                    % "<br>".join(c["sender"]))
        body.append('<div style="position:absolute;left:25mm;right:25mm;top:60mm">')
        body.append('<div style="font-size:7pt;text-decoration:underline">%s</div>' % html_escape(c["back"]))
        body.append("<div>%s</div>" % "<br>".join(c["recipient"]))
        body.append('<p style="text-align:right;margin-top:1cm">%s</p>' % c["date"])
        body += ["<p>%s</p>" % p for p in c["body"]]
        body.append("</div>")
    elif pattern == "boxes":
        box = ('<td style="width:50%%;vertical-align:top"><div style="border:1px solid #999;border-radius:4px;'
               'background:#eee;padding:6px;font-family:Liberation Mono;font-size:0.8em;white-space:pre">%s</div></td>')
        body.append('<div style="position:absolute;left:25mm;right:25mm;top:20mm">')
        body.append("<h2>%s</h2>" % c["heading"])
        for text, left, right in c["pairs"]:
            body.append('<p>%s</p><table style="width:100%%"><tr>%s%s</tr></table>'
                        % (text, box % "\n".join(left), box % "\n".join(right)))
        body.append("<h2>%s</h2><p>%s</p></div>" % (c["after"], c["last"]))
        body.append('<div style="position:absolute;left:25mm;right:25mm;bottom:12mm;text-align:right;'
                    'border-top:1px solid #ccc">%s</div>' % c["footer"])
    elif pattern == "framed":
        body.append('<div style="position:absolute;left:110mm;right:25mm;top:25mm;border:1px solid black;'
                    'padding:2mm">%s</div>' % c["box"])
        body.append('<div style="position:absolute;left:25mm;right:25mm;top:%dmm">%s</div>'
                    % (c["drop"] + 60, "".join("<p>%s</p>" % p for p in c["body"])))
        body.append('<div style="position:absolute;left:0;right:0;bottom:12mm;text-align:center">%s</div>'
                    % html_escape(c["footer"]))
    else:
        body.append('<div style="position:absolute;left:25mm;right:25mm;top:25mm">')
        body.append("<h2>%s</h2><p>%s</p>" % (c["heading"], c["intro"]))
        body.append('<table style="border-collapse:collapse;margin:auto">')
        cell = '<td style="border:1px solid black;padding:4px">%s</td>'
        if c["head"]:
            body.append("<tr>%s</tr>" % "".join(cell % ("<b>%s</b>" % t) for t in ("Picture", "Word", "Translation")))
        for a, b in c["rows"]:
            body.append("<tr>%s%s%s</tr>" % (cell % ('<img src="fig.png" style="width:%.1fcm">' % c["picture"]),
                                             cell % a, cell % b))
        body.append("</table></div>")
        body.append('<div style="position:absolute;left:0;right:0;bottom:12mm;text-align:center">%s</div>'
                    % html_escape(c["footer"]))
    src = ('<!DOCTYPE html><html><head><meta charset="utf-8"><style>%s</style></head><body><div class="page">%s'
           '</div></body></html>' % ("\n".join(css), "\n".join(body)))
    open(os.path.join(d, "page.html"), "w").write(src)
    pdf = os.path.join(d, "page.pdf")
    subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
                    "--print-to-pdf=" + pdf, "file://" + os.path.join(d, "page.html")],
                   capture_output=True, timeout=120)
    return pdf


# ------------------------------------------------------------------ LibreOffice from RTF

def rtf_escape(s):
    return "".join(ch if ord(ch) < 128 else "\\u%d?" % ord(ch) for ch in s)


def rtf_picture(d, wcm, hcm):
    data = open(os.path.join(d, "fig.png"), "rb").read()
    return "{\\pict\\pngblip\\picwgoal%d\\pichgoal%d %s}" % (wcm * 567, hcm * 567, data.hex())


def office(pattern, c, d):
    hp = c["size"] * 2
    out = ["{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}{\\f1 Liberation Mono;}}"
           "{\\colortbl;\\red0\\green0\\blue0;\\red235\\green235\\blue235;}",
           "\\paperw11906\\paperh16838\\margl1417\\margr1417\\margt1417\\margb1417\\f0\\fs%d" % hp]
    if pattern == "ruler":
        for y in range(0, 280, c["ticks"]):
            out.append("{\\pard\\pvpg\\phpg\\posx170\\posy%d\\absw500\\fs12 %d\\par}" % ((y + 5) * 57, y))
        for x in range(20, 200, c["ticks"]):
            out.append("{\\pard\\pvpg\\phpg\\posx%d\\posy170\\absw500\\fs12 %d\\par}" % (x * 57, x))
        out.append("\\pard\\qc{\\b\\fs%d %s}\\par" % (hp + 8, c["title"]))
        out += ["\\pard\\qc %s\\par" % s for s in c["centred"]]
        out.append("\\pard\\qc\\sb240 %s\\par" % rtf_picture(d, *c["figure"]))
        out.append("\\pard\\qc %s\\par" % c["caption"])
        out.append("\\pard\\sb240 %s\\par" % c["after"])
    elif pattern == "letter":
        out.append("\\pard %s\\par" % rtf_picture(d, *c["logo"]))
        out.append("{\\pard\\pvpg\\phpg\\posxr\\posy850\\absw3400\\qr %s\\par}"
                   % "\\line ".join(c["sender"]))
        out.append("\\pard\\sb1000{\\fs14\\ul %s}\\par" % rtf_escape(c["back"]))
        out.append("\\pard %s\\par" % "\\line ".join(c["recipient"]))
        out.append("\\pard\\qr\\sb480 %s\\par" % c["date"])
        out += ["\\pard\\sb240 %s\\par" % p for p in c["body"]]
    elif pattern == "boxes":
        out.append("{\\footer\\pard\\qr %s\\par}" % rtf_escape(c["footer"]))
        out.append("\\pard\\sb240{\\b\\fs%d %s}\\par" % (hp + 8, c["heading"]))
        border = ("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                  "\\clbrdrr\\brdrs\\brdrw10\\clcbpat2")
        for text, left, right in c["pairs"]:
            out.append("\\pard\\sb120\\sa120 %s\\par" % text)
            row = "\\trowd\\trgaph120" + "%s\\cellx4400\\cellx4700%s\\cellx9000" % (border, border)
            cell = "\\pard\\intbl{\\f1\\fs%d %s}\\cell" % (hp - 4, "%s")
            out.append(row + cell % "\\line ".join(left) + "\\pard\\intbl\\cell" + cell % "\\line ".join(right) + "\\row")
        out.append("\\pard\\sb240{\\b\\fs%d %s}\\par" % (hp + 8, c["after"]))
        out.append("\\pard\\sb120 %s\\par" % c["last"])
    elif pattern == "framed":
        out.append("{\\footer\\pard\\qc %s\\par}" % rtf_escape(c["footer"]))
        out.append("\\pard\\li5200\\box\\brdrs\\brdrw10\\brsp80 %s\\par" % c["box"])
        out += ["\\pard\\sb%d %s\\par" % (c["drop"] * 57 if k == 0 else 120, p) for k, p in enumerate(c["body"])]
    else:
        out.append("{\\footer\\pard\\qc %s\\par}" % rtf_escape(c["footer"]))
        out.append("\\pard\\sb240{\\b\\fs%d %s}\\par" % (hp + 8, c["heading"]))
        out.append("\\pard\\sb120 %s\\par" % c["intro"])
        border = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
        rowdef = "\\trowd\\trqc" + "".join("%s\\cellx%d" % (border, x) for x in (1600, 4400, 7200))
        rows = []
        if c["head"]:
            rows.append(("{\\b Picture}", "{\\b Word}", "{\\b Translation}"))
        for a, b in c["rows"]:
            rows.append((rtf_picture(d, c["picture"], c["picture"] * 0.7), a, b))
        for r in rows:
            out.append(rowdef + "".join("\\pard\\intbl %s\\cell" % x for x in r) + "\\row")
        out.append("\\pard\\par")
    out.append("}")
    open(os.path.join(d, "page.rtf"), "w").write("\n".join(out))
    # One LibreOffice at a time, on one profile: a fresh profile per page costs a minute.
    with OFFICE:
        try:
            subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(os.path.dirname(d), "lo-profile"),
                            "--headless", "--convert-to", "pdf", "--outdir", d, os.path.join(d, "page.rtf")],
                           capture_output=True, timeout=600)
        except subprocess.TimeoutExpired:
            pass
    return os.path.join(d, "page.pdf")


BUILDERS = {"latex": latex, "chromium": chromium, "office": office}


# ------------------------------------------------------------------ making and scoring

def make(outdir, pattern, producer, seed):
    name = "%s-%s-%02d" % (pattern, producer, seed)
    d = os.path.abspath(os.path.join(outdir, name))
    os.makedirs(d, exist_ok=True)
    rng = seeded(name, seed)
    c = CONTENTS[pattern](rng)
    open(os.path.join(d, "fig.png"), "wb").write(png(60 + rng.randint(0, 40), 40 + rng.randint(0, 30)))
    pdf = BUILDERS[producer](pattern, c, d)
    if not os.path.exists(pdf):
        return None
    os.replace(pdf, os.path.join(outdir, name + ".pdf"))
    json.dump({"name": name, "pattern": pattern, "producer": producer, "lines": expected(pattern, c)},
              open(os.path.join(outdir, name + ".json"), "w"), indent=1)
    return name


def words(text):
    return re.findall(r"[^\W_]+", text.lower())


def kendall(xs):
    n = len(xs)
    if n < 2:
        return 1.0
    s = sum((1 if xs[j] > xs[i] else -1) for i in range(n) for j in range(i + 1, n))
    return s / (n * (n - 1) / 2)


def score(outdir, name, converter):
    meta = json.load(open(os.path.join(outdir, name + ".json")))
    txt = os.path.join(outdir, name + ".txt")
    subprocess.run([converter, "--convert", "txt", os.path.join(outdir, name + ".pdf"), txt],
                   capture_output=True, timeout=300)
    try:
        raw = open(txt, "rb").read()
        text = raw.decode("utf-16") if raw[:2] in (b"\xff\xfe", b"\xfe\xff") else raw.decode("utf-8")
    except OSError:
        return meta, None, ["no output"]
    stream = words(text)
    joined = " " + " ".join(stream) + " "
    places, missing = [], []
    for line in meta["lines"]:
        key = " " + " ".join(words(line)[:6]) + " "
        at = joined.find(key)
        if at < 0:
            missing.append(line[:40])
        else:
            places.append(at)
    tau = kendall(places)
    faults = (["missing: " + "; ".join(missing)] if missing else [])
    if tau < 1.0:
        order = sorted(range(len(places)), key=lambda i: places[i])
        faults.append("order %.3f: %s" % (tau, " ".join(str(i) for i in order)))
    return meta, tau, faults


def check(fixtures, converter):
    names = sorted(f[:-5] for f in os.listdir(fixtures) if f.endswith(".json"))
    if not names:
        return "no fixtures in " + fixtures
    wrong = 0
    with tempfile.TemporaryDirectory() as work:
        for name in names:
            for ext in (".pdf", ".json"):
                shutil.copy(os.path.join(fixtures, name + ext), work)
            _, _, faults = score(work, name, os.path.abspath(converter))
            print("%s: %s" % (name, " | ".join(faults) if faults else "right"))
            wrong += bool(faults)
    return 1 if wrong else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir", nargs="?")
    ap.add_argument("--check")
    ap.add_argument("--count", type=int, default=6)
    ap.add_argument("--patterns", nargs="*", default=list(PATTERNS))
    ap.add_argument("--producers", default=",".join(PRODUCERS))
    ap.add_argument("--converter", default=os.path.join(ROOT, "build", "bench", "ConvertBench"))
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--score-only", action="store_true")
    a = ap.parse_args()
    if a.check:
        sys.exit(check(a.check, a.converter))
    os.makedirs(a.outdir, exist_ok=True)
    jobs = [(p, q, s) for p in a.patterns for q in a.producers.split(",") for s in range(a.count)]
    if a.score_only:
        names = ["%s-%s-%02d" % j for j in jobs]
    else:
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            names = list(pool.map(lambda j: make(a.outdir, *j), jobs))
    names = [n for n in names if n and os.path.exists(os.path.join(a.outdir, n + ".json"))]
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        results = list(pool.map(lambda n: score(a.outdir, n, a.converter), names))
    tally = {}
    for meta, tau, faults in results:
        key = (meta["pattern"], meta["producer"])
        right, total = tally.get(key, (0, 0))
        tally[key] = (right + (not faults), total + 1)
        if faults:
            print("%s: %s" % (meta["name"], " | ".join(faults)))
    for (pattern, producer), (right, total) in sorted(tally.items()):
        print("%-8s %-9s %d/%d right" % (pattern, producer, right, total))
    right = sum(r for r, _ in tally.values())
    total = sum(t for _, t in tally.values())
    print("all %d/%d right" % (right, total))


if __name__ == "__main__":
    main()
