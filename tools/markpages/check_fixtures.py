#!/usr/bin/python3
"""Converts the committed pages with raised and lowered marks (made by make_mark_pages.py) to plain
text with our converter and fails when one reads otherwise than it was printed: characters or order
below 0.99 against NAME.words, as score_column_pages.py scores them, a mark read as a line of its
own ("1 2", a lone letter: a line of marks alone that NAME.words does not hold, nor as whole words of
three letters or more), or a logo read without its raised letter ("LTEX").

usage: check_fixtures.py CONVERTER FIXTURE_DIR"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "columnpages"))
import score_column_pages  # noqa: E402
from count_mark_faults import mark_lines  # noqa: E402


def printed_words(line, printed):
    """Whether a short line is words the page printed in that order (a display's numerators read
    as their own line), not a mark: words of three letters or more, found whole in a printed line."""
    if not all(sum(c.isalpha() for c in t) >= 3 for t in line.split()):
        return False
    return any((" %s " % line) in (" %s " % p) for p in printed)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wrong = []
    for work, name, row in score_column_pages.fixture_readings(sys.argv[1], sys.argv[2]):
        text = open(os.path.join(work, "out", name + ".txt"), encoding="utf-16").read()
        printed = {" ".join(line.split()) for line in open(os.path.join(work, name + ".words"), encoding="utf-8")}
        alone = sorted(m for m in mark_lines(text) - printed if not printed_words(m, printed))
        reason = row["reason"] + (" LTEX" if "LTEX" in text else "") + (
            " marks alone: " + " | ".join(alone) if alone else "")
        print("%s chars %.4f order %.4f %s" % (name, row["chars"], row["order"], reason))
        if reason:
            wrong.append(name)
    if wrong:
        sys.exit("read wrong: " + " ".join(wrong))


if __name__ == "__main__":
    main()
