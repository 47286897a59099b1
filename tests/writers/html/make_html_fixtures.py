#!/usr/bin/python3
"""Writes the PDFs of the HTML export tests that reportlab makes, each NAME.pdf with NAME.words
holding its words in reading order, one line of the source a line:
  rl-tables  a title, a ruled table (platypus) between two paragraphs, one cell wrapping over two
             lines, and a table with a shaded header row
  rtl        Hebrew and Arabic lines drawn word by word in visual order (the export tests' own)

Usage: make_html_fixtures.py FOLDER
"""
import os
import sys

from reportlab.lib import colors
from reportlab.lib.pagesizes import letter
from reportlab.lib.styles import getSampleStyleSheet
from reportlab.platypus import Paragraph, SimpleDocTemplate, Spacer, Table, TableStyle

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "export"))
from make_producer_pdfs import rtl_document  # noqa: E402


def tables_document(folder):
    styles = getSampleStyleSheet()
    title = "Quarry delivery ledger"
    before = "The ledger below records the loads that left the quarry during the week."
    after = "Totals are checked by the foreman before the ledger closes."
    long_cell = "the orchard wall beside the old chimney and the saddle barn"
    ruled = [["Load", "Stone", "Destination"],
             ["first", "granite", Paragraph(long_cell, styles["BodyText"])],
             ["second", "marble", "harbour"]]
    shaded = [["Wagon", "Driver"], ["cobble", "Spindle"], ["timber", "Velvet"]]
    story = [Paragraph(title, styles["Title"]), Paragraph(before, styles["BodyText"]), Spacer(1, 12)]
    t = Table(ruled, colWidths=[80, 80, 150])
    t.setStyle(TableStyle([("GRID", (0, 0), (-1, -1), 0.5, colors.black), ("VALIGN", (0, 0), (-1, -1), "TOP")]))
    story += [t, Spacer(1, 12), Paragraph(after, styles["BodyText"]), Spacer(1, 12)]
    s = Table(shaded, colWidths=[100, 100])
    s.setStyle(TableStyle([("GRID", (0, 0), (-1, -1), 0.5, colors.black),
                           ("BACKGROUND", (0, 0), (-1, 0), colors.lightgrey)]))
    story.append(s)
    name = "rl-tables"
    SimpleDocTemplate(os.path.join(folder, name + ".pdf"), pagesize=letter).build(story)
    rows = [["Load", "Stone", "Destination"], ["first", "granite", long_cell], ["second", "marble", "harbour"]]
    lines = [title, before] + [" ".join(row) for row in rows] + [after] + [" ".join(row) for row in shaded]
    with open(os.path.join(folder, name + ".words"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return name


def main(folder):
    print(tables_document(folder), rtl_document(folder))


if __name__ == "__main__":
    main(sys.argv[1])
