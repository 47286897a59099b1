#!/usr/bin/env python3
"""Compares the text of an HTML export with its source's words, reading the HTML with Python's
parser (check_html.py): every word of the source must be there, and every right-to-left stretch of
a source line (its words from the first to the last that hold a Hebrew or Arabic letter, with the
numbers and signs between them) must stand in one line of the HTML in that same, logical, order.

Usage: html_words.py WORDS HTML
Prints the words and stretches not found; exits 1 when there are any (or the HTML has faults).
"""
import collections
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_html  # noqa: E402

RTL = re.compile("[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefe]")
LATIN = re.compile("[A-Za-z]")


def rtl_stretches(line):
    """Runs of words that hold right-to-left letters, with words of no letters (numbers) inside."""
    out, run = [], []
    for word in line.split():
        if RTL.search(word) or (run and not LATIN.search(word)):
            run.append(word)
            continue
        out.append(run)
        run = []
    out.append(run)
    stretches = []
    for run in out:
        while run and not RTL.search(run[-1]):
            run.pop()
        if run:
            stretches.append(" ".join(run))
    return stretches


def main(words_path, html_path):
    with open(words_path, encoding="utf-8") as f:
        source = f.read().splitlines()
    lines, faults = check_html.check(html_path)
    found = collections.Counter(w for line in lines for w in line.split())
    bad = list(faults)
    for word, count in collections.Counter(w for line in source for w in line.split()).items():
        if found[word] < count:
            bad.append("missing word %r (%d of %d)" % (word, found[word], count))
    html_lines = [" ".join(line.split()) for line in lines]
    for line in source:
        for stretch in rtl_stretches(line):
            if not any(stretch in h for h in html_lines):
                bad.append("right-to-left words not in reading order: %r" % stretch)
    for fault in bad:
        print(fault)
    if bad:
        print("HTML lines:\n" + "\n".join(html_lines))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
