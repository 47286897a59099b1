"""Column pages set by pdflatex: journal papers in the article class's two columns (figures across
both columns, a figure of lines alone opening a column, an unbalanced last page), lists at the
columns' feet, an unbalanced page with a subheading at half height, multicol in two or three
columns over a table whose columns mix words and figures, and lists of names, glyph names, commands
or index entries set in two to five columns (name-columns; name-table is its control, a table set
as flush and as solid whose rows read across). Each has a control set in one column.

make(pattern, seed, flat, outdir) writes NAME.tex and NAME.pdf and returns the record that
make_column_pages.finish needs."""
import os
import shutil
import subprocess
import tempfile

from producer_kit import NounWords, boxes, find, largest, mixed_rows, record, seeded, words_of

FACES = {"cm": "\\RequirePackage{fix-cm}", "lmodern": "\\usepackage{lmodern}\\usepackage[T1]{fontenc}",
         "times": "\\usepackage{mathptmx}", "palatino": "\\usepackage{mathpazo}",
         "helvetica": "\\usepackage[scaled]{helvet}\\renewcommand\\familydefault{\\sfdefault}"}
PAPERS = {"A4": (595.28, 841.89), "Letter": (612.0, 792.0)}
# Line spacing: \linespread for single, one and a half and double spacing.
SPREADS = {"single": 1.0, "1.5": 1.25, "double": 1.6}
SIZE_STEPS = {"footnotesize": 0.8, "small": 0.9, "normalsize": 1.0, "large": 1.2, "Large": 1.44, "LARGE": 1.73}


def common(rng, sizes=(6, 14), faces=tuple(FACES)):
    size = rng.choice([s for s in (6, 7, 8, 9, 10, 10, 10, 11, 12, 13, 14) if sizes[0] <= s <= sizes[1]])
    return {"face": rng.choice(faces) if rng.random() < 0.6 else "cm", "size": size,
            "paper": rng.choice(tuple(PAPERS)), "margin": round(rng.uniform(50, 80)),
            "gutter": round(rng.uniform(12, 28)), "spacing": rng.choice(("single", "single", "1.5", "double")),
            "parted": rng.choice(("indent", "indent", "space")), "nouns": rng.random() < 0.3,
            "rule": rng.random() < 0.2}


