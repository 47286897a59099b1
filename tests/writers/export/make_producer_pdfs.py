#!/usr/bin/python3
"""Writes PDFs of known text the way other producers write them, for conversions to be scored against.

Usage: make_producer_pdfs.py FOLDER
For each document NAME it writes NAME.pdf and NAME.words (the source words in reading order):
  ps-columnsN     Ghostscript (ps2pdf) from PostScript that places every word itself: the spaces are
                  positioning only, no space glyph is drawn; one, two and three columns
  tj-columnsN     reportlab drawing each line as one TJ array of words with negative offsets between
                  them and no space glyph, as TeX engines and report generators write
  cairo-columnsN  the ps2pdf document printed again through cairo (pdftocairo -pdf)
  gs-columns2     reportlab's two columns in a DejaVu subset, some words with letters beyond ASCII,
                  written again by Ghostscript (gs -sDEVICE=pdfwrite): no encoding, ToUnicode map or
                  glyph names, the subset's codes beyond ASCII reportlab's own
  rtl             Hebrew and Arabic lines drawn in visual order (the order of the glyphs on the line)
  turned          a side heading turned 90 degrees and a table whose header row is turned
  ps-turned       ps2pdf's words along lines turned up and down the page
  form            a form with text fields holding values ("3.14") drawn by appearance streams
  form-dr         the same, the appearances' font only in the form's default resources
Needs ps2pdf, pdftocairo, reportlab and the DejaVu fonts.
"""
import os
import subprocess
import sys

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

WORDS = ("meadow harbour lantern quarry thistle orchard beacon willow granite ferry summit canal "
         "pasture chimney saddle tundra glacier marble heron juniper cobble spindle timber river "
         "orbit velvet anchor bramble cinder drift ember fjord gravel hollow inlet jetty kestrel "
         "lagoon mosaic nettle").split()

PAGE_W, PAGE_H = 612, 792
MARGIN, GAP, SIZE, LEADING = 60, 24, 10, 13


def paragraphs(columns):
    """Paragraphs enough to fill `columns` columns of the page about halfway, each word marked with its
    paragraph so that the order can be checked."""
    out = []
    for p in range(4 * columns):
        count = 30 + (p * 7) % 20
        out.append(["%s%d" % (WORDS[(p * 7 + i * 3) % len(WORDS)], p) if i == 0 else
                    WORDS[(p * 7 + i * 3) % len(WORDS)] for i in range(count)])
    return out


def set_lines(paras, columns, width_of):
    """Lines as (column, y, [words]) with the words set ragged-right into the columns."""
    col_w = (PAGE_W - 2 * MARGIN - (columns - 1) * GAP) / columns
    per_column = (len(paras) + columns - 1) // columns
    lines = []
    for c in range(columns):
        y = PAGE_H - MARGIN
        for para in paras[c * per_column:(c + 1) * per_column]:
            line = []
            for w in para:
                if line and width_of(" ".join(line + [w])) > col_w:
                    lines.append((MARGIN + c * (col_w + GAP), y, line))
                    y -= LEADING
                    line = []
                line.append(w)
            lines.append((MARGIN + c * (col_w + GAP), y, line))
            y -= LEADING * 2
    return lines


def write_words(path, paras):
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(" ".join(p) for p in paras) + "\n")


def ps_document(folder, columns):
    """PostScript that shows every word on its own and moves the point by a space's width: Ghostscript
    writes the moves as TJ offsets."""
    paras = paragraphs(columns)
    name = "ps-columns%d" % columns
    width_of = lambda s: pdfmetrics.stringWidth(s, "Times-Roman", SIZE)
    out = ["%!PS", "/Times-Roman findfont %d scalefont setfont" % SIZE]
    for x, y, line in set_lines(paras, columns, width_of):
        out.append("%.2f %.2f moveto" % (x, y))
        for w in line:
            out.append("(%s) show %.3f 0 rmoveto" % (w, width_of(" ")))
    out.append("showpage")
    ps = os.path.join(folder, name + ".ps")
    with open(ps, "w") as f:
        f.write("\n".join(out) + "\n")
    subprocess.run(["ps2pdf", "-sPAPERSIZE=letter", ps, os.path.join(folder, name + ".pdf")], check=True)
    write_words(os.path.join(folder, name + ".words"), paras)
    return name


def tj_document(folder, columns):
    """Each line one TJ array: words as strings, a negative offset of a third of an em between them."""
    paras = paragraphs(columns)
    name = "tj-columns%d" % columns
    gap = 333
    width_of = lambda s: pdfmetrics.stringWidth(s, "Helvetica", SIZE) + s.count(" ") * (gap * SIZE / 1000.0 -
                                                                                       pdfmetrics.stringWidth(" ", "Helvetica", SIZE))
    c = canvas.Canvas(os.path.join(folder, name + ".pdf"), pagesize=(PAGE_W, PAGE_H), pageCompression=0)
    for x, y, line in set_lines(paras, columns, width_of):
        t = c.beginText(x, y)
        t.setFont("Helvetica", SIZE)
        t._code.append("[%s] TJ" % (" -%d " % gap).join("(%s)" % w for w in line))
        c.drawText(t)
    c.showPage()
    c.save()
    write_words(os.path.join(folder, name + ".words"), paras)
    return name


