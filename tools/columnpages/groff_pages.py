"""Column pages set by groff's ms macros as PDF (groff -ms -Tpdf): papers in two columns (.2C),
unbalanced on their last page, and pages in two or three columns of set widths (.MC), with
numbered headings, bulleted and numbered lists, and a tbl table whose columns mix words and
figures. Each has a control set in one column.

make(pattern, seed, outdir) writes NAME.ms and NAME.pdf for the page and its control and returns the
records that make_column_pages.finish needs."""
import os
import subprocess

from producer_kit import NounWords, mixed_rows, page_count, record, seeded

FAMILIES = ("T", "T", "H", "N", "P")
SPACINGS = {"single": 1.2, "1.5": 1.8, "double": 2.4}
PAPERS = {"A4": (8.27, "a4"), "Letter": (8.5, "letter")}


def common(rng, sizes=(7, 13)):
    return {"family": rng.choice(FAMILIES), "size": rng.choice(range(sizes[0], sizes[1] + 1)),
            "paper": rng.choice(tuple(PAPERS)), "margin": round(rng.uniform(0.7, 1.1), 2),
            "gutter": round(rng.uniform(0.2, 0.45), 2), "spacing": rng.choice(("single", "single", "1.5", "double")),
            "parted": rng.choice(("indent", "space")), "justify": rng.random() < 0.7, "nouns": rng.random() < 0.3}


class Ms:
    """An ms document built in reading order, with the items of NAME.words; flat drops the columns."""

    def __init__(self, p, flat):
        self.p, self.flat = p, flat
        self.lines, self.items, self.tables = [], [], []
        self.numbered = 0

    def add(self, source, *texts):
        self.lines.append(source)
        self.items += [{"kind": "body", "text": t} for t in texts]

    def title(self, title, authors, abstract):
        self.add(".TL\n%s" % title, title)
        for a in authors:
            self.add(".AU\n%s" % a, a)
        self.add(".AB no\n%s\n.AE" % abstract, abstract)

    def para(self, text):
        self.add("%s\n%s" % (".PP" if self.p["parted"] == "indent" else ".LP", text), text)

    def heading(self, text):
        self.numbered += 1
        self.add(".NH\n%s" % text, "%d. %s" % (self.numbered, text))

    def listing(self, texts, numbered):
        for i, t in enumerate(texts):
            label = "%d." % (i + 1) if numbered else "\\(bu"
            self.add(".IP %s 3n\n%s" % (label, t), ("%d." % (i + 1) if numbered else "\u2022") + " " + t)

    def columns(self, count, width):
        if self.flat:
            return
        if count == 2 and width is None:
            self.add(".2C")
        else:
            self.add(".MC %.2fi %.2fi" % (width, self.p["gutter"]))

    def one_column(self):
        if not self.flat:
            self.add(".1C")

    def table(self, rows, ruled):
        """A tbl table across the line, its header row bold, its columns flush left."""
        self.tables.append(rows)
        columns = len(rows[0])
        self.add(".LP\n.TS\nexpand%s tab(@);\n%s\n%s.\n%s\n.TE" % (
            " box" if ruled else "", " ".join(["lB"] * columns), " ".join(["l"] * columns),
            "\n".join("@".join(row) for row in rows)), *[" ".join(c for c in row if c) for row in rows])

    def source(self):
        p = self.p
        width = PAPERS[p["paper"]][0]
        return ("\n".join([".nr PS %d" % p["size"], ".nr VS %.1f" % (p["size"] * SPACINGS[p["spacing"]]),
                           ".nr PD %s" % ("0" if p["parted"] == "indent" else "0.6v"),
                           ".nr LL %.2fi" % (width - 2 * p["margin"]), ".nr PO %.2fi" % p["margin"],
                           ".nr HM %.2fi" % p["margin"], ".nr FM %.2fi" % p["margin"], ".nr GW %.2fi" % p["gutter"],
                           ".nr HY 0", ".ds FAM %s" % p["family"], ".ds CH", ".ds CF", ".nh"] +
                          ([] if p["justify"] else [".na"]) + self.lines) + "\n")


def groff(source, pdf, paper):
    with open(pdf, "wb") as f:
        done = subprocess.run(["groff", "-t", "-ms", "-Tpdf", "-dpaper=" + paper, "-P-p" + paper],
                              input=source.encode(), stdout=f, stderr=subprocess.DEVNULL, timeout=120)
    if done.returncode != 0:
        raise RuntimeError("groff failed")


