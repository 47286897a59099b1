#!/usr/bin/env python3
"""Writes a PDF of ruled tables (reportlab) and the truth of their cells.

Usage: make_ruled_tables.py OUT.pdf TRUTH.tsv PAGES
Each page holds one table with a grid of rules: a header row of words, then rows of a word and
numbers written as people write them. TRUTH.tsv: page, row, column, kind (text|number), text, value."""
import sys

from reportlab.lib import colors
from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas
from reportlab.platypus import Table, TableStyle

WORDS = ["alder", "birch", "cedar", "damson", "elder", "fig", "ginkgo", "hazel", "iris", "juniper",
         "kale", "larch", "maple", "nettle", "olive", "poplar", "quince", "rowan", "sorrel", "thyme"]


def numbers(page, row):
    n = page * 31 + row * 7
    return [("%d,%03d.%02d" % (1 + n % 9, n % 1000, n % 100), float("%d%03d.%02d" % (1 + n % 9, n % 1000, n % 100))),
            ("(%d)" % (n % 97 + 1), -float(n % 97 + 1)),
            ("%d.5" % (n % 50), float("%d.5" % (n % 50)))]


def main(out, truth_path, pages):
    c = canvas.Canvas(out, pagesize=A4)
    with open(truth_path, "w") as truth:
        for page in range(pages):
            rows = [["Name", "Amount", "Change", "Rate"]]
            for r in range(1, 9):
                rows.append([WORDS[(page + r) % len(WORDS)] + " %d" % r] + [t for t, _ in numbers(page, r)])
            for r, row in enumerate(rows):
                for col, text in enumerate(row):
                    if r > 0 and col > 0:
                        value = numbers(page, r)[col - 1][1]
                        truth.write("%d\t%d\t%d\tnumber\t%s\t%r\n" % (page, r, col, text, value))
                    else:
                        truth.write("%d\t%d\t%d\ttext\t%s\t\n" % (page, r, col, text))
            table = Table(rows, colWidths=[110, 90, 80, 70], rowHeights=22)
            table.setStyle(TableStyle([
                ("GRID", (0, 0), (-1, -1), 0.8, colors.black),
                ("FONT", (0, 0), (-1, 0), "Helvetica-Bold", 10),
                ("FONT", (0, 1), (-1, -1), "Helvetica", 10),
                ("ALIGN", (1, 1), (-1, -1), "RIGHT"),
                ("BACKGROUND", (0, 0), (-1, 0), colors.lightgrey),
            ]))
            table.wrapOn(c, 400, 400)
            table.drawOn(c, 72, 560 - (page % 3) * 40)
            c.showPage()
    c.save()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
