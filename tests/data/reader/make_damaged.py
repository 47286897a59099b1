#!/usr/bin/python3
"""Writes damaged and hostile PDFs for the page reader's fuzz corpus (fuzz/corpus/reader): forms and
appearances that draw themselves, image headers claiming huge sizes, broken fonts and streams,
field trees that loop, extreme text matrices, and cut or byte-flipped copies of the reader's
fixtures. Run once; the files are committed."""
import os
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "..", "..", "fuzz", "corpus", "reader")
os.makedirs(out, exist_ok=True)


def pdf(objects, root=1):
    """A PDF of the given object bodies (object n is objects[n - 1]) with a correct xref."""
    data = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(data))
        if isinstance(body, str):
            body = body.encode("latin-1")
        data += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        data += b"%010d 00000 n \n" % o
    data += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, root, xref)
    return data


def stream(dictionary, payload):
    if isinstance(payload, str):
        payload = payload.encode("latin-1")
    return ("<< %s /Length %d >>\nstream\n" % (dictionary, len(payload))).encode("latin-1") + payload + b"\nendstream"


def page_doc(content, resources="<< >>", extra=(), annots="", page_extra=""):
    """Catalog 1, pages 2, page 3, content 4, then the extra objects from 5 on."""
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources %s /Contents 4 0 R %s %s >>"
        % (resources, annots, page_extra),
        stream("", content),
    ]
    objects.extend(extra)
    return objects


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


helv = "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"

# Forms that draw themselves and each other, and an appearance that draws itself.
write("self_forms.pdf", pdf(page_doc(
    "/Fa Do /Fc Do",
    "<< /XObject << /Fa 5 0 R /Fb 6 0 R /Fc 7 0 R >> >>",
    [stream("/Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Fb 6 0 R >> >>", "0 0 5 5 re f /Fb Do"),
     stream("/Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Fa 5 0 R >> >>", "9 9 5 5 re f /Fa Do"),
     stream("/Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Fc 7 0 R >> >>", "1 1 1 1 re f /Fc Do"),
     "<< /Type /Annot /Subtype /Stamp /Rect [10 10 200 200] /AP << /N 9 0 R >> >>",
     stream("/Subtype /Form /BBox [0 0 0 10] /Resources << /XObject << /S 9 0 R >> >>", "/S Do 0 0 1 1 re f")],
    annots="/Annots [8 0 R]")))

# Image headers claiming sizes far beyond their data.
write("huge_images.pdf", pdf(page_doc(
    "q 100 0 0 100 0 0 cm /I1 Do /I2 Do /I3 Do /I4 Do /I5 Do Q",
    "<< /XObject << /I1 5 0 R /I2 6 0 R /I3 7 0 R /I4 8 0 R /I5 9 0 R >> >>",
    [stream("/Subtype /Image /Width 1000000 /Height 1000000 /ColorSpace /DeviceRGB /BitsPerComponent 8", "abc"),
     stream("/Subtype /Image /Width 2000000000 /Height 3 /ImageMask true", "abc"),
     stream("/Subtype /Image /Width -5 /Height 7 /ColorSpace /DeviceGray /BitsPerComponent 8", "abc"),
     stream("/Subtype /Image /Width 50000 /Height 50000 /ColorSpace /DeviceGray /BitsPerComponent 1"
            " /SMask 10 0 R", "abc"),
     stream("/Subtype /Image /Width 4 /Height 4 /ColorSpace [/Indexed /DeviceRGB 300 <00>]"
            " /BitsPerComponent 8 /Mask [0 300 -5]", "0123456789abcdef"),
     stream("/Subtype /Image /Width 60000 /Height 60000 /ColorSpace /DeviceGray /BitsPerComponent 16", "ab")])))

# Fonts whose programs, encodings and maps are garbage.
write("broken_fonts.pdf", pdf(page_doc(
    "BT /F1 12 Tf 72 700 Td (Hello) Tj /F2 12 Tf <0001000200030004> Tj /F3 12 Tf (abc) Tj /F4 9 Tf (xyz) Tj ET",
    "<< /Font << /F1 5 0 R /F2 7 0 R /F3 9 0 R /F4 10 0 R >> >>",
    ["<< /Type /Font /Subtype /TrueType /BaseFont /Broken /FirstChar 32 /LastChar 40 /Widths [1 2 3]"
     " /FontDescriptor 6 0 R >>",
     "<< /Type /FontDescriptor /FontName /Broken /Flags 32 /FontBBox [0 0 0 0] /Ascent 900 /Descent 100"
     " /FontFile2 8 0 R >>",
     "<< /Type /Font /Subtype /Type0 /BaseFont /Cid /Encoding /Identity-H /DescendantFonts [] >>",
     stream("/Length1 100", b"\x00\x01\x00\x00" + b"\xff" * 200),
     "<< /Type /Font /Subtype /Type3 /FontMatrix [0 0 0 0 0 0] /FontBBox [0 0 0 0] /FirstChar 97 /LastChar 99"
     " /Widths [1e30 -1 0] /CharProcs << /a 11 0 R >> /Encoding << /Differences [97 /a /b /c] >> /Resources << >> >>",
     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 12 0 R >>",
     stream("", "0 0 d0 0 0 1000 1000 re f /Missing Do"),
     stream("", "beginbfchar <78> <D83DDE00D83D> <79> <" + "0041" * 500 + "> endbfchar")])))

