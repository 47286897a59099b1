#include "ElementPrinter.h"

#include "PDEForm.h"
#include "PDEImage.h"
#include "PDEText.h"

#include <algorithm>
#include <string>
#include <cfloat>
#include <vector>

DumpMatrix DumpMatrix::From(const ASFixedMatrix& m) {
  DumpMatrix r{FixedToDouble(m.a), FixedToDouble(m.b), FixedToDouble(m.c),
               FixedToDouble(m.d), FixedToDouble(m.h), FixedToDouble(m.v)};
  // An all-zero matrix counts as the identity.
  if (m.a == 0 && m.b == 0 && m.c == 0 && m.d == 0 && m.h == 0 && m.v == 0) r = DumpMatrix();
  return r;
}

DumpMatrix DumpMatrix::Then(const DumpMatrix& n) const {
  return {a * n.a + b * n.c, a * n.b + b * n.d, c * n.a + d * n.c, c * n.b + d * n.d, h * n.a + v * n.c + n.h,
          h * n.b + v * n.d + n.v};
}

void DumpMatrix::Apply(double x, double y, double& ox, double& oy) const {
  ox = a * x + c * y + h;
  oy = b * x + d * y + v;
}

namespace {

struct Box {
  double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
  void Add(double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

}  // namespace

void ElementPrinter::Indent(int depth) {
  for (int i = 0; i < depth; ++i) std::fputs("  ", out_);
}

int ElementPrinter::ClipCount(PDEElement element) {
  PDEClip clip = PDEElementGetClip(element);
  return clip ? PDEClipGetNumElems(clip) : 0;
}

void ElementPrinter::PrintContent(PDEContent content, const DumpMatrix& matrix, int depth) {
  const int32_t n = PDEContentGetNumElems(content);
  for (int32_t i = 0; i < n; ++i) {
    PDEElement e = PDEContentGetElem(content, i);
    std::string detail;
    if (PDFLTry([&] { PrintElement(e, matrix, depth); }, &detail) != kASErrNone) {
      Indent(depth);
      std::fprintf(out_, "error %s\n", detail.c_str());
    }
  }
}

void ElementPrinter::PrintElement(PDEElement element, const DumpMatrix& matrix, int depth) {
  ASFixedMatrix m;
  PDEElementGetMatrix(element, &m);
  const DumpMatrix here = DumpMatrix::From(m).Then(matrix);
  switch (PDEObjectGetType(element)) {
    case kPDEText: PrintText(element, here, depth); break;
    case kPDEPath: PrintPath(element, here, depth); break;
    case kPDEImage: PrintImage(element, here, depth); break;
    case kPDEForm: {
      ASFixedMatrix f;
      PDEFormGetMatrix(element, &f);
      Indent(depth);
      std::fprintf(out_, "form clip %d\n", ClipCount(element));
      PDEContent content = PDEFormGetContent(element);
      PrintContent(content, DumpMatrix::From(f).Then(here), depth + 1);
      PDERelease(content);
      Indent(depth);
      std::fprintf(out_, "endform\n");
      break;
    }
    case kPDEContainer:
      Indent(depth);
      std::fprintf(out_, "container %s\n", ASAtomGetString(PDEContainerGetMCTag(element)));
      PrintContent(PDEContainerGetContent(element), here, depth + 1);
      Indent(depth);
      std::fprintf(out_, "endcontainer\n");
      break;
    case kPDEShading:
      Indent(depth);
      std::fprintf(out_, "shading clip %d\n", ClipCount(element));
      break;
    default:
      Indent(depth);
      std::fprintf(out_, "other %d\n", PDEObjectGetType(element));
      break;
  }
}

void ElementPrinter::PrintText(PDEText text, const DumpMatrix& element, int depth) {
  Indent(depth);
  const int32_t runs = PDETextGetNumRuns(text);
  std::fprintf(out_, "text runs %d clip %d\n", runs, ClipCount(text));
  const int32_t chars = PDETextGetNumChars(text);
  for (int32_t i = 0; i < chars; ++i) {
    ASFixedMatrix tm;
    PDETextGetTextMatrix(text, kPDETextChar, i, &tm);
    const DumpMatrix glyph = DumpMatrix::From(tm).Then(element);
    uint8_t bytes[8];
    const int32_t n = PDETextGetText(text, kPDETextChar, i, bytes);
    uint32_t code = 0;
    for (int32_t k = 0; k < n; ++k) code = code << 8 | bytes[k];
    ASFixedPoint advance;
    PDETextGetAdvanceWidth(text, kPDETextChar, i, &advance);
    PDETextState state;
    PDETextGetState(text, kPDETextChar, i, &state, sizeof state);
    // The Unicode text the font gives the code, as big-endian UTF-16 in hexadecimal.
    std::string unicode;
    if (PDEFont font = PDETextGetFont(text, kPDETextChar, i)) {
      uint8_t utf16[64];
      const int32_t size = std::min<int32_t>(PDFontXlateToUCS(font, bytes, n, utf16, sizeof utf16), sizeof utf16);
      static const char kHex[] = "0123456789abcdef";
      for (int32_t k = 0; k < size; ++k) {
        unicode.push_back(kHex[utf16[k] >> 4]);
        unicode.push_back(kHex[utf16[k] & 15]);
      }
    }
    Indent(depth + 1);
    std::fprintf(out_, "glyph %x %.3f %.3f adv %.3f mode %d%s%s\n", code, glyph.h, glyph.v, FixedToDouble(advance.h),
                 state.renderMode, unicode.empty() ? "" : " u ", unicode.c_str());
  }
}

void ElementPrinter::PrintPath(PDEPath path, const DumpMatrix& element, int depth) {
  const uint32_t size = PDEPathGetData(path, nullptr, 0);
  std::vector<int32_t> words(size / 4);
  PDEPathGetData(path, words.data(), size);
  Box box;
  int points = 0;
  auto add = [&](int32_t x, int32_t y) {
    double px, py;
    element.Apply(FixedToDouble(x), FixedToDouble(y), px, py);
    box.Add(px, py);
    ++points;
  };
  for (size_t i = 0; i < words.size();) {
    const int32_t op = words[i++];
    const int coordinates = op == kPDEMoveTo || op == kPDELineTo ? 2 : op == kPDECurveTo ? 6
                            : op == kPDECurveToV || op == kPDECurveToY || op == kPDERect ? 4 : 0;
    if (i + coordinates > words.size()) break;
    if (op == kPDERect) {
      const int32_t x = words[i], y = words[i + 1], w = words[i + 2], h = words[i + 3];
      add(x, y);
      add(x + w, y);
      add(x + w, y + h);
      add(x, y + h);
    } else {
      for (int k = 0; k < coordinates; k += 2) add(words[i + k], words[i + k + 1]);
    }
    i += coordinates;
  }
  Indent(depth);
  std::fprintf(out_, "path op %d points %d box %.2f %.2f %.2f %.2f clip %d\n", PDEPathGetPaintOp(path), points, box.x0,
               box.y0, box.x1, box.y1, ClipCount(path));
}

void ElementPrinter::PrintImage(PDEImage image, const DumpMatrix& element, int depth) {
  PDEImageAttrs attrs;
  PDEImageGetAttrs(image, &attrs, sizeof attrs);
  PDEColorSpace space = (attrs.flags & kPDEImageIsMask) ? nullptr : PDEImageGetColorSpace(image);
  Box box;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) {
    double px, py;
    element.Apply(x, y, px, py);
    box.Add(px, py);
  }
  Indent(depth);
  std::fprintf(out_, "image %d %d bpc %d cs %s%s box %.2f %.2f %.2f %.2f clip %d\n", attrs.width, attrs.height,
               attrs.bitsPerComponent, space ? ASAtomGetString(PDEColorSpaceGetName(space)) : "none",
               (attrs.flags & kPDEImageIsMask) ? " mask" : "", box.x0, box.y0, box.x1, box.y1, ClipCount(image));
}
