#!/usr/bin/python3
"""Pages with a ruled table between paragraphs whose last column holds a cell line too long for it:
the line runs on out of the table's right edge to the page's edge, where the page cuts it off (as FOP
sets a cell that holds one long word). A control of each page has the same cell short enough.

usage: make_edge_tables.py OUTDIR [--seeds N] [--producers reportlab,pdflatex,chromium]

Writes OUTDIR/NAME.pdf, NAME.words (what the page shows, in reading order: a paragraph or a cell a
line) and NAME.json, as score_column_pages.py (tools/columnpages) reads them. The overflowing cell's
words are those the page shows (pdftotext -bbox: the words that start on the page)."""
import argparse
import html
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "columnpages"))
from producer_kit import NounWords, boxes, seeded  # noqa: E402

PATTERNS = ("overflow", "control")


def content(pattern, producer, seed):
    """The page's parts: a heading, paragraphs over and under the table, the table's rows (the long
    cell in the last column of a row), a caption and the page number."""
    rng = seeded(pattern + producer, seed)
    w = NounWords(rng)
    rows = [[w.cell(1), w.cell(rng.randint(1, 2))] for _ in range(rng.randint(4, 7))]
    long_row = rng.randrange(len(rows))
    if pattern == "overflow":
        # Names run together by commas, no room to break: one line wider than the page.
        rows[long_row][1] = ",".join(w.fresh(9).capitalize() for _ in range(16))
    return {
        "size": rng.choice((9, 10, 11, 12)),
        "heading": w.title(rng.randint(2, 4)),
        "above": [w.text(rng.randint(40, 70)) for _ in range(rng.randint(1, 2))],
        "rows": rows,
        "long_row": long_row,
        "caption": "Table 1: " + w.title(rng.randint(3, 5)),
        "below": [w.text(rng.randint(40, 70)) for _ in range(rng.randint(1, 2))],
        "folio": str(rng.randint(2, 99)),
        "split": rng.choice((0.3, 0.4, 0.5)),
    }


def reportlab_pdf(c, path):
    from reportlab.lib.pagesizes import A4
    from reportlab.lib.styles import ParagraphStyle
    from reportlab.platypus import Paragraph, SimpleDocTemplate, Spacer, Table, TableStyle

    body = ParagraphStyle("body", fontName="Times-Roman", fontSize=c["size"], leading=c["size"] * 1.2)
    head = ParagraphStyle("head", fontName="Helvetica-Bold", fontSize=c["size"] + 4, leading=c["size"] * 1.6)
    width = A4[0] - 2 * 72
    story = [Paragraph(c["heading"], head)] + [Paragraph(p, body) for p in c["above"]] + [Spacer(1, 8)]
    # Plain strings in cells are not wrapped: the long one runs on past the column.
    table = Table(c["rows"], colWidths=[width * c["split"], width * (1 - c["split"])])
    table.setStyle(TableStyle([("FONT", (0, 0), (-1, -1), "Times-Roman", c["size"]),
                               ("LINEABOVE", (0, 0), (-1, -1), 0.5, (0.7, 0.7, 0.7)),
                               ("LINEBELOW", (0, -1), (-1, -1), 0.5, (0.7, 0.7, 0.7)),
                               ("BOX", (0, 0), (-1, -1), 0.5, (0.7, 0.7, 0.7)),
                               ("INNERGRID", (0, 0), (-1, -1), 0.5, (0.7, 0.7, 0.7))]))
    story += [table, Spacer(1, 6), Paragraph(c["caption"], body), Spacer(1, 8)]
    story += [Paragraph(p, body) for p in c["below"]]

    def folio(canvas, doc):
        canvas.setFont("Helvetica", 9)
        canvas.drawString(72, 40, c["folio"])

    SimpleDocTemplate(path, pagesize=A4, leftMargin=72, rightMargin=72, topMargin=72,
                      bottomMargin=72).build(story, onFirstPage=folio, onLaterPages=folio)


def tex_escape(s):
    return s.replace("&", "\\&").replace("%", "\\%").replace("_", "\\_")


