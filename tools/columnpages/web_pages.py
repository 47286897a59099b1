"""Column pages that Chromium prints from HTML: CSS columns, a CSS grid with the main text in two
thirds beside a bordered grey sidebar, a letter whose recipient and sender blocks stand side by side,
a form of labels over values, and CSS columns in one and a half or double spacing (two sections
balanced under subheadings; a section that fills a page and ends in short columns atop the next).
Each has a control set in one column.

make(pattern, seed, outdir) writes NAME.html and NAME.pdf for the page and its control and returns
the records that make_column_pages.finish needs."""
import os
import shutil
import subprocess
import tempfile
from xml.sax.saxutils import escape

from producer_kit import NounWords, address, field_value, largest, mixed_rows, page_count, record, seeded

FACES = ("Liberation Serif", "Liberation Sans", "DejaVu Sans", "DejaVu Serif", "Carlito", "Caladea",
         "Latin Modern Roman")
SPACINGS = {"single": 1.2, "1.5": 1.5, "double": 2.0}
SCALES = (1.0, 0.85, 0.72, 0.6, 0.5, 0.42, 0.35, 0.28)


def common(rng, sizes=(6, 14)):
    return {"face": rng.choice(FACES), "size": rng.choice([s / 2 for s in range(sizes[0] * 2, sizes[1] * 2 + 1)]),
            "paper": rng.choice(("A4", "Letter")), "margin": round(rng.uniform(1.2, 2.5), 1),
            "gutter": round(rng.uniform(10, 30)), "spacing": rng.choice(("single", "single", "1.5", "double")),
            "parted": rng.choice(("indent", "space")), "justify": rng.random() < 0.5, "nouns": rng.random() < 0.3,
            "rule": rng.random() < 0.3}


class Html:
    """An HTML page built in reading order, with the items of NAME.words; flat drops the columns."""

    def __init__(self, p, flat, scale):
        self.p, self.flat, self.scale = p, flat, scale
        self.parts, self.items, self.tables = [], [], []

    def n(self, count):
        return max(6, int(round(count * self.scale)))

    def some(self, things):
        """The head of a list of paragraphs or sections, shorter once the words have shrunk a lot."""
        return things[:max(1, int(round(len(things) * min(1.0, self.scale * 1.8))))]

    def add(self, markup, *texts):
        self.parts.append(markup)
        self.items += [{"kind": "body", "text": t} for t in texts]

    def para(self, text, cls=""):
        self.add('<p%s>%s</p>' % (' class="%s"' % cls if cls else "", escape(text)), text)

    def heading(self, level, text):
        self.add("<h%d>%s</h%d>" % (level, escape(text), level), text)

    def listing(self, texts, numbered):
        tag = "ol" if numbered else "ul"
        self.add("<%s>%s</%s>" % (tag, "".join("<li>%s</li>" % escape(t) for t in texts), tag),
                 *[("%d. " % (i + 1) if numbered else "\u2022 ") + t for i, t in enumerate(texts)])

    def table(self, rows, ruled):
        self.tables.append(rows)
        cells = "".join("<tr>%s</tr>" % "".join(("<th>%s</th>" if r == 0 else "<td>%s</td>") % escape(c) for c in row)
                        for r, row in enumerate(rows))
        self.add('<table class="%s">%s</table>' % ("ruled" if ruled else "plain", cells),
                 *[" ".join(c for c in row if c) for row in rows])

    def page(self, style):
        p = self.p
        size = {"A4": "210mm 297mm", "Letter": "8.5in 11in"}[p["paper"]]
        parted = ("p { margin: 0; } p + p { text-indent: 1.5em; }" if p["parted"] == "indent" else
                  "p { margin: 0 0 0.6em 0; }")
        return ('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><style>\n@page { size: %s; margin: %.1fcm; }\n'
                'body { margin: 0; font-family: "%s"; font-size: %.1fpt; line-height: %.2f; text-align: %s; '
                'hyphens: none; }\nh1 { font-size: 1.8em; margin: 0 0 0.5em 0; line-height: 1.2; text-align: left; }\n'
                'h2 { font-size: 1.25em; margin: 0.8em 0 0.3em 0; line-height: 1.2; text-align: left; '
                'break-after: avoid; }\nh3 { font-size: 1.05em; margin: 0 0 0.3em 0; text-align: left; }\n'
                '%s\nul, ol { margin: 0.3em 0 0.6em 0; padding-left: 1.6em; text-align: left; }\n'
                'ul { list-style-type: "\\2022  "; }\n'
                'table { border-collapse: collapse; margin: 0.6em 0; width: 100%%; text-align: left; }\n'
                'th, td { padding: 2pt 6pt 2pt 0; vertical-align: top; }\n'
                'table.ruled { border-top: 1pt solid black; border-bottom: 1pt solid black; }\n'
                'table.ruled th { border-bottom: 0.5pt solid black; }\n%s\n</style></head><body>\n%s\n</body></html>\n'
                % (size, p["margin"], p["face"], p["size"], SPACINGS[p["spacing"]],
                   "justify" if p["justify"] else "left", parted, style, "\n".join(self.parts)))


