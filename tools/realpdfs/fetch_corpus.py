#!/usr/bin/python3
"""Gathers a corpus of real PDFs from Debian's documentation packages, from many producers.

Usage: fetch_corpus.py [--corpus DIR] [--debs DIR] [--pages N] [--seed S] [--packages P,P...]
  (defaults: /work/corpus/real, /work/corpus/debs, 12 pages, seed 1, every package of PACKAGES)

Each package of PACKAGES is fetched with `apt-get download` into --debs (kept there: a second run
fetches nothing) and its *.pdf and *.pdf.gz files are unpacked without installing anything (copies of one file counted once). pdfinfo
reads each one's Producer, Creator and page count; documents it cannot read are left out. Up to the
package's cap of documents is taken, round robin over producer families (so a package's few
LibreOffice or Ghostscript files are taken beside its hundreds of pdfTeX ones), in an order drawn
from --seed. A document of more than --pages pages is cut by qpdf to a sample of --pages of them:
its first two and the rest spread evenly (qpdf keeps the pages' content as it is).

Writes DIR/<package>/<name>.pdf and DIR/manifest.tsv with one row per document: file (relative to
DIR), package, path in the package, producer family, Producer, Creator, pages of the original, and
the original page number of each page kept (comma-separated). Nothing of the corpus belongs in the
repository.
"""
import argparse
import collections
import gzip
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

# Package -> most documents taken from it (about 600 in all).
PACKAGES = {
    # TeX: pdfTeX, LuaTeX, XeTeX, dvips with Ghostscript or Distiller, and what authors ship beside them.
    "texlive-latex-base-doc": 40,
    "texlive-latex-recommended-doc": 40,
    "texlive-latex-extra-doc": 120,
    "texlive-pictures-doc": 45,
    "texlive-science-doc": 40,
    "texlive-publishers-doc": 60,
    "texlive-fonts-extra-doc": 45,
    "texlive-fonts-recommended-doc": 11,
    "texlive-humanities-doc": 25,
    "texlive-metapost-doc": 15,
    "texlive-pstricks-doc": 25,
    # Manuals from texinfo, DBLaTeX, Sphinx and Yodl (TeX underneath), and from others.
    "r-doc-pdf": 10, "octave-doc": 3, "gnuplot-doc": 1, "maxima-doc": 1, "asymptote-doc": 6,
    "auto-multiple-choice-doc-pdf": 4, "c++-annotations-pdf": 1, "camlidl-doc": 1, "freefem-doc": 1,
    "ghostscript-doc": 1, "gri-pdf-doc": 1, "why3-doc-pdf": 1, "siscone-doc-pdf": 1, "xmds2-doc": 1,
    "gmsh-doc": 1, "feynmf": 2, "docbook-xsl-doc-pdf": 2, "debian-reference-en": 1,
    "live-manual-pdf": 6,
    "erlang-doc": 20,                     # Apache FOP
    "groff": 8,                           # gropdf, Ghostscript
    "python-reportlab-doc": 1,            # ReportLab
    "ruby-prawn-doc": 1,                  # Prawn
    "xfig-doc": 2,                        # htmldoc, Ghostscript
    "debian-handbook": 6,                 # cairo
    "fonts-sil-gentiumplus": 6,           # cairo
    "fonts-sil-charis": 4, "fonts-sil-andika": 4, "fonts-sil-doulos": 3,
    "fonts-sil-abyssinica": 2,            # LibreOffice, Word by Distiller
    "fonts-sil-padauk": 2, "fonts-sil-annapurna": 1, "fonts-sil-harmattan": 2,
    "fonts-sil-scheherazade": 1,
}

FAMILIES = [  # (family, pattern on "Producer | Creator"), first match wins
    ("LuaTeX", r"LuaTeX|luahbtex"),
    ("XeTeX", r"XeTeX|xdvipdfmx"),
    ("dvipdfmx", r"dvipdfm"),
    ("pdfTeX", r"pdfe?TeX|pdflatex"),
    ("LibreOffice", r"LibreOffice|OpenOffice|StarOffice|NeoOffice"),
    ("Word", r"Microsoft|\bWord\b"),
    ("Distiller", r"Distiller|Acrobat"),
    ("Ghostscript", r"Ghostscript"),
    ("cairo", r"cairo"),
    ("FOP", r"FOP"),
    ("groff", r"gropdf|groff"),
    ("ReportLab", r"ReportLab"),
    ("Prawn", r"Prawn"),
    ("htmldoc", r"htmldoc"),
    ("browser", r"Skia|Chrom|WebKit|Qt |wkhtmltopdf|Gecko|Firefox"),
    ("Quartz", r"Quartz|Mac OS X"),
    ("iText", r"iText"),
    ("PDFlib", r"PDFlib"),
    ("TeX other", r"TeX"),
]


def family(producer, creator):
    text = producer + " | " + creator
    for name, pattern in FAMILIES:
        if re.search(pattern, text, re.I):
            return name
    return "other"


def pdfinfo(path):
    """(pages, producer, creator), or None when pdfinfo cannot read the file."""
    run = subprocess.run(["pdfinfo", path], capture_output=True, text=True, errors="replace", timeout=60)
    fields = dict(line.split(":", 1) for line in run.stdout.splitlines() if ":" in line)
    pages = int(fields.get("Pages", "0").strip() or 0)
    if run.returncode or pages == 0:
        return None
    clean = lambda s: " ".join(s.split()).replace("\t", " ")
    return pages, clean(fields.get("Producer", "")), clean(fields.get("Creator", ""))


