#pragma once
// What the content fuzz target does with one input: a page whose content stream is the input, with
// resources of every kind to name (fonts of each kind, forms including one drawn inside itself,
// images, colour spaces, graphics states, patterns, shadings, properties); every element read and
// every accessor asked; then the page written back with half its elements left out, and read again.
#include "PDEContent.h"
#include "PDEForm.h"
#include "PDEImage.h"
#include "PDEText.h"
#include "PDPageSetPDEContent.h"
#include "pd/internal/PDDocInternal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace content_fuzz {

inline QPDFObjectHandle Resources(QPDF& q) {
  QPDFObjectHandle r = QPDFObjectHandle::parse(
      "<< /Font << /F1 << /Type /Font /Subtype /TrueType /BaseFont /A /FirstChar 32 /Widths [250 500 600] >>"
      " /F2 << /Type /Font /Subtype /Type0 /BaseFont /B /Encoding /Identity-V /DescendantFonts [<< /Type /Font"
      " /Subtype /CIDFontType2 /BaseFont /B /W [0 [500 600] 5 900 700] >>] >>"
      " /F3 << /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000]"
      " /FirstChar 0 /Widths [1000] /CharProcs << >> /Encoding << /Differences [0 /a] >> >>"
      " /F4 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>"
      " /ColorSpace << /CS1 [/Indexed /DeviceRGB 1 <FF000000FF00>] /CS2 [/DeviceN [/a /b /c /d /e /f /g /h /i]"
      " /DeviceCMYK << /FunctionType 2 /Domain [0 1] /N 1 >>] /CS3 [/Indexed /CS1 0 <00>] >>"
      " /ExtGState << /GS1 << /CA 0.5 /ca 0.5 /BM [/Multiply] /LW 2 /D [[1 2] 0] /Font [/F1 0] /OP true >> >>"
      " /Pattern << /P1 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB >> >> >>"
      " /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 1] >> >>"
      " /Properties << /MC0 << /MCID 0 >> >> >>");
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  auto form = [&](const std::string& content, bool ownResources) {
    QPDFObjectHandle f = QPDFObjectHandle::newStream(&q, content);
    f.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    f.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
    f.getDict().replaceKey("/Matrix", QPDFObjectHandle::parse("[1 0 0 1 2 2]"));
    if (ownResources) f.getDict().replaceKey("/Resources", r);
    return f;
  };
  auto image = [&](const std::string& dict, const std::string& data) {
    QPDFObjectHandle i = QPDFObjectHandle::newStream(&q, data);
    for (auto& [k, v] : QPDFObjectHandle::parse(dict).ditems()) i.getDict().replaceKey(k, v);
    return i;
  };
  xobjects.replaceKey("/X1", form("0 0 1 1 re f /X1 Do /F1 5 Tf (a) Tj", true));
  xobjects.replaceKey("/X2", form("q 0 0 5 5 re W n /Im1 Do Q /X1 Do", false));
  xobjects.replaceKey("/Im1", image("<< /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray"
                                    " /BitsPerComponent 8 /Decode [1 0] >>", std::string(16, 'x')));
  xobjects.replaceKey("/Im2", image("<< /Subtype /Image /Width 3 /Height 2 /ImageMask true >>", "ab"));
  xobjects.replaceKey("/Im3", image("<< /Subtype /Image /Width 2 /Height 1 /ColorSpace /CS1 /BitsPerComponent 1"
                                    " /Mask [0 0] >>", "z"));
  xobjects.replaceKey("/Im4", image("<< /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray"
                                    " /BitsPerComponent 8 /Filter /DCTDecode >>", "\xff\xd8\xff\xdb not a jpeg"));
  xobjects.replaceKey("/Im5", image("<< /Subtype /Image /Width 8 /Height 2 /ImageMask true /Filter /CCITTFaxDecode"
                                    " /DecodeParms << /K -1 /Columns 8 >> >>", "\x26\xa0"));
  r.replaceKey("/XObject", xobjects);
  return r;
}

inline void Walk(PDEContent content, int depth);

inline void WalkElement(PDEElement e, int depth) {
  ASFixedMatrix m;
  PDEElementGetMatrix(e, &m);
  PDEGraphicState gs;
  PDEElementHasGState(e, &gs, sizeof gs);
  if (PDEClip clip = PDEElementGetClip(e))
    for (int32_t i = 0; i < PDEClipGetNumElems(clip); ++i) PDEElementGetMatrix(PDEClipGetElem(clip, i), &m);
  switch (PDEObjectGetType(e)) {
    case kPDEText:
      for (int32_t i = 0; i < PDETextGetNumChars(e); ++i) {
        ASFixedQuad quad;
        ASFixedPoint advance;
        PDETextState state;
        uint8_t bytes[4];
        PDETextGetTextMatrix(e, kPDETextChar, i, &m);
        PDETextGetQuad(e, kPDETextChar, i, &quad);
        PDETextGetAdvanceWidth(e, kPDETextChar, i, &advance);
        PDETextGetState(e, kPDETextChar, i, &state, sizeof state);
        PDETextGetGState(e, kPDETextChar, i, &gs, sizeof gs);
        PDETextGetText(e, kPDETextChar, i, bytes);
      }
      break;
    case kPDEPath: {
      std::vector<int32_t> words(PDEPathGetData(e, nullptr, 0) / 4);
      PDEPathGetData(e, words.data(), static_cast<uint32_t>(words.size() * 4));
      break;
    }
    case kPDEImage: {
      PDEImageAttrs attrs;
      PDEImageGetAttrs(e, &attrs, sizeof attrs);
      PDFLTry([&] {
        std::vector<uint8_t> data(PDEImageGetDataLen(e));
        PDEImageGetData(e, 0, data.data());
      });
      break;
    }
    case kPDEForm:
      if (depth < 8) {
        PDEContent inner = PDEFormGetContent(e);
        Walk(inner, depth + 1);
        PDERelease(inner);
      }
      break;
    case kPDEContainer: Walk(PDEContainerGetContent(e), depth + 1); break;
    default: break;
  }
}

inline void Walk(PDEContent content, int depth) {
  for (int32_t i = 0; i < PDEContentGetNumElems(content); ++i)
    PDFLTry([&] { WalkElement(PDEContentGetElem(content, i), depth); });
}

inline int FuzzContent(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  PDDoc doc = nullptr;
  PDFLTry([&] {
    doc = PDDocCreate();
    PDPage page = PDDocCreatePage(doc, PDBeforeFirstPage, ASFixedRect{0, Int16ToFixed(100), Int16ToFixed(100), 0});
    QPDF& q = DocData(doc).Q();
    PageObject(page).replaceKey("/Resources", Resources(q));
    PageObject(page).replaceKey("/Contents",
                                QPDFObjectHandle::newStream(&q, std::string(reinterpret_cast<const char*>(data), size)));
    PDEContent content = PDPageAcquirePDEContent(page, 0);
    Walk(content, 0);
    // Half the elements left out, the page written back and read again.
    for (int32_t i = PDEContentGetNumElems(content) - 1; i >= 0; i -= 2) PDEContentRemoveElem(content, i);
    PDPageSetPDEContent(page, 0);
    PDPageReleasePDEContent(page, 0);
    PDEContent again = PDPageAcquirePDEContent(page, 0);
    Walk(again, 0);
    PDPageReleasePDEContent(page, 0);
    PDPageRelease(page);
  });
  if (doc) PDDocClose(doc);
  return 0;
}

}  // namespace content_fuzz
