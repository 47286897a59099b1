#include "PDFontType0.h"

#include <qpdf/QUtil.hh>

#include "cos/internal/CosInternal.h"

namespace {

QPDFObjectHandle Name(const std::string& n) { return QPDFObjectHandle::newName("/" + n); }
QPDFObjectHandle Int(int64_t v) { return QPDFObjectHandle::newInteger(v); }

QPDFObjectHandle IntArray(std::initializer_list<int32_t> values) {
  QPDFObjectHandle a = QPDFObjectHandle::newArray();
  for (int32_t v : values) a.appendItem(Int(v));
  return a;
}

}  // namespace

CosObj PDFontCreateType0InCosDoc(CosDoc doc, const PDFontType0Description& d, const std::string& program) {
  if (doc == nullptr || program.empty()) return CosNewNull();
  QPDF& q = doc->Q();
  const std::string name = d.baseFont.empty() ? std::string("Font") : d.baseFont;

  QPDFObjectHandle file = QPDFObjectHandle::newStream(&q, program);
  file.getDict().replaceKey("/Length1", Int(int64_t(program.size())));

  QPDFObjectHandle descriptor = QPDFObjectHandle::newDictionary();
  descriptor.replaceKey("/Type", Name("FontDescriptor"));
  descriptor.replaceKey("/FontName", Name(name));
  descriptor.replaceKey("/Flags", Int(d.flags));
  descriptor.replaceKey("/FontBBox", IntArray({d.bbox[0], d.bbox[1], d.bbox[2], d.bbox[3]}));
  descriptor.replaceKey("/ItalicAngle", Int(d.italicAngle));
  descriptor.replaceKey("/Ascent", Int(d.ascent));
  descriptor.replaceKey("/Descent", Int(d.descent));
  descriptor.replaceKey("/CapHeight", Int(d.capHeight));
  descriptor.replaceKey("/XHeight", Int(d.xHeight));
  descriptor.replaceKey("/StemV", Int(d.stemV));
  descriptor.replaceKey("/AvgWidth", Int(d.avgWidth));
  descriptor.replaceKey("/FontFile2", file);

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
  cidFont.replaceKey("/Subtype", Name("CIDFontType2"));
  cidFont.replaceKey("/BaseFont", Name(name));
  cidFont.replaceKey("/CIDSystemInfo", system);
  cidFont.replaceKey("/FontDescriptor", q.makeIndirectObject(descriptor));
  cidFont.replaceKey("/DW", Int(1000));
  cidFont.replaceKey("/W", widths);
  cidFont.replaceKey("/CIDToGIDMap", Name("Identity"));

  QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
  font.replaceKey("/Type", Name("Font"));
  font.replaceKey("/Subtype", Name("Type0"));
  font.replaceKey("/BaseFont", Name(name));
  font.replaceKey("/Encoding", Name("Identity-H"));
  QPDFObjectHandle descendants = QPDFObjectHandle::newArray();
  descendants.appendItem(q.makeIndirectObject(cidFont));
  font.replaceKey("/DescendantFonts", descendants);
  return CosWrap(q.makeIndirectObject(font));
}
