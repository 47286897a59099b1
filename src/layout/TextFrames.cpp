#include "TextFrames.h"

#include <algorithm>
#include <cstdint>

#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDFTextRun.h"
#include "RunGeometry.h"

namespace {

bool Inside(const PDFRect& r, int64_t x, int64_t y) { return x > r.left && x < r.right && y > r.top && y < r.bottom; }

void CollectFrames(PDFObjectDomain* domain, const PDFRect& area, std::vector<PDFRect>& frames) {
  for (int i = 0; i < domain->GetChildCount(); ++i) {
    PDFObject* o = domain->GetChild(i);
    if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_SHAPE) continue;
    if (!static_cast<PDFShape*>(o)->IsStroked()) continue;
    const PDFRect box = QuadBox(o->Quad());
    if (box.left < area.right && area.left < box.right && box.top < area.bottom && area.top < box.bottom)
      frames.push_back(box);
  }
}

}  // namespace

void TextFrames::Collect() {
  collected_ = true;
  const PDFRect area = domain_.GetRect();
  CollectFrames(&domain_, area, frames_);
  // Frames are drawn on the page, around the regions of text they hold.
  for (PDFObjectDomain* up = domain_.GetParent(); up != nullptr; up = up->GetParent()) CollectFrames(up, area, frames_);
  // Tallest first: a question looks no further than the frames tall enough for it (a ruled page
  // strokes thousands of rules no taller than a line).
  std::stable_sort(frames_.begin(), frames_.end(), [](const PDFRect& a, const PDFRect& b) {
    return int64_t{a.bottom} - a.top > int64_t{b.bottom} - b.top;
  });
}

bool TextFrames::Part(const PDFTextRun& P, const PDFTextRun& B) {
  if (P.orientation != 0 || B.orientation != 0) return false;
  if (!collected_) Collect();
  // The points just inside the last glyph of P and the first of B: a box's text may begin on its
  // frame's very edge.
  const int64_t end = int64_t{P.origin.x} + RunLength(P) - 1;
  const int64_t start = int64_t{B.origin.x} + 1;
  const int64_t lines = 2 * int64_t{std::max(P.fontSizeTwips, B.fontSizeTwips)};
  for (const PDFRect& f : frames_) {
    if (int64_t{f.bottom} - f.top <= lines) break;
    if (Inside(f, end, P.origin.y) != Inside(f, start, B.origin.y)) return true;
  }
  return false;
}
