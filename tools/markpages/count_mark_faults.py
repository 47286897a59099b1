#!/usr/bin/python3
"""Counts, in a run of tools/realpdfs/compare_readings.py, the faults that raised and lowered marks
cause in our text: the logo LaTeX read without its raised A ("LTEX", beside mutool's and pdftotext's
counts), and flagged pages (lines read out of place) whose text holds a line of marks alone, such as
"1 2" or "a,b" or a lone letter, that mutool does not read as a line of its own.

Usage: count_mark_faults.py DIR [LABEL ...]
  (DIR is compare_readings.py's --out; default labels: every folder of DIR that holds texts)
"""
import collections
import os
import re
import sys

MARK_TOKEN = re.compile(r"^[0-9A-Za-z*\u2020\u2021\u00a7,;.()\[\]]{1,4}$")
HEADER = re.compile(r"^### (.+?) page (\d+) \(page (\d+) of the corpus file")


def pages_of(path, encoding):
    try:
        text = open(path, encoding=encoding, errors="replace").read()
    except OSError:
        return []
    return text.split("\f")


def mark_lines(page):
    """Lines of marks alone: up to four tokens of up to four characters, one at least not a word."""
    out = set()
    for line in page.splitlines():
        tokens = line.split()
        if 0 < len(tokens) <= 4 and all(MARK_TOKEN.match(t) for t in tokens):
            out.add(" ".join(tokens))
    return out


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    labels = sys.argv[2:] or sorted(d for d in os.listdir(folder) if os.path.isdir(os.path.join(folder, d)))
    peers = os.path.join(os.path.dirname(folder.rstrip("/")), "peers")
    logos = collections.Counter()
    docs = collections.Counter()
    for root, _, files in os.walk(peers):
        for f in files:
            kind = f[:-4] if f in ("mutool.txt", "pdftotext.txt") else None
            if kind:
                n = open(os.path.join(root, f), encoding="utf-8", errors="replace").read().count("LTEX")
                logos[kind] += n
                docs[kind] += n > 0
    for label in labels:
        base = os.path.join(folder, label)
        flagged_path = os.path.join(folder, "flagged-%s.txt" % label)
        if not os.path.exists(flagged_path):
            continue
        for root, _, files in os.walk(base):
            for f in files:
                if f.endswith(".txt"):
                    n = open(os.path.join(root, f), encoding="utf-16", errors="replace").read().count("LTEX")
                    logos[label] += n
                    docs[label] += n > 0
        flagged = marks = 0
        listed = []
        for line in open(flagged_path, encoding="utf-8"):
            m = HEADER.match(line)
            if not m:
                continue
            flagged += 1
            file, sheet = m.group(1), int(m.group(3))
            ours = pages_of(os.path.join(base, file[:-4] + ".txt"), "utf-16")
            page = ours[sheet - 1] if sheet <= len(ours) else ""
            theirs = pages_of(os.path.join(peers, file, "mutool.txt"), "utf-8")
            peer = theirs[sheet - 1] if sheet <= len(theirs) else ""
            alone = mark_lines(page) - mark_lines(peer)
            if alone:
                marks += 1
                listed.append("  %s page %s: %s" % (file, m.group(2), " | ".join(sorted(alone)[:6])))
        print("%s: flagged pages %d, of them with a line of marks alone %d" % (label, flagged, marks))
        print("\n".join(listed))
    for k in sorted(logos):
        print("LTEX %s: %d times in %d documents" % (k, logos[k], docs[k]))


if __name__ == "__main__":
    main()