# Streams that do not decode, lengths that lie.
bad = zlib.compress(b"0 0 100 100 re f BT /F1 12 Tf (flate) Tj ET")[:-6] + b"\x00\x01"
write("broken_streams.pdf", pdf([
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << %s >> >> /Contents [4 0 R 5 0 R] >>"
    % helv,
    b"<< /Length 10 /Filter /FlateDecode >>\nstream\n" + bad + b"\nendstream",
    stream("/Filter /LZWDecode", "not lzw at all"),
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R >>",
    b"<< /Length 99999 >>\nstream\n0 0 10 10 re f\nendstream"]))

# Deep nesting of marked content, saved states and distinct forms.
chain = []
for i in range(120):
    nxt = "/N Do" if i < 119 else ""
    chain.append(stream("/Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /N %d 0 R >> >>" % (6 + i),
                        "0.1 0 0 0.1 1 1 cm 0 0 1 1 re f " + nxt))
write("deep_nesting.pdf", pdf(page_doc(
    "/P <<>> BDC " * 300 + "q " * 300 + "0 0 10 10 re f " + "Q " * 300 + "EMC " * 300 + "/N Do",
    "<< /XObject << /N 5 0 R >> >>", chain)))

# Field trees that loop, appearances that are wrong, defaults that make no sense.
write("bad_fields.pdf", pdf([
    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /DR << /Font << /Helv 9 0 R >> >>"
    " /DA (/Helv 0 Tf 0 g) /XFA [(a) 1 0 R] >> /Dests << /D1 [3 0 R /Fit] >> >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 10 0 R 11 0 R] >>",
    stream("", ""),
    "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [10 10 100 30] /FT /Tx /Ff 16777216 /MaxLen 99999999"
    " /DA (/Helv 1e9 Tf 1 2 3 4 5 6 7 k) >>",
    "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Kids [5 0 R 6 0 R] /Rect [0 0 0 0] /FT /Btn /AS /On"
    " /AP << /N << /On 4 0 R >> >> >>",
    "<< /Type /Annot /Subtype /Link /Rect [1 2 3] /A << /S /GoTo /D (D1) >> >>",
    "<< /Type /Annot /Subtype /Link /Rect [1e30 -1e30 1e30 1e30] /Dest /D1 /A << /S /URI /URI (http:x y) >> >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [100 100 300 120] /DA (" + "/X " * 400 + ")"
    " /AP << /N 12 0 R >> >>",
    "<< /Type /Annot /Subtype /Popup /Open false /Rect [0 0 10 10] >>",
    stream("/Subtype /Form /BBox [0 0 0 0] /Matrix [0 0 0 0 0 0] /Resources << >>", "BT /Helv 12 Tf (x) Tj ET")]))

# Text and paths under matrices that degenerate or overflow.
write("extreme_matrices.pdf", pdf(page_doc(
    "BT /F1 12 Tf 0 0 0 0 100 100 Tm (zero) Tj 1e20 0 0 1e20 0 0 Tm (huge) Tj 1 2 3 6 0 0 Tm (flat) Tj"
    " -10 0 0 -10 300 300 Tm (upside) Tj 0.0001 0 0 0.0001 10 10 Tm (tiny) Tj 7 Tr (clip) Tj ET"
    " 1e30 0 0 1e30 0 0 cm 0 0 1 1 re f 0 0 0 0 0 0 cm 0 0 1 1 re S",
    "<< /Font << %s >> >>" % helv, page_extra="/Rotate 45")))

# Cut and byte-flipped copies of other programs' documents.
for name in ("rl_mixed.pdf", "lo_columns.pdf", "ps_text.pdf"):
    with open(os.path.join(here, name), "rb") as f:
        original = f.read()
    write("cut_" + name, original[: len(original) * 2 // 3])
    flipped = bytearray(original)
    for i in range(97, len(flipped), 997):
        flipped[i] ^= 0x5A
    write("flipped_" + name, bytes(flipped))
    write(name, original)
print("written to", os.path.normpath(out))
