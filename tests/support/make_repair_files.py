#!/usr/bin/python3
"""Files that send the document layer down its repair paths, made several ways.

Sound files whose page tree counts one page more than it holds, with many free entries in their
cross-reference section (object numbers spread wide) and megabytes of stream data:
    count-python      written here, with a cross-reference table (--damage-page-headers: with the
                      keyword of every page's header damaged, which only a salvage of their text reads)
    count-xrefstream  written here, a cross-reference stream, the pages inside object streams
    count-reportlab   reportlab's pages, rewritten through qpdf and renumbered here
    count-ghostscript Ghostscript's pages (ps2pdf), rewritten through qpdf and renumbered here

A file whose page tree lost kids: its one node lists every other page, the pages between naming it
as their parent, its /Count counting them all:
    kids-cut          written here, with a cross-reference table

Files no repair can root (no catalog, no page): many objects that call themselves object streams
but carry no stream:
    objstm-bare       nothing but such objects, no table, no trailer
    objstm-stream-end such objects with /N, /First and /Length, and one real stream at the file's end
    objstm-no-root    such objects with a table and a trailer that has no /Root

    make_repair_files.py KIND out.pdf [--pages N] [--free N] [--megabytes N] [--objects N]
                         [--damage-page-headers]
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import zlib

# ------------------------------------------------------------------ writing objects


class Writer:
    """Objects by number, written in number order, with a table or stream listing them."""

    def __init__(self):
        self.objects = {}  # number -> bytes of the object's body (after "n 0 obj\n")
        self.damaged = set()  # numbers whose header's keyword is damaged

    def add(self, number, body):
        self.objects[number] = body if isinstance(body, bytes) else body.encode("latin-1")

    @staticmethod
    def stream(dictionary, data):
        return b"%s\nstream\n%s\nendstream" % (dictionary.replace("LENGTH", str(len(data))).encode("latin-1"), data)

    def write(self, path, root, size, xref_stream=False, trailer_extra=""):
        out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
        offsets = {}
        for number in sorted(self.objects):
            offsets[number] = len(out)
            keyword = b"obk" if number in self.damaged else b"obj"
            out += b"%d 0 %s\n" % (number, keyword) + self.objects[number] + b"\nendobj\n"
        if xref_stream:
            self._xref_stream(out, offsets, root, size)
        else:
            self._xref_table(out, offsets, root, size, trailer_extra)
        with open(path, "wb") as f:
            f.write(out)

    @staticmethod
    def _free_list(offsets, size, stream_members=None):
        """The next free number of each free one (0 closes the list)."""
        used = set(offsets) | set(stream_members or {})
        free = [n for n in range(1, size) if n not in used]
        following = dict(zip([0] + free, free + [0]))
        return used, following

    def _xref_table(self, out, offsets, root, size, trailer_extra):
        used, following = self._free_list(offsets, size)
        start = len(out)
        out += b"xref\n0 %d\n" % size
        out += b"%010d 65535 f \n" % following[0]
        for n in range(1, size):
            out += b"%010d 00000 n \n" % offsets[n] if n in used else b"%010d 00001 f \n" % following[n]
        root_entry = " /Root %d 0 R" % root if root else ""
        out += b"trailer\n<< /Size %d%s%s >>\nstartxref\n%d\n%%%%EOF\n" % (
            size, root_entry.encode(), trailer_extra.encode(), start)

    def _xref_stream(self, out, offsets, root, size):
        members = getattr(self, "members", {})  # number -> (object stream, index)
        used, following = self._free_list(offsets, size + 1, members)
        xref = size
        offsets[xref] = len(out)
        rows = bytearray()
        for n in range(size + 1):
            if n in members:
                rows += bytes([2]) + members[n][0].to_bytes(4, "big") + members[n][1].to_bytes(2, "big")
            elif n in offsets:
                rows += bytes([1]) + offsets[n].to_bytes(4, "big") + bytes(2)
            else:
                rows += bytes([0]) + following.get(n, 0).to_bytes(4, "big") + (65535 if n == 0 else 1).to_bytes(2, "big")
        data = zlib.compress(bytes(rows))
        out += b"%d 0 obj\n<< /Type /XRef /Size %d /W [1 4 2] /Root %d 0 R /Filter /FlateDecode /Length %d >>\n" % (
            xref, size + 1, root, len(data))
        out += b"stream\n" + data + b"\nendstream\nendobj\nstartxref\n%d\n%%%%EOF\n" % offsets[xref]


def spread(count, free):
    """Object numbers 1.. for count objects with free numbers spread evenly between them."""
    total = count + free
    return [1 + (i * total) // count for i in range(count)], total + 1


def marker_content(page):
    text = "BT /F1 18 Tf 72 720 Td (MARKER-PAGE-%d) Tj ET\nBT /F1 11 Tf 72 690 Td (page %d of a sound file) Tj ET\n" % (
        page, page)
    return text


def filler_image(megabytes, seed=3):
    """An image of random samples (which flate does not shrink) of about the size asked."""
    if megabytes <= 0:
        return None
    side = max(16, int((megabytes * 1024 * 1024) ** 0.5))
    rng = random.Random(seed)
    samples = rng.randbytes(side * side)
    return side, zlib.compress(samples, 1)


# ------------------------------------------------------------------ sound files written here


def count_python(path, pages, free, megabytes, xref_stream=False, damage_page_headers=False):
    # catalog, pages node, font, image, then per page: page, content
    image = filler_image(megabytes)
    count = 3 + (1 if image else 0) + 2 * pages
    numbers, size = spread(count, free)
    catalog, node, font = numbers[0], numbers[1], numbers[2]
    at = 3
    image_number = None
    if image:
        image_number = numbers[at]
        at += 1
    page_numbers = numbers[at::2]
    content_numbers = numbers[at + 1::2]
    w = Writer()
    w.add(catalog, "<< /Type /Catalog /Pages %d 0 R >>" % node)
    kids = " ".join("%d 0 R" % n for n in page_numbers)
    # The tree counts one page more than it holds.
    w.add(node, "<< /Type /Pages /Kids [%s] /Count %d /MediaBox [0 0 612 792] >>" % (kids, pages + 1))
    w.add(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    if image:
        side, data = image
        w.add(image_number, Writer.stream(
            "<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray /BitsPerComponent 8 "
            "/Filter /FlateDecode /Length LENGTH >>" % (side, side), data))
    pages_in_streams = {}
    for i, (page, content) in enumerate(zip(page_numbers, content_numbers)):
        xobject = " /XObject << /Im1 %d 0 R >>" % image_number if image and i == 0 else ""
        draw = "q 200 0 0 200 72 400 cm /Im1 Do Q\n" if image and i == 0 else ""
        body = "<< /Type /Page /Parent %d 0 R /Resources << /Font << /F1 %d 0 R >>%s >> /Contents %d 0 R >>" % (
            node, font, xobject, content)
        if xref_stream:
            pages_in_streams[page] = body
        else:
            w.add(page, body)
            if damage_page_headers:
                w.damaged.add(page)
        w.add(content, Writer.stream("<< /Length LENGTH >>", (draw + marker_content(i + 1)).encode()))
    if xref_stream:
        # Pages go into object streams of up to 100 objects each, numbered past the others.
        w.members = {}
        members = sorted(pages_in_streams)
        stream_number = size
        for first in range(0, len(members), 100):
            group = members[first:first + 100]
            bodies, header, offset = b"", "", 0
            for index, n in enumerate(group):
                header += "%d %d " % (n, offset)
                body = pages_in_streams[n].encode() + b"\n"
                bodies += body
                offset += len(body)
                w.members[n] = (stream_number, index)
            data = zlib.compress(header.encode() + bodies)
            w.add(stream_number, Writer.stream(
                "<< /Type /ObjStm /N %d /First %d /Filter /FlateDecode /Length LENGTH >>" % (len(group), len(header)),
                data))
            stream_number += 1
        size = stream_number
    w.write(path, catalog, size, xref_stream=xref_stream)


def kids_cut(path, pages):
    count = 3 + 2 * pages
    w = Writer()
    page_numbers = [4 + 2 * i for i in range(pages)]
    kids = " ".join("%d 0 R" % n for n in page_numbers[::2])
    w.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    w.add(2, "<< /Type /Pages /Kids [%s] /Count %d /MediaBox [0 0 612 792] >>" % (kids, pages))
    w.add(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    for i, page in enumerate(page_numbers):
        w.add(page, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>"
              % (page + 1))
        w.add(page + 1, Writer.stream("<< /Length LENGTH >>", marker_content(i + 1).encode()))
    w.write(path, 1, count + 1)


# ------------------------------------------------------------------ other producers, renumbered here


def read_objects(path):
    """The objects of a file without object streams (as qpdf writes it with them disabled): number ->
    (dictionary or body text, stream data or None), and the trailer's /Root."""
    data = open(path, "rb").read()
    objects = {}
    for m in re.finditer(rb"(?m)^(\d+) 0 obj\n", data):
        number, start = int(m.group(1)), m.end()
        stream = re.compile(rb"\nstream\r?\n").search(data, start)
        end = data.find(b"\nendobj", start)
        if stream and stream.start() < end:
            dictionary = data[start:stream.start()]
            length = int(re.search(rb"/Length (\d+)", dictionary).group(1))
            objects[number] = (dictionary, data[stream.end():stream.end() + length])
        else:
            objects[number] = (data[start:end], None)
    root = int(re.search(rb"/Root (\d+) 0 R", data[data.rfind(b"trailer"):]).group(1))
    return objects, root


