#include "PDFontType1.h"

#include "cos/internal/CosInternal.h"
#include "font/internal/FontDescriptorObject.h"

CosObj PDFontCreateType1InCosDoc(CosDoc doc, const PDFontType1Description& d, const std::string& program) {
  if (doc == nullptr || program.empty() || d.length1 <= 0 || d.length2 <= 0 || d.length3 < 0 ||
      d.length1 + d.length2 + d.length3 != int64_t(program.size()) || d.widths.empty() || d.firstChar < 0 ||
      d.firstChar + int64_t(d.widths.size()) > 256)
    return CosNewNull();
  QPDF& q = doc->Q();
  auto integer = [](int64_t v) { return QPDFObjectHandle::newInteger(v); };

  QPDFObjectHandle file = NewFontProgramStream(q, program);
  file.getDict().replaceKey("/Length1", integer(d.length1));
  file.getDict().replaceKey("/Length2", integer(d.length2));
  file.getDict().replaceKey("/Length3", integer(d.length3));
  QPDFObjectHandle descriptor = NewFontDescriptor(d);
  descriptor.replaceKey("/FontFile", file);

  QPDFObjectHandle widths = QPDFObjectHandle::newArray();
  for (int32_t w : d.widths) widths.appendItem(integer(w));
  QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
  font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
  font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
  font.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + FontNameOf(d)));
  font.replaceKey("/FirstChar", integer(d.firstChar));
  font.replaceKey("/LastChar", integer(d.firstChar + int64_t(d.widths.size()) - 1));
  font.replaceKey("/Widths", widths);
  font.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
  font.replaceKey("/FontDescriptor", q.makeIndirectObject(descriptor));
  return CosWrap(q.makeIndirectObject(font));
}
