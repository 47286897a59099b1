#include "PDFontType0.h"

#include <algorithm>
#include <cstdio>

#include "cos/internal/CosInternal.h"
#include "font/internal/FontDescriptorObject.h"

namespace {

QPDFObjectHandle Name(const std::string& n) { return QPDFObjectHandle::newName("/" + n); }
QPDFObjectHandle Int(int64_t v) { return QPDFObjectHandle::newInteger(v); }

std::string Hex16(uint32_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(v & 0xFFFF));
  return text;
}

// UTF-16 of c in hex, a surrogate pair beyond the first plane.
std::string Utf16Hex(char32_t c) {
  if (c < 0x10000) return Hex16(c);
  const uint32_t v = uint32_t(c) - 0x10000;
  return Hex16(0xD800 | (v >> 10)) + Hex16(0xDC00 | (v & 0x3FF));
}

std::string ToUnicodeCMap(const std::vector<std::pair<uint16_t, char32_t>>& map) {
  std::string s =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  constexpr size_t kPerBlock = 100;  // the most a bfchar block may hold
  for (size_t at = 0; at < map.size(); at += kPerBlock) {
    const size_t n = std::min(kPerBlock, map.size() - at);
    s += std::to_string(n) + " beginbfchar\n";
    for (size_t i = at; i < at + n; ++i) s += "<" + Hex16(map[i].first) + "> <" + Utf16Hex(map[i].second) + ">\n";
    s += "endbfchar\n";
  }
  s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return s;
}

}  // namespace

CosObj PDFontCreateType0InCosDoc(CosDoc doc, const PDFontType0Description& d, const std::string& program) {
  if (doc == nullptr || program.empty()) return CosNewNull();
  QPDF& q = doc->Q();
  const std::string name = FontNameOf(d);
  const bool trueType = d.program == PDFontType0Program::kTrueType;

  QPDFObjectHandle file = NewFontProgramStream(q, program);
  if (trueType)
    file.getDict().replaceKey("/Length1", Int(int64_t(program.size())));
  else
    file.getDict().replaceKey("/Subtype", Name("CIDFontType0C"));
  QPDFObjectHandle descriptor = NewFontDescriptor(d);
  descriptor.replaceKey(trueType ? "/FontFile2" : "/FontFile3", file);

  QPDFObjectHandle system = QPDFObjectHandle::newDictionary();
  system.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
  system.replaceKey("/Ordering", QPDFObjectHandle::newString("Identity"));
  system.replaceKey("/Supplement", Int(0));

  QPDFObjectHandle widths = QPDFObjectHandle::newArray();
  if (!d.widths.empty()) {
    QPDFObjectHandle run = QPDFObjectHandle::newArray();
    for (int32_t w : d.widths) run.appendItem(Int(w));
    widths.appendItem(Int(0));
    widths.appendItem(run);
  }

  QPDFObjectHandle cidFont = QPDFObjectHandle::newDictionary();
  cidFont.replaceKey("/Type", Name("Font"));
  cidFont.replaceKey("/Subtype", Name(trueType ? "CIDFontType2" : "CIDFontType0"));
  cidFont.replaceKey("/BaseFont", Name(name));
  cidFont.replaceKey("/CIDSystemInfo", system);
  cidFont.replaceKey("/FontDescriptor", q.makeIndirectObject(descriptor));
  cidFont.replaceKey("/DW", Int(1000));
  cidFont.replaceKey("/W", widths);
  if (trueType) cidFont.replaceKey("/CIDToGIDMap", Name("Identity"));

  QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
  font.replaceKey("/Type", Name("Font"));
  font.replaceKey("/Subtype", Name("Type0"));
  font.replaceKey("/BaseFont", Name(name));
  font.replaceKey("/Encoding", Name("Identity-H"));
  QPDFObjectHandle descendants = QPDFObjectHandle::newArray();
  descendants.appendItem(q.makeIndirectObject(cidFont));
  font.replaceKey("/DescendantFonts", descendants);
  if (!d.toUnicode.empty()) font.replaceKey("/ToUnicode", NewFontProgramStream(q, ToUnicodeCMap(d.toUnicode)));
  return CosWrap(q.makeIndirectObject(font));
}