def pdflatex_pdf(c, path):
    split = c["split"]
    rows = []
    for k, (a, b) in enumerate(c["rows"]):
        # The long cell sticks out of its column as a box of no width would.
        cell = "\\makebox[0pt][l]{%s}" % tex_escape(b) if k == c["long_row"] and "," in b else tex_escape(b)
        rows.append("%s & %s \\\\ \\hline" % (tex_escape(a), cell))
    source = r"""\documentclass[%dpt]{article}
\usepackage[a4paper,margin=1in,footskip=30pt]{geometry}
\pagestyle{empty}
\begin{document}
\section*{%s}
%s

\begin{center}
\begin{tabular}{|p{%.2f\textwidth}|p{%.2f\textwidth}|}\hline
%s
\end{tabular}

%s
\end{center}

%s

\vfill
\noindent %s
\end{document}
""" % (min(c["size"], 12) if c["size"] in (10, 11, 12) else 10, tex_escape(c["heading"]),
       "\n\n".join(tex_escape(p) for p in c["above"]), split - 0.05, 0.9 - split, "\n".join(rows),
       tex_escape(c["caption"]), "\n\n".join(tex_escape(p) for p in c["below"]), c["folio"])
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "page.tex"), "w") as f:
            f.write(source)
        subprocess.run(["pdflatex", "-interaction=batchmode", "page.tex"], cwd=work, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        os.replace(os.path.join(work, "page.pdf"), path)


def chromium_pdf(c, path):
    rows = "".join("<tr><td>%s</td><td>%s</td></tr>" % (html.escape(a), html.escape(b)) for a, b in c["rows"])
    page = """<!DOCTYPE html><html><head><meta charset="utf-8"><style>
@page { size: A4; margin: 2cm 0 1.5cm 2cm }
body { font-family: "Liberation Serif"; font-size: %dpt; margin: 0 }
h2, p { margin-right: 2cm }
.clip { overflow: hidden }
table { table-layout: fixed; width: calc(100%% - 2cm); border-collapse: collapse }
td { border: 0.5pt solid #999; padding: 2pt 4pt; white-space: nowrap; overflow: visible; vertical-align: top }
td:first-child { width: %d%% }
.folio { position: fixed; bottom: 0; left: 0; font-size: 9pt }
</style></head><body><h2>%s</h2>%s<div class="clip"><table>%s</table></div><p>%s</p>%s<div class="folio">%s</div></body></html>""" % (
        c["size"], int(c["split"] * 100), html.escape(c["heading"]),
        "".join("<p>%s</p>" % html.escape(p) for p in c["above"]), rows, html.escape(c["caption"]),
        "".join("<p>%s</p>" % html.escape(p) for p in c["below"]), c["folio"])
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "page.html")
        with open(source, "w", encoding="utf-8") as f:
            f.write(page)
        subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
                        "--user-data-dir=" + os.path.join(work, "profile"), "--print-to-pdf=" + path, source],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


MAKERS = {"reportlab": reportlab_pdf, "pdflatex": pdflatex_pdf, "chromium": chromium_pdf}


def shown_cell(pdf, cell):
    """The words of the long cell that start on the page."""
    pages = boxes(pdf)
    if not pages:
        return cell
    page = pages[0]
    first = cell.split(",")[0]
    hit = [w for w in page.words if w[0].startswith(first)]
    if not hit:
        return cell
    y = hit[0][2]
    return " ".join(w[0] for w in page.words if abs(w[2] - y) < 1 and w[1] >= hit[0][1] and w[1] < page.width)


def make(outdir, pattern, producer, seed):
    name = "%s-%s-%d" % (pattern, producer, seed)
    c = content(pattern, producer, seed)
    pdf = os.path.join(outdir, name + ".pdf")
    MAKERS[producer](c, pdf)
    if not os.path.exists(pdf):
        print("no PDF for", name, file=sys.stderr)
        return
    rows = [list(r) for r in c["rows"]]
    if pattern == "overflow":
        rows[c["long_row"]][1] = shown_cell(pdf, rows[c["long_row"]][1])
    words = [c["heading"]] + c["above"] + [cell for row in rows for cell in row] + [c["caption"]] + c["below"]
    words.append(c["folio"])
    with open(os.path.join(outdir, name + ".words"), "w", encoding="utf-8") as f:
        f.write("\n".join(words) + "\n")
    with open(os.path.join(outdir, name + ".json"), "w", encoding="utf-8") as f:
        json.dump({"pattern": pattern, "producer": producer, "seed": seed, "params": {"size": c["size"]},
                   "tables": [rows], "pages": 1}, f, indent=1)
        f.write("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("outdir")
    parser.add_argument("--seeds", type=int, default=10)
    parser.add_argument("--producers", default="reportlab,pdflatex,chromium")
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)
    for producer in args.producers.split(","):
        for pattern in PATTERNS:
            for seed in range(1, args.seeds + 1):
                make(args.outdir, pattern, producer, seed)


if __name__ == "__main__":
    main()