def chromium(html, pdf):
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "page.html")
        with open(source, "w", encoding="utf-8") as f:
            f.write(html)
        out = os.path.join(work, "page.pdf")
        subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" +
                        os.path.join(work, "profile"), "--print-to-pdf=" + out, "--no-pdf-header-footer",
                        "file://" + source], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        if not os.path.exists(out):
            raise RuntimeError("chromium printed no PDF")
        shutil.copy(out, pdf)


# ---------------------------------------------------------------- patterns

def css_columns(rng):
    p = common(rng)
    p.update(columns=rng.choice((2, 2, 3)) if p["size"] <= 11 else 2, title=rng.randint(2, 6),
             lead=rng.randint(25, 60), sections=[[rng.randint(30, 90) for _ in range(rng.randint(2, 4))]
                                                 for _ in range(rng.randint(2, 4))],
             lists=rng.random() < 0.5, table=rng.random() < 0.5, rows=rng.randint(3, 7),
             table_columns=rng.randint(3, 4), ruled=rng.random() < 0.5, pages=1)
    return p


def build_css_columns(d, w, p):
    """A title and a lead across, sections in CSS columns (a list now and then), a table whose
    columns mix words and figures under them."""
    r = w.rng
    d.heading(1, w.title(p["title"]))
    d.para(w.text(d.n(p["lead"])), "lead")
    d.parts.append('<div class="columns">')
    for k, section in enumerate(d.some(p["sections"])):
        d.heading(2, w.title(r.randint(1, 4)))
        for i, n in enumerate(d.some(section)):
            d.para(w.text(d.n(n)))
            if p["lists"] and i == 0 and k % 2 == 1:
                d.listing([w.text(r.randint(5, 16)) for _ in range(r.randint(2, 4))], k % 4 == 3)
    d.parts.append("</div>")
    if p["table"]:
        d.heading(2, w.title(r.randint(1, 3)))
        d.table(mixed_rows(w, p["table_columns"], p["rows"]), p["ruled"])
    rule = "column-rule: 0.5pt solid #555;" if p["rule"] else ""
    return ".columns { %s }\n.lead { font-size: 1.1em; margin-bottom: 0.6em; }" % (
        "" if d.flat else "columns: %d; column-gap: %dpt; %s" % (p["columns"], p["gutter"], rule))


def grid_sidebar(rng):
    p = common(rng, sizes=(7, 13))
    p.update(title=rng.randint(2, 6), lead=[rng.randint(25, 60) for _ in range(rng.randint(1, 2))],
             sections=[[rng.randint(30, 90) for _ in range(rng.randint(2, 4))] for _ in range(rng.randint(2, 3))],
             side_head=rng.randint(1, 3), side=(rng.randint(15, 35), rng.randint(10, 25)), items=3,
             grey=rng.choice(("#e6e6e6", "#eeeeee", "#dddddd")), pages=1,
             side_size=rng.choice((1.0, 1.0, 0.92, 0.85)), side_top=rng.choice((0, 0.8)), padding=rng.choice((4, 8, 12)))
    return p


