#!/usr/bin/python3
"""Converts the committed pages of side-by-side blocks with our converter and fails unless every one
reads right in plain text and HTML (score_column_pages.py's measures): the test over the fixtures.

Usage: check_blocks.py CONVERTER FIXTURES  (FIXTURES holds NAME.pdf, NAME.words and NAME.json)
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCORER = os.path.join(HERE, "..", "columnpages", "score_column_pages.py")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    converter, fixtures = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        for path in glob.glob(os.path.join(fixtures, "*")):
            if path.endswith((".pdf", ".words", ".json")):
                shutil.copy(path, work)
        run = subprocess.run([sys.executable, SCORER, work, "--converter", converter, "--outputs", "txt,html",
                              "--jobs", "2"], capture_output=True, text=True)
        print(run.stdout[-4000:], run.stderr[-2000:])
        if run.returncode != 0:
            sys.exit("the scorer failed")
        rows = [line.split("\t") for line in
                open(os.path.join(work, "scores.tsv"), encoding="utf-8").read().splitlines()[1:]]
        wrong = ["\t".join(r) for r in rows if r[3] in ("txt", "html") and r[-1].strip()]
        if wrong:
            sys.exit("read wrong:\n" + "\n".join(wrong))


if __name__ == "__main__":
    main()