def renumbered(path, out, free, megabytes):
    """The file at path with its object numbers spread over free numbers more, an image that no page
    shows any more (as edited files hold), and its page tree counting one page more."""
    objects, root = read_objects(path)
    image = filler_image(megabytes)
    olds = sorted(objects)
    numbers, size = spread(len(olds) + (1 if image else 0), free)
    new = dict(zip(olds, numbers))
    image_number = numbers[-1] if image else None

    def refs(text):
        return re.sub(rb"(\d+) (\d+) R\b", lambda m: b"%d %s R" % (new[int(m.group(1))], m.group(2)), text)

    catalog = objects[root][0]
    pages_root = int(re.search(rb"/Pages (\d+) 0 R", catalog).group(1))
    w = Writer()
    for old in olds:
        dictionary, data = objects[old]
        dictionary = refs(dictionary)
        if old == pages_root:
            dictionary = re.sub(rb"/Count (\d+)", lambda m: b"/Count %d" % (int(m.group(1)) + 1), dictionary)
        w.add(new[old], dictionary if data is None else dictionary + b"\nstream\n" + data + b"\nendstream")
    if image:
        side, data = image
        w.add(image_number, Writer.stream(
            "<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray /BitsPerComponent 8 "
            "/Filter /FlateDecode /Length LENGTH >>" % (side, side), data))
    w.write(out, new[root], size)


