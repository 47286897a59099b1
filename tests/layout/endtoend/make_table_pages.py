#!/usr/bin/python3
"""Writes HTML pages holding tables of known cells, and a truth file of their cells.

Usage: make_table_pages.py <folder>
Each page NAME.html gets lines 'NAME<TAB>ruled|unruled<TAB>table<TAB>row<TAB>column<TAB>text' in truth.tsv
(column: the first grid column the cell covers)."""
import html
import os
import sys

WORDS = ["alder", "birch", "cedar", "damson", "elder", "fig", "ginkgo", "hazel", "iris", "juniper",
         "kale", "larch", "maple", "nettle", "olive", "poplar", "quince", "rowan", "sorrel", "thyme"]


def cell_text(t, r, c):
    return "%s %d%d%d" % (WORDS[(t * 7 + r * 3 + c) % len(WORDS)], t, r, c)


def table(t, rows, columns, ruled, header_shade=False, span_first_row=False):
    border = ' border="1" cellspacing="0" cellpadding="6"' if ruled else ' border="0" cellspacing="0" cellpadding="6"'
    out, truth = ['<table%s width="80%%">' % border], []
    for r in range(rows):
        shade = ' bgcolor="#c0c0c0"' if header_shade and r == 0 else ''
        out.append('<tr%s>' % shade)
        if span_first_row and r == 0:
            text = cell_text(t, r, 0)
            out.append('<td colspan="%d">%s</td>' % (columns, html.escape(text)))
            truth.append((t, r, 0, text))
        else:
            for c in range(columns):
                text = cell_text(t, r, c)
                out.append('<td>%s</td>' % html.escape(text))
                truth.append((t, r, c, text))
        out.append('</tr>')
    out.append('</table>')
    return "\n".join(out), truth


PAGES = {
    # name: (ruled, [(rows, columns, shade, span)], text around)
    "ruled_plain": (True, [(4, 3, False, False)], True),
    "ruled_shaded_span": (True, [(4, 4, True, False), (3, 3, False, True)], True),
    "ruled_two": (True, [(3, 2, False, False), (5, 3, False, False)], False),
    "unruled_plain": (False, [(4, 3, False, False)], True),
    "unruled_wide": (False, [(3, 5, False, False)], False),
}


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "truth.tsv"), "w") as truth_file:
        for name, (ruled, tables, prose) in PAGES.items():
            body = []
            if prose:
                body.append("<p>The figures below are the counts of the last survey, by plot and by month.</p>")
            for t, (rows, columns, shade, span) in enumerate(tables):
                markup, truth = table(t, rows, columns, ruled, shade, span)
                body.append(markup)
                body.append("<p>Notes follow the table.</p>")
                for (tt, r, c, text) in truth:
                    truth_file.write("%s\t%s\t%d\t%d\t%d\t%s\n" % (name, "ruled" if ruled else "unruled", tt, r, c, text))
            with open(os.path.join(folder, name + ".html"), "w") as f:
                f.write("<html><body>\n%s\n</body></html>\n" % "\n".join(body))


if __name__ == "__main__":
    main()
