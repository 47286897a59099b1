#!/usr/bin/python3
"""Converts the committed pages with notes in the margin (made by make_margin_pages.py) to plain text
with our converter and fails when one reads otherwise than it was printed: characters or order below
0.99 against NAME.words, as score_column_pages.py scores them (a note read with the others as a
column of its own moves every paragraph it stands beside).

usage: check_fixtures.py CONVERTER FIXTURE_DIR"""
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "columnpages"))
import score_column_pages  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    converter, fixtures = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    names = sorted(f[:-5] for f in os.listdir(fixtures) if f.endswith(".json"))
    if not names:
        sys.exit("no fixtures in " + fixtures)
    wrong = []
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "out"))
        for name in names:
            for ext in (".pdf", ".words", ".json"):
                shutil.copy(os.path.join(fixtures, name + ext), work)
            score_column_pages.convert(converter, work, name, "txt")
            row = score_column_pages.score(work, name, ["txt"])[0]
            print("%s chars %.4f order %.4f %s" % (name, row["chars"], row["order"], row["reason"]))
            if row["reason"]:
                wrong.append(name)
    if wrong:
        sys.exit("read wrong: " + " ".join(wrong))


if __name__ == "__main__":
    main()
