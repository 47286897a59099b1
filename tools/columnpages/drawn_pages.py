"""One-column pages that reportlab draws line by line across the page, so that the drawing order
runs across blocks that stand side by side: a letter whose recipient and sender blocks share their
baselines (drawn row by row across the white between them), and a form of four labels over four
values (all labels drawn, then all values). They read block by block, field by field; the control
sets the blocks one under the other.

make(pattern, seed, outdir) writes NAME.pdf for the page and its control and returns the records
that make_column_pages.finish needs."""
import os

from reportlab.lib.utils import simpleSplit
from reportlab.pdfgen import canvas

from make_column_pages import CM, PAGES, Words, register_fonts, rl_font
from producer_kit import address, field_value, record, seeded

FACES = ("Liberation Sans", "Liberation Serif", "Carlito", "DejaVu Sans")


def common(rng):
    return {"font": rng.choice(FACES), "size": rng.choice((9, 9.5, 10, 10.5, 11, 12)),
            "paper": rng.choice(tuple(PAGES)), "margin": round(rng.uniform(1.8, 2.5), 2), "nouns": rng.random() < 0.3}


class Sheet:
    """A page drawn from the top down in one face; items in reading order."""

    def __init__(self, path, p):
        register_fonts()
        self.p = p
        self.width, self.height = (v * CM for v in PAGES[p["paper"]])
        self.margin = p["margin"] * CM
        self.measure = self.width - 2 * self.margin
        self.y = self.height - self.margin
        self.canvas = canvas.Canvas(path, pagesize=(self.width, self.height))
        self.items = []
        self.line = p["size"] * 1.25

    def text(self, x, text, size=None, bold=False, right=False, grey=False):
        c = self.canvas
        c.setFont(rl_font(self.p["font"], bold), size or self.p["size"])
        c.setFillGray(0.35 if grey else 0)
        (c.drawRightString if right else c.drawString)(x, self.y, text)

    def paragraph(self, text, size=None, bold=False):
        size = size or self.p["size"]
        for line in simpleSplit(text, rl_font(self.p["font"], bold), size, self.measure):
            self.y -= size * 1.25
            self.text(self.margin, line, size, bold)
        self.y -= size * 0.6
        self.items.append({"kind": "body", "text": text})

    def gap(self, lines):
        self.y -= self.line * lines

    def save(self):
        self.canvas.showPage()
        self.canvas.save()


def letter(rng):
    p = common(rng)
    p.update(paragraphs=[rng.randint(30, 80) for _ in range(rng.randint(2, 3))], recipient=rng.randint(4, 5),
             sender=rng.randint(4, 5))
    return p


def draw_letter(s, w, p, flat):
    """The recipient's lines at the left and the sender's flush right on the same baselines, each
    row drawn across; then the date, the salutation, paragraphs, the closing."""
    recipient, sender = address(w, p["recipient"]), address(w, p["sender"])
    s.gap(1)
    if flat:
        for t in recipient + [""] + sender:
            s.y -= s.line
            s.text(s.margin, t)
    else:
        for k in range(max(len(recipient), len(sender))):
            s.y -= s.line
            if k < len(recipient):
                s.text(s.margin, recipient[k])
            if k < len(sender):
                s.text(s.width - s.margin, sender[k], right=True)
    s.items += [{"kind": "body", "text": t} for t in recipient + sender]
    s.gap(2)
    s.paragraph("Dear %s," % recipient[0])
    for n in p["paragraphs"]:
        s.paragraph(w.text(n))
    s.paragraph(w.title(2) + ",")
    s.paragraph(sender[0])


def form(rng):
    p = common(rng)
    p.update(title=rng.randint(2, 5), rows=rng.randint(2, 4), paragraphs=[rng.randint(20, 50) for _ in range(2)])
    return p


def draw_form(s, w, p, flat):
    """A title, a paragraph, rows of four fields: the four labels drawn in a row, then the four
    values under them; read label, value, label, value. A paragraph closes the page."""
    s.paragraph(w.title(p["title"]), p["size"] + 6, True)
    s.paragraph(w.text(p["paragraphs"][0]))
    small = p["size"] * 0.75
    for _ in range(p["rows"]):
        fields = [(w.title(w.rng.randint(1, 2), 9), field_value(w)) for _ in range(4)]
        s.gap(0.5)
        if flat:
            for label, value in fields:
                s.y -= s.line
                s.text(s.margin, label, small, grey=True)
                s.y -= s.line
                s.text(s.margin, value)
        else:
            s.y -= s.line
            for k, (label, _) in enumerate(fields):
                s.text(s.margin + k * s.measure / 4, label, small, grey=True)
            s.y -= s.line
            for k, (_, value) in enumerate(fields):
                s.text(s.margin + k * s.measure / 4, value)
        s.items += [{"kind": "body", "text": t} for field in fields for t in field]
        s.gap(0.5)
    s.paragraph(w.text(p["paragraphs"][1]))


