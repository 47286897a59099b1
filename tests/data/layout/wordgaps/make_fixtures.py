#!/usr/bin/python3
"""Makes the word-gap fixtures: short pages whose words must all come out apart, each with NAME.words
(the printed words, one paragraph a line).

  typewriter_pdflatex   justified 10 pt Computer Modern with \\texttt and \\verb words in the text,
                        whose spaces beside them are narrower than half a typewriter space
  typewriter_libreoffice  Liberation Serif 9 pt, justified, with Liberation Mono runs
  tight_letters         the control: kerned, ligatured and typewriter words set tight, none to part
  braced_pdflatex       typewriter lines inside a tall brace and a bar built of Computer Modern's
                        extension pieces: the lines read in order, the pieces no words
  braced_groff          the same with groff eqn's pile in a brace of whole-em pieces
  typewriter_type3_dvips  the typewriter words and a phrase in lower-case italic, set by latex and
                        dvips with bitmap fonts (no font map) and made a PDF by ps2pdf: Type 3 glyphs
                        whose ink starts past the pen (a typewriter period), in faces that show no
                        capital to measure their size by
  overhang_type3_dvips  a synopsis in bold typewriter-like options, "feynmf [--help] ...", set by latex
                        with narrow spaces and drawn by dvips from bitmaps (Type 3): the ink of a
                        bold f hangs past its advance into the narrow space after it
  char_spacing_reportlab  lines written with character spacing (Tc) by reportlab: words parted by
                        the spacing alone while adjustments take it back between letters (as
                        Distiller writes dvips output), letter-spaced and tightly tracked lines
                        with spaces, a word tracked alone, and a glyph table's row of figures a
                        column apart by the spacing
  letter_spacing_libreoffice  Liberation Serif 9 pt, justified, letter-spaced by LibreOffice (its
                        adjustments space the letters evenly between word spaces)
  placeholder_widths_libreoffice  URW Bookman 9 pt, justified, set by LibreOffice, its Type 1 subset
                        written again as LibreOffice 6.1 wrote them: every glyph 1000 units wide
                        in the program (the true widths in the font dictionary alone) and the
                        descriptor's descent a positive depth

Usage: make_fixtures.py [NAME ...] (in this folder; needs pdflatex, latex, dvips, ps2pdf, groff,
soffice with the URW base 35 fonts, qpdf, t1utils and python3-reportlab). With names, makes only
those fixtures."""
import os
import re
import struct
import subprocess
import sys
import tempfile

TT = ("Load the graphicx package before hyperref, then see the file notes.pdf first; run make or "
      "latexmk twice, read main.tex and config.yaml, and visit www.example.org for more.")
VERB = "Write the command \\section here, then \\usepackage and \\label in turn as the text says."
CONTROL = ("AVATAR Wave office affluent Tuesday WAVY VAT ToYou LaTeX2e Offline efficient, "
           "graphicx notes.pdf www.example.org printf.")

LATEX = r"""\documentclass{article}\usepackage[paperwidth=12cm,paperheight=6cm,margin=0.8cm]{geometry}
\pagestyle{empty}\hyphenpenalty=10000\parindent=0pt\begin{document}
Load the \texttt{graphicx} package before \texttt{hyperref}, then see the file \texttt{notes.pdf} first; run
\texttt{make} or \texttt{latexmk} twice, read \texttt{main.tex} and \texttt{config.yaml}, and visit
\texttt{www.example.org} for more.

Write the command \verb|\section| here, then \verb|\usepackage| and \verb|\label| in turn as the text says.
\end{document}
"""
CONTROL_LATEX = r"""\documentclass{article}\usepackage[paperwidth=12cm,paperheight=3cm,margin=0.8cm]{geometry}
\pagestyle{empty}\parindent=0pt\begin{document}
AVATAR Wave office affluent Tuesday WAVY VAT ToYou LaTeX2e Offline efficient,
\texttt{graphicx} \texttt{notes.pdf} \texttt{www.example.org} \texttt{printf}.
\end{document}
"""
BRACED = ["The top matter of a paper is given in this order:"] + [
    "\\%s...\\end%s" % (t, t) for t in ("title", "author", "affil", "address", "email", "thanks", "date", "keywords")
] + ["Tags may be left out where there is no data.", "first", "second", "third", "The bar holds three lines."]
BRACED_LATEX = r"""\documentclass{article}\usepackage[paperwidth=12cm,paperheight=11cm,margin=0.8cm]{geometry}
\pagestyle{empty}\parindent=0pt\begin{document}
The top matter of a paper is given in this order:

$\left\{\begin{tabular}{@{}l@{}}
\texttt{\string\title...\string\endtitle}\\ \texttt{\string\author...\string\endauthor}\\
\texttt{\string\affil...\string\endaffil}\\ \texttt{\string\address...\string\endaddress}\\
\texttt{\string\email...\string\endemail}\\ \texttt{\string\thanks...\string\endthanks}\\
\texttt{\string\date...\string\enddate}\\ \texttt{\string\keywords...\string\endkeywords}
\end{tabular}\right\}$

Tags may be left out where there is no data.

$\left|\begin{tabular}{@{}l@{}}first\\ second\\ third\end{tabular}\right|$

The bar holds three lines.
\end{document}
"""
BRACED_GROFF_LINES = ["The entries are these:", "first entry", "second entry", "third entry", "fourth entry",
                      "fifth entry", "sixth entry", "And so the text goes on."]
