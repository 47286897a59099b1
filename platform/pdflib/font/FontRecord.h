#pragma once
// What a font handle holds: the font dictionary read once into plain tables.
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Base14Metrics.h"
#include "CMap.h"
#include "CodeIntervalMap.h"
#include "CosObj.h"
#include "PDFont.h"
#include "PredefinedCMaps.h"

// Widths by CID from a W or W2 array: runs of one value, or lists with one value per CID.
struct CIDMetricRun {
  std::shared_ptr<const std::vector<std::array<float, 3>>> list;  // w (W) or w1y, vx, vy (W2)
  std::array<float, 3> constant{};
  uint32_t offset = 0;
  CIDMetricRun Advance(uint32_t n) const { return {list, constant, list ? offset + n : offset}; }
  // The value at this run's first CID; false past the end of a list.
  bool Value(std::array<float, 3>* v) const {
    if (!list) {
      *v = constant;
      return true;
    }
    if (offset >= list->size()) return false;
    *v = (*list)[offset];
    return true;
  }
};
using CIDMetrics = CodeIntervalMap<CIDMetricRun>;

struct PDFontRec {
  std::atomic<int> references{1};
  CosObj dict;
  std::string subtype;
  std::string name;
  bool embedded = false;
  bool type0 = false;
  bool type3 = false;
  bool zapfDingbats = false;

  // Simple fonts.
  int firstChar = 0;
  std::vector<double> widths;  // from firstChar; empty without /Widths
  bool hasWidths = false;
  const Base14Font* base14 = nullptr;
  std::array<double, 256> base14Widths{};  // by code, for a font without /Widths but Type 3 (see Base14StandIn)
  std::array<std::string, 256> glyphNames;
  std::array<const char*, 256> glyphNameArray{};  // into glyphNames, null where none
  double fontMatrix[6] = {0.001, 0, 0, 0.001, 0, 0};

  PDFontMetricsRec metrics;

  // Type 0 fonts.
  CMapPtr cmap;
  double defaultWidth = 1000;
  CIDMetrics cidWidths;
  double defaultVertical[2] = {880, -1000};  // DW2: vy, w1y
  CIDMetrics cidVertical;
  std::shared_ptr<const CollectionToUnicode> collection;

  CMapPtr toUnicode;

  // The width of a code in the font's own units (glyph space for Type 3, 1/1000 em otherwise).
  double SimpleWidth(uint32_t code) const;
  // CID of a Type 0 code.
  uint32_t CID(PDFontCode code) const { return cmap ? cmap->LookupCID(code.code, code.numBytes) : code.code; }
};

// Reading a font dictionary (FontLoader.cpp, FontEncoding.cpp, FontMetrics.cpp, CIDFontTables.cpp).
void LoadSimpleFont(PDFontRec& font);
void LoadType0Font(PDFontRec& font);
void LoadEncoding(PDFontRec& font, CosObj descriptor);
void LoadMetrics(PDFontRec& font, CosObj descriptor);
void LoadCIDMetrics(CosObj array, bool vertical, CIDMetrics* metrics);