class Tex:
    """A LaTeX document built in reading order: the spanning head (title, authors, abstract), the
    body, and the items that NAME.words will hold. flat sets everything in one column: no
    \\twocolumn, no multicols, figures in place, no column breaks."""

    def __init__(self, p, flat):
        self.p, self.flat = p, flat
        self.head, self.body, self.items, self.tables = [], [], [], []
        self.sections = 0
        self.multicol = False

    def add(self, tex, text=None, kind="body"):
        self.body.append(tex)
        if text is not None:
            self.items.append({"kind": kind, "text": text})

    def title(self, title, authors, abstract):
        self.head.append("{\\centering{\\LARGE\\bfseries %s\\par}\\vspace{1.2em}{\\large %s\\par}\\vspace{1.2em}}"
                         % (title, authors))
        self.head.append("\\noindent\\begin{minipage}{\\textwidth}\\small\\textbf{Abstract} %s\\end{minipage}"
                         "\\par\\vspace{1.5em}" % abstract)
        self.items += [{"kind": "body", "text": title}, {"kind": "body", "text": authors},
                       {"kind": "body", "text": "Abstract " + abstract}]

    def para(self, text):
        self.add(text + "\n\n", text)

    def head_title(self, title):
        """A title across the columns."""
        self.head.append("{\\centering{\\Large\\bfseries %s\\par}\\vspace{1em}}" % title)
        self.items.append({"kind": "body", "text": title})

    def paragraphs(self, w, lengths, words, most=10 ** 6):
        """Paragraphs of the next lengths until words are set (the last one cut short) or most
        paragraphs are; returns the words still to set."""
        for _ in range(most):
            n = next(lengths, None)
            if n is None:
                break
            self.para(words_of(w.text(n), max(6, words)))
            words -= n
            if words <= 0:
                break
        return words

    def section(self, title, numbered=True):
        if numbered:
            self.sections += 1
            self.add("\\section{%s}\n" % title, "%d %s" % (self.sections, title))
        else:
            self.add("\\subsection*{%s}\n" % title, title)

    def listing(self, texts, numbered):
        env = "enumerate" if numbered else "itemize"
        self.add("\\begin{%s}\n%s\\end{%s}\n" % (env, "".join("\\item %s\n" % t for t in texts), env))
        for i, t in enumerate(texts):
            self.items.append({"kind": "body", "text": ("%d." % (i + 1) if numbered else "\u2022") + " " + t})

    def column_break(self):
        if not self.flat:
            self.add("\\newpage\n")

    def drawing(self, width, height, seed):
        """A chart of lines alone, width by height points: a frame, axes, bars and a curve."""
        import random
        r = random.Random(seed)
        ops = ["0.6 w 0 0 %.1f %.1f re S" % (width, height), "0.4 w"]
        x = width * 0.1
        while x < width * 0.9:
            h = r.uniform(0.1, 0.8) * height
            ops.append("%.1f 0 %.1f %.1f re S" % (x, width * 0.05, h))
            x += width * 0.1
        points = [(width * i / 12, height * r.uniform(0.2, 0.9)) for i in range(13)]
        ops.append("%.1f %.1f m " % points[0] + " ".join("%.1f %.1f l" % pt for pt in points[1:]) + " S")
        return ("\\leavevmode\\vbox to %.1fbp{\\vss\\hbox to %.1fbp{\\pdfliteral{q %s Q}\\hss}}"
                % (height, width, " ".join(ops)))

    def figure(self, caption, spanning, height, seed):
        """A figure of lines with its caption under it: across both columns (read at the top of the
        page it lands on) or at the top of its column (read where it stands in the source)."""
        full = PAPERS[self.p["paper"]][0] - 2 * self.p["margin"]
        width = (full if spanning or self.flat else self.column_points()) * 0.8
        body = "\\centering %s\\par\\vspace{6bp}{\\small %s\\par}" % (self.drawing(width, height, seed), caption)
        if self.flat:
            self.add("\\begin{center}\\begin{minipage}{\\textwidth}%s\\end{minipage}\\end{center}\n" % body, caption)
        elif spanning:
            self.add("\\begin{figure*}[t]%s\\end{figure*}\n" % body, caption, kind="pagetop")
        else:
            self.add("\\begin{figure}[t]%s\\end{figure}\n" % body, caption)

    def table(self, rows, ruled):
        """A table across the text, its columns set flush left, each mixing words and figures."""
        self.tables.append(rows)
        rule = "\\hline\n" if ruled else ""
        lines = [" & ".join(("\\textbf{%s}" % c) if r == 0 else c for c in row) + " \\\\\n" +
                 (rule if r == 0 else "") for r, row in enumerate(rows)]
        self.add("\\par\\noindent\\begin{tabular*}{\\linewidth}{@{\\extracolsep{\\fill}}%s}\n%s%s%s\\end{tabular*}"
                 "\\par\\medskip\n" % ("l" * len(rows[0]), rule, "".join(lines), rule))
        self.items += [{"kind": "body", "text": " ".join(c for c in row if c)} for row in rows]

    def begin_columns(self, count, gutter=None):
        if not self.flat:
            if gutter:
                self.add("\\setlength{\\columnsep}{%.1fbp}" % gutter)
            self.add("\\begin{multicols}{%d}\n" % count)
            self.multicol = True

    def end_columns(self):
        if not self.flat:
            self.add("\\end{multicols}\n")

    def column_points(self):
        p = self.p
        text = PAPERS[p["paper"]][0] - 2 * p["margin"]
        columns = p.get("columns", 2)
        return text if self.flat else (text - p["gutter"] * (columns - 1)) / columns

    def source(self, twocolumn=True):
        p = self.p
        width, height = PAPERS[p["paper"]]
        base = p["size"] if p["size"] in (10, 11, 12) else 10
        sizes = ""
        if p["size"] not in (10, 11, 12):
            sizes = "\\makeatletter" + "".join(
                "\\renewcommand\\%s{\\@setfontsize\\%s{%.1f}{%.1f}}" % (name, name, p["size"] * k, p["size"] * k * 1.2)
                for name, k in SIZE_STEPS.items()) + "\\makeatother\n"
        parted = ("\\setlength{\\parindent}{0pt}\\setlength{\\parskip}{0.6\\baselineskip plus 2pt}"
                  if p["parted"] == "space" else "")
        two = twocolumn and not self.flat and not self.multicol
        head = "\n".join(self.head)
        if two:
            head = "\\twocolumn[%s]\n" % head
        face = FACES[p["face"]]
        return ("%s\n\\documentclass[%dpt%s]{article}\n%s\n\\usepackage{multicol}\n"
                "\\pdfpagewidth=%.2fbp \\pdfpageheight=%.2fbp\n"
                "\\setlength{\\paperwidth}{%.2fbp}\\setlength{\\paperheight}{%.2fbp}\n"
                "\\setlength{\\textwidth}{%.2fbp}\\setlength{\\textheight}{%.2fbp}\n"
                "\\setlength{\\oddsidemargin}{%.2fbp}\\addtolength{\\oddsidemargin}{-1in}"
                "\\setlength{\\evensidemargin}{\\oddsidemargin}\n"
                "\\setlength{\\headheight}{0pt}\\setlength{\\headsep}{0pt}\\setlength{\\topmargin}{%.2fbp}"
                "\\addtolength{\\topmargin}{-1in}\n"
                "\\setlength{\\columnsep}{%.1fbp}\\setlength{\\columnseprule}{%s}\\setlength{\\multicolsep}{6pt}\n"
                "\\hyphenpenalty=10000 \\exhyphenpenalty=10000 \\sloppy \\emergencystretch=3em\n"
                "\\linespread{%.2f}\\pagestyle{empty}\\renewcommand{\\figurename}{Fig.}\n%s%s"
                "\\begin{document}\n%s\\normalsize\n%s\n%s\\end{document}\n"
                % (face if p["face"] == "cm" else "", base, ",twocolumn" if two else "",
                   face if p["face"] != "cm" else "", width, height, width, height, width - 2 * p["margin"],
                   height - 2 * p["margin"], p["margin"], p["margin"], p["gutter"], "0.4pt" if p["rule"] else "0pt",
                   SPREADS[p["spacing"]], sizes, parted, "" if two else "", head, "".join(self.body)))