BRACED_GROFF = """.PP
The entries are these:
.EQ
left { pile { "first entry" above "second entry" above "third entry" above "fourth entry" above "fifth entry"
above "sixth entry" } right }
.EN
.PP
And so the text goes on.
"""
FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text"><office:font-face-decls>
<style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
<style:font-face style:name="Liberation Mono" svg:font-family="'Liberation Mono'"/></office:font-face-decls>
<office:automatic-styles><style:style style:name="Body" style:family="paragraph"><style:paragraph-properties
 fo:text-align="justify"/><style:text-properties style:font-name="Liberation Serif" fo:font-size="9pt"/></style:style>
<style:style style:name="TT" style:family="text"><style:text-properties style:font-name="Liberation Mono"/></style:style>
<style:page-layout style:name="Page"><style:page-layout-properties fo:page-width="10cm" fo:page-height="5cm"
 fo:margin-top="0.8cm" fo:margin-bottom="0.8cm" fo:margin-left="0.8cm" fo:margin-right="0.8cm"/></style:page-layout>
</office:automatic-styles><office:master-styles><style:master-page style:name="Standard" style:page-layout-name="Page"/>
</office:master-styles><office:body><office:text><text:p text:style-name="Body">%s</text:p></office:text></office:body>
</office:document>
"""
TYPE3_ITALIC = "Then comes an italic phrase in the text and a few more words."
TYPE3_LATEX = r"""\documentclass{article}\usepackage[paperwidth=12cm,paperheight=6cm,margin=0.8cm]{geometry}
\pagestyle{empty}\hyphenpenalty=10000\parindent=0pt\begin{document}
Load the \texttt{graphicx} package before \texttt{hyperref}, then see the file \texttt{notes.pdf} first; run
\texttt{make} or \texttt{latexmk} twice, read \texttt{main.tex} and \texttt{config.yaml}, and visit
\texttt{www.example.org} for more.

Then comes \textit{an italic phrase in the text} and a few more words.
\end{document}
"""
PLACEHOLDER = ("Wie ihr aus Dunst und Nebel um mich steigt, quälend gering gezeigt, fügt jugendlich "
               "ein Zug; typography by gaps: a quick brown fox jumps over the lazy dog, gently, quietly, "
               "joyfully, yet plainly.")


def placeholder_advances(pdf, work):
    """Writes the Type 1 programs of pdf again with one advance, 1000, for every glyph, and its
    descriptors' descent as a positive depth under an ascent of 900."""
    qdf = os.path.join(work, "qdf.pdf")
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", pdf, qdf], check=True)
    data = open(qdf, "rb").read()
    for num in sorted(set(re.findall(rb"/FontFile (\d+) 0 R", data))):
        head = re.search(rb"\n%s 0 obj\n<<(.*?)>>\nstream\n" % num, data, re.S)
        end = data.index(b"\nendstream", head.end())
        program = os.path.join(work, "program.pfb")
        with open(program, "wb") as f:
            f.write(data[head.end():end])
        text = subprocess.run(["t1disasm", program], check=True, capture_output=True, text=True).stdout
        text = re.sub(r"(-?\d+) -?\d+ hsbw", r"\1 1000 hsbw", text)
        pfb = subprocess.run(["t1asm", "-b"], input=text.encode("latin-1"), check=True, capture_output=True).stdout
        segments, at = [], 0
        while pfb[at + 1] != 3:
            size = struct.unpack("<I", pfb[at + 2:at + 6])[0]
            segments.append(pfb[at + 6:at + 6 + size])
            at += 6 + size
        entries = re.sub(rb"/Length[123] \d+", b"", head.group(1))
        entries += b"".join(b" /Length%d %d" % (i + 1, len(seg)) for i, seg in enumerate(segments))
        data = data[:head.start()] + b"\n%s 0 obj\n<<%s>>\nstream\n" % (num, entries) + b"".join(segments) + data[end:]
    data = re.sub(rb"/Ascent -?\d+", b"/Ascent 900", data)
    data = re.sub(rb"/Descent -?\d+", b"/Descent 250", data)
    edited = os.path.join(work, "edited.pdf")
    with open(edited, "wb") as f:
        subprocess.run(["fix-qdf"], input=data, stdout=f, check=True)
    subprocess.run(["qpdf", "--object-streams=generate", edited, pdf], check=True)


