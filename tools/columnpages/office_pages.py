"""More column pages set by LibreOffice, in the patterns of make_column_pages.py (draw, build, pages):
columns in 1.5 and double line spacing, a section whose last lines stand in short columns at the
next page's top, an unbalanced page with a bold subheading at half height, a table mixing words and
figures within its columns under a section whose left column ends short, a contents with indented
entries over a price list in groups, and one-column pages with blocks side by side (a letter's
address blocks, a form of labels over values). make_column_pages.py sets them as its own."""
from xml.sax.saxutils import escape

from make_column_pages import CM, PAGES, column_width, common, contents_and_prices, fitting
from producer_kit import address, field_value, mixed_rows


def spaced(rng, sizes=(6, 14)):
    p = common(rng, sizes=sizes)
    p.update(spacing=rng.choice(("single", "1.5", "double", "double")), parted=rng.choice(("space", "indent")),
             nouns=rng.random() < 0.3)
    return p


def spaced_columns(rng):
    p = spaced(rng)
    p.update(justify=True, columns=rng.choice((2, 2, 3)) if p["size"] <= 10 else 2, head_words=rng.randint(1, 4),
             intro=rng.randint(20, 50), first=[rng.randint(30, 80) for _ in range(rng.randint(2, 4))],
             second=[rng.randint(30, 80) for _ in range(rng.randint(2, 4))])
    return p


def build_spaced_columns(d, w, p):
    """A heading and a lead across, two sections in columns (balanced: the tail of a paragraph may
    open a column level with the lines of the one before) under a subheading each."""
    r = w.rng
    d.para(w.title(p["head_words"]), d.heading_style(1))
    d.para(w.text(d.n(p["intro"])))
    for counts in (p["first"], p["second"]):
        d.para(w.title(r.randint(1, 4)), d.heading_style(2))
        d.section(lambda: [d.para(w.text(d.n(n))) for n in counts], p["columns"], p["gutter"], p["rule"])


def spaced_long_columns(rng):
    p = spaced(rng, sizes=(7, 12))
    p.update(justify=True, columns=rng.choice((2, 3, 3)) if p["size"] <= 10 else 2, head_words=rng.randint(1, 4),
             lengths=[rng.randint(30, 90) for _ in range(80)], tail=round(rng.uniform(0.08, 0.2), 2),
             closing=rng.randint(20, 50))
    return p


def build_spaced_long_columns(d, w, p):
    """A section in columns that fills the first page and ends in short balanced columns at the
    top of the second, then a paragraph across."""
    d.para(w.title(p["head_words"]), d.heading_style(1))
    target = p["columns"] * (d.height - d.estimate()) + p["columns"] * d.height * p["tail"]
    lengths = iter(p["lengths"])
    count = p.get("paragraphs")

    def columns():
        n = 0
        for length in lengths:
            if (sum(d.stack[-1][0]) >= target) if count is None else n >= count:
                break
            d.para(w.text(length))
            n += 1
        p["paragraphs"] = n
    d.section(columns, p["columns"], p["gutter"], p["rule"])
    d.para(w.text(p["closing"]))


def unbalanced_subheading(rng):
    p = spaced(rng, sizes=(7, 12))
    p.update(head_words=rng.randint(1, 4), lengths=[rng.randint(30, 90) for _ in range(60)],
             sub_words=rng.randint(1, 3), half=round(rng.uniform(0.42, 0.55), 2), end=round(rng.uniform(0.15, 0.3), 2))
    return p


def build_unbalanced_subheading(d, w, p):
    """Two columns not balanced: the left one full with a bold subheading at about half its
    height, the right one ending above the subheading's level."""
    d.para(w.title(p["head_words"]), d.heading_style(1))
    column = d.height - d.estimate() - p["size"] * 2
    lengths = iter(p["lengths"])
    line = p["size"] * 1.2

    plan = p.setdefault("plan", [[], []])
    replay = bool(plan[0])

    def run(target, part):
        """Paragraphs to target points down the columns, the last one cut to end there; the
        control replays the columned page's paragraphs."""
        for k in range(len(plan[part]) if replay else 10 ** 6):
            if not replay and d.stack[-1][0][-1] >= target - line:
                break
            length = next(lengths, None)
            if length is None:
                break
            words = w.text(length).split()
            if replay:
                words = words[:plan[part][k]]
            else:
                room = target - d.stack[-1][0][-1]
                while len(words) > 6 and d.lines(" ".join(words), d.body_style()) * line > room:
                    words = words[:-3]
                plan[part].append(len(words))
            d.para(" ".join(words).rstrip(",.") + ".")

    def columns():
        run(column * p["half"], 0)
        d.para(w.title(p["sub_words"]), d.style("Sub", 0, bold=True, keep=True, above=p["size"] * 0.8,
                                                below=p["size"] * 0.3, align="start"))
        run(column * (1 + p["end"]), 1)
    d.section(columns, 2, p["gutter"], p["rule"], balance=False)


