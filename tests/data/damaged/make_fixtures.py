#!/usr/bin/python3
"""Damaged documents the way users meet them: ten-page PDFs made by reportlab and LibreOffice (and
Ghostscript, for a producer that gives each page resources of its own) with a few of their bytes
changed, each at a place that costs a reader pages or text (references in the
page tree, page objects, content streams cut by flate or LZW damage, trailers, fonts, the maps of
their characters to text). Each fixture is written into the fuzz corpora of the page operations and
of the page reader (fuzz/corpus/pageops and fuzz/corpus/reader, named damaged_*.pdf); peers.txt here
records what the peers read of each: qpdf's page count (- when qpdf refuses the file), mutool's and
pdfinfo's page counts, and the words pdftotext reads. Run once; the files are committed. Names
given (rl_kids_broken.pdf ...) make those fixtures only, the others left as they are.

    /usr/bin/python3 tests/data/damaged/make_fixtures.py [name ...]
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas

here = os.path.dirname(os.path.abspath(__file__))
corpora = [os.path.join(here, "..", "..", "..", "fuzz", "corpus", c) for c in ("pageops", "reader")]

WORDS = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar papa "
         "quebec romeo sierra tango uniform victor whiskey xray yankee zulu amber basil cedar dune ember fjord "
         "grove harbor island jasper kestrel lantern meadow nectar orchard pebble quarry river saddle timber").split()


def words(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


# ---------------------------------------------------------------- the documents

def reportlab_document(path, pages=10):
    rng = random.Random(7)
    c = canvas.Canvas(path, pagesize=A4)
    for p in range(pages):
        c.setFont("Helvetica-Bold", 16)
        c.drawString(72, 780, "MARKER-PAGE-%d" % (p + 1))
        c.setFont("Times-Roman", 11)
        for line in range(14):
            c.drawString(72, 750 - 16 * line, words(rng, 9))
        c.showPage()
    c.save()


def ghostscript_document(work, pages=10):
    rng = random.Random(5)
    ps = ["%!PS"]
    for p in range(pages):
        ps.append("/Helvetica-Bold findfont 16 scalefont setfont 72 780 moveto (MARKER-PAGE-%d) show" % (p + 1))
        ps.append("/Times-Roman findfont 11 scalefont setfont")
        for line in range(14):
            ps.append("72 %d moveto (%s) show" % (750 - 16 * line, words(rng, 9)))
        ps.append("showpage")
    source, pdf = os.path.join(work, "gs.ps"), os.path.join(work, "gs.pdf")
    with open(source, "w") as f:
        f.write("\n".join(ps) + "\n")
    subprocess.run(["ps2pdf", source, pdf], check=True)
    with open(pdf, "rb") as f:
        return f.read()


def libreoffice_single_page(work):
    """One page from plain text, its objects in object streams (qpdf), as current writers store them."""
    rng = random.Random(13)
    text = os.path.join(work, "single.txt")
    with open(text, "w") as f:
        f.write("MARKER-PAGE-1\n\n%s\n" % words(rng, 40))
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
                    "--convert-to", "pdf", "--outdir", work, text], check=True, capture_output=True)
    packed = os.path.join(work, "single-packed.pdf")
    subprocess.run(["qpdf", "--object-streams=generate", os.path.join(work, "single.pdf"), packed], check=True)
    with open(packed, "rb") as f:
        return f.read()


def libreoffice_document(work, name, pages=10):
    rng = random.Random(11)
    body = []
    for p in range(pages):
        style = ' style="page-break-before: always"' if p else ""
        body.append("<p%s>MARKER-PAGE-%d</p>" % (style, p + 1))
        body.append("<p>%s</p>" % words(rng, 60))
    html = os.path.join(work, name + ".html")
    with open(html, "w") as f:
        f.write('<html><body style="font-family: Liberation Serif">%s</body></html>' % "\n".join(body))
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
                    "--convert-to", "pdf:writer_pdf_Export", "--outdir", work, html],
                   check=True, capture_output=True)
    with open(os.path.join(work, name + ".pdf"), "rb") as f:
        return f.read()


# ---------------------------------------------------------------- finding places in a file

def object_span(data, number):
    """Start of "n 0 obj" and end of its "endobj"."""
    m = re.search(rb"(?m)^%d 0 obj" % number, data)
    return m.start(), data.index(b"endobj", m.start()) + 6


def stream_span(data, number):
    """Start and end of the stream data of object n."""
    start, end = object_span(data, number)
    s = data.index(b"stream", start) + 6
    s += 2 if data[s:s + 2] == b"\r\n" else 1
    return s, data.rindex(b"endstream", s, end)


def page_objects(data):
    """The numbers of the page objects, in the order of the root's /Kids."""
    kids = re.search(rb"/Kids\s*\[([^\]]*)\]", data).group(1)
    return [int(n) for n in re.findall(rb"(\d+)\s+0\s+R", kids)]