OVERHANG = ["feynmf [--help] [--version] [--quiet] [--noexec] [--clean]",
            "Then a few words in bold: stuff [of] staff."]
OVERHANG_LATEX = r"""\documentclass{article}\usepackage[paperwidth=12cm,paperheight=4cm,margin=0.8cm]{geometry}
\pagestyle{empty}\parindent=0pt\begin{document}
{\bfseries\spaceskip=0.16em feynmf [-{}-help] [-{}-version] [-{}-quiet] [-{}-noexec] [-{}-clean]}

{\bfseries\spaceskip=0.16em Then a few words in bold: stuff [of] staff.}
\end{document}
"""
UNDONE_WORDS = "The note text is indented by the width of the label when it fits."
TRACKED_WORDS = "Letters spaced out evenly stay whole words."
TIGHT_WORDS = "Tightly tracked letters overlap a little."
ALONE_WORD = "SPACED"
FIGURES = "0 1 2 3 4 5 6 7"
LETTER_SPACED = ("Letter spaced words stay whole and apart in every line of this paragraph, which runs on "
                 "for a while to fill three lines at least.")


def pdf_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def char_spacing_pdf(path):
    """Each line one show operator in Times at 10 pt (Tf 1, the size in Tm, as Distiller writes)."""
    from reportlab.pdfgen import canvas
    pdf = canvas.Canvas(path, pagesize=(340, 170), pageCompression=0)
    spacing = 0.34
    parts = []
    words = UNDONE_WORDS.split()
    for k, word in enumerate(words):
        for i, letter in enumerate(word):
            if i == 0 and k > 0 and k % 3 == 1:
                parts[-1] = parts[-1][:-1] + letter + ")"  # a string runs across a word's end
            else:
                parts.append(pdf_string(letter))
            if i < len(word) - 1:
                parts.append("%.1f" % (spacing * 1000 + (12 if letter in "TW" else 0)))
    lines = [
        "%.2f Tc [%s] TJ" % (spacing, "".join(parts)),
        "0.1 Tc %s Tj" % pdf_string(TRACKED_WORDS),
        "-0.04 Tc %s Tj" % pdf_string(TIGHT_WORDS),
        "0.08 Tc %s Tj" % pdf_string(ALONE_WORD),
        "1.4 Tc %s Tj" % pdf_string(FIGURES.replace(" ", "")),
    ]
    y = 140
    for line in lines:
        t = pdf.beginText()
        t.setFont("Times-Roman", 1)
        t._code.append("10 0 0 10 20 %d Tm %s" % (y, line))
        pdf.drawText(t)
        y -= 24
    pdf.showPage()
    pdf.save()


def tt_spans(text):
    words = []
    for w in text.split():
        core = w.rstrip(",;.")
        if core in ("graphicx", "hyperref", "notes.pdf", "make", "latexmk", "main.tex", "config.yaml", "www.example.org"):
            w = '<text:span text:style-name="TT">%s</text:span>%s' % (core, w[len(core):])
        words.append(w)
    return " ".join(words)


