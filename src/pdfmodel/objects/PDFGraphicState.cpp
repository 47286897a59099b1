#include "PDFGraphicState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// In code order.
constexpr const char* kBlendModeNames[] = {
    "Compatible", "Normal",     "Multiply",  "Screen",   "Difference", "Darken",     "Lighten", "ColorDodge", "ColorBurn",
    "Exclusion",  "HardLight",  "Overlay",   "SoftLight", "Luminosity", "Hue",       "Saturation", "Color",
};

bool Near(double x, double a, double tolerance) { return std::fabs(x - a) <= tolerance; }

struct DashPattern {
  int code;
  int length;
  double entries[6];
  double tolerances[6];
};

// Four- and six-entry patterns in the order they are tried; anything else of that length is code 6.
constexpr DashPattern kLongPatterns[] = {
    {3, 4, {3, 1, 1, 1}, {0.3, 0.1, 0.1, 0.1}},
    {8, 4, {4, 3, 1, 3}, {0.4, 0.3, 0.1, 0.3}},
    {9, 4, {8, 3, 1, 3}, {0.8, 0.3, 0.1, 0.3}},
    {4, 6, {3, 1, 1, 1, 1, 1}, {0.3, 0.1, 0.1, 0.1, 0.1, 0.1}},
    {10, 6, {8, 3, 1, 3, 1, 3}, {0.8, 0.3, 0.1, 0.3, 0.1, 0.3}},
};

int ClassifyPair(double d, double g) {
  if (Near(d, 3, 0.3) && Near(g, 1, 0.1)) return 1;
  if (Near(d, 1, 0.1) && Near(g, 1, 0.1)) return 2;
  if (Near(d, 1, 0.1) && Near(g, 3, 0.3)) return 5;
  if (Near(d, 4, 0.4) && Near(g, 3, 0.3)) return 6;
  if (Near(d, 8, 0.8) && Near(g, 3, 0.3)) return 7;
  if (d < g) return 5;
  if (d > 0 && g > 0) {
    const double r = d / g;
    return r < 0.9 ? 5 : r < 1.8 ? 6 : 1;
  }
  if (d >= 7.2) return 7;
  if (d < 2.7) return 2;
  if (g < 1.8) return 1;
  return 6;
}

int ClassifyLong(const double* e, int n) {
  for (const DashPattern& p : kLongPatterns) {
    if (p.length != n) continue;
    bool matches = true;
    for (int i = 0; i < n && matches; ++i) matches = Near(e[i], p.entries[i], p.tolerances[i]);
    if (matches) return p.code;
  }
  return 6;
}

}  // namespace

void PDFGraphicState::Reset() {
  fillColorRecord_ = PDFColorRecord{};
  fillRGB_ = -1;
  fillFamily_ = 0;
  strokeRGB_ = -1;
  strokeFamily_ = 0;
  dashPhase_ = 0;
  dashCount_ = 0;
  std::fill(std::begin(dashes_), std::end(dashes_), 0);
  lineWidth_ = fixedOne;
  miterLimit_ = 10 * fixedOne;
  flatness_ = 0;
  lineCap_ = 0;
  lineJoin_ = 0;
  blendMode_ = PDFBLEND_COMPATIBLE;
  fillOverprint_ = 0;
  fillOpacity_ = fixedOne;
  strokeOpacity_ = fixedOne;
  unset_ = true;
}

void PDFGraphicState::SetDash(ASFixed phase, int count, const ASFixed* entries) {
  dashPhase_ = phase;
  dashCount_ = entries == nullptr ? 0 : std::clamp(count, 0, kMaxDashes);
  std::fill(std::begin(dashes_), std::end(dashes_), 0);
  std::copy(entries, entries + dashCount_, dashes_);
}

int32_t PDFGraphicState::BlendModeFromName(const char* name) {
  if (name == nullptr) return PDFBLEND_COMPATIBLE;
  for (int32_t code = 0; code < static_cast<int32_t>(std::size(kBlendModeNames)); ++code) {
    if (std::strcmp(name, kBlendModeNames[code]) == 0) return code;
  }
  return PDFBLEND_COMPATIBLE;
}

int PDFGraphicState::GetDashStyle() {
  // Raw 16.16 values; an odd pattern repeats once, as PDF draws it.
  double e[2 * kMaxDashes] = {};
  int n = std::clamp(dashCount_, 0, kMaxDashes);
  for (int i = 0; i < n; ++i) e[i] = dashes_[i];
  if (n % 2 == 1) {
    for (int i = 0; i < n; ++i) e[n + i] = dashes_[i];
    n *= 2;
  }
  if (n <= 0) return 0;
  if (lineCap_ != 0) {
    // Round and square caps lengthen each dash by the line width and shorten each gap.
    for (int i = 0; i < n; ++i) e[i] += i % 2 == 0 ? lineWidth_ : -static_cast<double>(lineWidth_);
  }
  if (lineWidth_ > 0) {
    for (int i = 0; i < n; ++i) e[i] /= lineWidth_;
  }
  if (n > 2 && n % 2 == 0) {
    bool repeatsFirstPair = true;
    for (int i = 2; i < n && repeatsFirstPair; i += 2) repeatsFirstPair = e[i] == e[0] && e[i + 1] == e[1];
    if (repeatsFirstPair) {
      n = 2;
      dashCount_ = 2;
    }
  }
  if (n == 2) return ClassifyPair(e[0], e[1]);
  if (n == 4 || n == 6) return ClassifyLong(e, n);
  return 6;
}

bool PDFGraphicState::operator==(const PDFGraphicState& o) const {
  return fillColorRecord_ == o.fillColorRecord_ && fillRGB_ == o.fillRGB_ && fillFamily_ == o.fillFamily_ &&
         strokeRGB_ == o.strokeRGB_ && strokeFamily_ == o.strokeFamily_ && dashPhase_ == o.dashPhase_ &&
         dashCount_ == o.dashCount_ && std::equal(std::begin(dashes_), std::end(dashes_), std::begin(o.dashes_)) &&
         lineWidth_ == o.lineWidth_ && miterLimit_ == o.miterLimit_ && flatness_ == o.flatness_ &&
         lineCap_ == o.lineCap_ && lineJoin_ == o.lineJoin_ && blendMode_ == o.blendMode_ &&
         fillOverprint_ == o.fillOverprint_ && fillOpacity_ == o.fillOpacity_ && strokeOpacity_ == o.strokeOpacity_ &&
         unset_ == o.unset_;
}