def content_of(data, page):
    start, end = object_span(data, page)
    return int(re.search(rb"/Contents\s+(\d+)\s+0\s+R", data[start:end]).group(1))


def font_named(data, base):
    for m in re.finditer(rb"(?m)^(\d+) 0 obj\s*<<[^>]*?/Type\s*/Font(?![A-Za-z])", data):
        start, end = object_span(data, int(m.group(1)))
        if base in data[start:end]:
            return int(m.group(1))
    raise ValueError(base)


def replace(data, at, new):
    return data[:at] + new + data[at + len(new):]


def noise(seed, count):
    """Bytes no PDF syntax uses, the same every run."""
    rng = random.Random(seed)
    return bytes(rng.randrange(128, 256) for _ in range(count))


# ---------------------------------------------------------------- LZW (EarlyChange 1), for one page

def lzw(data):
    """LZW codes as a decoder reads them: before the j-th code after a clear it has added j - 1
    entries from 258 on, and reads one bit more from the entries 510, 1022 and 2046 on."""
    out = bytearray()
    acc = [0, 0]  # bits waiting, how many

    def write(code, width):
        acc[0] = (acc[0] << width) | code
        acc[1] += width
        while acc[1] >= 8:
            out.append((acc[0] >> (acc[1] - 8)) & 0xFF)
            acc[1] -= 8

    def width(j):
        return 9 + sum(1 for t in (510, 1022, 2046) if 256 + j >= t)

    fresh = lambda: {bytes([i]): i for i in range(256)}
    table, j, w = fresh(), 0, b""
    write(256, 9)
    for c in data:
        wc = w + bytes([c])
        if wc in table:
            w = wc
            continue
        write(table[w], width(j))
        table[wc] = 258 + j
        j += 1
        w = bytes([c])
        if 258 + j >= 4093:
            write(256, width(j))
            table, j = fresh(), 0
    if w:
        write(table[w], width(j))
        j += 1
    write(257, width(j))
    if acc[1]:
        out.append((acc[0] << (8 - acc[1])) & 0xFF)
    return bytes(out)


def with_lzw_page(source, page_index, work):
    """The document with the content of one page LZW-coded, its offsets made right by qpdf."""
    qdf = os.path.join(work, "qdf.pdf")
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", "--stream-data=uncompress", source, qdf], check=True)
    with open(qdf, "rb") as f:
        data = f.read()
    page = page_objects(data)[page_index]
    content = content_of(data, page)
    s, e = stream_span(data, content)
    plain = data[s:e].rstrip(b"\n")
    head_start, _ = object_span(data, content)
    head = data[head_start:s]
    new_head = re.sub(rb"/Length \d+ 0 R|/Length \d+", b"/Filter /LZWDecode /Length %d" % len(lzw(plain)), head)
    data = data[:head_start] + new_head + lzw(plain) + b"\n" + data[e:]
    with open(qdf, "wb") as f:
        f.write(data)
    fixed = os.path.join(work, "lzw.pdf")
    with open(fixed, "wb") as out:
        subprocess.run(["fix-qdf", qdf], check=True, stdout=out)
    with open(fixed, "rb") as f:
        return f.read()


# ---------------------------------------------------------------- the damages

def rl_kids_broken(data):
    """Two references in the page tree broken into pieces that are no references."""
    pages = page_objects(data)
    kids = data.index(b"/Kids")
    for number in (pages[4], pages[9]):
        at = data.index(b" %d 0 R" % number, kids) + 1 + len(str(number))
        data = replace(data, at, b"\x8f" if number == pages[4] else b" \xe5")
    return data


