#!/usr/bin/python3
"""Writes the simple-font encodings of PDF (StandardEncoding, MacRomanEncoding, WinAnsiEncoding,
PDFDocEncoding, the built-in encodings of Symbol and ZapfDingbats) and the Latin character set with
its four codes per name, as C++ tables.

    /usr/bin/python3 tools/pdfencodings/gen_encodings.py > platform/pdflib/font/EncodingTables.cpp

Sources, all on a Debian machine:
- StandardEncoding: python3-fonttools' copy of Adobe's standard encoding, checked against the codes
  of a standard-encoded font of fonts-urw-base35 (NimbusRoman-Regular.afm);
- WinAnsiEncoding and MacRomanEncoding: Python's cp1252 and mac_roman code pages, each character
  named by the glyph list, with the differences PDF defines (MacRoman keeps the currency sign at 0xDB
  and only the Latin characters; both encode a second space; WinAnsi encodes a second hyphen and
  shows a bullet for its unused codes above 0x20);
- PDFDocEncoding: ASCII and Latin-1 with the special characters PDF places at 0x18-0x1F and
  0x80-0xA0, written out below;
- Symbol and ZapfDingbats: the codes of the URW clones (StandardSymbolsPS.afm, D050000L.afm), without
  the clone's Apple logo, which the Symbol encoding does not have.
"""
import codecs
import sys

from fontTools import agl
from fontTools.encodings.StandardEncoding import StandardEncoding

AFM_DIR = "/usr/share/fonts/type1/urw-base35/"


def afm_codes(path):
    codes = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = dict(
                part.strip().split(" ", 1) for part in line.split(";") if part.strip() and " " in part.strip())
            code = int(fields["C"])
            if code >= 0:
                codes[code] = fields["N"]
    return codes


def standard():
    enc = [None if n == ".notdef" else n for n in StandardEncoding]
    afm = afm_codes(AFM_DIR + "NimbusRoman-Regular.afm")
    for code, name in afm.items():
        if enc[code] != name:
            sys.exit("StandardEncoding differs from the AFM at %d: %s %s" % (code, enc[code], name))
    return enc


def glyph_list():
    values = {}
    for line in agl._aglText.splitlines():
        if line and not line.startswith("#"):
            name, units = line.split(";")
            values[name] = [int(u, 16) for u in units.split()]
    return values


# Unicode -> glyph name: the names of StandardEncoding first, then the first glyph-list name (in the
# list's byte order) that has the character as its only value.
def namer(std):
    values = glyph_list()
    preferred = {}
    for name in sorted(values, key=lambda n: n.encode("ascii"), reverse=True):
        if len(values[name]) == 1:
            preferred[values[name][0]] = name
    for name in std:
        if name is not None:
            preferred[values[name][0]] = name
    preferred[0x00B5] = "mu"

    def name_of(char):
        return preferred.get(ord(char))
    return name_of


def from_code_page(codec, name_of):
    enc = [None] * 256
    for code in range(0x20, 256):
        try:
            char = bytes([code]).decode(codec)
        except UnicodeDecodeError:
            continue
        if ord(char) == 0x7F:
            continue
        enc[code] = name_of(char)
    return enc


def win_ansi(name_of):
    enc = from_code_page("cp1252", name_of)
    enc[0xA0] = "space"
    enc[0xAD] = "hyphen"
    for code in range(0x21, 256):
        if enc[code] is None:
            enc[code] = "bullet"
    return enc


PDF_DOC_SPECIALS = {
    0x18: "breve", 0x19: "caron", 0x1A: "circumflex", 0x1B: "dotaccent", 0x1C: "hungarumlaut",
    0x1D: "ogonek", 0x1E: "ring", 0x1F: "tilde", 0x27: "quotesingle", 0x60: "grave",
    0x80: "bullet", 0x81: "dagger", 0x82: "daggerdbl", 0x83: "ellipsis", 0x84: "emdash",
    0x85: "endash", 0x86: "florin", 0x87: "fraction", 0x88: "guilsinglleft", 0x89: "guilsinglright",
    0x8A: "minus", 0x8B: "perthousand", 0x8C: "quotedblbase", 0x8D: "quotedblleft",
    0x8E: "quotedblright", 0x8F: "quoteleft", 0x90: "quoteright", 0x91: "quotesinglbase",
    0x92: "trademark", 0x93: "fi", 0x94: "fl", 0x95: "Lslash", 0x96: "OE", 0x97: "Scaron",
    0x98: "Ydieresis", 0x99: "Zcaron", 0x9A: "dotlessi", 0x9B: "lslash", 0x9C: "oe",
    0x9D: "scaron", 0x9E: "zcaron", 0xA0: "Euro",
}


