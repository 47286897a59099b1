#pragma once
// A simple Type 1 font made in a document from a Type 1 program (FontFile): one byte per
// character in WinAnsiEncoding.
#include <cstdint>
#include <string>
#include <vector>

#include "CosObj.h"
#include "PDFontDescriptor.h"

struct PDFontType1Description : PDFontDescriptorValues {
  int32_t firstChar = 32;
  std::vector<int32_t> widths;  // from firstChar on, 1000 units per em
  // The program's three parts: clear text up to eexec, the encrypted part (binary), the trailer.
  int64_t length1 = 0, length2 = 0, length3 = 0;
};

// The new font dictionary (an indirect object of doc); the null object when doc is null, the
// program is empty or its parts do not add up to it.
CosObj PDFontCreateType1InCosDoc(CosDoc doc, const PDFontType1Description& description, const std::string& program);
