#!/usr/bin/env python3
"""Scores a workbook against the truth of make_ruled_tables.py, read through python3-xlrd.

Usage: xls_cell_scores.py BOOK.xls TRUTH.tsv
Sheet n holds page n. A truth cell counts when its text (or, for numbers, a numeric cell of its
value) stands at its row and column counted from where the table's first cell landed. Prints
'f1 F precision P recall R numbers N/M' (N numbers read back as numeric cells of M)."""
import sys

import xlrd


def main(book_path, truth_path):
    book = xlrd.open_workbook(book_path)
    truth = {}
    for line in open(truth_path):
        page, row, col, kind, text, value = line.rstrip("\n").split("\t")
        truth.setdefault(int(page), []).append((int(row), int(col), kind, text, value))
    found = predicted = expected = numbers = numeric = 0
    for page, cells in truth.items():
        expected += len(cells)
        numbers += sum(1 for c in cells if c[2] == "number")
        if page >= book.nsheets:
            continue
        sheet = book.sheet_by_index(page)
        grid = {}
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_NUMBER or (cell.ctype == xlrd.XL_CELL_TEXT and cell.value.strip()):
                    grid[(r, c)] = cell
        predicted += len(grid)
        first = cells[0][3]
        origin = next((pos for pos, cell in grid.items()
                       if cell.ctype == xlrd.XL_CELL_TEXT and cell.value.strip() == first), None)
        if origin is None:
            continue
        for row, col, kind, text, value in cells:
            cell = grid.get((origin[0] + row, origin[1] + col))
            if cell is None:
                continue
            if kind == "number" and cell.ctype == xlrd.XL_CELL_NUMBER and abs(cell.value - float(value)) < 1e-9:
                found += 1
                numeric += 1
            elif cell.ctype == xlrd.XL_CELL_TEXT and cell.value.strip() == text:
                found += 1
    precision = found / predicted if predicted else 0
    recall = found / expected if expected else 0
    f1 = 2 * precision * recall / (precision + recall) if precision + recall else 0
    print("f1 %.4f precision %.4f recall %.4f numbers %d/%d" % (f1, precision, recall, numeric, numbers))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
