#!/usr/bin/env python3
"""Makes a fixed sample of column pages, converts them with our converter and fails when a page
that reads right in plain text, HTML, EPUB and MOBI today reads wrong: the test over the sample.

usage: check_sample.py CONVERTER [WORKDIR]

The pages that are still read wrong are listed in KNOWN_WRONG with what goes wrong; a page of that
list that now reads right is reported, so that the list only shrinks."""
import csv
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = "1-2"
OUTPUTS = "txt,html,epub,mobi"

# name -> what is wrong with it (every output).
KNOWN_WRONG = {
    "paper-1-cairo": "the table in the left column is cut from its column and its third column read apart",
    "stories-side-by-side-2": "a standfirst's last line is read after the other story's headline",
}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    converter = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as scratch:
        work = sys.argv[2] if len(sys.argv) > 2 else scratch
        jobs = str(min(4, os.cpu_count() or 1))
        subprocess.run([sys.executable, os.path.join(HERE, "make_column_pages.py"), work, "--seeds", SEEDS,
                        "--jobs", jobs], check=True)
        subprocess.run([sys.executable, os.path.join(HERE, "score_column_pages.py"), work, "--outputs", OUTPUTS,
                        "--converter", converter, "--jobs", jobs], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(work, "scores.tsv"), encoding="utf-8") as f:
            rows = [r for r in csv.DictReader(f, delimiter="\t") if r["output"] in OUTPUTS.split(",")]
    wrong = {}
    for r in rows:
        if r["reason"]:
            wrong.setdefault(r["name"], []).append("%s: %s" % (r["output"], r["reason"]))
    failed = False
    for name in sorted(set(r["name"] for r in rows)):
        if name in wrong and name not in KNOWN_WRONG:
            print("WRONG %s: %s" % (name, "; ".join(wrong[name])))
            failed = True
        elif name in KNOWN_WRONG and name not in wrong:
            print("now right, take it off the list: %s" % name)
            failed = True
    print("%d pages, %d read wrong (%d known)" % (len(set(r["name"] for r in rows)), len(wrong),
                                                 len(set(wrong) & set(KNOWN_WRONG))))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
