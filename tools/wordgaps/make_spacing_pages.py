#!/usr/bin/python3
"""Makes one-page documents of running text set with character spacing (Tc), written by reportlab,
and what was printed on them, to measure whether a reading keeps every word whole and apart. The
pages are scored by score_word_gap_pages.py like those of make_word_gap_pages.py.

Usage: make_spacing_pages.py OUTDIR [--patterns P,...] [--seeds A-B]
  (defaults: every pattern, seeds 1-10)

Patterns (producer "reportlab", one page each per seed, NAME = reportlab-PATTERN-SEED):
  undone    no space characters: a line is one TJ whose character spacing is the line's word space
            (a fifth to two fifths of an em, justified) and whose adjustments take the spacing back
            between the letters of a word, as Acrobat Distiller writes dvips output; the strings
            break at random places, some across a word's end, and a few adjustments add kerning
  tracked   letter-spaced text: positive spacing (a twentieth to a fifth of an em) on every letter,
            words parted by space characters, lines justified by word spacing (Tw)
  tight     tight tracking: negative spacing (down to a sixteenth of an em), space characters
  plain     the control: no character spacing, space characters
Each page draws a face of the base 14 (Times, Helvetica, Courier and their bold forms), a type size of
8 to 14 pt and its spacing; NAME.txt holds the printed paragraphs, NAME.json the parameters.
  letterspaced  (producer "libreoffice", NAME = libreoffice-letterspaced-SEED) the same running
            text letter-spaced by LibreOffice (0.1 to 1.5 pt, its faces of make_word_gap_pages.py),
            which spaces the letters by adjustments between glyphs
"""
import argparse
import json
import os
import random
import shutil
import tempfile

from reportlab.pdfbase.pdfmetrics import stringWidth
from reportlab.pdfgen import canvas

from make_word_gap_pages import LO_FACES, fodt_source, libreoffice_pdf, page_count, seed_range

PATTERNS = ("undone", "tracked", "tight", "plain", "letterspaced")
FACES = ("Times-Roman", "Times-Bold", "Helvetica", "Helvetica-Bold", "Courier")
WORDS = """the of and to in is was that for on are with as his they be at one have this from by hot word
but what some we can out other were all there when up use your how said an each she which do their time
if will way about many then them write would like so these her long make thing see him two has look more
day could go come did number sound no most people my over know water than call first who may down side
been now find any new work part take get place made live where after back little only round man year came
show every good me give our under name very through just form sentence great think say help low line
differ turn cause much mean before move right boy old too same tell does set three want air well also play
small end put home read hand port large spell add even land here must big high such follow act why ask men
change went light kind off need house picture try us again animal point mother world near build self earth
father head stand own page should country found answer school grow study still learn plant cover food sun
AVATAR Wave office affluent Tuesday WAVY LaTeX Offline efficient (see) [note] 2.1 x86 v3 don't""".split()
PAGE_W, PAGE_H, MARGIN = 595, 842, 72


def pdf_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def draw(rng, pattern):
    size = rng.choice((8, 9, 10, 10, 11, 12, 14))
    spacing = {"undone": rng.uniform(0.2, 0.4), "tracked": rng.uniform(0.05, 0.2),
               "tight": -rng.uniform(0.01, 0.06), "plain": 0.0}[pattern]
    return {"size": size, "face": rng.choice(FACES), "spacing": round(spacing, 4), "justify": rng.random() < 0.7,
            "paragraphs": rng.randint(2, 4), "words": rng.randint(80, 160)}


