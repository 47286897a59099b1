#!/usr/bin/env python3
"""Makes a fixed sample of column pages, converts them with our converter and fails when a page
that comes out right today comes out wrong: the test over the sample.

usage: check_sample.py CONVERTER [--word | --paper | --frames | --producers | --report] [WORKDIR]

Without --word the outputs are plain text, HTML, EPUB and MOBI, right when they read in order; with
--word they are RTF and Word files, opened, printed and read back by LibreOffice, right when they keep
the source's page count, draw no more words over words than the source and read back in order (against
the source's words, and as the plain text does). With --paper the sample is papers alone, more of them,
whose small table stands inside a column beside the running text of the other, read as without --word.
With --frames the sample is frames-table pages whose table under the frames, set without rules between
its columns, has cells that wrap, read as without --word. With --producers the sample is one page of
every pattern that pdflatex, Chromium, groff and the further LibreOffice and reportlab modules
make, with its control, read as without --word. With --report the sample is two-page reports
(a table over columns, a picture and a footnote) and three pages of reportlab frames, read as with
--word.

The pages that are still wrong are listed in KNOWN_WRONG with what goes wrong; a page of that list
that now comes out right is reported, so that the list only shrinks."""
import csv
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# Ranges of seeds, comma-separated: a page that once went wrong stands beside the sample's run.
SEEDS = {"books": "1-2", "word": "1-2", "paper": "430-435", "frames": "4017-4020,9586", "producers": "1",
         "report": "6,51"}
PATTERNS = {"paper": "paper", "frames": "frames-table", "producers": "new", "report": "report,frames-pages"}
OUTPUTS = {"books": "txt,html,epub,mobi", "word": "rtf,doc", "paper": "txt,html,epub,mobi", "frames": "txt,html,epub,mobi",
           "producers": "txt,html,epub,mobi", "report": "rtf,doc"}

# name -> what is wrong with it (every output of the group).
KNOWN_WRONG = {
    "books": {},
    "word": {},
    "paper": {},
    "frames": {},
    "producers": {
        "drawn-form-labels-1": "all labels read, then all values: chars 0.944, order 0.932",
        "unbalanced-subheading-1": "chars 0.968",
    },
    "report": {},
}


def main():
    flags = {"--word": "word", "--paper": "paper", "--frames": "frames", "--producers": "producers",
             "--report": "report"}
    args = [a for a in sys.argv[1:] if a not in flags]
    group = next((flags[a] for a in sys.argv[1:] if a in flags), "books")
    if not args:
        sys.exit(__doc__)
    converter = os.path.abspath(args[0])
    outputs = OUTPUTS[group]
    known = KNOWN_WRONG[group]
    with tempfile.TemporaryDirectory() as scratch:
        work = args[1] if len(args) > 1 else scratch
        jobs = str(min(4, os.cpu_count() or 1))
        patterns = ["--patterns", PATTERNS[group]] if group in PATTERNS else []
        for seeds in SEEDS[group].split(","):
            subprocess.run([sys.executable, os.path.join(HERE, "make_column_pages.py"), work, "--seeds", seeds,
                            "--jobs", jobs] + patterns, check=True)
        # The Word outputs are judged beside the plain text's reading.
        scored = "txt," + outputs if group in ("word", "report") else outputs
        subprocess.run([sys.executable, os.path.join(HERE, "score_column_pages.py"), work, "--outputs", scored,
                        "--converter", converter, "--jobs", jobs], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(work, "scores.tsv"), encoding="utf-8") as f:
            rows = [r for r in csv.DictReader(f, delimiter="\t") if r["output"] in outputs.split(",")]
    wrong = {}
    for r in rows:
        if r["reason"]:
            wrong.setdefault(r["name"], []).append("%s: %s" % (r["output"], r["reason"]))
    failed = False
    for name in sorted(set(r["name"] for r in rows)):
        if name in wrong and name not in known:
            print("WRONG %s: %s" % (name, "; ".join(wrong[name])))
            failed = True
        elif name in known and name not in wrong:
            print("now right, take it off the list: %s" % name)
            failed = True
    print("%d pages, %d wrong (%d known)" % (len(set(r["name"] for r in rows)), len(wrong),
                                            len(set(wrong) & set(known))))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
