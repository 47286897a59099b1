"""Measures how a PDF's pages are laid out, as pdftotext reads them back:
  PATH pages N overlapping M
per PDF named, where N is the page count and M the number of words whose box covers part of another
word's box on the same page (text drawn over text: a frame over the body text, lines run together).

Two boxes cover each other when they share at least a quarter of the smaller one's area and a third
of the lower one's height: words of one line that touch, kerned letters and accents over a line do not
count, a line printed through another does.

Usage: page_layout_measure.py PDF...
Needs pdftotext (poppler).
"""
import html
import re
import subprocess
import sys

WORD = re.compile(r'<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>')


def pages_of(path):
    """Each page's words as (x0, y0, x1, y1, text)."""
    out = subprocess.run(["pdftotext", "-bbox", path, "-"], check=True, capture_output=True,
                         text=True, errors="replace").stdout
    pages = []
    for chunk in out.split("<page ")[1:]:
        words = []
        for m in WORD.finditer(chunk):
            x0, y0, x1, y1 = (float(v) for v in m.groups()[:4])
            text = html.unescape(m.group(5)).strip()
            if text and x1 > x0 and y1 > y0:
                words.append((x0, y0, x1, y1, text))
        pages.append(words)
    return pages


def covers(a, b):
    w = min(a[2], b[2]) - max(a[0], b[0])
    h = min(a[3], b[3]) - max(a[1], b[1])
    if w <= 0 or h <= 0:
        return False
    smaller = min((a[2] - a[0]) * (a[3] - a[1]), (b[2] - b[0]) * (b[3] - b[1]))
    lower = min(a[3] - a[1], b[3] - b[1])
    return w * h >= 0.25 * smaller and h >= lower / 3


def overlapping_words(words):
    """Words covering part of another, found through a sweep down the page."""
    order = sorted(range(len(words)), key=lambda i: words[i][1])
    hit = set()
    active = []
    for i in order:
        top = words[i][1]
        active = [j for j in active if words[j][3] > top]
        for j in active:
            if covers(words[i], words[j]):
                hit.add(i)
                hit.add(j)
        active.append(i)
    return len(hit)


def measure(path):
    pages = pages_of(path)
    return len(pages), sum(overlapping_words(words) for words in pages)


def main(paths):
    for path in paths:
        pages, overlapping = measure(path)
        print(path, "pages", pages, "overlapping", overlapping)


if __name__ == "__main__":
    main(sys.argv[1:])
