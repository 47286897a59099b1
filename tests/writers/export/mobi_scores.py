"""Scores MOBI conversions of the test documents against their sources.

Usage: mobi_scores.py [--calibre] DATADIR WORKDIR NAME...
For each NAME prints "NAME mobi SCORE": the character similarity of the text of NAME.mobi with
NAME.words. The text is libmobi's decompressed book (mobitool -d) without its markup, or with
--calibre the text calibre's ebook-convert makes of it. A missing or unreadable book scores 0.
"""
import difflib
import glob
import html
import os
import re
import subprocess
import sys
import tempfile


def similarity(a, b):
    return difflib.SequenceMatcher(None, " ".join(a), " ".join(b), autojunk=False).ratio()


def text_by_libmobi(path, work):
    subprocess.run(["mobitool", "-d", "-o", work, path], capture_output=True, check=True)
    rawml = open(glob.glob(os.path.join(work, "*.rawml"))[0], encoding="utf-8").read()
    return html.unescape(re.sub(r"<[^>]*>", " ", rawml))


def text_by_calibre(path, work):
    out = os.path.join(work, "book.txt")
    subprocess.run(["ebook-convert", path, out], capture_output=True, check=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    return open(out, encoding="utf-8").read()


def main(args):
    reader = text_by_libmobi
    if args and args[0] == "--calibre":
        reader = text_by_calibre
        args = args[1:]
    datadir, workdir, names = args[0], args[1], args[2:]
    for name in names:
        source = open(os.path.join(datadir, name + ".words"), encoding="utf-8").read().split()
        path = os.path.join(workdir, name + ".mobi")
        score = 0.0
        if os.path.exists(path):
            with tempfile.TemporaryDirectory() as work:
                try:
                    score = similarity(reader(path, work).split(), source)
                except (subprocess.CalledProcessError, IndexError):
                    score = 0.0
        print(f"{name} mobi {score:.4f}")


if __name__ == "__main__":
    main(sys.argv[1:])
