#!/usr/bin/python3
"""Reads the pages of make_word_gap_pages.py as plain text and scores each against what was printed:
every word apart, in order.

Usage: score_word_gap_pages.py DIR [--converter [LABEL=]PATH ...] [--peers] [--jobs N] [--show N]
  (default converter: build/bench/ConvertBench of this checkout, labelled "ours")
Give --converter twice (before=... after=...) to compare two builds in one run; --peers reads the
pages with mutool and pdftotext too.

Per page and reading: words (ratio of difflib's matching of the word sequences), chars (the same over
the letters, digits and signs without spaces: text lost or out of order), glued (words of the reading
that are two or more printed words run together), split (printed words the reading has in two or
more pieces). A page is right when words and chars are both at least 0.99. Writes DIR/scores.tsv
and prints the share of pages right per producer and pattern for each reading, with the glued and
split counts; --show N lists the first N glued or split words of each reading.
"""
import argparse
import collections
import concurrent.futures
import difflib
import glob
import json
import os
import subprocess
import sys
import tempfile
import unicodedata


def normal_words(text):
    text = unicodedata.normalize("NFKC", text).replace("\u00ad", "")
    return text.split()


def read_ours(converter, pdf, work):
    out = os.path.join(work, os.path.basename(pdf) + ".txt")
    run = subprocess.run([converter, "--convert", "txt", pdf, out], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, timeout=300)
    if run.returncode != 0 or not os.path.exists(out):
        return None
    with open(out, encoding="utf-16", errors="replace") as f:
        return f.read()


def read_peer(peer, pdf, work):
    out = os.path.join(work, os.path.basename(pdf) + "." + peer + ".txt")
    cmd = (["mutool", "draw", "-q", "-F", "txt", "-o", out, pdf] if peer == "mutool"
           else ["pdftotext", "-enc", "UTF-8", pdf, out])
    if subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300).returncode != 0:
        return None
    with open(out, encoding="utf-8", errors="replace") as f:
        return f.read()


def pieces(source, reading):
    """(glued, split): lists of (reading's word, printed words) and (printed word, reading's pieces),
    from the places where the two word sequences differ."""
    glued, split = [], []
    matcher = difflib.SequenceMatcher(None, source, reading, autojunk=False)
    for op, i1, i2, j1, j2 in matcher.get_opcodes():
        if op != "replace":
            continue
        # Walk both sides together, matching runs of words whose letters agree.
        i, j = i1, j1
        while i < i2 and j < j2:
            a, b = source[i], reading[j]
            ni, nj = i + 1, j + 1
            while a != b and (ni <= i2 and nj <= j2):
                if len(a) < len(b) and ni < i2 and b.startswith(a):
                    a += source[ni]
                    ni += 1
                elif len(b) < len(a) and nj < j2 and a.startswith(b):
                    b += reading[nj]
                    nj += 1
                else:
                    break
            if a == b:
                if ni - i > 1:
                    glued.append((b, " ".join(source[i:ni])))
                if nj - j > 1:
                    split.append((a, " ".join(reading[j:nj])))
                i, j = ni, nj
            else:
                i, j = i + 1, j + 1
    return glued, split


def score(source_text, reading):
    source = normal_words(source_text)
    words = normal_words(reading)
    ratio = difflib.SequenceMatcher(None, source, words, autojunk=False).ratio()
    chars = difflib.SequenceMatcher(None, "".join(source), "".join(words), autojunk=False).ratio()
    glued, split = pieces(source, words)
    return {"words": ratio, "chars": chars, "glued": glued, "split": split,
            "right": ratio >= 0.99 and chars >= 0.99}


def score_page(pdf, readers):
    base = pdf[:-4]
    with open(base + ".txt", encoding="utf-8") as f:
        source = f.read()
    with open(base + ".json", encoding="utf-8") as f:
        meta = json.load(f)
    out = {"name": os.path.basename(base), "producer": meta["producer"], "pattern": meta["pattern"],
           "size": meta["size"], "justify": meta["justify"]}
    with tempfile.TemporaryDirectory() as work:
        for label, read in readers:
            text = read(pdf, work)
            out[label] = score(source, text) if text is not None else None
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("dir")
    ap.add_argument("--converter", action="append")
    ap.add_argument("--peers", action="store_true")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--show", type=int, default=0)
    args = ap.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    readers = []
    for c in args.converter or [os.path.join(here, "..", "..", "build", "bench", "ConvertBench")]:
        label, _, path = c.rpartition("=")
        path = os.path.abspath(path)
        readers.append((label or "ours", lambda pdf, work, path=path: read_ours(path, pdf, work)))
    if args.peers:
        for peer in ("mutool", "pdftotext"):
            readers.append((peer, lambda pdf, work, peer=peer: read_peer(peer, pdf, work)))
    pdfs = sorted(glob.glob(os.path.join(args.dir, "*.pdf")))
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        rows = list(pool.map(lambda p: score_page(p, readers), pdfs))
    labels = [label for label, _ in readers]
    with open(os.path.join(args.dir, "scores.tsv"), "w", encoding="utf-8") as f:
        f.write("name\tproducer\tpattern\tsize\tjustify\t" +
                "\t".join("%s_%s" % (l, k) for l in labels for k in ("words", "chars", "glued", "split", "right")) + "\n")
        for r in rows:
            cells = [r["name"], r["producer"], r["pattern"], str(r["size"]), str(r["justify"])]
            for l in labels:
                s = r[l]
                cells += (["-", "-", "-", "-", "0"] if s is None else
                          ["%.4f" % s["words"], "%.4f" % s["chars"], str(len(s["glued"])), str(len(s["split"])),
                           str(int(s["right"]))])
            f.write("\t".join(cells) + "\n")
    groups = collections.OrderedDict()
    for r in rows:
        groups.setdefault((r["producer"], r["pattern"]), []).append(r)
    print("%-22s %5s  " % ("producer/pattern", "pages") +
          "  ".join("%-26s" % ("%s right glued split" % l) for l in labels))
    totals = {l: [0, 0, 0, 0] for l in labels}
    for (producer, pattern), rs in sorted(groups.items()):
        cells = []
        for l in labels:
            ok = sum(1 for r in rs if r[l] is not None and r[l]["right"])
            g = sum(len(r[l]["glued"]) for r in rs if r[l] is not None)
            s = sum(len(r[l]["split"]) for r in rs if r[l] is not None)
            t = totals[l]
            t[0] += ok
            t[1] += len(rs)
            t[2] += g
            t[3] += s
            cells.append("%-26s" % ("%3d/%-3d %5.1f%% %5d %5d" % (ok, len(rs), 100.0 * ok / len(rs), g, s)))
        print("%-22s %5d  " % ("%s/%s" % (producer, pattern), len(rs)) + "  ".join(cells))
    print("%-22s %5d  " % ("all", len(rows)) + "  ".join(
        "%-26s" % ("%3d/%-3d %5.1f%% %5d %5d" % (t[0], t[1], 100.0 * t[0] / max(1, t[1]), t[2], t[3]))
        for t in (totals[l] for l in labels)))
    if args.show:
        for l in labels:
            shown = 0
            for r in rows:
                s = r[l]
                if s is None:
                    continue
                for kind in ("glued", "split"):
                    for a, b in s[kind]:
                        if shown < args.show:
                            print("%s %s %s: %r <- %r" % (l, r["name"], kind, a, b))
                            shown += 1


if __name__ == "__main__":
    main()