def lo_kids_broken(data):
    pages = page_objects(data)
    at = data.index(b" %d 0 R" % pages[8], data.index(b"/Kids")) + len(b" %d 0" % pages[8])
    return replace(data, at, b"\xff")


def lo_page_type_damaged(data):
    start, _ = object_span(data, page_objects(data)[5])
    at = data.index(b"/Type/Page", start) + len(b"/Type/P")
    return replace(data, at, b"\x8d")


def rl_page_header_and_table(data):
    """The last page's object header and an entry of the cross-reference table damaged: repair
    cannot find the page, which keeps its place blank."""
    start, _ = object_span(data, page_objects(data)[9])
    data = replace(data, start + len(b"14 0 o"), b"\xaej")
    table = data.index(b"xref\n")
    entry = data.index(b" n \n", table + 60)
    return replace(data, entry - 5, b"x")


def rl_page_dict_damaged(data):
    """A run of bytes over the resources of page 2 and what follows them."""
    start, end = object_span(data, page_objects(data)[1])
    at = data.index(b"/ImageI", start) + 6
    return replace(data, at, noise(44, 40))


def rl_content_dict_damaged(data):
    """The names of the filters and the length of page 2's content overwritten, up to its ">>"."""
    start, _ = object_span(data, content_of(data, page_objects(data)[1]))
    at = data.index(b"/ASCII85Decode", start) + 7
    end = data.index(b">>", at)
    return replace(data, at, noise(51, end - at - 1))