# ---------------------------------------------------------------- patterns

def two_columns(rng):
    p = common(rng, sizes=(8, 12))
    p.update(title=rng.randint(3, 8), authors=rng.randint(1, 3), abstract=rng.randint(40, 100),
             sections=[[rng.randint(40, 120) for _ in range(rng.randint(2, 4))] for _ in range(rng.randint(3, 7))],
             lists=rng.random() < 0.6, table=rng.random() < 0.4, rows=rng.randint(3, 6),
             table_columns=rng.randint(3, 4), ruled=rng.random() < 0.5)
    return p


def build_two_columns(d, w, p):
    """A paper: title, authors and abstract across, then sections in two columns (.2C) that end
    where the words do, unbalanced; a list now and then; a table across at the end (.1C)."""
    r = w.rng
    d.title(w.title(p["title"]), [w.fresh().capitalize() + " " + w.fresh().capitalize() for _ in range(p["authors"])],
            w.text(p["abstract"]))
    d.columns(2, None)
    for k, section in enumerate(p["sections"]):
        d.heading(w.title(r.randint(1, 4)))
        for i, n in enumerate(section):
            d.para(w.text(n))
            if p["lists"] and i == 0 and k % 2 == 1:
                d.listing([w.text(r.randint(5, 18)) for _ in range(r.randint(2, 4))], k % 4 == 3)
    if p["table"]:
        d.one_column()
        d.table(mixed_rows(w, p["table_columns"], p["rows"]), p["ruled"])


def set_columns(rng):
    p = common(rng, sizes=(7, 11))
    p.update(columns=rng.choice((2, 3)) if p["size"] <= 9 else 2, title=rng.randint(2, 6), lead=rng.randint(20, 50),
             lengths=[rng.randint(30, 90) for _ in range(rng.randint(6, 14))], heading_every=rng.randint(2, 4),
             lists=rng.random() < 0.5)
    return p


def build_set_columns(d, w, p):
    """A title and a lead across, then paragraphs under numbered headings in columns of a set
    width (.MC), a list now and then."""
    r = w.rng
    d.add(".LP\n.ps +6\n.B \"%s\"\n.ps" % (title := w.title(p["title"])), title)
    d.para(w.text(p["lead"]))
    line = PAPERS[p["paper"]][0] - 2 * p["margin"]
    d.columns(p["columns"], (line - p["gutter"] * (p["columns"] - 1)) / p["columns"])
    for i, n in enumerate(p["lengths"]):
        if i % p["heading_every"] == 0:
            d.heading(w.title(r.randint(1, 3)))
        d.para(w.text(n))
        if p["lists"] and i == 2:
            d.listing([w.text(r.randint(5, 14)) for _ in range(r.randint(2, 4))], r.random() < 0.5)


PATTERNS = {
    "ms-two-columns": (two_columns, build_two_columns, "sections"),
    "ms-set-columns": (set_columns, build_set_columns, "lengths"),
}
MOST_PAGES = 2


def set_page(pattern, seed, flat, count, path):
    """Sets the pattern with the first count of its sections (or paragraphs) as path."""
    draw, build, part = PATTERNS[pattern]
    rng = seeded(pattern, seed)
    p = draw(rng)
    p[part] = p[part][:count]
    d = Ms(p, flat)
    build(d, NounWords(rng, p["nouns"]), p)
    source = d.source()
    with open(path[:-4] + ".ms", "w", encoding="utf-8") as f:
        f.write(source)
    groff(source, path, PAPERS[p["paper"]][1])
    return d, p


def make(pattern, seed, outdir):
    """Sets the page and its control; sections (or paragraphs) are left out at the end until the
    columned page takes no more than MOST_PAGES, and the control takes the same words."""
    draw, _, part = PATTERNS[pattern]
    count = len(draw(seeded(pattern, seed))[part])
    trial = os.path.join(outdir, "%s-%d-trial.pdf" % (pattern, seed))
    while count > 1:
        set_page(pattern, seed, False, count, trial)
        if page_count(trial) <= MOST_PAGES:
            break
        count -= 1
    for leftover in (trial, trial[:-4] + ".ms"):
        os.remove(leftover)
    out = []
    for flat in (False, True):
        name = "%s%s-%d" % (pattern, "-flat" if flat else "", seed)
        d, p = set_page(pattern, seed, flat, count, os.path.join(outdir, name + ".pdf"))
        out.append(record(name, pattern + ("-flat" if flat else ""), "groff", seed, dict(p), d.items, d.tables))
    return out