def make_first_fixtures(here):
    with tempfile.TemporaryDirectory() as work:
        for name, source in (("typewriter_pdflatex", LATEX), ("tight_letters", CONTROL_LATEX),
                             ("braced_pdflatex", BRACED_LATEX)):
            with open(os.path.join(work, name + ".tex"), "w") as f:
                f.write(source)
            subprocess.run(["pdflatex", "-interaction=nonstopmode", name + ".tex"], cwd=work, check=True,
                           stdout=subprocess.DEVNULL)
            os.replace(os.path.join(work, name + ".pdf"), os.path.join(here, name + ".pdf"))
        with open(os.path.join(work, "typewriter_libreoffice.fodt"), "w") as f:
            f.write(FODT % tt_spans(TT))
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://%s/profile" % work, "--convert-to",
                        "pdf", "--outdir", here, os.path.join(work, "typewriter_libreoffice.fodt")], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(work, "placeholder_widths_libreoffice.fodt"), "w") as f:
            f.write(FODT.replace("Liberation Serif", "URW Bookman") % PLACEHOLDER)
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://%s/profile" % work, "--convert-to",
                        "pdf", "--outdir", work, os.path.join(work, "placeholder_widths_libreoffice.fodt")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        placeholder = os.path.join(here, "placeholder_widths_libreoffice.pdf")
        os.replace(os.path.join(work, "placeholder_widths_libreoffice.pdf"), placeholder)
        placeholder_advances(placeholder, work)
        with open(os.path.join(work, "typewriter_type3_dvips.tex"), "w") as f:
            f.write(TYPE3_LATEX)
        open(os.path.join(work, "none.map"), "w").close()
        subprocess.run(["latex", "-interaction=nonstopmode", "typewriter_type3_dvips.tex"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["dvips", "-u", "none.map", "-D", "600", "-o", "typewriter_type3_dvips.ps",
                        "typewriter_type3_dvips.dvi"], cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run(["ps2pdf", "typewriter_type3_dvips.ps", os.path.join(here, "typewriter_type3_dvips.pdf")],
                       cwd=work, check=True)
        with open(os.path.join(here, "braced_groff.pdf"), "wb") as f:
            subprocess.run(["groff", "-e", "-ms", "-Tpdf"], input=BRACED_GROFF.encode(), stdout=f, check=True)
    for name, paragraphs in (("typewriter_pdflatex", [TT, VERB]), ("tight_letters", [CONTROL]),
                             ("typewriter_libreoffice", [TT]), ("braced_pdflatex", BRACED),
                             ("braced_groff", BRACED_GROFF_LINES),
                             ("placeholder_widths_libreoffice", [PLACEHOLDER]),
                             ("typewriter_type3_dvips", [TT, TYPE3_ITALIC])):
        with open(os.path.join(here, name + ".words"), "w") as f:
            f.write("\n".join(paragraphs) + "\n")


def make_overhang(here):
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "overhang.tex"), "w") as f:
            f.write(OVERHANG_LATEX)
        open(os.path.join(work, "none.map"), "w").close()
        subprocess.run(["latex", "-interaction=nonstopmode", "overhang.tex"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["dvips", "-u", "none.map", "-D", "600", "-o", "overhang.ps", "overhang.dvi"], cwd=work,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["ps2pdf", "overhang.ps", os.path.join(here, "overhang_type3_dvips.pdf")], cwd=work,
                       check=True)
    with open(os.path.join(here, "overhang_type3_dvips.words"), "w") as f:
        f.write("\n".join(OVERHANG) + "\n")


def make_char_spacing(here):
    char_spacing_pdf(os.path.join(here, "char_spacing_reportlab.pdf"))
    with open(os.path.join(here, "char_spacing_reportlab.words"), "w") as f:
        f.write("\n".join([UNDONE_WORDS, TRACKED_WORDS, TIGHT_WORDS, ALONE_WORD, FIGURES]) + "\n")


def make_letter_spacing(here):
    with tempfile.TemporaryDirectory() as work:
        source = FODT.replace('fo:font-size="9pt"', 'fo:font-size="9pt" fo:letter-spacing="0.05cm"') % LETTER_SPACED
        with open(os.path.join(work, "letter_spacing_libreoffice.fodt"), "w") as f:
            f.write(source)
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://%s/profile" % work, "--convert-to",
                        "pdf", "--outdir", here, os.path.join(work, "letter_spacing_libreoffice.fodt")], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(here, "letter_spacing_libreoffice.words"), "w") as f:
        f.write(LETTER_SPACED + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    makers = {"overhang_type3_dvips": make_overhang, "char_spacing_reportlab": make_char_spacing,
              "letter_spacing_libreoffice": make_letter_spacing}
    wanted = sys.argv[1:]
    if not wanted:
        make_first_fixtures(here)
    for name, make in makers.items():
        if not wanted or name in wanted:
            make(here)


if __name__ == "__main__":
    main()
