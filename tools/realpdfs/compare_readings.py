#!/usr/bin/python3
"""Reads the real PDFs of fetch_corpus.py with our converter beside mutool and pdftotext, page by page,
and counts where we alone read words or lines otherwise than both peers.

Usage: compare_readings.py --out DIR [--converter [LABEL=]PATH ...] [--corpus DIR] [--jobs N]
                           [--files SUBSTRING ...] [--threshold T]
  (defaults: build/bench/ConvertBench of this checkout, /work/corpus/real, 4 jobs, T 0.95)
Give --converter twice (e.g. before=/work/main/... after=build/...) to compare two builds in one run.

Each document of the corpus's manifest.tsv is read by `ConvertBench --convert txt` (UTF-16, a form feed
between pages) into DIR/<LABEL>/, and by `mutool draw -F txt` and `pdftotext` (reading order) into
DIR/../peers/ (kept: the peers do not change between runs). Texts are normalised alike: NFKC
(ligatures, wide forms, no-break spaces), soft hyphens and zero-width marks taken out, and a word broken
by a hyphen at a line's end joined to its rest.

Per page and reading (ours, mutool, pdftotext):
  glued   words of this reading that both other readings read as two to eight consecutive words
          (multiset counts: a word is glued as many times as this reading has it more often than the
          other, up to the times the other has those words in a row; the lesser over the two others).
          Only words holding a letter or digit count, so spaced leader dots are no words.
  split   (ours) words both peers read as one that ours reads as two to eight consecutive words
          (a word read letter by letter, "t h e", is split).
  tau     order agreement of two readings: Kendall's tau between where each anchor stands in one and in
          the other, anchors being the 12-letter runs of the page's letters and digits (lower case,
          nothing else) that occur once in each. Spaces and glue do not move an anchor, so tau measures
          order alone; a page with fewer than 40 common anchors scores 1.
  found   share of the letters and digits that both peers read (as a multiset, whatever the order)
          that ours reads too: text lost or garbled lowers it.
A page is flagged when ours agrees with neither peer (tau < T with each) while they agree with each
other (tau >= T). T = 0.95 by default: one line of sixty letters moved half a page away on a page of
2,400 letters costs about 0.05, and the peers agree with each other at 0.95 or more on 94 % of the
pages (exactly, 1.00, on 82 %). A line moved a short way scores 0.96-0.99: the summary also gives the
flagged counts at other thresholds, and --threshold 0.99 lists those pages too.

Writes DIR/pages.tsv (one row per page: document, original page number, producer family, and per
LABEL the three readings' glued counts, our split count, the three taus, found, flag), DIR/summary.txt
(totals, by producer family, and before/after when two converters are given), DIR/flagged-LABEL.txt
(each flagged page, its page number in the corpus file for pdftoppm, and the lines of ours that
stand elsewhere in both peers, or in mutool when no line does in both) and DIR/glued-LABEL.tsv (each
glued word of ours with mutool's reading, and each split word with ours). The summary also counts
pages where ours has under 90 % of the letters both peers read ("lost text"), and lists conversions
that fail, take over 300 s or give another number of pages.
"""
import argparse
import bisect
import collections
import concurrent.futures
import os
import re
import subprocess
import sys
import unicodedata

from scipy.stats import kendalltau

PEERS = ("mutool", "pdftotext")
ANCHOR = 12
MAX_PIECES = 8
MIN_ANCHORS = 40
INVISIBLE = re.compile("[\u00ad\u200b-\u200f\u202a-\u202e\u2060-\u2069\ufeff]")
LINE_END_HYPHEN = re.compile(r"(\w)[-\u2010]\n\s*(\w)")
HAS_WORD = re.compile(r"\w")


def normalised(text):
    text = INVISIBLE.sub("", unicodedata.normalize("NFKC", text))
    return LINE_END_HYPHEN.sub(r"\1\2", text.replace("\r", ""))


def pages_of(text, closed):
    """The pages of a text with a form feed after each page (closed) or between pages."""
    pages = text.split("\f")
    if closed and len(pages) > 1:
        pages.pop()
    return [normalised(p) for p in pages]


# ---------------------------------------------------------------- words

def words(page):
    return [w for w in page.split() if HAS_WORD.search(w)]


