#!/usr/bin/python3
"""Converts the column pages that make_column_pages.py made with our converter and scores each output
against what was printed.

Usage: score_column_pages.py FOLDER [--converter PATH] [--outputs txt,html,epub,mobi,rtf,doc]
                             [--jobs N] [--names NAME ...] [--rescore] [--markdown PATH]
  (defaults: build/bench/ConvertBench of this checkout, every output, as many jobs as
  processors, every NAME.json in FOLDER)

Each NAME.pdf is converted into FOLDER/out/NAME.<output> (ConvertBench --convert FORMAT in out);
LibreOffice reads every RTF and .doc back as ODT (for its text) and sets it as a PDF (for its pages
and where its words stand), in FOLDER/out/rtf and FOLDER/out/doc. pdftotext and mutool read the
source PDF as controls. Measures, per NAME and output:
  chars      character similarity of the whole text with NAME.words (white space as single spaces,
             leader dots taken out)
  order      Kendall's tau of where the source's paragraphs stand in the output (a paragraph the source
             repeats, a running header, is looked for after its previous instance)
  cellpairs  for each table of NAME.json, the share of consecutive cells in row-major order (within a
             row, and a row's last to the next row's first) whose words follow each other in the
             output; the least over the tables (1 without a table)
  pages      (rtf, doc) pages of LibreOffice's rendering against the source's
  overlaps   (rtf, doc) pairs of words on a page of the rendering whose boxes overlap by more than a
             third of the smaller box (pdftotext -bbox), against the same count on the source
  dchars, dorder  (rtf, doc) the read-back's chars and order less plain text's
A txt, html, epub or mobi output (and mutool's and pdftotext's text) is right when chars >= 0.99,
order >= 0.99 and cellpairs >= 0.98; an rtf or doc output when its rendering has the source's page
count and no more overlaps than the source, and its read-back's chars and order are >= 0.97 and
within 0.02 of the txt output's. Prints every score line, the share of right pages per pattern, per
producer and per pattern and producer, each by output, and a reason for each wrong one; writes the
score lines to FOLDER/scores.tsv, and with --markdown the shares as Markdown tables to PATH.
"""
import argparse
import collections
import concurrent.futures
import difflib
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "writers", "export"))
import odt_paragraphs  # noqa: E402
import order_scores  # noqa: E402

OUTPUTS = ("txt", "html", "epub", "mobi", "rtf", "doc")
CONTROLS = ("mutool", "pdftotext")
LEADER_DOTS = re.compile(r"(?:[.\u2026\u00b7_] ?){3,}")
OFFICE = ("rtf", "doc")


def peer_text(command):
    return subprocess.run(command, capture_output=True, text=True, errors="replace").stdout.splitlines()


def text_of(kind, folder, name):
    """The paragraphs of one output (of the source PDF for the controls)."""
    out = os.path.join(folder, "out")
    pdf = os.path.join(folder, name + ".pdf")
    if kind == "mutool":
        return peer_text(["mutool", "draw", "-q", "-F", "txt", "-o", "-", pdf])
    if kind == "pdftotext":
        return peer_text(["pdftotext", pdf, "-"])
    if kind in OFFICE:
        return odt_paragraphs.text_of(os.path.join(out, kind, name + ".odt")).splitlines()
    path = os.path.join(out, name + "." + kind)
    if kind == "txt":
        return open(path, encoding="utf-16").read().replace("\f", "\n").splitlines()
    return {"html": order_scores.html_paragraphs, "epub": order_scores.epub_paragraphs,
            "mobi": order_scores.mobi_paragraphs}[kind](path)


def similarity(a, b):
    """order_scores.similarity (twice the matched characters over both lengths), matched word by word
    first and character by character only between runs of words that differ: the same figure in a
    fraction of the time on pages of thousands of characters."""
    wa, wb = a.split(" "), b.split(" ")
    matched, ia, ib = 0, 0, 0
    for block in difflib.SequenceMatcher(None, wa, wb, autojunk=False).get_matching_blocks():
        gap_a, gap_b = " ".join(wa[ia:block.a]), " ".join(wb[ib:block.b])
        if gap_a and gap_b:
            matched += sum(m.size for m in difflib.SequenceMatcher(
                None, gap_a, gap_b, autojunk=False).get_matching_blocks()) + 1
        matched += sum(len(w) + 1 for w in wa[block.a:block.a + block.size])
        ia, ib = block.a + block.size, block.b + block.size
    return min(1.0, 2 * matched / (len(a) + len(b) + 2)) if a or b else 1.0