def pdf_doc(std, win):
    enc = [None] * 256
    for code in range(0x20, 0x7F):
        enc[code] = std[code]
    for code in range(0xA1, 256):
        if code != 0xAD:
            enc[code] = win[code]
    for code, name in PDF_DOC_SPECIALS.items():
        enc[code] = name
    return enc


def mac_roman(name_of, latin):
    enc = from_code_page("mac_roman", name_of)
    enc[0xDB] = "currency"
    enc[0xCA] = "space"
    return [n if n in latin else None for n in enc]


def symbol():
    codes = afm_codes(AFM_DIR + "StandardSymbolsPS.afm")
    # The clone carries an Apple logo at 0x80 that the Symbol encoding does not have.
    if codes.get(0x80) == "apple":
        del codes[0x80]
    enc = [codes.get(c) for c in range(256)]
    if sum(1 for n in enc if n) != 189:
        sys.exit("the Symbol encoding should name 189 codes")
    return enc


def zapf_dingbats():
    codes = afm_codes(AFM_DIR + "D050000L.afm")
    return [codes.get(c) for c in range(256)]


def first_code(enc, name, skip=()):
    for code, n in enumerate(enc):
        if n == name and code not in skip:
            return code
    return -1


def latin_rows(std, mac, win, pdf):
    names = set(n for enc in (std, win, pdf) for n in enc if n is not None)
    # Second codes of one character (no-break space, soft hyphen) and WinAnsi's bullets are not rows.
    win_extra = {0xA0, 0xAD} | {c for c in range(256) if win[c] == "bullet" and c != 0x95}
    rows = []
    for name in sorted(names, key=lambda n: n.encode("ascii")):
        rows.append((name, first_code(std, name), first_code(mac, name, {0xCA}),
                     first_code(win, name, win_extra), first_code(pdf, name)))
    return rows


def print_encoding(var, enc):
    print("constexpr const char* %s[256] = {" % var)
    for row in range(0, 256, 8):
        cells = ", ".join('"%s"' % n if n else "nullptr" for n in enc[row:row + 8])
        print("    %s,  // 0x%02X" % (cells, row))
    print("};")


def main():
    std = standard()
    name_of = namer(std)
    win = win_ansi(name_of)
    pdf = pdf_doc(std, win)
    latin = set(n for enc in (std, win, pdf) for n in enc if n is not None)
    mac = mac_roman(name_of, latin)
    if any(n is None for n in (win[c] for c in range(0x21, 256))):
        sys.exit("WinAnsiEncoding has an unnamed code")
    rows = latin_rows(std, mac, win, pdf)

    print("// Generated by tools/pdfencodings/gen_encodings.py; do not edit.")
    print('#include "Encodings.h"')
    print()
    print("namespace {")
    for var, enc in (("kStandard", std), ("kMacRoman", mac), ("kWinAnsi", win), ("kPDFDoc", pdf),
                     ("kSymbol", symbol()), ("kZapfDingbats", zapf_dingbats())):
        print_encoding(var, enc)
        print()
    print("constexpr LatinCharacter kLatin[] = {")
    for name, s, m, w, p in rows:
        print('    {"%s", %d, %d, %d, %d},' % (name, s, m, w, p))
    print("};")
    print("}  // namespace")
    print()
    print("const char* const* EncodingGlyphNames(PDEncoding encoding) {")
    print("  switch (encoding) {")
    for enum, var in (("kStandard", "kStandard"), ("kMacRoman", "kMacRoman"), ("kWinAnsi", "kWinAnsi"),
                      ("kPDFDoc", "kPDFDoc"), ("kSymbol", "kSymbol"), ("kZapfDingbats", "kZapfDingbats")):
        print("    case PDEncoding::%s:" % enum)
        print("      return %s;" % var)
    print("  }")
    print("  return nullptr;")
    print("}")
    print()
    print("std::span<const LatinCharacter> LatinCharacterSet() { return kLatin; }")


if __name__ == "__main__":
    main()