def rl_content_ascii85(data):
    """A byte of page 3's content that is no ASCII85 digit, and the flate data under it wrong."""
    s, e = stream_span(data, content_of(data, page_objects(data)[2]))
    return replace(data, s + (e - s) // 3, b"\xe4")


def flate_cut(data, s, e, fraction):
    """Two bytes of the flate data between s and e changed, at the first place from `fraction` of the
    way in where zlib stops for good (not for a wrong checksum, nor for a distance reaching back before
    the data, which readers read through)."""
    for at in range(s + int((e - s) * fraction), e - 8):
        damaged = replace(data, at, b"\xff" * 6)
        try:
            zlib.decompressobj().decompress(damaged[s:e])
        except zlib.error as error:
            if "incorrect data check" not in str(error) and "too far back" not in str(error):
                return damaged
    raise ValueError("no place where flate stops")


def lo_content_flate_cut(data):
    """Page 4's flate data stops where it starts (its code tables): the other pages keep their text."""
    s, e = stream_span(data, content_of(data, page_objects(data)[3]))
    return flate_cut(data, s, e, 0)


def rl_content_lzw(data):
    """Page 7's content is LZW data that goes wrong half way."""
    s, e = stream_span(data, content_of(data, page_objects(data)[6]))
    at = s + (e - s) // 2
    return replace(data, at, bytes([data[at] ^ 0xFF, data[at + 1] ^ 0xFF]))


def trailer_damaged(data):
    """The trailer dictionary and the end of the file overwritten."""
    at = data.rindex(b"trailer") + len(b"trailer") + 1
    return replace(data, at, noise(70, 12))


def gs_page_fonts_damaged(data):
    """The entry of page 5's resources that leads to its fonts overwritten."""
    start, _ = object_span(data, page_objects(data)[4])
    at = data.index(b"/Font", start) + 1
    return replace(data, at, noise(77, 12))


def gs_page_dict_unclosed(data):
    """Page 9's resources lost half of the ">>" that closes them."""
    start, end = object_span(data, page_objects(data)[8])
    at = data.index(b">>", data.index(b"/Resources", start)) + 1
    return replace(data, at, b"j")


def xref_stream_damaged(data):
    """The type of the cross-reference stream, which holds the trailer, damaged."""
    at = data.rindex(b"/Type /XRef") + len(b"/Type /X")
    return replace(data, at, b"\xea")


def lo_font_subtype_damaged(data):
    font = font_named(data, b"LiberationSerif")
    start, _ = object_span(data, font)
    at = data.index(b"/Subtype", start) + len(b"/Subtype/TrueTy")
    return replace(data, at, noise(84, 16))


def lo_tounicode_damaged(data):
    font = font_named(data, b"LiberationSerif")
    start, end = object_span(data, font)
    to_unicode = int(re.search(rb"/ToUnicode\s+(\d+)", data[start:end]).group(1))
    s, e = stream_span(data, to_unicode)
    return flate_cut(data, s, e, 0)


def lo_page_resources_damaged(data):
    start, _ = object_span(data, page_objects(data)[9])
    at = data.index(b"/Resources ", start) + len(b"/Resources ")
    return replace(data, at + 1, b"FF\xe1\xb8\x9e")


def lo_contents_reference_damaged(data):
    """Bytes of no syntax right after the R of page 6's reference to its content."""
    start, end = object_span(data, page_objects(data)[5])
    at = start + re.search(rb"/Contents\s*\d+\s+0\s+R", data[start:end]).end()
    return replace(data, at, b"\xff\xfe")


def rl_kids_array_cut(data):
    """The first reference of the page tree's /Kids overwritten by a "]" and noise: the array ends
    before any page, which name the root as their parent."""
    at = data.index(b"/Kids [") + len(b"/Kids [ ")
    return replace(data, at, b"]" + noise(65, 3))


def rl_content_filter_array_damaged(data):
    """The end of the filter array of page 7's content overwritten: the array swallows /Length."""
    start, _ = object_span(data, content_of(data, page_objects(data)[6]))
    at = data.index(b"/FlateDecode ]", start) + len(b"/FlateDecod")
    return replace(data, at, b"$" + noise(30, 1) + b"I`")


def rl_font_name_damaged(data):
    """Two bytes of the name of the standard font of the body text (which has no /Widths) changed."""
    at = data.index(b"/Times-Roman") + len(b"/Times-Ro")
    return replace(data, at, noise(26, 2))


def rl_kids_key_and_page_header(data):
    """The name of the root's /Kids and the keyword of page 2's object header damaged: the pages are
    found by their parent, page 2 where the cross-reference table puts it."""
    second = page_objects(data)[1]
    start, _ = object_span(data, second)
    data = replace(data, start + len(b"%d 0 o" % second), b"\x89")
    return replace(data, data.index(b"/Kids"), noise(17, 2))


def lo_page_type_and_parent_damaged(data):
    """A byte of no syntax between page 9's /Type /Page and its /Parent: the type is damaged and the
    parent lost."""
    start, _ = object_span(data, page_objects(data)[8])
    at = data.index(b"/Type/Page/Parent", start) + len(b"/Type/Page")
    return replace(data, at, b"\xfc")


def gs_page_header_glued(data):
    """The end of the object before page 1 overwritten, up to page 1's header, and an entry of the
    cross-reference table damaged: repair cannot find page 1 by its header."""
    start, _ = object_span(data, page_objects(data)[0])
    end = data.rindex(b"endobj", 0, start)
    data = replace(data, end, noise(7, start - end))
    table = data.index(b"xref\n")
    entry = data.index(b" n \n", table + 60)
    return replace(data, entry - 5, b"V")


def gs_font_type_damaged(data):
    """The /Type of the body text's font overwritten by bytes that open a string never closed."""
    font = font_named(data, b"Times-Roman")
    start, _ = object_span(data, font)
    at = data.index(b"/Type/Font", start) + len(b"/Type/")
    return replace(data, at, b"Ic(U")


def rl_page_opening_damaged(data):
    """The "<<" that opens page 10's dictionary and the "/" of its first key overwritten."""
    start, _ = object_span(data, page_objects(data)[9])
    at = data.index(b"<<", start)
    return replace(data, at, noise(107, 4))


def gs_content_keyword_damaged(data):
    """The end of the dictionary of page 7's content and its "stream" keyword partly overwritten: the
    data are found by their /Length before "endstream"."""
    start, _ = object_span(data, content_of(data, page_objects(data)[6]))
    at = data.index(b">>\nstream", start) + 1
    return replace(data, at, b"\x0c)\x9cE")


# ---------------------------------------------------------------- peers

def peers(path):
    def pages(cmd, pattern):
        r = subprocess.run(cmd, capture_output=True, text=True, errors="replace")
        m = re.search(pattern, r.stdout, re.M)
        return m.group(1) if m and r.returncode in (0, 3) else "-"
    qpdf = pages(["qpdf", "--show-npages", path], r"^(\d+)$")
    mutool = pages(["mutool", "info", path], r"^Pages: (\d+)")
    pdfinfo = pages(["pdfinfo", path], r"^Pages:\s+(\d+)")
    text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True, errors="replace").stdout
    return qpdf, mutool, pdfinfo, len(text.split())


