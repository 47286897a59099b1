"""Scores conversions of the documents make_producer_pdfs.py writes.

Usage: producer_scores.py DATADIR NAME...
For each NAME and each output of it found in DATADIR (NAME.txt in UTF-16, NAME-rtf.odt and NAME-doc.odt,
LibreOffice's readings of our RTF and Word files) prints lines "NAME KIND MEASURE SCORE":
  pdftotext  word-multiset F1 against pdftotext's words of NAME.pdf (txt only)
  source     word-multiset F1 against the source words NAME.words
  order      similarity of the word sequence with the source's (1.0: every word in its place)
"""
import difflib
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import conversion_scores  # noqa: E402
import odt_paragraphs  # noqa: E402

# pdftotext marks right-to-left stretches with embedding controls; they are not words.
BIDI_CONTROLS = re.compile("[\u200e\u200f\u202a-\u202e\u2066-\u2069]")


def words(text):
    return BIDI_CONTROLS.sub("", text).split()


def main(folder, names):
    for name in names:
        source = words(open(os.path.join(folder, name + ".words"), encoding="utf-8").read())
        outputs = {"txt": os.path.join(folder, name + ".txt"), "rtf": os.path.join(folder, name + "-rtf.odt"),
                   "doc": os.path.join(folder, name + "-doc.odt")}
        for kind, path in outputs.items():
            if not os.path.exists(path):
                continue
            if kind == "txt":
                ours = words(open(path, encoding="utf-16").read())
                theirs = words(subprocess.run(["pdftotext", os.path.join(folder, name + ".pdf"), "-"],
                                              capture_output=True, text=True, check=True).stdout)
                print(f"{name} {kind} pdftotext {conversion_scores.f1(ours, theirs):.4f}")
            else:
                ours = words(odt_paragraphs.text_of(path))
            print(f"{name} {kind} source {conversion_scores.f1(ours, source):.4f}")
            print(f"{name} {kind} order {difflib.SequenceMatcher(None, ours, source, autojunk=False).ratio():.4f}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
