#!/usr/bin/python3
"""Seeds of the page operations' fuzz target (fuzz/corpus/pageops): small documents with everything
a page operation carries over (bookmarks, links, named destinations, page labels, article threads,
a structure tree with object references, parent and ID trees, attachments), and damaged forms of
them: loops in the outline, the structure and the page tree, references to missing objects, wrong
types, a cut file. Written by hand, uncompressed; qpdf --check accepts the undamaged one.

    /usr/bin/python3 tools/pageopsseeds/make_seeds.py fuzz/corpus/pageops
"""
import os
import sys


def document(objects):
    """A PDF file of numbered object bodies (1 is the catalog, 2 the information)."""
    out = ["%PDF-1.7\n"]
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(sum(len(part) for part in out))
        out.append("%d 0 obj\n%s\nendobj\n" % (number, body))
    xref = sum(len(part) for part in out)
    out.append("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
    out.extend("%010d 00000 n \n" % offset for offset in offsets)
    out.append("trailer\n<< /Size %d /Root 1 0 R /Info 2 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref))
    return "".join(out).encode("latin-1")


def stream(data):
    return "<< /Length %d >>\nstream\n%s\nendstream" % (len(data), data)


def rich(damage=None):
    """Four pages (objects 10-13, contents 20-23) and what lies beside them."""
    o = {}
    o[1] = ("<< /Type /Catalog /Pages 3 0 R /Outlines 4 0 R /PageLabels << /Nums [0 << /S /r >> 2 << /S /D /P (A-) >>] >>"
            " /Names << /Dests 5 0 R /EmbeddedFiles 6 0 R >> /Threads [7 0 R] /StructTreeRoot 30 0 R"
            " /MarkInfo << /Marked true >> /Lang (en) /OpenAction [13 0 R /Fit] >>")
    o[2] = "<< /Title (Seed) /Author (Fuzz) >>"
    o[3] = "<< /Type /Pages /Kids [10 0 R 11 0 R 12 0 R 13 0 R] /Count 4 /MediaBox [0 0 300 400] >>"
    o[4] = "<< /Type /Outlines /First 40 0 R /Last 41 0 R /Count 3 >>"
    o[5] = "<< /Names [(Dest-3) [12 0 R /Fit] (Gone) [99 0 R /Fit]] >>"
    o[6] = "<< /Names [(note.txt) << /Type /Filespec /F (note.txt) /EF << /F 8 0 R >> >>] >>"
    o[7] = "<< /Type /Thread /I << /Title (Story) >> /F 50 0 R >>"
    o[8] = stream("a note")
    for i in range(4):
        page = 10 + i
        annots = {0: "[60 0 R]", 1: "[61 0 R]", 3: "[62 0 R]"}.get(i, "[]")
        o[page] = ("<< /Type /Page /Parent 3 0 R /Contents %d 0 R /Resources << /Font << /F1 << /Type /Font"
                   " /Subtype /Type1 /BaseFont /Helvetica >> >> >> /StructParents %d /Annots %s >>" % (20 + i, i, annots))
        o[20 + i] = stream("/P << /MCID 0 >> BDC BT /F1 12 Tf 20 300 Td (Page %d) Tj ET EMC" % (i + 1))
    o[30] = "<< /Type /StructTreeRoot /K 31 0 R /ParentTree 35 0 R /IDTree << /Names [(one) 32 0 R] >> /ParentTreeNextKey 12 >>"
    o[31] = "<< /Type /StructElem /S /Document /P 30 0 R /K [32 0 R 33 0 R 34 0 R] >>"
    o[32] = "<< /Type /StructElem /S /P /P 31 0 R /Pg 10 0 R /ID (one) /K [0 << /Type /OBJR /Obj 60 0 R >>] >>"
    o[33] = "<< /Type /StructElem /S /P /P 31 0 R /Pg 11 0 R /K [0 << /Type /MCR /Pg 12 0 R /MCID 0 >>] >>"
    o[34] = "<< /Type /StructElem /S /Link /P 31 0 R /Pg 13 0 R /K [0 << /Type /OBJR /Obj 62 0 R >>] >>"
    o[35] = "<< /Nums [0 [32 0 R] 1 [33 0 R] 2 [33 0 R] 3 [34 0 R] 10 32 0 R 11 34 0 R] >>"
    o[40] = "<< /Title (First) /Parent 4 0 R /Next 41 0 R /Dest [10 0 R /Fit] >>"
    o[41] = "<< /Title (Chapter) /Parent 4 0 R /Prev 40 0 R /First 42 0 R /Last 42 0 R /Count 1 /A << /S /GoTo /D (Dest-3) >> >>"
    o[42] = "<< /Title (Last) /Parent 41 0 R /Dest [13 0 R /XYZ 0 400 0] >>"
    o[50] = "<< /Type /Bead /T 7 0 R /P 10 0 R /R [0 0 100 100] /N 51 0 R /V 52 0 R >>"
    o[51] = "<< /T 7 0 R /P 11 0 R /R [0 0 100 100] /N 52 0 R /V 50 0 R >>"
    o[52] = "<< /T 7 0 R /P 12 0 R /R [0 0 100 100] /N 50 0 R /V 51 0 R >>"
    for page in range(10, 13):
        o[page] = o[page][:-2] + " /B [%d 0 R] >>" % (50 + page - 10)
    o[60] = "<< /Type /Annot /Subtype /Link /Rect [10 10 50 50] /Dest [13 0 R /Fit] /StructParent 10 >>"
    o[61] = "<< /Type /Annot /Subtype /Link /Rect [10 10 50 50] /A << /S /GoTo /D (Dest-3) >> >>"
    o[62] = "<< /Type /Annot /Subtype /Link /Rect [10 10 50 50] /Dest [10 0 R /Fit] /StructParent 11 >>"
    if damage:
        damage(o)
    size = max(o) + 1
    return document([o.get(n, "null") for n in range(1, size)])


def outline_loop(o):
    o[42] = o[42][:-2] + " /Next 40 0 R /First 41 0 R /Last 41 0 R /Count 2 >>"


def structure_loop(o):
    o[32] = o[32].replace("/K [0 ", "/K [31 0 R 30 0 R 0 ")
    o[34] = o[34].replace("/K [0 ", "/K [34 0 R 0 ")


def page_tree_junk(o):
    o[3] = "<< /Type /Pages /Kids [10 0 R 7 (x) null 11 0 R 3 0 R 12 0 R 77 0 R 13 0 R 2 0 R] /Count 9 >>"


def missing_and_wrong_types(o):
    o[1] = o[1].replace("/StructTreeRoot 30 0 R", "/StructTreeRoot 30 0 R /Dests << /Old [11 0 R /Fit] /Bad 5 >>")
    o[30] = o[30].replace("/ParentTree 35 0 R", "/ParentTree << /Kids [35 0 R 88 0 R (x)] >>")
    o[33] = "<< /Type /StructElem /S /P /P 31 0 R /Pg 5 /K (text) >>"
    o[40] = o[40].replace("/Dest [10 0 R /Fit]", "/Dest 12")
    o[50] = o[50].replace("/N 51 0 R", "/N 99 0 R")
    o[60] = o[60].replace("/Dest [13 0 R /Fit]", "/Dest [] /P 3 0 R")
    o[5] = "<< /Names [(Dest-3) 17 (Gone)] /Kids 4 >>"


def thread_loop(o):
    o[51] = o[51].replace("/N 52 0 R", "/N 51 0 R")


SEEDS = {
    "rich.pdf": None,
    "outline_loop.pdf": outline_loop,
    "structure_loop.pdf": structure_loop,
    "page_tree_junk.pdf": page_tree_junk,
    "missing_and_wrong_types.pdf": missing_and_wrong_types,
    "thread_loop.pdf": thread_loop,
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, damage in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(rich(damage))
    # A third cut out of the middle: the offsets are wrong, qpdf's repair finds what is left.
    whole = rich()
    with open(os.path.join(folder, "cut.pdf"), "wb") as f:
        f.write(whole[: len(whole) // 3] + whole[len(whole) * 2 // 3:])


if __name__ == "__main__":
    main()