def without_object_streams(source, out):
    subprocess.run(["qpdf", "--object-streams=disable", "--decode-level=none", source, out], check=True)


def reportlab_pages(path, pages):
    from reportlab.lib.pagesizes import A4
    from reportlab.pdfgen import canvas
    c = canvas.Canvas(path, pagesize=A4)
    for p in range(pages):
        c.setFont("Helvetica-Bold", 16)
        c.drawString(72, 780, "MARKER-PAGE-%d" % (p + 1))
        c.setFont("Times-Roman", 11)
        c.drawString(72, 750, "page %d made by reportlab" % (p + 1))
        c.showPage()
    c.save()


def ghostscript_pages(path, pages, work):
    ps = os.path.join(work, "pages.ps")
    with open(ps, "w") as f:
        f.write("%!PS\n")
        for p in range(pages):
            f.write("/Helvetica-Bold findfont 16 scalefont setfont 72 780 moveto (MARKER-PAGE-%d) show\n" % (p + 1))
            f.write("/Times-Roman findfont 11 scalefont setfont 72 750 moveto (page %d made by Ghostscript) show\n"
                    % (p + 1))
            f.write("showpage\n")
    subprocess.run(["ps2pdf", ps, path], check=True)


def count_from_producer(path, pages, free, megabytes, producer):
    with tempfile.TemporaryDirectory() as work:
        made = os.path.join(work, "made.pdf")
        if producer == "reportlab":
            reportlab_pages(made, pages)
        else:
            ghostscript_pages(made, pages, work)
        plain = os.path.join(work, "plain.pdf")
        without_object_streams(made, plain)
        renumbered(plain, path, free, megabytes)


# ------------------------------------------------------------------ files no repair can root


def objstm_headers(path, objects, kind):
    out = bytearray(b"%PDF-1.5\n")
    offsets = []
    for n in range(1, objects + 1):
        offsets.append(len(out))
        if kind == "bare":
            out += b"%d 0 obj\n<< /Type /ObjStm >>\nendobj\n" % n
        else:
            out += b"%d 0 obj\n<< /Type /ObjStm /N 2 /First 10 /Length 40 >>\nendobj\n" % n
    if kind == "stream-end":
        data = b"1 0 2 12 << /A 1 >>\n<< /B 2 >>\n"
        out += b"%d 0 obj\n<< /Length %d >>\nstream\n%s\nendstream\nendobj\n" % (objects + 1, len(data), data)
    if kind == "no-root":
        start = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (objects + 1)
        for offset in offsets:
            out += b"%010d 00000 n \n" % offset
        out += b"trailer\n<< /Size %d >>\nstartxref\n%d\n%%%%EOF\n" % (objects + 1, start)
    with open(path, "wb") as f:
        f.write(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind")
    parser.add_argument("out")
    parser.add_argument("--pages", type=int, default=10)
    parser.add_argument("--free", type=int, default=5000)
    parser.add_argument("--megabytes", type=float, default=0)
    parser.add_argument("--objects", type=int, default=6000)
    parser.add_argument("--damage-page-headers", action="store_true")
    a = parser.parse_args()
    if a.kind == "count-python":
        count_python(a.out, a.pages, a.free, a.megabytes, damage_page_headers=a.damage_page_headers)
    elif a.kind == "count-xrefstream":
        count_python(a.out, a.pages, a.free, a.megabytes, xref_stream=True)
    elif a.kind in ("count-reportlab", "count-ghostscript"):
        count_from_producer(a.out, a.pages, a.free, a.megabytes, a.kind.split("-")[1])
    elif a.kind == "kids-cut":
        kids_cut(a.out, a.pages)
    elif a.kind.startswith("objstm-"):
        objstm_headers(a.out, a.objects, a.kind[len("objstm-"):])
    else:
        sys.exit("unknown kind " + a.kind)


if __name__ == "__main__":
    main()
