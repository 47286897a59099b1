#!/usr/bin/env python3
"""Prints what python3-xlrd reads in a workbook, one fact a line:
  sheets N
  sheet S ROWS COLS
  cell S R C KIND VALUE | format=F font=HEIGHT/WEIGHT/ITALIC halign=H border=L,R,T,B fill=PATTERN/COLOUR
       [rich=HEIGHT/WEIGHT/ITALIC/NAME of the first run of a rich string]
  merged S R0 R1 C0 C1        (xlrd's half-open ranges)
  column S C WIDTH
  rowheight S R HEIGHT
Exit status 1 when xlrd cannot read the file."""
import sys

import xlrd

KINDS = {xlrd.XL_CELL_EMPTY: 'empty', xlrd.XL_CELL_TEXT: 'text', xlrd.XL_CELL_NUMBER: 'number',
         xlrd.XL_CELL_BLANK: 'blank'}


def main(path):
    try:
        book = xlrd.open_workbook(path, formatting_info=True, on_demand=False, logfile=sys.stderr)
    except Exception as error:  # noqa: BLE001 - any failure to read is the finding
        print('error', error)
        return 1
    print('sheets', book.nsheets)
    for s in range(book.nsheets):
        sheet = book.sheet_by_index(s)
        print('sheet', s, sheet.nrows, sheet.ncols)
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                kind = KINDS.get(cell.ctype, str(cell.ctype))
                if kind == 'empty':
                    continue
                xf = book.xf_list[cell.xf_index]
                fmt = book.format_map[xf.format_key].format_str
                font = book.font_list[xf.font_index]
                b = xf.border
                value = cell.value if kind != 'text' else cell.value.replace('\n', '\\n')
                if kind == 'text' and len(value) > 60:
                    value = 'len%d:%s' % (len(cell.value), value[:20])
                if kind == 'number':
                    value = repr(float(value))
                runs = sheet.rich_text_runlist_map.get((r, c))
                rich = ''
                if runs:
                    first = book.font_list[runs[0][1]]
                    rich = " rich=%d/%d/%d/%s" % (first.height, first.weight, first.italic, first.name)
                print('cell', s, r, c, kind, value, '| format=%s font=%d/%d/%d halign=%d border=%d,%d,%d,%d fill=%d/%d%s' % (
                    fmt, font.height, font.weight, font.italic, xf.alignment.hor_align,
                    b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style,
                    xf.background.fill_pattern, xf.background.pattern_colour_index, rich))
        for r0, r1, c0, c1 in sheet.merged_cells:
            print('merged', s, r0, r1, c0, c1)
        for c, info in sorted(sheet.colinfo_map.items()):
            print('column', s, c, info.width)
        for r, info in sorted(sheet.rowinfo_map.items()):
            print('rowheight', s, r, info.height)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
