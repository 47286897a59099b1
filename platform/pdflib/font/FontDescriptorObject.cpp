#include "font/internal/FontDescriptorObject.h"

std::string FontNameOf(const PDFontDescriptorValues& d) { return d.baseFont.empty() ? std::string("Font") : d.baseFont; }

QPDFObjectHandle NewFontDescriptor(const PDFontDescriptorValues& d) {
  auto integer = [](int64_t v) { return QPDFObjectHandle::newInteger(v); };
  QPDFObjectHandle box = QPDFObjectHandle::newArray();
  for (int32_t v : d.bbox) box.appendItem(integer(v));
  QPDFObjectHandle descriptor = QPDFObjectHandle::newDictionary();
  descriptor.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
  descriptor.replaceKey("/FontName", QPDFObjectHandle::newName("/" + FontNameOf(d)));
  descriptor.replaceKey("/Flags", integer(d.flags));
  descriptor.replaceKey("/FontBBox", box);
  descriptor.replaceKey("/ItalicAngle", integer(d.italicAngle));
  descriptor.replaceKey("/Ascent", integer(d.ascent));
  descriptor.replaceKey("/Descent", integer(d.descent));
  descriptor.replaceKey("/CapHeight", integer(d.capHeight));
  descriptor.replaceKey("/XHeight", integer(d.xHeight));
  descriptor.replaceKey("/StemV", integer(d.stemV));
  descriptor.replaceKey("/AvgWidth", integer(d.avgWidth));
  return descriptor;
}

QPDFObjectHandle NewFontProgramStream(QPDF& q, const std::string& bytes) { return QPDFObjectHandle::newStream(&q, bytes); }
