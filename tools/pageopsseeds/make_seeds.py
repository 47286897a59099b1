#!/usr/bin/python3
"""Seeds of the page operations' fuzz target (fuzz/corpus/pageops): small documents with everything
a page operation carries over (bookmarks, links, named destinations, page labels, article threads,
a structure tree with object references, parent and ID trees, attachments), and damaged forms of
them: loops in the outline, the structure and the page tree, references to missing objects, wrong
types, a cut file, a page tree node of a wrong type, a page below a loop, a page object with a
damaged header, a page object of strings that never end, pages nothing leads to; bookmarks through
named destinations; encryption dictionaries without /Length (RC4 with a 40-bit key, the default, and
with a 128-bit key). Written by hand, uncompressed; qpdf --check
accepts the undamaged one.

    /usr/bin/python3 tools/pageopsseeds/make_seeds.py fuzz/corpus/pageops
"""
import hashlib
import os
import sys


def document(objects, trailer=""):
    """A PDF file of numbered object bodies (1 is the catalog, 2 the information)."""
    out = ["%PDF-1.7\n"]
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(sum(len(part) for part in out))
        out.append("%d 0 obj\n%s\nendobj\n" % (number, body))
    xref = sum(len(part) for part in out)
    out.append("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
    out.extend("%010d 00000 n \n" % offset for offset in offsets)
    out.append("trailer\n<< /Size %d /Root 1 0 R /Info 2 0 R %s>>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, trailer + " " if trailer else "", xref))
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


def named_dest_bookmarks(o):
    """Every bookmark leads to its page through a name: a string of the name tree, a name of the
    catalog's /Dests (one of them a dictionary with /D), a GoTo action with a string."""
    o[1] = o[1].replace("/Threads", "/Dests 9 0 R /Threads")
    o[9] = "<< /P2 [11 0 R /Fit] /P4 << /D [13 0 R /XYZ 0 400 0] >> >>"
    o[5] = "<< /Names [(Dest-3) [12 0 R /Fit] (Gone) [99 0 R /Fit] (P1) [10 0 R /Fit]] >>"
    o[4] = "<< /Type /Outlines /First 40 0 R /Last 41 0 R /Count 4 >>"
    o[40] = "<< /Title (First) /Parent 4 0 R /Next 43 0 R /Dest (P1) >>"
    o[43] = "<< /Title (Second) /Parent 4 0 R /Prev 40 0 R /Next 41 0 R /Dest /P2 >>"
    o[41] = o[41].replace("/Prev 40 0 R", "/Prev 43 0 R")
    o[42] = "<< /Title (Last) /Parent 41 0 R /Dest /P4 >>"


def page_tree_loop(o):
    """An intermediate node whose kids lead back to the root."""
    o[3] = "<< /Type /Pages /Kids [10 0 R 14 0 R 13 0 R] /Count 4 /MediaBox [0 0 300 400] >>"
    o[14] = "<< /Type /Pages /Parent 3 0 R /Kids [11 0 R 3 0 R 12 0 R] /Count 2 >>"
    for page in (11, 12):
        o[page] = o[page].replace("/Parent 3 0 R", "/Parent 14 0 R")


def page_below_loop():
    """The only page hangs below two nodes that are each other's kid; its /Parent names the lower."""
    o = marked_pages(1, [1], "/Pages")
    o[3] = "<< /Type /Pages /Kids [100 0 R] /Count 1 /MediaBox [0 0 300 400] >>"
    o[100] = "<< /Type /Pages /Parent 3 0 R /Kids [101 0 R] /Count 1 >>"
    o[101] = "<< /Type /Pages /Parent 100 0 R /Kids [100 0 R] /Count 1 >>"
    o[201] = o[201].replace("/Parent 100 0 R", "/Parent 101 0 R")
    return document([o.get(n, "null") for n in range(1, max(o) + 1)])


def pages_lost_in_loop():
    """Two pages whose only node is a loop back to the root; their /Parent names an object the file
    does not have: nothing leads to them."""
    o = marked_pages(2, [2], "/Pages")
    o[3] = "<< /Type /Pages /Kids [100 0 R] /Count 2 /MediaBox [0 0 300 400] >>"
    o[100] = "<< /Type /Pages /Parent 3 0 R /Kids [3 0 R] /Count 2 >>"
    for page in (201, 202):
        o[page] = o[page].replace("/Parent 100 0 R", "/Parent 999 0 R")
    return document([o.get(n, "null") for n in range(1, max(o) + 1)])


def page_header_damaged():
    """Ten pages; the header of the fifth page's object is damaged, its dictionary intact."""
    o = marked_pages(10, [10], "/Pages")
    whole = document([o.get(n, "null") for n in range(1, max(o) + 1)])
    assert whole.count(b"\n205 0 obj") == 1
    return whole.replace(b"\n205 0 obj", b"\n205 0)obj")


def page_of_parentheses():
    """Three pages; the second page's dictionary is a run of strings that never end, which a reader
    of the damaged object must pass in one go."""
    o = marked_pages(3, [3], "/Pages")
    o[202] = "<< /Type /Page /Parent 100 0 R /Contents 302 0 R " + "(" * 60000
    return document([o.get(n, "null") for n in range(1, max(o) + 1)])


def marked_pages(count, node_sizes, node_type):
    """count pages with their numbers as text, in intermediate nodes of node_sizes pages each; the
    second node has the type node_type."""
    o = {1: "<< /Type /Catalog /Pages 3 0 R >>", 2: "<< /Title (Marked) >>"}
    nodes, page = [], 0
    for n, size in enumerate(node_sizes):
        node = 100 + n
        kids = []
        for _ in range(size):
            page += 1
            kids.append("%d 0 R" % (200 + page))
            o[200 + page] = ("<< /Type /Page /Parent %d 0 R /Contents %d 0 R /Resources << /Font << /F1 << /Type"
                             " /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>" % (node, 300 + page))
            o[300 + page] = stream("BT /F1 14 Tf 60 200 Td (MARKER-PAGE-%d) Tj ET" % page)
        o[node] = "<< /Type %s /Parent 3 0 R /Kids [%s] /Count %d >>" % (
            node_type if n == 1 else "/Pages", " ".join(kids), size)
        nodes.append("%d 0 R" % node)
    assert page == count
    o[3] = "<< /Type /Pages /Kids [%s] /Count %d /MediaBox [0 0 300 400] >>" % (" ".join(nodes), count)
    return o


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    out, i, j = bytearray(), 0, 0
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


PAD = bytes.fromhex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A")


def encrypted_without_length(user, owner, n=5):
    """Three marked pages under the Standard handler, revision 3, V 2, with no /Length and a key of n
    bytes: 5 is the default the missing entry means, 16 a key that writers leave unsaid too."""
    o = marked_pages(3, [3], "/Pages")
    file_id = hashlib.md5(b"vozivo seed").digest()
    perms = -4
    okey = hashlib.md5((owner.encode("latin-1") + PAD)[:32]).digest()
    for _ in range(50):
        okey = hashlib.md5(okey[:n]).digest()
    o_entry = rc4(okey[:n], (user.encode("latin-1") + PAD)[:32])
    for i in range(1, 20):
        o_entry = rc4(bytes(b ^ i for b in okey[:n]), o_entry)
    h = hashlib.md5((user.encode("latin-1") + PAD)[:32] + o_entry + perms.to_bytes(4, "little", signed=True) + file_id)
    key = h.digest()
    for _ in range(50):
        key = hashlib.md5(key[:n]).digest()
    key = key[:n]
    u_entry = rc4(key, hashlib.md5(PAD + file_id).digest())
    for i in range(1, 20):
        u_entry = rc4(bytes(b ^ i for b in key), u_entry)
    u_entry += bytes(16)

    def object_key(number):
        return hashlib.md5(key + number.to_bytes(3, "little") + bytes(2)).digest()[: min(n + 5, 16)]

    # Streams and strings encrypted with their object's key, as hexadecimal strings.
    out = {}
    for number, body in o.items():
        if body.startswith("<< /Length"):
            data = body[body.index("stream\n") + 7: body.rindex("\nendstream")].encode("latin-1")
            sealed = rc4(object_key(number), data)
            out[number] = "<< /Length %d >>\nstream\n%s\nendstream" % (len(sealed), sealed.decode("latin-1"))
        elif number == 2:
            out[number] = "<< /Title <%s> >>" % rc4(object_key(2), b"Marked").hex()
        else:
            out[number] = body
    size = max(out) + 2
    encrypt = size - 1
    out[encrypt] = "<< /Filter /Standard /V 2 /R 3 /O <%s> /U <%s> /P %d >>" % (o_entry.hex(), u_entry.hex(), perms)
    trailer = "/Encrypt %d 0 R /ID [<%s> <%s>]" % (encrypt, file_id.hex(), file_id.hex())
    return document([out.get(k, "null") for k in range(1, size)], trailer)


SEEDS = {
    "rich.pdf": None,
    "outline_loop.pdf": outline_loop,
    "structure_loop.pdf": structure_loop,
    "page_tree_junk.pdf": page_tree_junk,
    "missing_and_wrong_types.pdf": missing_and_wrong_types,
    "thread_loop.pdf": thread_loop,
    "named_dest_bookmarks.pdf": named_dest_bookmarks,
    "page_tree_loop.pdf": page_tree_loop,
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
    # Thirteen pages in three nodes; the second node's /Type is a wrong name.
    pages = marked_pages(13, [4, 5, 4], "/Page")
    with open(os.path.join(folder, "page_tree_node_wrong_type.pdf"), "wb") as f:
        f.write(document([pages.get(n, "null") for n in range(1, max(pages) + 1)]))
    with open(os.path.join(folder, "encrypted_without_length.pdf"), "wb") as f:
        f.write(encrypted_without_length("secret", "boss"))
    with open(os.path.join(folder, "encrypted_without_length_owner_only.pdf"), "wb") as f:
        f.write(encrypted_without_length("", "boss"))
    with open(os.path.join(folder, "encrypted_128_without_length.pdf"), "wb") as f:
        f.write(encrypted_without_length("", "boss", 16))
    with open(os.path.join(folder, "encrypted_128_without_length_user.pdf"), "wb") as f:
        f.write(encrypted_without_length("secret", "boss", 16))
    with open(os.path.join(folder, "page_below_loop.pdf"), "wb") as f:
        f.write(page_below_loop())
    with open(os.path.join(folder, "page_header_damaged.pdf"), "wb") as f:
        f.write(page_header_damaged())
    with open(os.path.join(folder, "pages_lost_in_loop.pdf"), "wb") as f:
        f.write(pages_lost_in_loop())
    with open(os.path.join(folder, "page_of_parentheses.pdf"), "wb") as f:
        f.write(page_of_parentheses())


if __name__ == "__main__":
    main()