def paragraphs(rng, p):
    out = []
    for _ in range(p["paragraphs"]):
        n = max(8, p["words"] // p["paragraphs"] + rng.randint(-6, 6))
        words = [rng.choice(WORDS) for _ in range(n)]
        words[0] = words[0].capitalize()
        out.append([w + ("," if rng.random() < 0.05 else "") for w in words[:-1]] + [words[-1] + "."])
    return out


def lines_of(words, width, measure):
    """Greedy breaking: lists of words, each list no wider than width at its natural spacing."""
    lines, line = [], []
    for w in words:
        if line and measure(line + [w]) > width:
            lines.append(line)
            line = []
        line.append(w)
    if line:
        lines.append(line)
    return lines


def undone_line(rng, words, p, word_gap):
    """One TJ: the character spacing parts the words; between the letters of a word an adjustment
    takes it back (plus or minus a little kerning); strings break at random."""
    c = word_gap  # ems: Tf is 1 and Tm holds the size
    parts, string = [], ""
    for k, w in enumerate(words):
        for i, ch in enumerate(w):
            string += ch
            last_of_word = i == len(w) - 1
            if last_of_word and k < len(words) - 1:
                # The word's end: the spacing after this letter stays; the string may run on.
                if rng.random() < 0.4:
                    parts.append(pdf_string(string))
                    string = ""
                    parts.append("%.1f" % rng.uniform(-3, 3))
                continue
            if last_of_word:
                continue
            # Inside a word: take the spacing back, kerned a little now and then.
            kern = rng.choice((0, 0, 0, rng.uniform(-40, 40)))
            parts.append(pdf_string(string))
            string = ""
            parts.append("%.1f" % (c * 1000 + kern))
    if string:
        parts.append(pdf_string(string))
    return "%.4f Tc [%s] TJ" % (c, "".join(parts))


def make_letterspaced(outdir, seed):
    """A LibreOffice page: the running text letter-spaced by fo:letter-spacing."""
    rng = random.Random("letterspaced-%d" % seed)
    p = {"size": rng.choice((8, 9, 10, 10, 11, 12, 14)), "faces": rng.randrange(len(LO_FACES)),
         "justify": rng.random() < 0.7, "paragraphs": rng.randint(2, 4), "words": rng.randint(60, 120),
         "letter_spacing_pt": round(rng.uniform(0.1, 1.5), 2)}
    name = "libreoffice-letterspaced-%d" % seed
    with tempfile.TemporaryDirectory() as work:
        for attempt in range(4):
            paras = paragraphs(rng, p)
            source = fodt_source(p, [[[w, ""] for w in para] for para in paras], True).replace(
                'fo:hyphenate="false"', 'fo:hyphenate="false" fo:letter-spacing="%gpt"' % p["letter_spacing_pt"])
            pdf = libreoffice_pdf(source, work, name)
            if page_count(pdf) == 1:
                break
            p["words"] = int(p["words"] * 0.7)
        shutil.copy(pdf, os.path.join(outdir, name + ".pdf"))
    with open(os.path.join(outdir, name + ".txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(" ".join(para) for para in paras) + "\n")
    with open(os.path.join(outdir, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(dict(p, name=name, producer="libreoffice", pattern="letterspaced", seed=seed), f)
    return name


def make_one(outdir, pattern, seed):
    if pattern == "letterspaced":
        return make_letterspaced(outdir, seed)
    rng = random.Random("%s-%d" % (pattern, seed))
    p = draw(rng, pattern)
    paras = paragraphs(rng, p)
    name = "reportlab-%s-%d" % (pattern, seed)
    face, size, c = p["face"], p["size"], p["spacing"]
    width = PAGE_W - 2 * MARGIN
    space = stringWidth(" ", face, 1)
    if pattern == "undone":
        def measure(ws):
            return size * (sum(stringWidth(w, face, 1) for w in ws) + 0.33 * (len(ws) - 1))
    else:
        def measure(ws):
            text = " ".join(ws)
            return size * (stringWidth(text, face, 1) + c * len(text))
    pdf = canvas.Canvas(os.path.join(outdir, name + ".pdf"), pagesize=(PAGE_W, PAGE_H), pageCompression=0)
    y = PAGE_H - MARGIN
    for para in paras:
        lines = lines_of(para, width, measure)
        for n, line in enumerate(lines):
            last = n == len(lines) - 1
            t = pdf.beginText()
            t.setFont(face, 1)
            code = ["%g 0 0 %g %g %g Tm" % (size, size, MARGIN, y)]
            letters = sum(stringWidth(w, face, 1) for w in line)
            if pattern == "undone":
                gap = (width / size - letters) / max(1, len(line) - 1) if p["justify"] and not last else 0.33
                gap = min(max(gap, p["spacing"]), 0.8)
                code.append(undone_line(rng, line, p, gap))
            else:
                text = " ".join(line)
                natural = stringWidth(text, face, 1) + c * len(text)
                tw = (width / size - natural) / max(1, len(line) - 1) if p["justify"] and not last else 0
                code.append("%.4f Tc %.4f Tw %s Tj" % (c, max(tw, 0), pdf_string(text)))
            t._code.append(" ".join(code))
            pdf.drawText(t)
            y -= size * 1.3
        y -= size * 0.6
    pdf.showPage()
    pdf.save()
    with open(os.path.join(outdir, name + ".txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(" ".join(para) for para in paras) + "\n")
    with open(os.path.join(outdir, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(dict(p, name=name, producer="reportlab", pattern=pattern, seed=seed, space=space), f)
    return name


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("outdir")
    ap.add_argument("--patterns", default=",".join(PATTERNS))
    ap.add_argument("--seeds", default="1-10")
    args = ap.parse_args()
    os.makedirs(args.outdir, exist_ok=True)
    count = 0
    for pattern in args.patterns.split(","):
        for seed in seed_range(args.seeds):
            make_one(os.path.abspath(args.outdir), pattern, seed)
            count += 1
    print("%d documents" % count)


if __name__ == "__main__":
    main()