def main(only):
    work = tempfile.mkdtemp()
    try:
        os.environ["HOME"] = work
        rl_path = os.path.join(work, "rl.pdf")
        reportlab_document(rl_path)
        with open(rl_path, "rb") as f:
            rl = f.read()
        lo = libreoffice_document(work, "lo")
        lo_single = libreoffice_single_page(work)
        rl_lzw = with_lzw_page(rl_path, 6, work)
        gs = ghostscript_document(work)
        fixtures = {
            "rl_kids_broken.pdf": rl_kids_broken(rl),
            "lo_kids_broken.pdf": lo_kids_broken(lo),
            "lo_page_type_damaged.pdf": lo_page_type_damaged(lo),
            "rl_page_header_and_table.pdf": rl_page_header_and_table(rl),
            "rl_page_dict_damaged.pdf": rl_page_dict_damaged(rl),
            "rl_content_ascii85.pdf": rl_content_ascii85(rl),
            "rl_content_dict_damaged.pdf": rl_content_dict_damaged(rl),
            "lo_content_flate_cut.pdf": lo_content_flate_cut(lo),
            "rl_content_lzw.pdf": rl_content_lzw(rl_lzw),
            "rl_trailer_damaged.pdf": trailer_damaged(rl),
            "lo_single_xref_stream_damaged.pdf": xref_stream_damaged(lo_single),
            "lo_font_subtype_damaged.pdf": lo_font_subtype_damaged(lo),
            "lo_tounicode_damaged.pdf": lo_tounicode_damaged(lo),
            "lo_page_resources_damaged.pdf": lo_page_resources_damaged(lo),
            "gs_page_fonts_damaged.pdf": gs_page_fonts_damaged(gs),
            "gs_page_dict_unclosed.pdf": gs_page_dict_unclosed(gs),
            "lo_contents_reference_damaged.pdf": lo_contents_reference_damaged(lo),
            "rl_kids_array_cut.pdf": rl_kids_array_cut(rl),
            "rl_content_filter_array_damaged.pdf": rl_content_filter_array_damaged(rl),
            "rl_font_name_damaged.pdf": rl_font_name_damaged(rl),
            "rl_kids_key_and_page_header.pdf": rl_kids_key_and_page_header(rl),
            "lo_page_type_and_parent_damaged.pdf": lo_page_type_and_parent_damaged(lo),
            "gs_page_header_glued.pdf": gs_page_header_glued(gs),
            "gs_font_type_damaged.pdf": gs_font_type_damaged(gs),
            "rl_page_opening_damaged.pdf": rl_page_opening_damaged(rl),
            "gs_content_keyword_damaged.pdf": gs_content_keyword_damaged(gs),
        }
        if only:
            fixtures = {name: data for name, data in fixtures.items() if name in only}
        # What the peers read of the fixtures not made again stays as it was.
        records = {}
        if only:
            with open(os.path.join(here, "peers.txt")) as f:
                records = {line.split()[0]: line for line in f.read().splitlines()[1:]}
        for name, data in sorted(fixtures.items()):
            name = "damaged_" + name
            for corpus in corpora:
                with open(os.path.join(corpus, name), "wb") as f:
                    f.write(data)
            records[name] = "%s %s %s %s %d" % ((name,) + peers(os.path.join(corpora[0], name)))
        lines = ["# file qpdf-pages mutool-pages pdfinfo-pages pdftotext-words"] + [records[n] for n in sorted(records)]
        with open(os.path.join(here, "peers.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        print("\n".join(lines))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main(set(sys.argv[1:]))