def sampled_pages(pages, keep):
    if pages <= keep:
        return list(range(1, pages + 1))
    rest = keep - 2
    spread = [3 + round(i * (pages - 3) / max(rest - 1, 1)) for i in range(rest)]
    return sorted(set([1, 2] + spread))


def fetch(package, debs):
    have = [f for f in os.listdir(debs) if f.startswith(package + "_") and f.endswith(".deb")]
    if not have:
        subprocess.run(["apt-get", "download", package], cwd=debs, check=True, capture_output=True)
        have = [f for f in os.listdir(debs) if f.startswith(package + "_") and f.endswith(".deb")]
    return os.path.join(debs, sorted(have)[-1])


def unpack_pdfs(deb, into):
    """The package's PDFs unpacked under `into`, as (path in package, path on disk)."""
    tar = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", deb], stdout=subprocess.PIPE)
    subprocess.run(["tar", "-x", "-C", into, "--wildcards", "*.pdf", "*.pdf.gz"], stdin=tar.stdout,
                   capture_output=True)
    tar.wait()
    out = []
    for root, _, files in os.walk(into):
        for name in files:
            path = os.path.join(root, name)
            if name.endswith(".pdf.gz"):
                plain = path[:-3]
                try:
                    with gzip.open(path) as src, open(plain, "wb") as dst:
                        shutil.copyfileobj(src, dst)
                except OSError:
                    continue
                path = plain
            elif not name.endswith(".pdf") or os.path.islink(path):
                continue
            out.append((os.path.relpath(path, into), path))
    return sorted(out)


def choose(candidates, cap, rng):
    """Up to cap candidates, round robin over producer families, each family in a drawn order."""
    groups = collections.defaultdict(list)
    for c in candidates:
        groups[c["family"]].append(c)
    for g in groups.values():
        rng.shuffle(g)
    order = sorted(groups, key=lambda f: (len(groups[f]), f))
    chosen = []
    while len(chosen) < cap and any(groups.values()):
        for f in order:
            if groups[f] and len(chosen) < cap:
                chosen.append(groups[f].pop())
    return chosen


def flat_name(inner):
    name = re.sub(r"^usr/share/(doc|texlive|texmf)/", "", inner)
    name = re.sub(r"^(texmf-dist/)?doc/", "", name)
    return re.sub(r"[^A-Za-z0-9._+-]+", "_", name)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", default="/work/corpus/real")
    parser.add_argument("--debs", default="/work/corpus/debs")
    parser.add_argument("--pages", type=int, default=12)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--packages", default=",".join(PACKAGES))
    args = parser.parse_args()
    os.makedirs(args.corpus, exist_ok=True)
    os.makedirs(args.debs, exist_ok=True)
    rows = []
    for package in args.packages.split(","):
        rng = random.Random(f"{args.seed}:{package}")
        deb = fetch(package, args.debs)
        with tempfile.TemporaryDirectory(dir=os.path.dirname(args.corpus.rstrip("/"))) as work:
            candidates, seen = [], set()
            for inner, path in unpack_pdfs(deb, work):
                digest = hashlib.sha1(open(path, "rb").read()).hexdigest()
                info = pdfinfo(path) if digest not in seen else None
                seen.add(digest)
                if info:
                    candidates.append({"inner": inner, "path": path, "pages": info[0], "producer": info[1],
                                       "creator": info[2], "family": family(info[1], info[2])})
            chosen = choose(candidates, PACKAGES.get(package, 10), rng)
            target_dir = os.path.join(args.corpus, package)
            shutil.rmtree(target_dir, ignore_errors=True)
            os.makedirs(target_dir)
            for c in sorted(chosen, key=lambda c: c["inner"]):
                target = os.path.join(target_dir, flat_name(c["inner"]))
                kept = sampled_pages(c["pages"], args.pages)
                if len(kept) < c["pages"]:
                    cut = subprocess.run(["qpdf", "--warning-exit-0", c["path"], "--pages", c["path"],
                                          ",".join(map(str, kept)), "--", target], capture_output=True)
                    if cut.returncode not in (0, 3) or not os.path.exists(target):
                        continue
                else:
                    shutil.copyfile(c["path"], target)
                rows.append([os.path.relpath(target, args.corpus), package, c["inner"], c["family"],
                             c["producer"], c["creator"], str(c["pages"]), ",".join(map(str, kept))])
        print(f"{package}: {len(chosen)} of {len(candidates)} documents", file=sys.stderr)
    manifest = os.path.join(args.corpus, "manifest.tsv")
    old = []
    if os.path.exists(manifest) and args.packages != ",".join(PACKAGES):
        redone = set(args.packages.split(","))
        old = [line.rstrip("\n").split("\t") for line in open(manifest, encoding="utf-8")][1:]
        old = [r for r in old if r[1] not in redone]
    with open(manifest, "w", encoding="utf-8") as out:
        out.write("file\tpackage\tinner\tfamily\tproducer\tcreator\tpages\tkept\n")
        for r in sorted(old + rows):
            out.write("\t".join(r) + "\n")
    print(f"{len(old) + len(rows)} documents in {manifest}", file=sys.stderr)


if __name__ == "__main__":
    main()
