#!/usr/bin/env python3
"""Scores workbooks against the truth of tests/layout/endtoend/make_table_pages.py, read through
python3-xlrd: a cell counts when its text stands in its table's row and column, counted in order
(tables that share a sheet grid may span several grid columns, so the order is what a reader sees).

Usage: xls_table_order_scores.py FOLDER NAME...   (FOLDER holds truth.tsv and NAME.xls)
Prints 'f1 F precision P recall R' over the ruled tables of the named pages."""
import collections
import os
import sys

import xlrd


def main(folder, names):
    truth = collections.defaultdict(list)
    for line in open(os.path.join(folder, "truth.tsv")):
        name, kind, table, row, column, text = line.rstrip("\n").split("\t")
        if kind == "ruled" and name in names:
            truth[(name, int(table))].append((int(row), int(column), text))
    expected = found = placed = 0
    for (name, _), cells in sorted(truth.items()):
        book = xlrd.open_workbook(os.path.join(folder, name + ".xls"))
        where = {}
        for s in range(book.nsheets):
            sheet = book.sheet_by_index(s)
            for r in range(sheet.nrows):
                for c in range(sheet.row_len(r)):
                    value = str(sheet.cell_value(r, c)).strip()
                    if value:
                        where.setdefault(value, (s, r, c))
        positions = {text: where.get(text) for _, _, text in cells}
        rows = sorted({(p[0], p[1]) for p in positions.values() if p})
        expected += len(cells)
        for row, column, text in cells:
            p = positions[text]
            if p is None:
                continue
            found += 1
            in_row = sorted(q[2] for q in positions.values() if q and (q[0], q[1]) == (p[0], p[1]))
            if rows.index((p[0], p[1])) == row and in_row.index(p[2]) == column:
                placed += 1
    precision = placed / found if found else 0
    recall = placed / expected if expected else 0
    f1 = 2 * precision * recall / (precision + recall) if precision + recall else 0
    print("f1 %.4f precision %.4f recall %.4f" % (f1, precision, recall))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
