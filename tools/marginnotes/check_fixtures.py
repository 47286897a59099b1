#!/usr/bin/python3
"""Converts the committed pages with notes in the margin (made by make_margin_pages.py) to plain text
with our converter and fails when one reads otherwise than it was printed: characters or order below
0.99 against NAME.words, as score_column_pages.py scores them (a note read with the others as a
column of its own moves every paragraph it stands beside).

usage: check_fixtures.py CONVERTER FIXTURE_DIR"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "columnpages"))
import score_column_pages  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wrong = []
    for _, name, row in score_column_pages.fixture_readings(sys.argv[1], sys.argv[2]):
        print("%s chars %.4f order %.4f %s" % (name, row["chars"], row["order"], row["reason"]))
        if row["reason"]:
            wrong.append(name)
    if wrong:
        sys.exit("read wrong: " + " ".join(wrong))


if __name__ == "__main__":
    main()
