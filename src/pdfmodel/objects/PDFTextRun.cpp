// Text runs: copying, painting, the single-run tests and the mapping into page twips.
#include "PDFTextRun.h"

#include <cmath>
#include <cstdlib>

#include "FontNames.h"
#include "PDFFont.h"
#include "SurrogatePairs.h"
#include "UnicodeSpace.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define KEEP_NO_RUNS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KEEP_NO_RUNS 1
#endif
#endif
#ifdef KEEP_NO_RUNS
constexpr size_t kKeptRuns = 0;  // every run back to the allocator, so the sanitizer sees them
#else
constexpr size_t kKeptRuns = 16384;  // about 12 MB: the runs of the largest usual pages
#endif

// Freed runs' memory, per thread, handed back when the thread ends.
class FreedRuns {
 public:
  ~FreedRuns() {
    while (void* p = Take()) ::operator delete(p);
    closed_ = true;  // runs freed later in the thread's exit go back to the allocator
  }
  void* Take() {
    if (first_ == nullptr) return nullptr;
    Block* b = first_;
    first_ = b->next;
    --count_;
    return b;
  }
  bool Keep(void* p) {
    if (closed_ || count_ >= kKeptRuns) return false;
    first_ = new (p) Block{first_};
    ++count_;
    return true;
  }

 private:
  struct Block {
    Block* next;
  };
  Block* first_ = nullptr;
  size_t count_ = 0;
  bool closed_ = false;
};

thread_local FreedRuns freedRuns;

}  // namespace

void* PDFTextRun::operator new(std::size_t size) {
  if (size == sizeof(PDFTextRun))
    if (void* p = freedRuns.Take()) return p;
  return ::operator new(size);
}

void* PDFTextRun::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size == sizeof(PDFTextRun))
    if (void* p = freedRuns.Take()) return p;
  return ::operator new(size, std::nothrow);
}

void PDFTextRun::operator delete(void* p, std::size_t size) noexcept {
  if (p == nullptr) return;
  if (size == sizeof(PDFTextRun) && freedRuns.Keep(p)) return;
  ::operator delete(p);
}

PDFTextRun::~PDFTextRun() {
  MarkDeleted();
  anchoredObjects.clear();
}

void PDFTextRun::CopyRunFields(const PDFTextRun& from) {
  std::copy(std::begin(from.pdfQuad), std::end(from.pdfQuad), pdfQuad);
  std::copy(std::begin(from.pdfRotatedQuad), std::end(from.pdfRotatedQuad), pdfRotatedQuad);
  std::copy(std::begin(from.rotatedQuad), std::end(from.rotatedQuad), rotatedQuad);
  hasRotatedQuad = from.hasRotatedQuad;
  std::copy(std::begin(from.textBox), std::end(from.textBox), textBox);
  hasTextBox = from.hasTextBox;
  origin = from.origin;
  text = from.text;
  textMatrix = from.textMatrix;
  fontSize = from.fontSize;
  fontWidth = from.fontWidth;
  horizontalScaling = from.horizontalScaling;
  rotation = from.rotation;
  orientation = from.orientation;
  CopyStyleFrom(from);
  font = from.font;
  characterSpacing = from.characterSpacing;
  spaceWidth = from.spaceWidth;
  spaceWidthTwips = from.spaceWidthTwips;
  fontSizeTwips = from.fontSizeTwips;
  renderMode = from.renderMode;
  glyphCode = from.glyphCode;
  isProtected = from.isProtected;
  recognised = from.recognised;
  characterNumber = from.characterNumber;
  extraSpacing = from.extraSpacing;
  horizontalScalePercent = from.horizontalScalePercent;
  baselineShift = from.baselineShift;
  hasBaselineShift = from.hasBaselineShift;
  printedPlace = from.printedPlace;
}

// The style fields, from underline to small capitals.
void PDFTextRun::CopyStyleFrom(const PDFTextRun& from) {
  underline = from.underline;
  strikeThrough = from.strikeThrough;
  shadow = from.shadow;
  shadowColor = from.shadowColor;
  shadowOffsetX = from.shadowOffsetX;
  shadowOffsetY = from.shadowOffsetY;
  subscript = from.subscript;
  superscript = from.superscript;
  textColor = from.textColor;
  filled = from.filled;
  stroked = from.stroked;
  oversized = from.oversized;
  fakeBold = from.fakeBold;
  slanted = from.slanted;
  smallCapitals = from.smallCapitals;
}

PDFObject* PDFTextRun::Clone() {
  auto* copy = new (std::nothrow) PDFTextRun();
  if (copy == nullptr) return nullptr;
  CopyTo(copy);
  copy->CopyRunFields(*this);
  return copy;
}

bool PDFTextRun::IsOpaque() { return filled != 0 && IsOpaqueContext() && IsPlain(); }
bool PDFTextRun::IsStroked() { return renderMode == 1 || renderMode == 2 || renderMode == 5 || renderMode == 6; }
bool PDFTextRun::IsFilled() { return renderMode == 0 || renderMode == 2 || renderMode == 4 || renderMode == 6; }

bool PDFTextRun::IsBold() const { return font != nullptr && (font->IsBold() || fakeBold) && font->HasRealBoldFace(); }
bool PDFTextRun::IsItalic() const { return font != nullptr && (font->IsItalic() || slanted); }

