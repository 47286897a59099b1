#include "ChainSummary.h"

#include <algorithm>

#include "PDFTextRun.h"

ChainSummary SummarizeChain(PDFTextRun* head, bool measure, DocumentContext* document) {
  ChainSummary s;
  s.head = head;
  s.baseline = head->origin.y;
  if (const FLOWING_LINE_DESC* d = head->GetLineDesc()) {
    s.hasDesc = true;
    s.descTop = d->top;
    s.descBottom = d->bottom;
  }
  if (head->hasRotatedQuad) {
    int l = 0, t = 0, r = 0, b = 0, pl = 0, pt = 0, pr = 0, pb = 0;
    head->GetChainBounds(&l, &t, &r, &b, true);
    head->GetChainBounds(&pl, &pt, &pr, &pb, false);
    if (t < b && !(t <= pt && pb <= b)) {
      s.distinctRotated = true;
      s.rotatedTop = t;
      s.rotatedBottom = b;
    }
  }
  int baseline = head->origin.y, size = 0;
  head->GetChainMaxFontSize(&baseline, &size);
  s.largestBaseline = baseline;
  s.largestSize = size;
  if (measure) {
    int extra = 0, negative = 0;
    s.measurable = head->MeasureChainText(&extra, &negative, document, nullptr) >= 0;
  }
  return s;
}

namespace {

bool WithinReach(int64_t y, int64_t baseline, int64_t size) { return y >= baseline - size * 7 / 10 && y <= baseline; }

}  // namespace

bool LinesBreakColumn(const ChainSummary& a, const ChainSummary& b, bool useDesc) {
  if (useDesc) {
    if (a.baseline == b.baseline) return true;
    if (a.hasDesc && b.hasDesc) return std::max(a.descTop, b.descTop) < std::min(a.descBottom, b.descBottom);
  }
  if (a.distinctRotated && b.distinctRotated)
    return b.rotatedTop < a.rotatedBottom && a.rotatedTop < b.rotatedBottom;
  return WithinReach(a.largestBaseline, b.largestBaseline, b.largestSize) ||
         WithinReach(b.largestBaseline, a.largestBaseline, a.largestSize);
}
