#!/usr/bin/python3
"""Makes one-column pages whose blocks stand side by side on the same baselines (a letter's
recipient at the left and its sender set flush right, far apart), with random words per seed, and
what they print in reading order, in the form score_column_pages.py scores.

Usage: make_block_pages.py OUTDIR [--seeds A-B] [--producers reportlab,libreoffice,chromium,pdflatex]

For each seed and producer it writes NAME = letter-PRODUCER-SEED: NAME.pdf, NAME.words (the
recipient's lines, the sender's, then the date, the subject and the body, one paragraph a line) and
NAME.json. LibreOffice sets each row as one paragraph with a right tab stop (the way a letter
template does), or as a table without rules; Chromium prints two blocks of a flex row; reportlab
draws the lines one by one; pdflatex sets two boxes parted by \hfill, the sender's flush right.
"""
import argparse
import html
import json
import os
import random
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "columnpages"))
import make_column_pages as cp  # noqa: E402
import tex_pages  # noqa: E402

FACES = ("Liberation Sans", "Liberation Serif", "DejaVu Sans", "Carlito")


def draw(seed, producer):
    rng = random.Random(seed * 7919 + sum(map(ord, producer)))
    w = cp.Words(rng)
    rows = rng.randint(4, 6)
    sizes = (10, 11, 12) if producer == "pdflatex" else (9, 10, 10.5, 11, 12)
    p = {"font": rng.choice(FACES), "size": rng.choice(sizes), "rows": rows,
         "margin": round(rng.uniform(2.0, 2.8), 2), "paras": rng.randint(2, 4),
         "layout": rng.choice(("tabs", "table")) if producer == "libreoffice" else "blocks"}
    recipient = [w.title(rng.randint(1, 2), 7) for _ in range(rows)]
    sender = [w.title(rng.randint(1, 3), 8) for _ in range(rows)]
    # House numbers and post codes: figures in both blocks, as addresses have them.
    recipient[rng.randint(1, rows - 1)] += " %d" % rng.randint(2, 99)
    sender[rng.randint(1, rows - 1)] += " %d" % rng.randint(100, 99999)
    date = "%s %d" % (w.title(1, 8), rng.randint(1, 28))
    subject = w.title(rng.randint(2, 5))
    body = [w.text(rng.randint(30, 70)) for _ in range(p["paras"])]
    closing = w.title(2)
    return p, recipient, sender, date, subject, body, closing


def fodt(p, recipient, sender, date, subject, body, closing):
    size, face = p["size"], p["font"]
    width = 21.0 - 2 * p["margin"]
    style = ('<style:style style:name="P" style:family="paragraph"><style:paragraph-properties '
             'fo:margin-bottom="0cm"><style:tab-stops><style:tab-stop style:position="%.2fcm" '
             'style:type="right"/></style:tab-stops></style:paragraph-properties>'
             '<style:text-properties style:font-name="%s" fo:font-size="%spt"/></style:style>'
             '<style:style style:name="B" style:family="paragraph" style:parent-style-name="P">'
             '<style:paragraph-properties fo:margin-top="0.4cm" fo:margin-bottom="0.2cm"/></style:style>'
             '<style:style style:name="T" style:family="table"><style:table-properties style:width="%.2fcm" '
             'table:align="margins"/></style:style>'
             '<style:style style:name="TA" style:family="table-column"><style:table-column-properties '
             'style:column-width="%.2fcm"/></style:style>'
             '<style:style style:name="TB" style:family="table-column"><style:table-column-properties '
             'style:column-width="%.2fcm"/></style:style>'
             '<style:style style:name="R" style:family="paragraph" style:parent-style-name="P">'
             '<style:paragraph-properties fo:text-align="end"/></style:style>'
             % (width, face, size, width, width / 2, width / 2))
    body_xml = []
    if p["layout"] == "tabs":
        for a, b in zip(recipient, sender):
            body_xml.append('<text:p text:style-name="P">%s<text:tab/>%s</text:p>' % (escape(a), escape(b)))
    else:
        body_xml.append('<table:table table:style-name="T"><table:table-column table:style-name="TA"/>'
                        '<table:table-column table:style-name="TB"/><table:table-row><table:table-cell>%s'
                        '</table:table-cell><table:table-cell>%s</table:table-cell></table:table-row></table:table>'
                        % ("".join('<text:p text:style-name="P">%s</text:p>' % escape(a) for a in recipient),
                           "".join('<text:p text:style-name="R">%s</text:p>' % escape(b) for b in sender)))
    body_xml.append('<text:p text:style-name="B"><text:tab/>%s</text:p>' % escape(date))
    body_xml.append('<text:p text:style-name="B">%s</text:p>' % escape(subject))
    body_xml += ['<text:p text:style-name="B">%s</text:p>' % escape(t) for t in body]
    body_xml.append('<text:p text:style-name="B">%s</text:p>' % escape(closing))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document xmlns:office="urn:oasis:names:tc:opendocument'
            ':xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:'
            'names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" '
            'office:mimetype="application/vnd.oasis.opendocument.text"><office:font-face-decls><style:font-face '
            'style:name="%s" svg:font-family="%s" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:'
            '1.0"/></office:font-face-decls><office:styles>%s</office:styles><office:automatic-styles>'
            '<style:page-layout style:name="L"><style:page-layout-properties fo:page-width="21cm" '
            'fo:page-height="29.7cm" fo:margin-top="%scm" fo:margin-bottom="%scm" fo:margin-left="%scm" '
            'fo:margin-right="%scm"/></style:page-layout></office:automatic-styles><office:master-styles>'
            '<style:master-page style:name="Standard" style:page-layout-name="L"/></office:master-styles>'
            '<office:body><office:text>%s</office:text></office:body></office:document>\n'
            % (face, face, style, p["margin"], p["margin"], p["margin"], p["margin"], "".join(body_xml)))