def contents(rng):
    p = common(rng)
    p.update(title=rng.randint(1, 3), chapters=rng.randint(3, 6), groups=rng.randint(2, 4),
             price_leader=rng.random() < 0.5, gutter=round(rng.uniform(0.6, 1.2), 2),
             across=rng.random() < 0.5, indent=round(rng.uniform(0.3, 0.7), 2))
    return p


def draw_contents(s, w, p, flat):
    """A contents in two columns (bold chapters with their page, indented entries with dot leaders)
    over a price list in two columns in groups under small bold headings; each list's entries
    fill the left column, then the right, drawn column by column or row by row across both."""
    r = w.rng
    s.paragraph(w.title(p["title"]), p["size"] + 5, True)
    dot = s.canvas.stringWidth(".", rl_font(p["font"]), p["size"])

    def entries_of_contents():
        page, out = r.randint(1, 5), []
        for _ in range(p["chapters"]):
            out.append((w.title(r.randint(1, 4)), str(page), True, 0, False))
            for _ in range(r.randint(2, 4)):
                page += r.randint(1, 9)
                out.append((w.title(r.randint(2, 4)), str(page), False, p["indent"] * CM, True))
            page += r.randint(1, 9)
        return out

    def entries_of_prices():
        out = []
        for _ in range(p["groups"]):
            out.append((w.title(r.randint(1, 3)), "", True, 0, False))
            for _ in range(r.randint(3, 6)):
                out.append((w.title(r.randint(1, 4)), "%d.%02d" % (r.randint(1, 480), r.choice((0, 50, 95, 25))),
                            False, 0, p["price_leader"]))
        return out

    def draw(entries):
        columns = 1 if flat else 2
        width = (s.measure - (columns - 1) * p["gutter"] * CM) / columns
        rows = (len(entries) + columns - 1) // columns
        font = rl_font(p["font"], True)
        for k, (left, right, bold, indent, leader) in enumerate(entries):
            words = left.split()
            while len(words) > 1 and s.canvas.stringWidth(" ".join(words), font, p["size"]) > 0.7 * width - indent:
                words.pop()
            entries[k] = (" ".join(words), right, bold, indent, leader)
        cells = [(k // rows, k % rows, e) for k, e in enumerate(entries)]
        s.items += [{"kind": "body", "text": (e[0] + " " + e[1]).strip()} for e in entries]
        if p["across"]:
            cells.sort(key=lambda c: (c[1], c[0]))
        top = s.y
        font = rl_font(p["font"])
        for column, row, (left, right, bold, indent, leader) in cells:
            s.y = top - (row + 1) * s.line
            x = s.margin + column * (width + p["gutter"] * CM)
            s.text(x + indent, left, bold=bold)
            if right:
                s.text(x + width, right, bold=bold, right=True)
            if leader:
                start = x + indent + s.canvas.stringWidth(left + " ", font, p["size"])
                end = x + width - s.canvas.stringWidth(" " + right, font, p["size"])
                s.text(start, "." * max(0, int((end - start) / dot)))
        s.y = top - rows * s.line - s.line

    draw(entries_of_contents())
    s.paragraph(w.title(r.randint(1, 3)), p["size"] + 2, True)
    draw(entries_of_prices())


PATTERNS = {
    "drawn-letter-blocks": (letter, draw_letter),
    "drawn-form-labels": (form, draw_form),
    "drawn-contents-over-prices": (contents, draw_contents),
}


def make(pattern, seed, outdir):
    out = []
    for flat in (False, True):
        draw, build = PATTERNS[pattern]
        rng = seeded(pattern, seed)
        p = draw(rng)
        name = "%s%s-%d" % (pattern, "-flat" if flat else "", seed)
        s = Sheet(os.path.join(outdir, name + ".pdf"), p)
        build(s, Words(rng, p["nouns"]), p, flat)
        s.save()
        out.append(record(name, pattern + ("-flat" if flat else ""), "reportlab", seed, p, s.items))
    return out