def cairo_document(folder, source, columns):
    name = "cairo-columns%d" % columns
    subprocess.run(["pdftocairo", "-pdf", os.path.join(folder, source + ".pdf"), os.path.join(folder, name + ".pdf")],
                   check=True)
    write_words(os.path.join(folder, name + ".words"), paragraphs(columns))
    return name


def dejavu():
    if "DejaVu" not in pdfmetrics.getRegisteredFontNames():
        pdfmetrics.registerFont(TTFont("DejaVu", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    return "DejaVu"


ACCENTED = {"meadow": "m\u00e9adow", "lantern": "l\u00e4ntern", "orchard": "\u00f6rchard", "willow": "w\u00efllow",
            "summit": "s\u00fbmmit", "canal": "can\u00e5l", "glacier": "gla\u00e7ier", "river": "r\u00eever"}


def gs_document(folder):
    """Two columns of DejaVu Sans text by reportlab, written again by Ghostscript."""
    paras = [[ACCENTED.get(w, w) for w in p] for p in paragraphs(2)]
    name = "gs-columns2"
    font = dejavu()
    source = os.path.join(folder, name + "-source.pdf")
    c = canvas.Canvas(source, pagesize=(PAGE_W, PAGE_H))
    c.setFont(font, SIZE)
    for x, y, line in set_lines(paras, 2, lambda s: pdfmetrics.stringWidth(s, font, SIZE)):
        c.drawString(x, y, " ".join(line))
    c.showPage()
    c.save()
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o",
                    os.path.join(folder, name + ".pdf"), source], check=True, stdout=subprocess.DEVNULL)
    os.remove(source)
    write_words(os.path.join(folder, name + ".words"), paras)
    return name


HEBREW = ["שלום עולם ומה שלומך היום", "הספר נמצא על השולחן בחדר", "אנחנו הולכים לים מחר בבוקר"]
ARABIC = ["مرحبا بكم في المدينة", "الكتاب على الطاولة"]


def rtl_document(folder):
    """Right-to-left lines right-aligned, each word drawn as its own string with its letters in visual
    order (reversed), as producers place shaped right-to-left text. Arabic letters are drawn in their
    isolated forms, unshaped, which pdftotext reads back as the same letters."""
    font = dejavu()
    name = "rtl"
    c = canvas.Canvas(os.path.join(folder, name + ".pdf"), pagesize=(PAGE_W, PAGE_H), pageCompression=0)
    y = PAGE_H - MARGIN
    right = PAGE_W - MARGIN
    space = pdfmetrics.stringWidth(" ", font, 12)
    for line in HEBREW + ARABIC:
        x = right
        for word in line.split():
            w = pdfmetrics.stringWidth(word, font, 12)
            x -= w
            c.setFont(font, 12)
            c.drawString(x, y, word[::-1])
            x -= space
        y -= 2 * LEADING
    c.showPage()
    c.save()
    write_words(os.path.join(folder, name + ".words"), [line.split() for line in HEBREW + ARABIC])
    return name


def turned_document(folder):
    """A heading turned 90 degrees up the left margin beside a paragraph, and a ruled table whose
    header cells hold words turned 90 degrees."""
    name = "turned"
    c = canvas.Canvas(os.path.join(folder, name + ".pdf"), pagesize=(PAGE_W, PAGE_H), pageCompression=0)
    heading = "Annual harbour survey results"
    c.saveState()
    c.translate(MARGIN, PAGE_H - 300)
    c.rotate(90)
    c.setFont("Helvetica-Bold", 16)
    c.drawString(0, 0, heading)
    c.restoreState()
    body = paragraphs(1)[0]
    c.setFont("Helvetica", SIZE)
    y = PAGE_H - MARGIN
    for _, _, line in set_lines([body], 1, lambda s: pdfmetrics.stringWidth(s, "Helvetica", SIZE) + 40):
        c.drawString(MARGIN + 40, y, " ".join(line))
        y -= LEADING
    header = ["Vessel", "Tonnage", "Arrival", "Berth"]
    rows = [["Kestrel", "1200", "Monday", "North"], ["Heron", "860", "Tuesday", "South"],
            ["Juniper", "2300", "Friday", "East"]]
    left, top, cell_w, head_h, row_h = MARGIN + 40, 420, 90, 70, 20
    c.setLineWidth(0.8)
    bottom = top - head_h - row_h * len(rows)
    for i in range(len(header) + 1):
        c.line(left + i * cell_w, top, left + i * cell_w, bottom)
    for y in [top, top - head_h] + [top - head_h - row_h * (r + 1) for r in range(len(rows))]:
        c.line(left, y, left + cell_w * len(header), y)
    for i, h in enumerate(header):
        c.saveState()
        c.translate(left + i * cell_w + cell_w / 2 + 4, top - head_h + 6)
        c.rotate(90)
        c.setFont("Helvetica-Bold", SIZE)
        c.drawString(0, 0, h)
        c.restoreState()
    c.setFont("Helvetica", SIZE)
    for r, row in enumerate(rows):
        for i, v in enumerate(row):
            c.drawString(left + i * cell_w + 6, top - head_h - row_h * (r + 1) + 6, v)
    c.showPage()
    c.save()
    write_words(os.path.join(folder, name + ".words"),
                [heading.split(), body, header] + rows)
    return name