def mixed_table(rng):
    p = common(rng)
    p.update(left=[rng.randint(20, 45) for _ in range(rng.randint(1, 2))],
             right=[rng.randint(40, 75) for _ in range(rng.randint(2, 3))], head_words=rng.randint(1, 4),
             columns=rng.randint(3, 4), rows=rng.randint(3, 8), closing=rng.randint(20, 50), nouns=rng.random() < 0.3)
    return p


def build_mixed_table(d, w, p):
    """Two columns whose left one ends short, a subheading, and a table without rules whose columns
    mix words and figures (a name above a figure)."""
    def columns():
        for n in p["left"]:
            d.para(w.text(d.n(n)))
        for i, n in enumerate(p["right"]):
            d.para(w.text(d.n(n)), brk=i == 0)
    d.section(columns, 2, p["gutter"], p["rule"])
    d.para(w.title(p["head_words"]), d.heading_style(2))
    d.table(mixed_rows(w, p["columns"], p["rows"]), {"ruling": "none", "numeric": [False] * p["columns"]})
    d.para(w.text(d.n(p["closing"])))


def contents_groups(rng):
    p = contents_and_prices(rng)
    p.update(chapters=rng.randint(3, 6), groups=rng.randint(2, 4))
    return p


def build_contents_groups(d, w, p):
    """A contents in two columns (bold chapters, indented entries with dot leaders) over a price
    list in two columns, in groups under small headings."""
    r = w.rng
    width = column_width(p, 2) * 0.6
    d.para(w.title(p["head_words"]), d.heading_style(1))

    def entry(count, bold=False):
        return fitting(w.title(count).split(), p["font"], p["size"], width, bold)

    def contents():
        page = r.randint(1, 5)
        for _ in range(p["chapters"]):
            d.tabbed(entry(r.randint(1, 4), True), str(page), False, bold=True)
            for _ in range(r.randint(2, 4)):
                page += r.randint(1, 9)
                d.tabbed(entry(r.randint(2, 5)), str(page), True, indent=0.5)
            page += r.randint(1, 9)
    d.section(contents, 2, p["gutter"], p["rule"])
    d.para(w.title(p["price_words"]), d.heading_style(1))

    def prices():
        small = d.style("Group", 0, bold=True, keep=True, above=p["size"] * 0.5, below=p["size"] * 0.2, align="start")
        for _ in range(p["groups"]):
            d.para(w.title(r.randint(1, 3)), small)
            for _ in range(r.randint(3, 6)):
                price = "%d.%02d" % (r.randint(1, 480), r.choice((0, 50, 95, 25)))
                d.tabbed(entry(r.randint(1, 4)), price, p["price_leader"])
    d.section(prices, 2, p["gutter"], p["rule"])


def blocks_table(d, name, cells, widths):
    """A table without rules of one row: cells is a list of (paragraph texts, paragraph styles),
    widths in points; read cell by cell."""
    d.styles[name] = ('<style:style style:name="%s" style:family="table"><style:table-properties style:width="%.2fcm" '
                      'table:align="left"/></style:style>' % (name, sum(widths) / CM), None, 0, False, False, 0)
    for k, width in enumerate(widths):
        d.styles["%sC%d" % (name, k)] = (
            '<style:style style:name="%sC%d" style:family="table-column"><style:table-column-properties '
            'style:column-width="%.2fcm"/></style:style>' % (name, k, width / CM), None, 0, False, False, 0)
    d.styles[name + "Cell"] = ('<style:style style:name="%sCell" style:family="table-cell"><style:table-cell-properties '
                               'fo:padding="0cm" fo:border="none"/></style:style>' % name, None, 0, False, False, 0)
    xml = ['<table:table table:name="%s" table:style-name="%s">' % (name, name)]
    xml += ['<table:table-column table:style-name="%sC%d"/>' % (name, k) for k in range(len(widths))]
    xml.append("<table:table-row>")
    tallest = 0.0
    for texts, styles in cells:
        xml.append('<table:table-cell table:style-name="%sCell" office:value-type="string">%s</table:table-cell>' % (
            name, "".join('<text:p text:style-name="%s">%s</text:p>' % (s, escape(t)) for t, s in zip(texts, styles))
            or "<text:p/>"))
        d.items += [{"kind": "body", "text": t} for t in texts]
        tallest = max(tallest, sum(d.styles[s][2] * 1.2 + d.styles[s][5] for s in styles))
    xml.append("</table:table-row></table:table>")
    d.body.append("".join(xml))
    d.grow(tallest + d.p["size"])


