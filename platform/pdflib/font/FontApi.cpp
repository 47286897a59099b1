// The font calls of the library, answered from the font record.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ASError.h"
#include "FontRecord.h"
#include "GlyphList.h"

namespace {

PDFontRec& Checked(PDFont font) {
  if (font == nullptr) ASRaise(kASErrBadParm, "no font");
  return *font;
}

uint32_t CodeOf(const uint8_t* bytes, int32_t n) {
  uint32_t code = 0;
  for (int32_t i = 0; i < n; ++i) code = (code << 8) | bytes[i];
  return code;
}

// Text units in text space of one 1/1000 em (for Type 3 fonts: through the font matrix).
double TextScale(const PDFontRec& f, int row) { return f.type3 ? f.fontMatrix[row] * 1000 : 1; }

std::u16string UnicodeOf(const PDFontRec& f, uint32_t code, uint8_t numBytes) {
  if (f.toUnicode) {
    std::u16string text = f.toUnicode->LookupUnicode(code, numBytes);
    if (!text.empty()) return text;
  }
  if (f.type0) return f.collection ? f.collection->Lookup(f.CID({code, numBytes})) : std::u16string();
  if (code < 256 && f.glyphNameArray[code] != nullptr) return GlyphNameToUnicode(f.glyphNameArray[code], f.zapfDingbats);
  return {};
}

}  // namespace

void PDFontAcquire(PDFont font) {
  if (font != nullptr) font->references++;
}

void PDFontRelease(PDFont font) {
  if (font != nullptr && --font->references == 0) delete font;
}

CosObj PDFontGetCosObj(PDFont font) { return Checked(font).dict; }
CosObj PDEFontGetCosObj(PDEFont font) { return Checked(font).dict; }
bool PDEFontIsMultiByte(PDEFont font) { return Checked(font).type0; }
bool PDFontIsEmbedded(PDFont font) { return Checked(font).embedded; }
const char* PDFontGetSubtype(PDFont font) { return Checked(font).subtype.c_str(); }

int32_t PDFontGetName(PDFont font, char* buffer, int32_t bufferSize) {
  const std::string& name = Checked(font).name;
  if (buffer != nullptr && bufferSize > 0) {
    size_t n = std::min(name.size(), size_t(bufferSize - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
  }
  return int32_t(name.size());
}

void PDFontGetWidths(PDFont font, int16_t widths[256]) {
  const PDFontRec& f = Checked(font);
  for (uint32_t code = 0; code < 256; ++code) {
    double w = f.type0 ? 0 : f.SimpleWidth(code);
    widths[code] = int16_t(std::clamp(std::round(w), -32768.0, 32767.0));
  }
}

void PDFontGetMetrics(PDFont font, PDFontMetricsRec* metrics) {
  if (metrics == nullptr) ASRaise(kASErrBadParm, "no metrics record");
  *metrics = Checked(font).metrics;
}

void PDFontGetFontMatrix(PDFont font, ASFixedMatrix* matrix) {
  const PDFontRec& f = Checked(font);
  if (!f.type3) ASRaise(kASErrBadParm, "only Type 3 fonts have a font matrix");
  *matrix = {DoubleToFixed(f.fontMatrix[0]), DoubleToFixed(f.fontMatrix[1]), DoubleToFixed(f.fontMatrix[2]),
             DoubleToFixed(f.fontMatrix[3]), DoubleToFixed(f.fontMatrix[4]), DoubleToFixed(f.fontMatrix[5])};
}

const char* const* PDFontAcquireEncodingArray(PDFont font) {
  PDFontRec& f = Checked(font);
  if (f.type0) return nullptr;
  PDFontAcquire(font);
  return f.glyphNameArray.data();
}

void PDFontEncodingArrayRelease(PDFont font, const char* const* array) {
  if (array != nullptr) PDFontRelease(font);
}

int32_t PDFontXlateToUCS(PDFont font, const uint8_t* bytes, int32_t numBytes, uint8_t* buffer, int32_t bufferSize) {
  const PDFontRec& f = Checked(font);
  if (bytes == nullptr || numBytes < 1 || numBytes > 4) return 0;
  std::u16string text = UnicodeOf(f, CodeOf(bytes, numBytes), uint8_t(numBytes));
  int32_t needed = int32_t(text.size() * 2);
  if (buffer != nullptr)
    for (size_t i = 0; i < text.size() && int32_t(2 * i + 2) <= bufferSize; ++i) {
      buffer[2 * i] = uint8_t(text[i] >> 8);
      buffer[2 * i + 1] = uint8_t(text[i] & 0xFF);
    }
  return needed;
}

PDFontCode PDFontNextCode(PDFont font, const uint8_t* bytes, size_t n) {
  const PDFontRec& f = Checked(font);
  if (bytes == nullptr || n == 0) ASRaise(kASErrBadParm, "no bytes");
  if (!f.type0) return {bytes[0], 1};
  CMap::SplitCode s = f.cmap->NextCode(bytes, n);
  return {s.code, s.bytes};
}

bool PDFontIsVertical(PDFont font) {
  const PDFontRec& f = Checked(font);
  return f.type0 && f.cmap->IsVertical();
}

void PDFontGetDisplacement(PDFont font, PDFontCode code, double* w0, double* w1) {
  const PDFontRec& f = Checked(font);
  *w0 = *w1 = 0;
  if (!f.type0) {
    double w = f.SimpleWidth(code.code);
    *w0 = w * TextScale(f, 0);
    if (f.type3) *w1 = w * TextScale(f, 1);
    return;
  }
  uint32_t cid = f.CID(code);
  std::array<float, 3> v{};
  CIDMetricRun run;
  if (f.cmap->IsVertical()) {
    *w1 = f.cidVertical.Find(cid, &run) && run.Value(&v) ? v[0] : f.defaultVertical[1];
  } else {
    *w0 = f.cidWidths.Find(cid, &run) && run.Value(&v) ? v[0] : f.defaultWidth;
  }
}

void PDFontGetVerticalOrigin(PDFont font, PDFontCode code, double* vx, double* vy) {
  const PDFontRec& f = Checked(font);
  *vx = *vy = 0;
  if (!f.type0) return;
  uint32_t cid = f.CID(code);
  std::array<float, 3> v{};
  CIDMetricRun run;
  if (f.cidVertical.Find(cid, &run) && run.Value(&v)) {
    *vx = v[1];
    *vy = v[2];
    return;
  }
  double w0 = f.cidWidths.Find(cid, &run) && run.Value(&v) ? v[0] : f.defaultWidth;
  *vx = w0 / 2;
  *vy = f.defaultVertical[0];
}

void PDFontGetCellHeights(PDFont font, double* ascent, double* descent) {
  const PDFontRec& f = Checked(font);
  const PDFontMetricsRec& m = f.metrics;
  double top = 800, bottom = -200;
  if (m.ascent > m.descent) {
    top = m.ascent;
    // A descent written as a depth (LibreOffice's Type 1 descriptors give "246") still reaches
    // below the baseline: the cell spans the whole of the letters.
    bottom = m.descent > 0 ? -m.descent : m.descent;
  } else if (m.fontBBox.top > m.fontBBox.bottom) {
    top = FixedToDouble(m.fontBBox.top);
    bottom = FixedToDouble(m.fontBBox.bottom);
  }
  *ascent = top * TextScale(f, 3);
  *descent = bottom * TextScale(f, 3);
}