def positions(source, toks):
    """order_scores.positions, but a paragraph that the source repeats (a running header) is looked
    for after where its previous instance was found, and a paragraph of a word or two (a line that
    ends a paragraph on the next page, "a.") first after where the paragraph before it was found:
    such words stand in many places, and the first of them says nothing of the order."""
    matcher = difflib.SequenceMatcher(None, autojunk=False)
    matcher.set_seq2(toks)
    after, out, last = {}, [], 0

    def find(t, start):
        m = matcher.find_longest_match(0, len(t), start, len(toks))
        return m if m.size >= min(len(t), 3) and m.size * 2 >= min(len(t), 6) else None

    for para in source:
        t = order_scores.tokens(para)
        matcher.set_seq1(t)
        start = after.get(para, 0)
        m = find(t, max(start, last)) if len(t) < 3 else None
        m = m or find(t, start)
        out.append(m.b - m.a if m else None)
        if m:
            after[para] = last = m.b + m.size
    return out


def cell_pairs(tables, toks):
    """The least share, over the tables, of consecutive cells whose words follow each other in toks."""
    starts = collections.defaultdict(list)
    for i, t in enumerate(toks):
        starts[t].append(i)
    worst = 1.0
    for rows in tables:
        cells = [order_scores.tokens(c) for row in rows for c in row if c.strip()]
        pairs = list(zip(cells, cells[1:]))
        if not pairs:
            continue
        hit = 0
        for a, b in pairs:
            hit += any(toks[i:i + len(a)] == a and toks[i + len(a):i + len(a) + len(b)] == b for i in starts[a[0]])
        worst = min(worst, hit / len(pairs))
    return worst