def pdflatex(tex, pdf):
    """Sets tex as pdf; False when pdflatex fails."""
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "doc.tex"), "w", encoding="utf-8") as f:
            f.write(tex)
        done = subprocess.run(["pdflatex", "-interaction=batchmode", "-halt-on-error", "doc.tex"], cwd=work,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        if done.returncode != 0 or not os.path.exists(os.path.join(work, "doc.pdf")):
            return False
        shutil.copy(os.path.join(work, "doc.pdf"), pdf)
        return True


def where(pdf, text, p):
    """Where the last word of text stands: (page, column, share of the text's height down)."""
    pages = boxes(pdf)
    hit = find(pages, text)
    if hit is None:
        return None
    k, x0, y0, x1, y1 = hit
    page = pages[k]
    return k, int((x0 + x1) / 2 > page.width / 2), (y1 - p["margin"]) / (page.height - 2 * p["margin"])


def place_of(pattern, seed, budget, mark):
    """Where the last word of mark(document) stands on the columned page set with budget."""
    d, p = make_doc(pattern, seed, False, budget)
    with tempfile.TemporaryDirectory() as work:
        pdf = os.path.join(work, "x.pdf")
        if not pdflatex(d.source(), pdf):
            return None
        return where(pdf, mark(d), p)


def progress(place, columns=2):
    """A place as a number that grows down the columns and over the pages."""
    return 1e9 if place is None else place[0] * columns + place[1] + place[2]


# ---------------------------------------------------------------- patterns

def paper(rng):
    p = common(rng, sizes=(9, 12), faces=("cm", "cm", "lmodern", "times"))
    p.update(spacing="single", title=rng.randint(4, 9), authors=rng.randint(2, 4), abstract=rng.randint(60, 120),
             lengths=[rng.randint(50, 140) for _ in range(60)], lists=rng.random() < 0.7,
             opening_figure=rng.random() < 0.5, figure_height=round(rng.uniform(80, 160)),
             end=round(rng.uniform(0.35, 0.65), 2))
    return p


def build_paper(d, w, p, budget):
    """Title, authors and abstract across the page, then sections until budget words are set; a
    figure across both columns defined on the first page (it stands at the top of the second) and,
    when p["opening_figure"], a figure of lines opening the left column."""
    r = w.rng
    authors = ", ".join(w.fresh().capitalize() + " " + w.fresh().capitalize() for _ in range(p["authors"]))
    d.title(w.title(p["title"]), authors, w.text(p["abstract"]))
    if p["opening_figure"]:
        d.figure("Fig. 1. " + w.text(r.randint(14, 24)), False, p["figure_height"] * 0.8, r.random())
    spanning = ("Fig. %d. " % (2 if p["opening_figure"] else 1)) + w.text(r.randint(8, 20))
    spanning_seed = r.random()
    lengths = iter(p["lengths"])
    section = 0
    set_words = 0
    while set_words < budget:
        section += 1
        d.section(w.title(r.randint(1, 4)))
        for i in range(r.randint(2, 4)):
            n = next(lengths, None)
            if n is None:
                set_words = budget  # no more paragraphs drawn: the paper ends here
                break
            text = w.text(n)
            last = set_words + n >= budget
            if last:
                text = words_of(text, max(6, budget - set_words))
            d.para(text)
            set_words += n
            if section == 1 and i == 0:
                d.figure(spanning, True, p["figure_height"], spanning_seed)
            if last:
                break
            if p["lists"] and i == 1 and section % 2 == 0:
                items = [w.text(r.randint(6, 22)) for _ in range(r.randint(2, 4))]
                d.listing(items, section % 4 == 0)
                set_words += sum(len(t.split()) for t in items)
    d.last = d.items[-1]["text"]


def fit_paper(pattern, seed, outdir):
    """The word budget that ends the second page's right column at p["end"] of its height."""
    p = paper(seeded(pattern, seed))
    return largest(300, 3000, lambda b: progress(place_of(pattern, seed, b, lambda d: d.last)) <= 3 + p["end"])


def lists_at_feet(rng):
    p = common(rng)
    p.update(lengths=[rng.randint(40, 110) for _ in range(30)], heading=rng.random() < 0.6,
             left_numbered=rng.random() < 0.3, right_numbered=rng.random() < 0.7,
             items=(rng.randint(2, 4), rng.randint(2, 4)), title=rng.randint(2, 6))
    return p


def build_lists_at_feet(d, w, p, budget):
    """A title across, a left column of paragraphs ending in a list at its foot (its last item two
    lines), then the right column the same; budget is (left words, right words)."""
    r = w.rng
    d.head_title(w.title(p["title"]))
    lengths = iter(p["lengths"])
    d.marks = []
    for side, numbered in ((0, p["left_numbered"]), (1, p["right_numbered"])):
        if side == 1:
            d.column_break()
        if p["heading"]:
            d.section(w.title(r.randint(1, 4)))
        d.paragraphs(w, lengths, budget[side])
        items = [w.text(r.randint(5, 10)) for _ in range(p["items"][side] - 1)] + [w.text(r.randint(14, 22))]
        d.listing(items, numbered)
        d.marks.append(d.items[-1]["text"])


def fit_lists_at_feet(pattern, seed, outdir):
    budget = [20, 20]
    for side in (0, 1):
        def stays(n):
            budget[side] = n
            place = place_of(pattern, seed, tuple(budget), lambda d: d.marks[side])
            return place is not None and place[:2] == (0, side) and place[2] <= 1.0
        budget[side] = largest(6, 1500, stays)
    return tuple(budget)


def unbalanced_subheading(rng):
    p = common(rng)
    p.update(lengths=[rng.randint(40, 110) for _ in range(40)], title=rng.randint(2, 6),
             sub=rng.randint(1, 3), height=round(rng.uniform(0.42, 0.58), 2), end=round(rng.uniform(0.2, 0.4), 2))
    return p


def build_unbalanced_subheading(d, w, p, budget):
    """Paragraphs, a bold subheading near half the left column's height, paragraphs that fill the
    left column and end in the right one above the subheading's level; budget is (words before the
    subheading, words after it)."""
    d.head_title(w.title(p["title"]))
    lengths = iter(p["lengths"])
    d.marks = []
    for k, words in enumerate(budget):
        if k == 1:
            sub = w.title(p["sub"])
            d.section(sub, numbered=False)
            d.marks.append(sub)
        d.paragraphs(w, lengths, words)
    d.marks.append(d.items[-1]["text"])


def fit_unbalanced_subheading(pattern, seed, outdir):
    p = unbalanced_subheading(seeded(pattern, seed))
    budget = [20, 20]

    def place(mark):
        return place_of(pattern, seed, tuple(budget), lambda d: d.marks[mark])

    def before(n):
        budget[0] = n
        return progress(place(0)) <= p["height"]
    budget[0] = largest(6, 1500, before)

    def after(n):
        budget[1] = n
        return progress(place(1)) <= 1 + p["end"]
    budget[1] = largest(6, 1500, after)
    return tuple(budget)


def multicol_table(rng):
    p = common(rng)
    p.update(columns=rng.choice((2, 2, 3)) if p["size"] <= 11 else 2, title=rng.randint(2, 6),
             lengths=[rng.randint(30, 90) for _ in range(30)],
             table_columns=rng.randint(3, 4) if p["size"] <= 11 else 3,
             rows=rng.randint(3, 8), ruled=rng.random() < 0.5, second=rng.random() < 0.5)
    return p


def build_multicol_table(d, w, p, budget):
    """A title and a lead across, budget words in multicol columns with a subheading or two, a
    table across whose columns mix words and figures, and now and then a second run of columns."""
    r = w.rng
    d.para("{\\Large\\bfseries %s}" % (title := w.title(p["title"])))
    d.items[-1]["text"] = title
    d.para(w.text(r.randint(25, 50)))
    lengths = iter(p["lengths"])
    d.begin_columns(p["columns"])
    while budget > 0:
        d.section(w.title(r.randint(1, 3)))
        budget = d.paragraphs(w, lengths, budget, 3)
    d.end_columns()
    d.section(w.title(r.randint(1, 3)))
    d.table(mixed_rows(w, p["table_columns"], p["rows"]), p["ruled"])
    if p["second"]:
        d.begin_columns(p["columns"])
        for _ in range(2):
            d.para(w.text(r.randint(20, 40)))
        d.end_columns()
    d.last = d.items[-1]["text"]


def fit_multicol_table(pattern, seed, outdir):
    def fits(n):
        place = place_of(pattern, seed, n, lambda d: d.last)
        return place is not None and place[0] == 0
    return largest(40, 1500, fits)


def typewriter_list(rng):
    p = common(rng, sizes=(8, 12))
    p.update(spacing="single", title=rng.randint(3, 7), authors=rng.randint(3, 4), lead=rng.randint(30, 70),
             entries=rng.randint(12, 30), wide=round(rng.uniform(50, 75)), lengths=[rng.randint(30, 90) for _ in range(20)])
    return p


def build_typewriter_list(d, w, p, budget):
    """An author block at the left beside a title set flush right on its lines, a lead, a list of
    entries in a typewriter face in two balanced columns with a wide gutter, and paragraphs."""
    authors = [w.fresh().capitalize() + " " + w.fresh().capitalize() for _ in range(p["authors"])]
    title = w.title(p["title"])
    left, right = "\\\\ ".join(authors), "{\\Large\\bfseries %s\\par}" % title
    if d.flat:
        d.add("\\noindent %s\\par\\medskip\\noindent\\raggedright %s\\par\\medskip\n" % (left, right))
    else:
        d.add("\\noindent\\begin{minipage}[t]{0.32\\textwidth}%s\\end{minipage}\\hfill"
              "\\begin{minipage}[t]{0.5\\textwidth}\\raggedleft %s\\end{minipage}\\par\\bigskip\n" % (left, right))
    d.items += [{"kind": "body", "text": t} for t in authors + [title]]
    d.para(w.text(p["lead"]))
    entries = [w.fresh(9) + " " + w.fresh(9) for _ in range(p["entries"])]
    d.begin_columns(2, p["wide"])
    d.add("\\noindent{\\ttfamily\\raggedright %s\\par}\n" % "\\\\\n".join(entries))
    d.items += [{"kind": "body", "text": t} for t in entries]
    d.end_columns()
    d.paragraphs(w, iter(p["lengths"]), budget)
    d.last = d.items[-1]["text"]


def name_columns(rng):
    p = common(rng, sizes=(8, 12))
    kind = rng.choice(("names", "glyphs", "commands", "index"))
    p.update(spacing="single", columns=rng.choice((2, 2, 3, 3, 4, 5)), kind=kind, wide=round(rng.uniform(12, 70)),
             typewriter=kind == "commands" or rng.random() < 0.4, lead=rng.randint(20, 60), entries=rng.randint(4, 12),
             lengths=[rng.randint(30, 90) for _ in range(20)], filled=rng.random() < 0.3)
    # As many columns as entries of up to 22 characters fit, a gutter of 10 points at least between.
    full = PAPERS[p["paper"]][0] - 2 * p["margin"]
    p["columns"] = max(2, min(p["columns"], int((full + 10) // (22 * entry_em(p) + 10))))
    return p


def entry_em(p):
    """The width of an entry's character, about."""
    return p["size"] * (0.53 if p["typewriter"] else 0.5)


def list_entry(w, kind, at):
    """One entry of a list of names: the text printed, the TeX setting it."""
    r = w.rng
    if kind == "glyphs":
        text = "%d: (%s.%s)" % (r.choice((-1, -1, r.randint(10, 99))), w.fresh(8), r.choice(("sc", "alt", "ss01", "tf")))
        return text, text
    if kind == "commands":
        name = w.fresh(9) + r.choice(("", "", w.fresh(6)))
        return "\\" + name, "\\textbackslash %s" % name
    if kind == "index":
        name = w.fresh(9) + ("" if r.random() < 0.6 else " " + w.fresh(7))
        page = "%d" % (at * 3 + r.randint(1, 2))
        return name + ", " + page, name + ", " + page
    name = w.fresh(9) + ("" if r.random() < 0.4 else " " + w.fresh(9))
    return name, name


def build_name_columns(d, w, p, budget):
    """A heading, a lead, a list of names, glyph names, commands or index entries set one to a line
    in two to five columns by multicols (or, when p["filled"], in a tabular filled column by column
    as a symbol table is), in roman or typewriter type, then paragraphs."""
    d.multicol = True  # the page itself in one column
    d.section(w.title(w.rng.randint(2, 5)))
    d.para(w.text(p["lead"]))
    count = p["columns"] * p["entries"]
    entries = [list_entry(w, p["kind"], k) for k in range(count)]
    face = "\\ttfamily" if p["typewriter"] else ""
    full = PAPERS[p["paper"]][0] - 2 * p["margin"]
    # Entries of up to 22 characters fit the columns on one line each; a symbol table's columns stand
    # two ems apart at least, multicols' ten points.
    least = 2 * p["size"] if p["filled"] else 10
    gutter = max(least, min(p["wide"], (full - p["columns"] * 22 * entry_em(p)) / (p["columns"] - 1)))
    if d.flat:
        d.add("\\noindent{%s\\raggedright %s\\par}\n" % (face, "\\\\\n".join(t for _, t in entries)))
    elif p["filled"]:
        rows = [[entries[c * p["entries"] + k][1] for c in range(p["columns"])] for k in range(p["entries"])]
        d.add("\\par\\noindent{%s\\begin{tabular}{@{}%s@{}}\n%s\\end{tabular}\\par}\\medskip\n"
              % (face, ("l@{\\hspace{%.1fbp}}" % gutter) * (p["columns"] - 1) + "l",
                 "".join(" & ".join(row) + " \\\\\n" for row in rows)))
    else:
        d.begin_columns(p["columns"], gutter)
        d.add("\\noindent{%s\\raggedright %s\\par}\n" % (face, "\\\\\n".join(t for _, t in entries)))
        d.end_columns()
    d.items += [{"kind": "body", "text": text} for text, _ in entries]
    d.paragraphs(w, iter(p["lengths"]), budget)
    d.last = d.items[-1]["text"]


def name_table(rng):
    p = common(rng, sizes=(8, 12))
    figures = rng.random() < 0.6
    p.update(spacing="single", columns=rng.choice((2, 3, 3, 4) if figures else (2, 3)), rows=rng.randint(4, 14),
             lead=rng.randint(20, 60), typewriter=rng.random() < 0.3, header=rng.random() < 0.7, figures=figures,
             lengths=[rng.randint(30, 90) for _ in range(20)])
    return p


def build_name_table(d, w, p, budget):
    """The control of name-columns: a table whose rows read across, set as a list is (flush left,
    set solid, no rules), its columns names beside figures or short phrases, under a bold header
    row or none."""
    r = w.rng
    d.multicol = True  # the page itself in one column
    d.section(w.title(r.randint(2, 5)))
    d.para(w.text(p["lead"]))
    rows = [[w.cell(r.randint(1, 2)) for _ in range(p["columns"])]] if p["header"] else []
    for _ in range(p["rows"]):
        row = [w.cell(r.randint(1, 2))]
        for k in range(1, p["columns"]):
            row.append(w.figure() if p["figures"] and k % 2 == 1 else w.cell(r.randint(1, 3)))
        rows.append(row)
    face = "\\ttfamily" if p["typewriter"] else ""
    d.tables.append(rows)
    lines = [" & ".join(("\\textbf{%s}" % c) if p["header"] and k == 0 else c for c in row) + " \\\\\n"
             for k, row in enumerate(rows)]
    d.add("\\par\\noindent{%s\\begin{tabular}{@{}%s@{}}\n%s\\end{tabular}\\par}\\medskip\n"
          % (face, "l" * p["columns"], "".join(lines)))
    d.items += [{"kind": "body", "text": " ".join(row)} for row in rows]
    d.paragraphs(w, iter(p["lengths"]), budget)
    d.last = d.items[-1]["text"]


def contents_prices(rng):
    p = common(rng, sizes=(8, 12))
    p.update(spacing="single", parted="indent", title=rng.randint(1, 3), chapters=rng.randint(3, 6),
             groups=rng.randint(2, 4), price_leader=rng.random() < 0.5, indent=round(rng.uniform(8, 20)))
    return p


def build_contents_prices(d, w, p, budget):
    """A contents in two balanced columns (bold chapters with their page, indented entries with dot
    leaders) over a price list in two columns, in groups under small bold headings."""
    r = w.rng

    def entry(left, right, bold=False, indent=0, leader=False):
        face = "\\textbf{%s}" if bold else "%s"
        d.add("\\noindent %s%s%s%s\\par\n" % ("\\hspace*{%dbp}" % indent if indent else "", face % left,
                                            "\\dotfill " if leader else "\\hfill ", face % right), left + " " + right)

    d.head_title(w.title(p["title"]))
    d.begin_columns(2)
    page = r.randint(1, 5)
    for _ in range(p["chapters"]):
        entry(w.title(r.randint(1, 4)), str(page), bold=True)
        for _ in range(r.randint(2, 4)):
            page += r.randint(1, 9)
            entry(w.title(r.randint(2, 4)), str(page), indent=p["indent"], leader=True)
        page += r.randint(1, 9)
    d.end_columns()
    d.section(w.title(r.randint(1, 3)), numbered=False)
    d.begin_columns(2)
    for _ in range(p["groups"]):
        group = w.title(r.randint(1, 3))
        d.add("\\noindent\\textbf{%s}\\par\\nopagebreak\n" % group, group)
        for _ in range(r.randint(3, 6)):
            entry(w.title(r.randint(1, 4)), "%d.%02d" % (r.randint(1, 480), r.choice((0, 50, 95, 25))),
                  leader=p["price_leader"])
    d.end_columns()
    d.last = d.items[-1]["text"]


def fit_contents_prices(pattern, seed, outdir):
    return 0


PATTERNS = {
    "tex-typewriter-list": (typewriter_list, build_typewriter_list, fit_multicol_table),
    "tex-name-columns": (name_columns, build_name_columns, fit_multicol_table),
    "tex-name-table": (name_table, build_name_table, fit_multicol_table),
    "tex-paper-spanning-figure": (paper, build_paper, fit_paper),
    "tex-lists-at-column-feet": (lists_at_feet, build_lists_at_feet, fit_lists_at_feet),
    "tex-unbalanced-subheading": (unbalanced_subheading, build_unbalanced_subheading, fit_unbalanced_subheading),
    "tex-multicol-mixed-table": (multicol_table, build_multicol_table, fit_multicol_table),
    "tex-contents-over-prices": (contents_prices, build_contents_prices, fit_contents_prices),
}


def make_doc(pattern, seed, flat, budget):
    draw, build, _ = PATTERNS[pattern]
    rng = seeded(pattern, seed)
    p = draw(rng)
    d = Tex(p, flat)
    build(d, NounWords(rng, p["nouns"]), p, budget)
    return d, p


def make(pattern, seed, outdir):
    """Sets the pattern's page and its control as NAME.pdf beside NAME.tex; the text's amount is
    fitted on the columned page and the control takes the same words. Returns both records."""
    budget = PATTERNS[pattern][2](pattern, seed, outdir)
    return [set_page(pattern, seed, flat, budget, outdir) for flat in (False, True)]


def set_page(pattern, seed, flat, budget, outdir):
    d, p = make_doc(pattern, seed, flat, budget)
    name = "%s%s-%d" % (pattern, "-flat" if flat else "", seed)
    tex = d.source()
    with open(os.path.join(outdir, name + ".tex"), "w", encoding="utf-8") as f:
        f.write(tex)
    pdf = os.path.join(outdir, name + ".pdf")
    if not pdflatex(tex, pdf):
        raise RuntimeError("pdflatex failed on " + name)
    pages = boxes(pdf)
    for item in d.items:
        if item["kind"] == "pagetop":
            hit = find(pages, item["text"], last=False)
            if hit is None:
                raise RuntimeError("%s: the spanning figure's caption is not on any page" % name)
            item["page"] = hit[0] + 1
            others = [w[2] for w in pages[hit[0]].words if w[2] < hit[2] - 1]
            if len(others) > 3:
                raise RuntimeError("%s: the spanning figure does not stand at the top of page %d" % (name, hit[0] + 1))
    params = dict(p, budget=budget)
    params.pop("lengths", None)
    return record(name, pattern + ("-flat" if flat else ""), "pdflatex", seed, params, d.items, d.tables)
