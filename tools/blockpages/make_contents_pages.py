#!/usr/bin/python3
"""Makes LibreOffice pages of a two-column table of contents (bold entries with their page, indented
entries with dot leaders) over a two-column price list in groups under small headings, and their
controls, with make_column_pages.py's machinery (same usage, same outputs; pattern
contents-groups).

Usage: make_contents_pages.py OUTDIR [--seeds A-B] [--jobs N]
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "columnpages"))
import make_column_pages as cp  # noqa: E402


def contents_groups(rng):
    p = cp.common(rng)
    p.update(chapters=rng.randint(4, 7), sections=(1, 4), groups=rng.randint(3, 5), prices=(2, 6),
             price_leader=rng.random() < 0.5, indent=round(rng.uniform(0.3, 0.8), 2))
    return p


def tabbed(d, left, right, leader, bold=False, indent=0.0):
    """An entry with its figure at a right tab at the column's edge, bold or indented."""
    width = d.stack[-1][1][d.column()] / cp.CM - 0.02 - indent
    name = "Entry%s%s%s" % ("B" if bold else "", "L" if leader else "", "I%d" % round(indent * 100) if indent else "")
    style = d.style(name, align="start", below=d.p["size"] * 0.15, bold=bold,
                    extra='<style:tab-stops><style:tab-stop style:position="%.2fcm" style:type="right"%s/>'
                          '</style:tab-stops>' % (width, ' style:leader-style="dotted" style:leader-text="."'
                                                  if leader else ""))
    if indent:
        xml, *rest = d.styles[style]
        if "fo:margin-left" not in xml:
            d.styles[style] = (xml.replace("<style:paragraph-properties ",
                                           '<style:paragraph-properties fo:margin-left="%.2fcm" ' % indent, 1),
                               *rest)
    d.add('<text:p text:style-name="%s">%s<text:tab/>%s</text:p>' % (style, cp.escape(left), cp.escape(right)),
          left + " " + right, style)


def build_contents_groups(d, w, p):
    r = w.rng
    width = cp.column_width(p, 2) * 0.6
    d.para(w.title(r.randint(1, 3)), d.heading_style(1))

    def contents():
        page = r.randint(2, 5)
        for _ in range(p["chapters"]):
            tabbed(d, cp.fitting(w.title(r.randint(1, 4)).split(), p["font"], p["size"], width), str(page), False,
                   bold=True)
            for _ in range(r.randint(*p["sections"])):
                page += r.randint(1, 6)
                tabbed(d, cp.fitting(w.title(r.randint(2, 5)).split(), p["font"], p["size"], width, False),
                       str(page), True, indent=p["indent"])
            page += r.randint(1, 6)
    d.section(contents, 2, p["gutter"], p["rule"])
    d.para(w.title(r.randint(1, 3)), d.heading_style(1))

    def prices():
        for _ in range(p["groups"]):
            d.para(w.title(r.randint(1, 3)), d.heading_style(3))
            for _ in range(r.randint(*p["prices"])):
                price = "%d.%02d" % (r.randint(1, 480), r.choice((0, 50, 95, 25)))
                while price in w.used:
                    price = "%d.%02d" % (r.randint(1, 480), r.randint(0, 99))
                w.used.add(price)
                tabbed(d, cp.fitting(w.title(r.randint(1, 4)).split(), p["font"], p["size"], width, False), price,
                       p["price_leader"])
    d.section(prices, 2, p["gutter"], p["rule"])


cp.PATTERNS.clear()
cp.PATTERNS["contents-groups"] = (contents_groups, build_contents_groups, 1)

if __name__ == "__main__":
    cp.main()