def overlaps(pdf):
    """Pairs of words on a page whose boxes overlap by more than a third of the smaller one."""
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True).stdout
    count = 0
    for page in out.split("<page ")[1:]:
        boxes = sorted((float(y0), float(y1), float(x0), float(x1)) for x0, y0, x1, y1 in re.findall(
            r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)"', page))
        for i, (y0, y1, x0, x1) in enumerate(boxes):
            for v0, v1, u0, u1 in boxes[i + 1:]:
                if v0 >= y1:
                    break
                w, h = min(x1, u1) - max(x0, u0), min(y1, v1) - max(y0, v0)
                if w > 0 and h > 0 and w * h * 3 > min((x1 - x0) * (y1 - y0), (u1 - u0) * (v1 - v0)):
                    count += 1
    return count


def page_count(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    found = re.search(r"^Pages:\s+(\d+)", out, re.M)
    return int(found.group(1)) if found else 0


def score(folder, name, kinds):
    """The score rows of one document: a dict per output."""
    meta = json.load(open(os.path.join(folder, name + ".json"), encoding="utf-8"))
    source = [p for p in open(os.path.join(folder, name + ".words"), encoding="utf-8").read().splitlines()
              if p.strip()]
    whole = order_scores.normalised(" ".join(source))
    source_overlaps = overlaps(os.path.join(folder, name + ".pdf")) if set(kinds) & set(OFFICE) else 0
    rows = []
    for kind in kinds:
        row = {"name": name, "pattern": meta["pattern"], "producer": meta["producer"], "output": kind}
        try:
            paras = text_of(kind, folder, name)
        except (OSError, subprocess.CalledProcessError, IndexError, KeyError, ValueError, UnicodeError) as e:
            row["missing"] = type(e).__name__
            paras = []
        text = LEADER_DOTS.sub(" ", " ".join(paras))
        toks = order_scores.tokens(text)
        row["chars"] = similarity(order_scores.normalised(text), whole)
        row["order"] = order_scores.kendall_tau(positions(source, toks)) if toks else 0.0
        row["cellpairs"] = cell_pairs(meta["tables"], toks)
        if kind in OFFICE:
            rendered = os.path.join(folder, "out", kind, name + ".pdf")
            row["pages"], row["src_pages"] = page_count(rendered), meta["pages"]
            row["overlaps"] = overlaps(rendered) if os.path.exists(rendered) else -1
            row["src_overlaps"] = source_overlaps
        rows.append(row)
    plain = next((r for r in rows if r["output"] == "txt"), None)
    for row in rows:
        if row["output"] in OFFICE and plain:
            row["dchars"], row["dorder"] = row["chars"] - plain["chars"], row["order"] - plain["order"]
        row["reason"] = reason(row)
    return rows


def reason(row):
    """Why the output is wrong: the failing measures with their values; empty when it is right."""
    if "missing" in row:
        return "no output (%s)" % row["missing"]
    out = []
    if row["output"] in OFFICE:
        if row["pages"] != row["src_pages"]:
            out.append("pages %d/%d" % (row["pages"], row["src_pages"]))
        if row["overlaps"] > row["src_overlaps"]:
            out.append("overlaps %d/%d" % (row["overlaps"], row["src_overlaps"]))
        for m in ("chars", "order"):
            if row[m] < 0.97:
                out.append("%s %.3f" % (m, row[m]))
            elif abs(row.get("d" + m, 0)) > 0.02:
                out.append("%s %.3f (txt %.3f)" % (m, row[m], row[m] - row["d" + m]))
    else:
        for m, least in (("chars", 0.99), ("order", 0.99), ("cellpairs", 0.98)):
            if row[m] < least:
                out.append("%s %.3f" % (m, row[m]))
    return ", ".join(out)


def convert(converter, folder, name, kind):
    out = os.path.join(folder, "out", name + "." + kind)
    if os.path.exists(out):
        os.remove(out)
    try:
        subprocess.run([converter, "--convert", kind, os.path.join(folder, name + ".pdf"), out],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    except subprocess.TimeoutExpired:
        pass


def fixture_readings(converter, fixtures):
    """Converts each committed fixture of a folder (NAME.pdf, .words, .json) to plain text in a
    scratch folder and yields (scratch folder, NAME, its txt score row); exits when there are none."""
    converter, fixtures = os.path.abspath(converter), os.path.abspath(fixtures)
    names = sorted(f[:-5] for f in os.listdir(fixtures) if f.endswith(".json"))
    if not names:
        sys.exit("no fixtures in " + fixtures)
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "out"))
        for name in names:
            for ext in (".pdf", ".words", ".json"):
                shutil.copy(os.path.join(fixtures, name + ext), work)
            convert(converter, work, name, "txt")
            yield work, name, score(work, name, ["txt"])[0]


READ_BACK_BATCH = 40


def read_back(folder, names, kinds, jobs):
    """LibreOffice's ODT and PDF of every RTF and .doc, in jobs processes with a profile each (a
    profile is made once and kept for the process's later calls)."""
    out = os.path.join(folder, "out")
    profiles = [None] * jobs
    lock = threading.Lock()

    def run(k, kind, fmt, batch):
        home = profiles[k]
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://%s/profile" % home,
                        "--convert-to", fmt, "--outdir", os.path.join(out, kind)] + batch, cwd=out,
                       env=dict(os.environ, HOME=home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=1800)

    with tempfile.TemporaryDirectory() as work:
        for k in range(jobs):
            profiles[k] = os.path.join(work, str(k))

        def missing(kind, fmt, files):
            return [f for f in files
                    if not os.path.exists(os.path.join(out, kind, os.path.splitext(f)[0] + "." + fmt))]

        def worker(k):
            for kind in kinds:
                files = [n + "." + kind for n in names[k::jobs] if os.path.exists(os.path.join(out, n + "." + kind))]
                for fmt in ("odt", "pdf"):
                    # A LibreOffice process sometimes quits silently in the middle of a long list: small
                    # batches lose little, and whatever is still missing is tried once more.
                    for attempt in range(2):
                        left = missing(kind, fmt, files)
                        for i in range(0, len(left), READ_BACK_BATCH):
                            try:
                                run(k, kind, fmt, left[i:i + READ_BACK_BATCH])
                            except subprocess.TimeoutExpired:
                                with lock:
                                    print("LibreOffice timed out on %s" % " ".join(left[i:i + READ_BACK_BATCH]),
                                          file=sys.stderr)
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            list(pool.map(worker, range(min(jobs, len(names)))))


def fmt(value):
    return "%.4f" % value if isinstance(value, float) else str(value)


COLUMNS = ("name", "pattern", "producer", "output", "chars", "order", "cellpairs", "pages", "src_pages", "overlaps",
           "src_overlaps", "dchars", "dorder", "reason")


def shares(rows, kinds, key, title):
    """A table of right pages over pages, per key(row) and output."""
    groups = sorted({key(r) for r in rows}, key=lambda g: (g.replace("-flat", ""), g))
    right = collections.defaultdict(lambda: [0, 0])
    for r in rows:
        for group in (key(r), "all"):
            right[group, r["output"]][0] += not r["reason"]
            right[group, r["output"]][1] += 1
    width = max(len(g) for g in groups + [title])
    lines = ["", title.ljust(width) + "".join("%10s" % k for k in kinds)]
    for g in groups + ["all"]:
        lines.append(g.ljust(width) + "".join("%10s" % ("%d/%d" % tuple(right[g, k]) if right[g, k][1] else "-")
                                              for k in kinds))
    return lines