def build_grid_sidebar(d, w, p):
    """Main text in the left two thirds (a lead, then subheadings and paragraphs), a bordered grey
    sidebar in the right third from the first subheading down (heading, paragraph, three-item
    list, paragraph): read after the main text."""
    r = w.rng
    d.heading(1, w.title(p["title"]))
    d.parts.append('<div class="grid"><div class="lead">')
    for n in p["lead"]:
        d.para(w.text(d.n(n)))
    d.parts.append('</div><div class="main">')
    for section in d.some(p["sections"]):
        d.heading(2, w.title(r.randint(1, 4)))
        for n in d.some(section):
            d.para(w.text(d.n(n)))
    d.parts.append('</div><aside>')
    d.heading(3, w.title(p["side_head"]))
    d.para(w.text(p["side"][0]))
    d.listing([w.text(r.randint(3, 8)) for _ in range(p["items"])], False)
    d.para(w.text(p["side"][1]))
    d.parts.append("</aside></div>")
    # The sidebar's text in the main text's size half the time: its baselines then fall in line
    # with those of the main text beside it.
    aside = "aside { border: 1pt solid #777; background: %s; padding: %dpt; font-size: %.2fem; }" % (
        p["grey"], p["padding"], p["side_size"])
    if d.flat:
        return aside
    return (".grid { display: grid; grid-template-columns: 2fr 1fr; column-gap: %dpt; }\n"
            ".lead { grid-column: 1; grid-row: 1; }\n.main { grid-column: 1; grid-row: 2; }\n"
            "%s\naside { grid-column: 2; grid-row: 2; align-self: start; margin-top: %.1fem; }" % (
                p["gutter"], aside, p["side_top"]))


def letter_blocks(rng):
    p = common(rng, sizes=(9, 12))
    p.update(paragraphs=[rng.randint(30, 80) for _ in range(rng.randint(2, 4))], recipient=5, sender=5,
             spacing="single", date=rng.random() < 0.7, pages=1)
    return p


def build_letter_blocks(d, w, p):
    """A letter: the recipient's block at the left and the sender's, set flush right, on the same
    baselines with wide white between; then the date, the salutation, paragraphs, the closing."""
    r = w.rng
    recipient, sender = address(w, p["recipient"]), address(w, p["sender"])
    d.parts.append('<div class="blocks"><div class="to">%s</div><div class="from">%s</div></div>'
                   % ("<br>".join(map(escape, recipient)), "<br>".join(map(escape, sender))))
    d.items += [{"kind": "body", "text": t} for t in recipient + sender]
    if p["date"]:
        d.para("%d %s %d" % (r.randint(1, 28), w.fresh(8).capitalize(), r.randint(1990, 2030)), "date")
    d.para("Dear " + recipient[0] + ",")
    for n in d.some(p["paragraphs"]):
        d.para(w.text(d.n(n)))
    d.para(w.title(2) + ",", "closing")
    d.para(sender[0], "closing")
    style = ".to, .from { text-align: left; line-height: 1.25; }\n.date { text-align: right; margin: 2em 0 1.5em 0; }\n" \
            ".closing { margin-top: 1.2em; text-indent: 0; }\n.blocks { margin-bottom: 2em; }"
    if not d.flat:
        style += "\n.blocks { display: flex; justify-content: space-between; }\n.from { text-align: right; }"
    else:
        style += "\n.from { margin-top: 1em; }"
    return style


def form_labels(rng):
    p = common(rng, sizes=(8, 12))
    p.update(title=rng.randint(2, 5), rows=rng.randint(2, 4), paragraphs=[rng.randint(20, 60) for _ in range(3)],
             ruled=rng.random() < 0.5, pages=1)
    return p