def is_cjk(c):
    return unicodedata.east_asian_width(c) in ("W", "F")


def joins(tokens):
    """Counter of the strings that two to MAX_PIECES consecutive tokens make; none across a gap beside a
    Chinese or Japanese character (those scripts set no spaces, so a gap there is no word gap)."""
    out = collections.Counter()
    for i in range(len(tokens)):
        s = tokens[i]
        for k in range(1, MAX_PIECES):
            if i + k >= len(tokens) or is_cjk(s[-1]) or is_cjk(tokens[i + k][0]):
                break
            s += tokens[i + k]
            out[s] += 1
    return out


def glued(mine, others):
    """{word: times} of my words that every other reading reads as consecutive words."""
    mine_count = collections.Counter(mine)
    other_counts = [collections.Counter(o) for o in others]
    other_joins = [joins(o) for o in others]
    out = {}
    for w, n in mine_count.items():
        times = min(min(n - c[w], j[w]) for c, j in zip(other_counts, other_joins))
        if times > 0:
            out[w] = times
    return out


def split_words(mine, others):
    """{word: times} of words every other reading has where mine has them in pieces."""
    mine_count, mine_joins = collections.Counter(mine), joins(mine)
    counts = [collections.Counter(o) for o in others]
    out = {}
    for w in set(counts[0]) & set(counts[1]):
        times = min(min(c[w] for c in counts) - mine_count[w], mine_joins[w])
        if times > 0:
            out[w] = times
    return out


def pieces(word, tokens):
    """How a reading has a word in consecutive pieces, for the list of glued words."""
    for i in range(len(tokens)):
        s = tokens[i]
        for k in range(1, MAX_PIECES):
            if i + k >= len(tokens) or len(s) >= len(word):
                break
            s += tokens[i + k]
            if s == word:
                return " ".join(tokens[i:i + k + 1])
    return ""


# ---------------------------------------------------------------- order

class Letters:
    """A page's letters and digits in lower case, each with the line it stands on."""

    def __init__(self, page):
        self.lines = page.split("\n")
        chars, where = [], []
        for n, line in enumerate(self.lines):
            for c in line:
                if c.isalnum():
                    chars.append(c.lower())
                    where.append(n)
        self.text, self.line_of = "".join(chars), where
        seen = collections.Counter(self.text[i:i + ANCHOR] for i in range(len(self.text) - ANCHOR + 1))
        self.anchors = {self.text[i:i + ANCHOR]: i for i in range(len(self.text) - ANCHOR + 1)
                        if seen[self.text[i:i + ANCHOR]] == 1}


def common(a, b):
    """(positions in a, positions in b) of the anchors both have, in a's order."""
    shared = sorted((p, b.anchors[g]) for g, p in a.anchors.items() if g in b.anchors)
    return [p for p, _ in shared], [q for _, q in shared]


def tau(a, b):
    xs, ys = common(a, b)
    if len(xs) < MIN_ANCHORS:
        return 1.0
    return float(kendalltau(xs, ys).statistic)


def off_order(ys):
    """Indices of the values off one longest increasing run of ys: the ones that stand elsewhere."""
    tails, tails_at, back = [], [], [-1] * len(ys)
    for i, y in enumerate(ys):
        k = bisect.bisect_left(tails, y)
        back[i] = tails_at[k - 1] if k else -1
        if k == len(tails):
            tails.append(y)
            tails_at.append(i)
        else:
            tails[k], tails_at[k] = y, i
    keep, i = set(), tails_at[-1] if tails_at else -1
    while i >= 0:
        keep.add(i)
        i = back[i]
    return [i for i in range(len(ys)) if i not in keep]


def moved_lines(ours, peer):
    """{our line index: the peer's line index} of our lines holding anchors that stand elsewhere in the peer."""
    xs, ys = common(ours, peer)
    out = {}
    for i in off_order(ys):
        out.setdefault(ours.line_of[xs[i]], peer.line_of[ys[i]])
    return out


# ---------------------------------------------------------------- one document

