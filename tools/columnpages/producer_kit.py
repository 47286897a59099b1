"""What the producers beside LibreOffice and reportlab share: words with capitalised nouns, where a
made PDF put a word, a search for the amount of text that puts a word where a pattern wants it, and
the record that make_column_pages.finish turns into NAME.words and NAME.json."""
import random
import re
import subprocess
import zlib

from make_column_pages import Words

BOX = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>')
PAGE = re.compile(r'<page width="([\d.]+)" height="([\d.]+)">')


def seeded(pattern, seed):
    return random.Random(seed ^ zlib.crc32(pattern.encode()))


def NounWords(rng, nouns=False):
    """Words whose running text capitalises a share of its nouns when nouns is set."""
    return Words(rng, nouns)


def words_of(text, count):
    """The first count words of text as a sentence (full stop at the end)."""
    return " ".join(text.split()[:count]).rstrip(",.") + "."


class Page:
    def __init__(self, width, height, words):
        self.width, self.height, self.words = width, height, words


def boxes(pdf):
    """Each page's size and its words as (text, x0, y0, x1, y1), y down from the top, as pdftotext
    finds them."""
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True).stdout
    pages = []
    for chunk in out.split("<page ")[1:]:
        size = PAGE.match("<page " + chunk)
        words = [(t, float(a), float(b), float(c), float(d)) for a, b, c, d, t in BOX.findall(chunk)]
        pages.append(Page(float(size.group(1)), float(size.group(2)), words))
    return pages


def find(pages, text, last=True):
    """(page index, x0, y0, x1, y1) of the last (or first) word of the first place where the last
    (or first) three words of text stand in a row; None when they stand nowhere."""
    tokens = text.split()
    tokens = tokens[-3:] if last else tokens[:3]
    for k, page in enumerate(pages):
        words = [w[0] for w in page.words]
        for i in range(len(words) - len(tokens) + 1):
            if words[i:i + len(tokens)] == tokens:
                hit = page.words[i + len(tokens) - 1 if last else i]
                return (k,) + hit[1:]
    # Cells of a table row may be read in another order: the word alone, where it stands once.
    token = tokens[-1] if last else tokens[0]
    hits = [(k,) + w[1:] for k, page in enumerate(pages) for w in page.words if w[0] == token]
    return hits[0] if len(hits) == 1 else None


def page_count(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    found = re.search(r"^Pages:\s+(\d+)", out, re.M)
    return int(found.group(1)) if found else 0


def largest(lo, hi, good):
    """The largest n in lo..hi for which good(n) holds, good being true up to a point and false after
    it; lo when none is."""
    if good(hi):
        return hi
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if good(mid):
            lo = mid
        else:
            hi = mid
    return lo


def record(name, pattern, producer, seed, params, items, tables=(), header=None, footer=None):
    """What make_column_pages.finish needs: items are {"kind": "body", "text": ...} in reading order,
    or {"kind": "pagetop", "page": n, "text": ...} for a caption read first on page n."""
    return {"name": name, "pattern": pattern, "producer": producer, "seed": seed, "params": params,
            "items": items, "tables": list(tables), "header": header, "footer": footer}


def mixed_rows(w, columns, rows):
    """A header row and rows whose columns each mix words and figures (a name above a figure)."""
    r = w.rng
    out = [[w.cell(r.randint(1, 2)) for _ in range(columns)]]
    for _ in range(rows):
        out.append([w.cell(r.randint(1, 2) if k == 0 else 1) if k == 0 or r.random() < 0.45 else w.figure()
                    for k in range(columns)])
    return out


def address(w, lines):
    """A postal address of up to five lines: name, firm, street, town, country."""
    r = w.rng
    out = [r.choice(("Ms", "Mr", "Dr")) + " " + w.fresh(8).capitalize() + " " + w.fresh(8).capitalize()]
    out.append(w.fresh(9).capitalize() + " " + w.fresh(6).capitalize())
    out.append(w.fresh(9).capitalize() + " " + str(r.randint(2, 180)))
    out.append(str(r.randint(10000, 99999)) + " " + w.fresh(9).capitalize())
    out.append(w.fresh(9).capitalize())
    return out[:lines]


def field_value(w):
    """What a form's field holds: a date, a figure or a name."""
    r = w.rng
    kind = r.random()
    if kind < 0.3:
        return "%02d.%02d.%d" % (r.randint(1, 28), r.randint(1, 12), r.randint(1950, 2030))
    if kind < 0.5:
        return w.figure()
    return w.title(r.randint(1, 2), 9)