def form_document(folder):
    """Text fields with values and appearance streams, beside their printed labels."""
    name = "form"
    c = canvas.Canvas(os.path.join(folder, name + ".pdf"), pagesize=(PAGE_W, PAGE_H))
    c.setFont("Helvetica", 12)
    fields = [("Price", "3.14"), ("Quantity", "42"), ("Customer", "Juniper")]
    y = PAGE_H - 100
    for label, value in fields:
        c.drawString(MARGIN, y + 6, label)
        c.acroForm.textfield(name=label.lower(), value=value, x=MARGIN + 100, y=y, width=150, height=22,
                             fontName="Helvetica", fontSize=12, borderWidth=1)
        y -= 40
    c.showPage()
    c.save()
    write_words(os.path.join(folder, name + ".words"), [[label, value] for label, value in fields])
    return name


def ps_turned_document(folder):
    """Words shown one by one along turned lines (up the page, down the page) beside a plain line;
    Ghostscript turns the page to landscape, so the downward line comes out upside down."""
    name = "ps-turned"
    lines = [("60 300 translate 90 rotate", "Side heading running upward"),
             ("560 700 translate -90 rotate", "Another heading running down"),
             ("100 600 translate", "Plain words on a level line")]
    out = ["%!PS", "/Helvetica findfont 14 scalefont setfont"]
    for place, line in lines:
        out.append("gsave %s 0 0 moveto" % place)
        out += ["(%s) show 4 0 rmoveto" % w for w in line.split()]
        out.append("grestore")
    out.append("showpage")
    ps = os.path.join(folder, name + ".ps")
    with open(ps, "w") as f:
        f.write("\n".join(out) + "\n")
    subprocess.run(["ps2pdf", ps, os.path.join(folder, name + ".pdf")], check=True)
    write_words(os.path.join(folder, name + ".words"), [line.split() for _, line in lines])
    return name


def raw_pdf(path, objects):
    """A PDF of the given object bodies (object i + 1 is objects[i]; object 1 the catalogue)."""
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(bytes(out))


def stream(data, extra=b""):
    return b"<< /Length %d %s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"


def form_default_resources_document(folder):
    """Text fields whose appearance streams name their font without resources of their own: the
    font is in the form's default resources only, as several form fillers write them."""
    name = "form-dr"
    fields = [("Price", "3.14"), ("Quantity", "42")]
    objects = [b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 7 0 R] /DR << /Font << /Helv 4 0 R >> >> "
               b"/DA (/Helv 0 Tf 0 g) >> >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 7 0 R] /Contents 9 0 R "
               b"/Resources << /Font << /F1 4 0 R >> >> >>",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
    labels = b""
    for i, (label, value) in enumerate(fields):
        y = 700 - 40 * i
        widget, ap = len(objects) + 1, len(objects) + 2
        objects.append(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (%s) /V (%s) /DA (/Helv 12 Tf 0 g) "
                       b"/Rect [160 %d 310 %d] /F 4 /P 3 0 R /AP << /N %d 0 R >> >>"
                       % (label.lower().encode(), value.encode(), y, y + 22, ap))
        objects.append(stream(b"/Tx BMC q BT /Helv 12 Tf 0 g 2 6 Td (%s) Tj ET Q EMC" % value.encode(),
                              b"/Type /XObject /Subtype /Form /BBox [0 0 150 22]"))
        labels += b"BT /F1 12 Tf 60 %d Td (%s) Tj ET\n" % (y + 6, label.encode())
    objects.append(stream(labels))
    raw_pdf(os.path.join(folder, name + ".pdf"), objects)
    write_words(os.path.join(folder, name + ".words"), [[label, value] for label, value in fields])
    return name


def main(folder):
    os.makedirs(folder, exist_ok=True)
    names = []
    for columns in (1, 2, 3):
        names.append(ps_document(folder, columns))
        names.append(tj_document(folder, columns))
        names.append(cairo_document(folder, "ps-columns%d" % columns, columns))
    names += [gs_document(folder), rtl_document(folder), turned_document(folder), ps_turned_document(folder), form_document(folder),
              form_default_resources_document(folder)]
    print(" ".join(names))


if __name__ == "__main__":
    main(sys.argv[1])