def build_form_labels(d, w, p):
    """A form: a title, a paragraph, rows of four fields, each a small label over its value (read
    label, value, label, value), paragraphs between the rows."""
    d.heading(1, w.title(p["title"]))
    d.para(w.text(d.n(p["paragraphs"][0])))
    for k in range(p["rows"]):
        fields = [(w.title(w.rng.randint(1, 2), 9), field_value(w)) for _ in range(4)]
        d.parts.append('<div class="fields">%s</div>' % "".join(
            '<div class="field"><div class="label">%s</div><div class="value">%s</div></div>'
            % (escape(a), escape(b)) for a, b in fields))
        d.items += [{"kind": "body", "text": t} for field in fields for t in field]
        if k == p["rows"] // 2:
            d.para(w.text(d.n(p["paragraphs"][1])))
    d.para(w.text(d.n(p["paragraphs"][2])))
    rule = "border-bottom: 0.5pt solid #444;" if p["ruled"] else ""
    style = (".field { margin: 0.5em 0; }\n.label { font-size: 0.75em; color: #555; }\n.value { %s padding-bottom: 2pt; }"
             % rule)
    if not d.flat:
        style += "\n.fields { display: grid; grid-template-columns: repeat(4, 1fr); column-gap: 14pt; margin: 0.8em 0; }"
    return style


def contents_prices(rng):
    p = common(rng, sizes=(7, 12))
    p.update(title=rng.randint(1, 3), chapters=rng.randint(3, 6), groups=rng.randint(2, 4),
             price_leader=rng.random() < 0.5, rule=rng.random() < 0.3, spacing="single", pages=1)
    return p


def build_contents_prices(d, w, p):
    """A contents in two CSS columns (bold chapters with their page, indented entries with dot
    leaders) over a price list in two columns, in groups under small headings."""
    r = w.rng

    def entry(left, right, cls):
        d.add('<div class="e %s"><span>%s</span><span class="fill"></span><span>%s</span></div>'
              % (cls, escape(left), escape(right)), left + " " + right)

    d.heading(1, w.title(p["title"]))
    d.parts.append('<div class="columns">')
    page = r.randint(1, 5)
    for _ in range(p["chapters"]):
        entry(w.title(r.randint(1, 4)), str(page), "chapter")
        for _ in range(r.randint(2, 4)):
            page += r.randint(1, 9)
            entry(w.title(r.randint(2, 4)), str(page), "section")
        page += r.randint(1, 9)
    d.parts.append("</div>")
    d.heading(2, w.title(r.randint(1, 3)))
    d.parts.append('<div class="columns">')
    for _ in range(p["groups"]):
        d.add('<h3 class="group">%s</h3>' % escape(title := w.title(r.randint(1, 3))), title)
        for _ in range(r.randint(3, 6)):
            entry(w.title(r.randint(1, 4)), "%d.%02d" % (r.randint(1, 480), r.choice((0, 50, 95, 25))),
                  "price lead" if p["price_leader"] else "price")
    d.parts.append("</div>")
    rule = "column-rule: 0.5pt solid #555;" if p["rule"] else ""
    style = (".e { display: flex; text-align: left; break-inside: avoid; }\n.fill { flex: 1; }\n"
             ".section .fill, .lead .fill { border-bottom: 1pt dotted #333; margin: 0 2pt 0.3em 2pt; }\n"
             ".chapter { font-weight: bold; margin-top: 0.2em; }\n.section { padding-left: 1.2em; }\n"
             ".group { margin: 0.5em 0 0.2em 0; break-after: avoid; }")
    if not d.flat:
        style += "\n.columns { columns: 2; column-gap: %dpt; %s }" % (p["gutter"], rule)
    return style


def spaced_columns(rng):
    p = common(rng)
    p.update(spacing=rng.choice(("1.5", "double", "double")), justify=rng.random() < 0.8,
             columns=rng.choice((2, 3)) if p["size"] <= 12 else 2, title=rng.randint(1, 4), lead=rng.randint(20, 50),
             sections=[[rng.randint(30, 80) for _ in range(rng.randint(2, 4))] for _ in range(2)], pages=1)
    return p


