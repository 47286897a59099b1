"""Scores conversions of the test documents against their sources.

Usage: conversion_scores.py DATADIR WORKDIR NAME...
For each NAME prints three lines "NAME KIND SCORE":
  rtf  character similarity of NAME-rtf.odt's text (LibreOffice's reading of our RTF) with NAME.words
  doc  the same for NAME-doc.odt (our Word document)
  txt  word-multiset F1 of our NAME.txt (UTF-16) against pdftotext's words of NAME.pdf
then "NAME txt-order SCORE": how far the plain text's words stand in the source's order (word sequence
similarity with NAME.words; columns one after the other),
then "NAME pictures-rtf N" and "NAME pictures-doc N": the pictures LibreOffice found in each.
A missing file scores 0.
"""
import collections
import difflib
import os
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import odt_paragraphs  # noqa: E402


def words_of(text):
    return text.split()


def similarity(a, b):
    return difflib.SequenceMatcher(None, " ".join(a), " ".join(b), autojunk=False).ratio()


def f1(ours, theirs):
    a, b = collections.Counter(ours), collections.Counter(theirs)
    common = sum((a & b).values())
    if common == 0:
        return 0.0
    precision, recall = common / sum(a.values()), common / sum(b.values())
    return 2 * precision * recall / (precision + recall)


def pictures(path):
    if not os.path.exists(path):
        return 0
    return zipfile.ZipFile(path).read("content.xml").decode("utf-8").count("<draw:image")


def main(datadir, workdir, names):
    for name in names:
        source = words_of(open(os.path.join(datadir, name + ".words"), encoding="utf-8").read())
        for kind in ("rtf", "doc"):
            path = os.path.join(workdir, f"{name}-{kind}.odt")
            score = similarity(words_of(odt_paragraphs.text_of(path)), source) if os.path.exists(path) else 0
            print(f"{name} {kind} {score:.4f}")
        path = os.path.join(workdir, name + ".txt")
        score = order = 0
        if os.path.exists(path):
            ours = words_of(open(path, encoding="utf-16").read())
            theirs = words_of(subprocess.run(["pdftotext", os.path.join(datadir, name + ".pdf"), "-"],
                                             capture_output=True, text=True, check=True).stdout)
            score = f1(ours, theirs)
            order = difflib.SequenceMatcher(None, ours, source, autojunk=False).ratio()
        print(f"{name} txt {score:.4f}")
        print(f"{name} txt-order {order:.4f}")
        for kind in ("rtf", "doc"):
            print(f"{name} pictures-{kind} {pictures(os.path.join(workdir, f'{name}-{kind}.odt'))}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