def run_text(cmd, out, timeout):
    try:
        run = subprocess.run(cmd, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return "timeout"
    if run.returncode or not os.path.exists(out):
        return f"exit {run.returncode}: " + run.stderr.decode("utf-8", "replace").strip()[-200:]
    return ""


def peer_text(pdf, peer, cache):
    out = os.path.join(cache, peer + ".txt")
    if not os.path.exists(out) or os.path.getmtime(out) < os.path.getmtime(pdf):
        os.makedirs(cache, exist_ok=True)
        cmd = (["mutool", "draw", "-q", "-F", "txt", "-o", out + ".part", pdf] if peer == "mutool"
               else ["pdftotext", "-enc", "UTF-8", pdf, out + ".part"])
        if run_text(cmd, out + ".part", 300):
            return None
        os.replace(out + ".part", out)
    return pages_of(open(out, encoding="utf-8", errors="replace").read(), True)


def our_text(pdf, converter, out):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    if os.path.exists(out):
        os.remove(out)
    failure = run_text([converter, "--convert", "txt", pdf, out], out, 300)
    if failure:
        return None, failure
    return pages_of(open(out, encoding="utf-16", errors="replace").read(), False), ""


def compare_document(row, corpus, out_dir, converters, threshold):
    pdf = os.path.join(corpus, row["file"])
    cache = os.path.join(os.path.dirname(out_dir.rstrip("/")), "peers", row["file"])
    peers = {p: peer_text(pdf, p, cache) for p in PEERS}
    if any(v is None for v in peers.values()):
        return {"file": row["file"], "skipped": "a peer cannot read it"}
    kept = [int(p) for p in row["kept"].split(",")]
    result = {"file": row["file"], "pages": [], "failures": {}, "glued": {}, "flagged": {}}
    ours = {}
    for label, path in converters:
        pages, failure = our_text(pdf, path, os.path.join(out_dir, label, row["file"][:-4] + ".txt"))
        if pages and len(pages) == len(kept) + 1 and not pages[-1].strip():
            pages.pop()  # a form feed closing the last page too
        ours[label] = pages
        if failure:
            result["failures"][label] = failure
        elif len(pages) != len(kept):
            result["failures"][label] = f"{len(pages)} pages of {len(kept)}"
        result["glued"][label], result["flagged"][label] = [], []
    n = min(len(kept), *(len(p) for p in peers.values()))
    for i in range(n):
        peer_words = {p: words(peers[p][i]) for p in PEERS}
        peer_letters = {p: Letters(peers[p][i]) for p in PEERS}
        peer_tau = tau(peer_letters["mutool"], peer_letters["pdftotext"])
        agreed = collections.Counter(peer_letters["mutool"].text) & collections.Counter(peer_letters["pdftotext"].text)
        page = {"page": kept[i], "words": len(peer_words["mutool"]), "tau_peers": peer_tau, "by": {}}
        for label, _ in converters:
            if ours[label] is None or i >= len(ours[label]):
                continue
            mine = words(ours[label][i])
            letters = Letters(ours[label][i])
            g = glued(mine, list(peer_words.values()))
            sp = split_words(mine, list(peer_words.values()))
            counts = {"ours": sum(g.values()),
                      "mutool": sum(glued(peer_words["mutool"], [mine, peer_words["pdftotext"]]).values()),
                      "pdftotext": sum(glued(peer_words["pdftotext"], [mine, peer_words["mutool"]]).values()),
                      "split": sum(sp.values())}
            taus = {p: tau(letters, peer_letters[p]) for p in PEERS}
            found = (sum((agreed & collections.Counter(letters.text)).values()) / sum(agreed.values())
                     if agreed else 1.0)
            flag = all(t < threshold for t in taus.values()) and peer_tau >= threshold
            page["by"][label] = {"glued": counts, "taus": taus, "found": found, "flag": flag}
            for w, times in sorted(g.items()):
                result["glued"][label].append(("glued", kept[i], w, times, pieces(w, peer_words["mutool"])))
            for w, times in sorted(sp.items()):
                result["glued"][label].append(("split", kept[i], w, times, pieces(w, mine)))
            if flag:
                moved = moved_lines(letters, peer_letters["mutool"])
                also = moved_lines(letters, peer_letters["pdftotext"])
                lines = [(k, v) for k, v in sorted(moved.items()) if k in also] or sorted(moved.items())
                result["flagged"][label].append({
                    "page": kept[i], "sheet": i + 1, "taus": taus, "tau_peers": peer_tau,
                    "ours_lines": len(letters.lines), "mutool_lines": len(peer_letters["mutool"].lines),
                    "moved": [(k, v, letters.lines[k].strip()) for k, v in lines]})
        result["pages"].append(page)
    return result


# ---------------------------------------------------------------- reports

def write_pages(path, manifest, results, labels):
    with open(path, "w", encoding="utf-8") as out:
        head = ["file", "page", "family", "words", "tau_peers"]
        for label in labels:
            head += [f"{label}:{k}" for k in ("glued_ours", "glued_mutool", "glued_pdftotext", "split_ours",
                                               "tau_mutool", "tau_pdftotext", "found", "flag")]
        out.write("\t".join(head) + "\n")
        for r in results:
            for p in r.get("pages", []):
                cells = [r["file"], str(p["page"]), manifest[r["file"]]["family"], str(p["words"]),
                         f"{p['tau_peers']:.3f}"]
                for label in labels:
                    b = p["by"].get(label)
                    cells += ([str(b["glued"][k]) for k in ("ours", "mutool", "pdftotext", "split")] +
                              [f"{b['taus'][q]:.3f}" for q in PEERS] + [f"{b['found']:.3f}", str(int(b["flag"]))]
                              if b else [""] * 8)
                out.write("\t".join(cells) + "\n")


def totals(results, manifest, label):
    """{family or "all": Counter of documents, pages, words, glued words and documents, flags...}"""
    out = collections.defaultdict(collections.Counter)
    for r in results:
        fam = manifest[r["file"]]["family"]
        if "skipped" in r:
            continue
        doc_glued = collections.Counter()
        for key in (fam, "all"):
            out[key]["documents"] += 1
            out[key]["failed"] += label in r["failures"]
        for p in r["pages"]:
            b = p["by"].get(label)
            if not b:
                continue
            for key in (fam, "all"):
                t = out[key]
                t["pages"] += 1
                t["words"] += p["words"]
                t["peers apart"] += p["tau_peers"] < THRESHOLD
                t["flagged"] += b["flag"]
                t["lost text"] += b["found"] < 0.9
                for k, v in b["glued"].items():
                    t[f"glued {k}"] += v
            for k, v in b["glued"].items():
                doc_glued[k] += v > 0
        for key in (fam, "all"):
            for k, v in doc_glued.items():
                out[key][f"docs glued {k}"] += v > 0
    return out


def flagged_at(results, label, threshold):
    return sum(1 for r in results for p in r.get("pages", []) if label in p["by"] and p["tau_peers"] >= threshold
               and all(t < threshold for t in p["by"][label]["taus"].values()))


def summary(results, manifest, labels):
    lines = []
    skipped = [r["file"] for r in results if "skipped" in r]
    if skipped:
        lines.append(f"left out (a peer cannot read them): {len(skipped)}: " + ", ".join(skipped))
    cols = ["documents", "failed", "pages", "words", "glued ours", "docs glued ours", "glued mutool",
            "docs glued mutool", "glued pdftotext", "docs glued pdftotext", "glued split", "docs glued split",
            "peers apart",
            "flagged", "lost text"]
    per_label = {label: totals(results, manifest, label) for label in labels}
    for label in labels:
        t = per_label[label]
        lines.append(f"\n== {label}: glued = words that both other readings read as 2-8 words; glued split = our words in 2-8 pieces that both peers read as one; peers apart = "
                     f"pages where mutool and pdftotext agree below {THRESHOLD}; flagged = ours below it with "
                     f"both while they agree; lost text = ours has under 90 % of the letters both peers read")
        lines.append("family\t" + "\t".join(cols))
        for fam in sorted(t, key=lambda f: (f == "all", -t[f]["pages"])):
            lines.append(fam + "\t" + "\t".join(str(t[fam][c]) for c in cols))
        lines.append("flagged at other thresholds: " + ", ".join(
            f"{t}: {flagged_at(results, label, t)}" for t in (0.99, 0.98, 0.95, 0.9, 0.8)))
        fails = [(r["file"], r["failures"][label]) for r in results if label in r.get("failures", {})]
        for f, why in fails:
            lines.append(f"  failed: {f}: {why}")
    if len(labels) == 2:
        a, b = labels
        flagged = {lab: {(r["file"], f["page"]) for r in results for f in r.get("flagged", {}).get(lab, [])}
                   for lab in labels}
        lines.append(f"\n== {a} -> {b}: flagged pages {len(flagged[a])} -> {len(flagged[b])} "
                     f"(mended {len(flagged[a] - flagged[b])}, new {len(flagged[b] - flagged[a])}); glued words "
                     f"{per_label[a]['all']['glued ours']} -> {per_label[b]['all']['glued ours']}; split "
                     f"{per_label[a]['all']['glued split']} -> {per_label[b]['all']['glued split']}")
        for f, p in sorted(flagged[b] - flagged[a]):
            lines.append(f"  new: {f} page {p}")
        for f, p in sorted(flagged[a] - flagged[b]):
            lines.append(f"  mended: {f} page {p}")
    return "\n".join(lines) + "\n"


def write_flagged(path, results, manifest, label):
    with open(path, "w", encoding="utf-8") as out:
        for r in results:
            for f in r.get("flagged", {}).get(label, []):
                m = manifest[r["file"]]
                out.write(f"### {r['file']} page {f['page']} (page {f['sheet']} of the corpus file; {m['family']}: "
                          f"{m['producer']} | {m['creator']})\n")
                out.write(f"tau ours/mutool {f['taus']['mutool']:.3f}, ours/pdftotext {f['taus']['pdftotext']:.3f}, "
                          f"mutool/pdftotext {f['tau_peers']:.3f}; lines: ours {f['ours_lines']}, mutool "
                          f"{f['mutool_lines']}\n")
                for k, v, text in f["moved"][:8]:
                    out.write(f"  ours line {k + 1} -> mutool line {v + 1}: {text[:110]}\n")
                if len(f["moved"]) > 8:
                    out.write(f"  ... {len(f['moved']) - 8} more lines\n")
                out.write("\n")


def write_glued(path, results, label):
    with open(path, "w", encoding="utf-8") as out:
        out.write("kind\tfile\tpage\tword\ttimes\tin pieces\n")
        for r in results:
            for kind, page, w, times, split in r.get("glued", {}).get(label, []):
                out.write(f"{kind}\t{r['file']}\t{page}\t{w}\t{times}\t{split}\n")


THRESHOLD = 0.95


def main():
    global THRESHOLD
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", required=True)
    parser.add_argument("--converter", action="append", default=[])
    parser.add_argument("--corpus", default="/work/corpus/real")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--files", nargs="*", default=[])
    parser.add_argument("--threshold", type=float, default=THRESHOLD)
    args = parser.parse_args()
    THRESHOLD = args.threshold
    converters = []
    for c in args.converter or [os.path.join(here, "..", "..", "build", "bench", "ConvertBench")]:
        label, _, path = c.rpartition("=")
        converters.append((label or f"ours{len(converters) + 1}", os.path.abspath(path)))
    labels = [label for label, _ in converters]
    if len(set(labels)) != len(labels) or not all(os.access(p, os.X_OK) for _, p in converters):
        sys.exit("each --converter needs its own label and an executable path")
    rows = [line.rstrip("\n").split("\t") for line in open(os.path.join(args.corpus, "manifest.tsv"), encoding="utf-8")]
    manifest = {r[0]: dict(zip(rows[0], r)) for r in rows[1:]}
    todo = [m for f, m in sorted(manifest.items()) if not args.files or any(s in f for s in args.files)]
    os.makedirs(args.out, exist_ok=True)
    results = []
    with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
        jobs = [pool.submit(compare_document, m, args.corpus, args.out, converters, THRESHOLD) for m in todo]
        for done, job in enumerate(concurrent.futures.as_completed(jobs), 1):
            results.append(job.result())
            if done % 50 == 0:
                print(f"{done} of {len(jobs)} documents", file=sys.stderr)
    results.sort(key=lambda r: r["file"])
    write_pages(os.path.join(args.out, "pages.tsv"), manifest, results, labels)
    for label in labels:
        write_flagged(os.path.join(args.out, f"flagged-{label}.txt"), results, manifest, label)
        write_glued(os.path.join(args.out, f"glued-{label}.tsv"), results, label)
    text = summary(results, manifest, labels)
    open(os.path.join(args.out, "summary.txt"), "w", encoding="utf-8").write(text)
    print(text)


if __name__ == "__main__":
    main()