def by_pattern_and_producer(row):
    return "%s (%s)" % (row["pattern"], row["producer"])


def summary(rows, kinds):
    """Share of right pages per pattern and output, per producer and output, and per pattern and
    producer (where a pattern's pages are also written again by another) and output, then the
    wrong pages with their reasons."""
    lines = shares(rows, kinds, lambda r: r["pattern"], "pages right: pattern")
    lines += shares(rows, kinds, lambda r: r["producer"], "pages right: producer")
    if len({r["pattern"] for r in rows}) < len({by_pattern_and_producer(r) for r in rows}):
        lines += shares(rows, kinds, by_pattern_and_producer, "pages right: pattern (producer)")
    lines += ["", "wrong pages:"]
    order = sorted(rows, key=lambda r: (r["pattern"].replace("-flat", ""), r["pattern"], r["name"]))
    lines += ["%s %s: %s" % (r["name"], r["output"], r["reason"]) for r in order if r["reason"]]
    return "\n".join(lines)


def markdown(rows, kinds):
    """The shares of right pages per pattern (and producer) and per producer as Markdown tables."""
    out = []
    for title, key in (("pattern (producer)", by_pattern_and_producer), ("producer", lambda r: r["producer"])):
        lines = shares(rows, kinds, key, title)[1:]
        out.append("| %s |" % " | ".join([title] + list(kinds)))
        out.append("|" + " --- |" * (len(kinds) + 1))
        for line in lines[1:]:
            cells = line.split()
            group, counts = " ".join(cells[:-len(kinds)]), cells[-len(kinds):]
            out.append("| %s | %s |" % (group, " | ".join(
                c if c == "-" else "%d%% (%s)" % (round(100 * int(c.split("/")[0]) / int(c.split("/")[1])), c)
                for c in counts)))
        out.append("")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--converter", default=os.path.join(ROOT, "build", "bench", "ConvertBench"))
    parser.add_argument("--outputs", default=",".join(OUTPUTS))
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--names", nargs="*")
    parser.add_argument("--markdown", help="also write the shares of right pages as Markdown tables to this file")
    parser.add_argument("--rescore", action="store_true", help="score the outputs already in FOLDER/out (reading back only RTF and .doc not yet read back)")
    args = parser.parse_args()
    started = time.time()
    folder = os.path.abspath(args.folder)
    kinds = [k for k in args.outputs.split(",") if k]
    for k in kinds:
        if k not in OUTPUTS:
            sys.exit("no output %s (there are %s)" % (k, ", ".join(OUTPUTS)))
    if "txt" not in kinds and set(kinds) & set(OFFICE):
        kinds.insert(0, "txt")  # RTF and Word are judged against plain text's reading
    names = args.names or sorted(os.path.basename(p)[:-5] for p in glob.glob(os.path.join(folder, "*.json")))
    if not names:
        sys.exit("no NAME.json in " + folder)
    office = [k for k in kinds if k in OFFICE]
    if not args.rescore:
        if not os.access(args.converter, os.X_OK):
            sys.exit("no converter at %s (--converter)" % args.converter)
        os.makedirs(os.path.join(folder, "out"), exist_ok=True)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            list(pool.map(lambda t: convert(args.converter, folder, *t), [(n, k) for n in names for k in kinds]))
        print("converted in %.0f s" % (time.time() - started), file=sys.stderr)
        for kind in office:
            for n in names:
                for ext in ("odt", "pdf"):
                    stale = os.path.join(folder, "out", kind, "%s.%s" % (n, ext))
                    if os.path.exists(stale):
                        os.remove(stale)
    if office:
        read_back(folder, names, office, args.jobs)  # on --rescore, only what a past run left unread
        print("read back by LibreOffice at %.0f s" % (time.time() - started), file=sys.stderr)
    all_kinds = kinds + list(CONTROLS)
    with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
        rows = [r for rs in pool.map(score, [folder] * len(names), names, [all_kinds] * len(names)) for r in rs]
    print("scored at %.0f s" % (time.time() - started), file=sys.stderr)
    with open(os.path.join(folder, "scores.tsv"), "w", encoding="utf-8") as f:
        f.write("\t".join(COLUMNS) + "\n")
        for r in rows:
            line = "\t".join(fmt(r.get(c, "")) for c in COLUMNS)
            f.write(line + "\n")
            print(line)
    print(summary(rows, all_kinds))
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(markdown(rows, all_kinds))


if __name__ == "__main__":
    main()