def letter_blocks(rng):
    p = common(rng, sizes=(9, 12))
    p.update(paragraphs=[rng.randint(30, 80) for _ in range(rng.randint(2, 4))], date=rng.random() < 0.7,
             nouns=rng.random() < 0.3)
    return p


def build_letter_blocks(d, w, p):
    """A letter: the recipient's five lines at the left (about 80 points wide) and the sender's,
    set flush right, on the same baselines with wide white between; then the date, the
    salutation, paragraphs and the closing."""
    r = w.rng
    recipient, sender = address(w, 5), address(w, 5)
    line = d.style("Address", 0, below=0, align="start")
    right = d.style("AddressRight", 0, below=0, align="end")
    if d.flat:
        for t in recipient:
            d.para(t, line)
        d.para("", line)
        for t in sender:
            d.para(t, line)
    else:
        measure = (PAGES[p["paper"]][0] - 2 * p["margin"]) * CM
        blocks_table(d, "Blocks", [(recipient, [line] * 5), ([], []), (sender, [right] * 5)],
                     [measure * 0.3, measure * 0.35, measure * 0.35])
    if p["date"]:
        d.para("%d %s %d" % (r.randint(1, 28), w.fresh(8).capitalize(), r.randint(1990, 2030)),
               d.style("Date", 0, align="end", above=p["size"] * 2, below=p["size"] * 1.5))
    d.para("Dear " + recipient[0] + ",", d.style("Salutation", 0, align="start", above=p["size"] * 1.5))
    for n in p["paragraphs"]:
        d.para(w.text(d.n(n)))
    d.para(w.title(2) + ",", d.style("Closing", 0, align="start", above=p["size"]))
    d.para(sender[0], d.style("Closing", 0, align="start", above=p["size"]))


def form_labels(rng):
    p = common(rng, sizes=(8, 12))
    p.update(title=rng.randint(2, 5), rows=rng.randint(2, 4), paragraphs=[rng.randint(20, 60) for _ in range(3)],
             nouns=rng.random() < 0.3)
    return p


def build_form_labels(d, w, p):
    """A form: a title, a paragraph, rows of four fields, each a small label over its value (read
    label, value, label, value), a paragraph between the rows and one after them."""
    d.para(w.title(p["title"]), d.heading_style(1))
    d.para(w.text(d.n(p["paragraphs"][0])))
    label = d.style("Label", -2, below=0, align="start")
    value = d.style("Value", 0, below=p["size"] * 0.6, align="start")
    measure = (PAGES[p["paper"]][0] - 2 * p["margin"]) * CM
    for k in range(p["rows"]):
        fields = [(w.title(w.rng.randint(1, 2), 9), field_value(w)) for _ in range(4)]
        if d.flat:
            for a, b in fields:
                d.para(a, label)
                d.para(b, value)
        else:
            blocks_table(d, "Fields%d" % k, [([a, b], [label, value]) for a, b in fields], [measure / 4] * 4)
        if k == p["rows"] // 2:
            d.para(w.text(d.n(p["paragraphs"][1])))
    d.para(w.text(d.n(p["paragraphs"][2])))


PATTERNS = {
    "spaced-columns": (spaced_columns, build_spaced_columns, 1),
    "spaced-long-columns": (spaced_long_columns, build_spaced_long_columns, 2),
    "unbalanced-subheading": (unbalanced_subheading, build_unbalanced_subheading, 2),
    "mixed-table-under-columns": (mixed_table, build_mixed_table, 1),
    "contents-groups-over-prices": (contents_groups, build_contents_groups, 1),
    "letter-blocks": (letter_blocks, build_letter_blocks, 1),
    "form-labels": (form_labels, build_form_labels, 1),
}
