#pragma once
// A composite font (Type0, Identity-H) made in a document from a font program whose glyphs are
// reached by two-byte codes: a TrueType program under a CIDFontType2 (FontFile2, codes are glyph
// ids), or a CFF program under a CIDFontType0 (FontFile3 /CIDFontType0C, codes are the program's
// CIDs, its glyph ids when it is not CID-keyed). A ToUnicode map gives the text back.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CosObj.h"
#include "PDFontDescriptor.h"

enum class PDFontType0Program : uint8_t { kTrueType, kCFF };

struct PDFontType0Description : PDFontDescriptorValues {
  PDFontType0Program program = PDFontType0Program::kTrueType;
  std::vector<int32_t> widths;                    // per code from 0, 1000 units per em
  std::vector<std::pair<uint16_t, char32_t>> toUnicode;  // code and its character, by code
};

// The new font dictionary (an indirect object of doc); the null object when doc is null or the
// program is empty.
CosObj PDFontCreateType0InCosDoc(CosDoc doc, const PDFontType0Description& description, const std::string& program);