bool PDFTextRun::IsWhitespace(bool includeProtected) const {
  if (text.empty() || (isProtected && !includeProtected)) return false;
  for (char16_t c : text)
    if (!is_unicode_space(c)) return false;
  return true;
}

int PDFTextRun::CharacterCount() const {
  int count = static_cast<int>(text.size());
  for (size_t i = 1; i < text.size(); ++i)
    if (IsLowSurrogate(text[i]) && IsHighSurrogate(text[i - 1])) --count;
  return count;
}

bool PDFTextRun::IsPunctuation() const {
  if (text.size() != 1 || isProtected) return false;
  const char16_t c = text[0];
  return c <= 0x2A || (c >= 0x2C && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E) || c == 0xA0 || c == 0xAD || c == 0x201C || c == 0x201D;
}

bool PDFTextRun::HasBreakChar() const {
  if (isProtected) return false;
  for (char16_t c : text) {
    switch (c) {
      case 0x09: case 0x0A: case 0x0D: case 0x20: case u'-': case 0x2002: case 0x2003: case 0x2005:
      case 0x200B: case 0x200C: case 0x2012: case 0x2013: case 0x2014:
        return true;
      default:
        break;
    }
  }
  return false;
}

bool PDFTextRun::IsSymbolFont() const {
  if (font == nullptr) return false;
  return IsDingbatFamily(font->GetFaceName());
}

int PDFTextRun::GetHorizontalScaling() const {
  if (horizontalScalePercent > 0) return horizontalScalePercent;
  const double scale = font != nullptr ? font->GetHorizontalScale() : 1.0;
  return static_cast<int>(static_cast<int64_t>(scale * horizontalScaling + 32768) >> 16);
}

void PDFTextRun::Transform(const ASFixedMatrix* m, double zoom) {
  auto toTwips = [&](const ASFixedPoint& p) {
    ASFixedPoint mapped;
    ASFixedMatrixTransform(&mapped, m, &p);
    return FixedPointToTwips(mapped.h, mapped.v, zoom);
  };
  origin = toTwips(ASFixedPoint{origin.x, origin.y});
  fontSizeTwips = std::max(FixedToHalfPoints(fontSize, zoom) * 10, 10);
  for (int i = 0; i < 4; ++i) Quad()[i] = toTwips(pdfQuad[i]);
  if (hasRotatedQuad)
    for (int i = 0; i < 4; ++i) rotatedQuad[i] = toTwips(pdfRotatedQuad[i]);
  spaceWidthTwips = FixedToTwips(spaceWidth, zoom);
  if (font != nullptr && font->GetFontFileSpaceWidth() > 0)
    spaceWidthTwips = font->GetFontFileSpaceWidth() * fontSizeTwips / 1000;
  extraSpacing = FixedToTwips(characterSpacing, zoom);
  if (IsWhitespace(false)) {
    const PDFPoint* q = Quad();
    extraSpacing = GetPointDistance(q[0].x, q[0].y, q[1].x, q[1].y) - spaceWidthTwips;
  }
  UpdateTextBox();
}

void PDFTextRun::UpdateTextBox() {
  double ascent = 0, descent = 0, gap = 0;
  if (orientation != 0 || font == nullptr || !font->GetInstalledMetrics(&ascent, &descent, &gap)) return;
  const double size = fontSizeTwips;
  const PDFPoint* q = Quad();
  const int32_t w = GetPointDistance(q[0].x, q[0].y, q[1].x, q[1].y);
  textBox[0].y = textBox[1].y = origin.y - TruncateToInt32(size * descent);
  textBox[2].y = textBox[3].y = origin.y - TruncateToInt32(size * ascent);
  textBox[0].x = textBox[3].x = origin.x;
  textBox[1].x = textBox[2].x = origin.x + w;
  hasTextBox = true;
}

void PDFTextRun::UpdateGeometry() {
  if (const PDFTextRun* next = NextRun()) {
    PDFPoint* q = Quad();
    if (orientation == 0) {
      q[0].x = q[3].x = origin.x;
      q[1].x = q[2].x = next->origin.x;
      extraSpacing = std::abs(origin.x - next->origin.x) - spaceWidthTwips;
    } else {
      q[0].y = q[3].y = origin.y;
      q[1].y = q[2].y = next->origin.y;
      extraSpacing = std::abs(origin.y - next->origin.y) - spaceWidthTwips;
    }
  }
  UpdateBounds();
  UpdateTextBox();
}

bool RunOverlap(int a, int b, int c, int d, int e, int f) {
  const int64_t lo1 = std::min(a, b), hi1 = std::max(a, b), lo2 = std::min(d, e), hi2 = std::max(d, e);
  const int64_t overlap = std::max<int64_t>(0, std::min(hi1, hi2) - std::max(lo1, lo2) + 1);
  if (100 * overlap / (hi1 - lo1 + 1) < 40 || 100 * overlap / (hi2 - lo2 + 1) < 40) return false;
  return (c >= lo2 && c <= hi2) || (f >= lo1 && f <= hi1);
}

bool CompareRunOrder(const PDFTextRun* a, const PDFTextRun* b) { return a->GetOrderNumber() < b->GetOrderNumber(); }

void SortRunsByOrder(std::vector<PDFTextRun*>& runs) {
  if (runs.size() > 1) std::stable_sort(runs.begin(), runs.end(), CompareRunOrder);
}

int FixedToHalfPoints(ASFixed v, double zoom) { return TruncateToInt32(v / 65536.0 * zoom * 2); }