def build_spaced_columns(d, w, p):
    """A title and a lead across, two sections in columns of their own under a subheading each:
    balanced, so the tail of a paragraph may open a column level with the lines of the one before."""
    r = w.rng
    d.heading(1, w.title(p["title"]))
    d.para(w.text(d.n(p["lead"])))
    for section in p["sections"]:
        d.heading(2, w.title(r.randint(1, 4)))
        d.parts.append('<div class="columns">')
        for n in d.some(section):
            d.para(w.text(d.n(n)))
        d.parts.append("</div>")
    return spaced_style(d, p)


def spaced_long_columns(rng):
    p = common(rng, sizes=(7, 12))
    p.update(spacing=rng.choice(("1.5", "double", "double")), justify=rng.random() < 0.8,
             columns=rng.choice((2, 3, 3)) if p["size"] <= 10 else 2, title=rng.randint(1, 4),
             lengths=[rng.randint(30, 90) for _ in range(80)], tail=rng.randint(1, 3), closing=rng.randint(20, 50),
             pages=2)
    return p


def build_spaced_long_columns(d, w, p):
    """A section in columns that fills the first page and ends in short balanced columns at the top
    of the second, then a paragraph across."""
    d.heading(1, w.title(p["title"]))
    d.parts.append('<div class="columns">')
    for n in p["lengths"][:p.get("paragraphs", 0)]:
        d.para(w.text(n))
    d.parts.append("</div>")
    d.para(w.text(p["closing"]))
    return spaced_style(d, p)


def spaced_style(d, p):
    rule = "column-rule: 0.5pt solid #555;" if p["rule"] else ""
    return "" if d.flat else ".columns { columns: %d; column-gap: %dpt; %s }" % (p["columns"], p["gutter"], rule)


PATTERNS = {
    "web-css-columns": (css_columns, build_css_columns),
    "web-grid-sidebar": (grid_sidebar, build_grid_sidebar),
    "web-letter-blocks": (letter_blocks, build_letter_blocks),
    "web-form-labels": (form_labels, build_form_labels),
    "web-contents-over-prices": (contents_prices, build_contents_prices),
    "web-spaced-columns": (spaced_columns, build_spaced_columns),
    "web-spaced-long-columns": (spaced_long_columns, build_spaced_long_columns),
}


def make_page(pattern, seed, flat, scale, drawn=None):
    draw, build = PATTERNS[pattern]
    rng = seeded(pattern, seed)
    p = dict(draw(rng), **(drawn or {}))
    d = Html(p, flat, scale)
    style = build(d, NounWords(rng, p["nouns"]), p)
    return d, p, d.page(style)


def make(pattern, seed, outdir):
    """Prints the pattern's page and its control; the words shrink until the columned page keeps to
    its page count, and the control takes the same words. A section that runs onto the next page
    takes as many paragraphs as fill the first page and its tail's few more."""
    drawn = {}
    with tempfile.TemporaryDirectory() as work:
        def pages(scale, more):
            html = make_page(pattern, seed, False, scale, dict(drawn, **more))[2]
            trial = os.path.join(work, "x.pdf")
            chromium(html, trial)
            return page_count(trial)

        p = make_page(pattern, seed, False, 1.0)[1]
        if "tail" in p:
            fill = largest(1, len(p["lengths"]) - p["tail"], lambda n: pages(1.0, {"paragraphs": n}) <= 1)
            drawn["paragraphs"] = fill + p["tail"]
        for scale in SCALES:
            if pages(scale, {}) <= p["pages"]:
                break
        else:
            raise RuntimeError("the page does not fit")
    out = []
    for flat in (False, True):
        d, p, html = make_page(pattern, seed, flat, scale, drawn)
        name = "%s%s-%d" % (pattern, "-flat" if flat else "", seed)
        with open(os.path.join(outdir, name + ".html"), "w", encoding="utf-8") as f:
            f.write(html)
        chromium(html, os.path.join(outdir, name + ".pdf"))
        params = dict(p, scale=scale)
        out.append(record(name, pattern + ("-flat" if flat else ""), "chromium", seed, params, d.items, d.tables))
    return out
