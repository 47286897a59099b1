// The font-wide metrics: the font descriptor, the standard metrics of the 14 standard fonts, or
// defaults from the bounding box.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "CosRead.h"
#include "FontRecord.h"
#include "ProgramMetrics.h"

using namespace fontcos;

namespace {

int32_t ToInt32(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::round(v);
  return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

ASFixedRect BoxOf(const std::vector<double>& b) {
  ASFixedRect r{DoubleToFixed(b[0]), DoubleToFixed(b[3]), DoubleToFixed(b[2]), DoubleToFixed(b[1])};
  ASFixedRectNormalize(&r);
  return r;
}

void FromDescriptor(PDFontMetricsRec& m, CosObj d) {
  m.flags = ToInt32(NumberOr(Get(d, "Flags"), 0));
  std::vector<double> box;
  if (NumbersOf(Get(d, "FontBBox"), &box, 4)) m.fontBBox = BoxOf(box);
  m.missingWidth = ToInt32(NumberOr(Get(d, "MissingWidth"), 0));
  m.stemV = ToInt32(NumberOr(Get(d, "StemV"), 0));
  m.stemH = ToInt32(NumberOr(Get(d, "StemH"), 0));
  m.capHeight = ToInt32(NumberOr(Get(d, "CapHeight"), 0));
  m.xHeight = ToInt32(NumberOr(Get(d, "XHeight"), 0));
  m.ascent = ToInt32(NumberOr(Get(d, "Ascent"), 0));
  m.descent = ToInt32(NumberOr(Get(d, "Descent"), 0));
  m.leading = ToInt32(NumberOr(Get(d, "Leading"), 0));
  m.maxWidth = ToInt32(NumberOr(Get(d, "MaxWidth"), 0));
  m.avgWidth = ToInt32(NumberOr(Get(d, "AvgWidth"), 0));
  m.italicAngle = DoubleToFixed(NumberOr(Get(d, "ItalicAngle"), 0));
  // /Style /Panose: two bytes of family class, then the ten PANOSE bytes.
  std::string panose = StringOf(Get(Get(d, "Style"), "Panose"));
  if (panose.size() >= 12) std::copy(panose.begin() + 2, panose.begin() + 12, m.panose);
}

void FromBase14(PDFontMetricsRec& m, const Base14Font& f) {
  m.flags = f.flags;
  m.fontBBox = BoxOf({double(f.bbox[0]), double(f.bbox[1]), double(f.bbox[2]), double(f.bbox[3])});
  m.capHeight = f.capHeight;
  m.xHeight = f.xHeight;
  m.ascent = f.ascent;
  m.descent = f.descent;
  m.italicAngle = DoubleToFixed(f.italicAngle);
  std::copy(f.panose, f.panose + 10, m.panose);
}

// A descriptor that gives neither ascent nor descent (some writers put 0 for both) takes the
// embedded program's own: the bounding box would make every line far too tall. So does one whose
// ascent and descent are its box's edges: Ghostscript takes all three from the subset's glyphs,
// which makes lines of small letters too short.
void AscentFromProgram(PDFontMetricsRec& m, CosObj descriptor) {
  const bool none = m.ascent == 0 && m.descent == 0;
  const bool fromBox = m.fontBBox.top > m.fontBBox.bottom && m.ascent == ToInt32(FixedToDouble(m.fontBBox.top)) &&
                       m.descent == ToInt32(FixedToDouble(m.fontBBox.bottom));
  if (!none && !fromBox) return;
  for (const char* key : {"FontFile2", "FontFile3", "FontFile"}) {
    CosObj program = Get(descriptor, key);
    if (!Is(program, CosStream)) continue;
    PDFLTry([&] {
      const std::string bytes = StreamBytes(program);
      int32_t ascent = 0, descent = 0;
      if (ReadProgramAscentDescent(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &ascent, &descent)) {
        m.ascent = ascent;
        m.descent = descent;
      }
    });
    return;
  }
}

}  // namespace

void LoadMetrics(PDFontRec& font, CosObj descriptor) {
  PDFontMetricsRec& m = font.metrics;
  if (IsDictLike(descriptor)) {
    FromDescriptor(m, descriptor);
    if (font.embedded) AscentFromProgram(m, descriptor);
    return;
  }
  if (font.base14 != nullptr) {
    FromBase14(m, *font.base14);
    return;
  }
  // No descriptor: the bounding box Type 3 fonts carry, else fixed proportions.
  std::vector<double> box;
  if (NumbersOf(Get(font.dict, "FontBBox"), &box, 4)) m.fontBBox = BoxOf(box);
  if (m.fontBBox.top > m.fontBBox.bottom) {
    m.ascent = ToInt32(FixedToDouble(m.fontBBox.top));
    m.descent = ToInt32(FixedToDouble(m.fontBBox.bottom));
  } else {
    // 0.8 and -0.2 em; Type 3 glyph space has its own em, from the font matrix.
    double em = font.type3 ? 0.001 / std::max(std::fabs(font.fontMatrix[3]), 1e-9) : 1;
    m.ascent = ToInt32(800 * em);
    m.descent = ToInt32(-200 * em);
  }
}