def reportlab_pdf(path, p, recipient, sender, date, subject, body, closing):
    from reportlab.pdfgen import canvas
    from reportlab.lib.utils import simpleSplit
    cp.register_fonts()
    font = cp.rl_font(p["font"])
    width, height = 595.27, 841.89
    margin = p["margin"] * cp.CM
    c = canvas.Canvas(path, pagesize=(width, height))
    c.setFont(font, p["size"])
    lead = p["size"] * 1.2
    y = height - margin - p["size"]
    for a, b in zip(recipient, sender):
        c.drawString(margin, y, a)
        c.drawRightString(width - margin, y, b)
        y -= lead
    y -= lead
    c.drawRightString(width - margin, y, date)
    y -= 2 * lead
    for text in [subject] + body + [closing]:
        for line in simpleSplit(text, font, p["size"], width - 2 * margin):
            c.drawString(margin, y, line)
            y -= lead
        y -= lead / 2
    c.save()


def chromium_pdf(path, p, recipient, sender, date, subject, body, closing):
    lines = lambda rows: "".join("<div>%s</div>" % html.escape(r) for r in rows)  # noqa: E731
    page = ("<html><head><style>@page{size:A4;margin:%scm} body{font-family:'%s';font-size:%spt;margin:0}"
            ".row{display:flex;justify-content:space-between} .right{text-align:right} p{margin:0.6em 0}"
            "</style></head><body><div class='row'><div>%s</div><div class='right'>%s</div></div>"
            "<p class='right'>%s</p><p><b>%s</b></p>%s<p>%s</p></body></html>"
            % (p["margin"], p["font"], p["size"], lines(recipient), lines(sender), html.escape(date),
               html.escape(subject), "".join("<p>%s</p>" % html.escape(t) for t in body), html.escape(closing)))
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "page.html")
        with open(source, "w", encoding="utf-8") as f:
            f.write(page)
        subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
                        "--user-data-dir=" + os.path.join(work, "profile"), "--print-to-pdf=" + os.path.abspath(path),
                        source], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def tex_escape(text):
    return "".join("\\" + c if c in "&%$#_{}" else c for c in text)


def pdflatex_pdf(path, p, recipient, sender, date, subject, body, closing):
    rows = lambda lines: "\\\\".join(tex_escape(t) for t in lines)  # noqa: E731
    tex = ("\\documentclass[%dpt,a4paper]{article}\\usepackage[margin=%scm]{geometry}\\usepackage[T1]{fontenc}"
           "\\pagestyle{empty}\\setlength{\\parindent}{0pt}\\setlength{\\parskip}{0.6em}\\begin{document}"
           "\\noindent\\begin{tabular}[t]{@{}l@{}}%s\\end{tabular}\\hfill\\begin{tabular}[t]{@{}r@{}}%s"
           "\\end{tabular}\\par\\bigskip\\hfill %s\\par\\textbf{%s}\\par %s\\par %s\\end{document}\n"
           % (p["size"], p["margin"], rows(recipient), rows(sender), tex_escape(date), tex_escape(subject),
              "\\par ".join(tex_escape(t) for t in body), tex_escape(closing)))
    if not tex_pages.pdflatex(tex, path):
        sys.exit("pdflatex failed on " + path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--seeds", default="1-10")
    parser.add_argument("--producers", default="reportlab,libreoffice")
    args = parser.parse_args()
    first, _, last = args.seeds.partition("-")
    os.makedirs(args.outdir, exist_ok=True)
    outdir = os.path.abspath(args.outdir)
    office = []
    for seed in range(int(first), int(last or first) + 1):
        for producer in args.producers.split(","):
            p, recipient, sender, date, subject, body, closing = draw(seed, producer)
            name = "letter-%s-%d" % (producer, seed)
            base = os.path.join(outdir, name)
            if producer == "reportlab":
                reportlab_pdf(base + ".pdf", p, recipient, sender, date, subject, body, closing)
            elif producer == "pdflatex":
                pdflatex_pdf(base + ".pdf", p, recipient, sender, date, subject, body, closing)
            elif producer == "chromium":
                chromium_pdf(base + ".pdf", p, recipient, sender, date, subject, body, closing)
            else:
                with open(base + ".fodt", "w", encoding="utf-8") as f:
                    f.write(fodt(p, recipient, sender, date, subject, body, closing))
                office.append(name)
            with open(base + ".words", "w", encoding="utf-8") as f:
                f.write("\n".join(recipient + sender + [date, subject] + body + [closing]) + "\n")
            with open(base + ".json", "w", encoding="utf-8") as f:
                json.dump({"pattern": "letter-" + p["layout"], "producer": producer, "seed": seed, "params": p,
                           "tables": [], "pages": 1}, f, indent=1)
                f.write("\n")
    cp.libreoffice_pdfs(outdir, office, 3)


if __name__ == "__main__":
    main()
