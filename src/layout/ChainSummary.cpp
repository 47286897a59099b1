/*
 * Condenses each line into one record of extents and finds lines that cannot share a column by
 * comparing these records. SummarizeChain fills a record, LinesBreakColumn judges a pair, and
 * FindBreakingLine sweeps down the page so that only pairs with overlapping reaches are judged.
 * ReachOf must therefore cover each extent that LinesBreakColumn tests: one left out there would
 * make the sweep pass over breaking pairs. The word and letter helpers read the runs directly.
 */
#include "ChainSummary.h"

#include <algorithm>

#include "LineMarks.h"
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
  int pl = 0, pt = 0, pr = 0, pb = 0;
  head->GetChainBounds(&pl, &pt, &pr, &pb, false);
  s.left = pl, s.top = pt, s.right = pr, s.bottom = pb;
  if (head->hasRotatedQuad) {
    int l = 0, t = 0, r = 0, b = 0;
    head->GetChainBounds(&l, &t, &r, &b, true);
    // The rotated extent counts only when it is not empty and sticks out of the plain one: with a
    // plain box from 100 to 200, rotated quads from 110 to 190 change nothing, while 90 to 190
    // sets distinctRotated.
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

constexpr int64_t kTouchingGlyphBoxes = 2;

// A size of 200 on baseline 1000 reaches from 860 to 1000, both ends included.
bool WithinReach(int64_t y, int64_t baseline, int64_t size) { return y >= baseline - size * 7 / 10 && y <= baseline; }

}  // namespace

bool LinesBreakColumn(const ChainSummary& a, const ChainSummary& b, bool useDesc) {
  if (useDesc && a.baseline == b.baseline) return true;
  if (StackedInDisplay(a, b)) return false;
  if (useDesc) {
    // Two descriptors settle the matter; with one or none the tests below decide. Descriptors that
    // only touch do not overlap.
    if (a.hasDesc && b.hasDesc) return std::max(a.descTop, b.descTop) < std::min(a.descBottom, b.descBottom);
  }
  if (a.distinctRotated && b.distinctRotated) {
    // Glyph boxes of lines set solid meet, and rounding makes them share a twip or two: only a
    // real overlap puts the lines side by side.
    const int64_t overlap = int64_t{std::min(a.rotatedBottom, b.rotatedBottom)} - std::max(a.rotatedTop, b.rotatedTop);
    const int64_t shorter = std::min(int64_t{a.rotatedBottom} - a.rotatedTop, int64_t{b.rotatedBottom} - b.rotatedTop);
    // For extents 240 high an overlap of 12 passes and 13 breaks; below 60 the floor of two twips
    // holds.
    return overlap > std::max<int64_t>(kTouchingGlyphBoxes, shorter / 20);
  }
  return WithinReach(a.largestBaseline, b.largestBaseline, b.largestSize) ||
         WithinReach(b.largestBaseline, a.largestBaseline, a.largestSize);
}

namespace {

// Everything of a line that a break could involve lies within [low, high] down the page.
struct Reach {
  int64_t low;
  int64_t high;
};

Reach ReachOf(const ChainSummary& s, bool useDesc) {
  Reach r{int64_t{s.largestBaseline} - int64_t{s.largestSize} * 7 / 10, s.largestBaseline};
  auto extend = [&r](int64_t lo, int64_t hi) {
    r.low = std::min(r.low, lo);
    r.high = std::max(r.high, hi);
  };
  if (useDesc) {
    extend(s.baseline, s.baseline);
    if (s.hasDesc) extend(s.descTop, s.descBottom);
  }
  if (s.distinctRotated) extend(s.rotatedTop, s.rotatedBottom);
  return r;
}

}  // namespace

int FindBreakingLine(const std::vector<ChainSummary>& chains, const std::vector<int>* groups, bool useDesc,
                     bool allowSameBaseline, bool firstOnly) {
  const size_t n = chains.size();
  std::vector<Reach> reach(n);
  std::vector<int> order(n);
  for (size_t i = 0; i < n; ++i) {
    reach[i] = ReachOf(chains[i], useDesc);
    order[i] = static_cast<int>(i);
  }
  std::sort(order.begin(), order.end(), [&reach](int a, int b) { return reach[a].low < reach[b].low; });
  std::vector<int> active;
  int first = -1;
  for (int c : order) {
    // Lines are met by rising low, so one that ends above this low can meet no later line either.
    // Touching reaches stay, since WithinReach includes its ends.
    std::erase_if(active, [&](int i) { return reach[i].high < reach[c].low; });
    for (int i : active) {
      if (groups != nullptr && (*groups)[i] == (*groups)[c]) continue;
      const ChainSummary& a = chains[std::min(i, c)];
      const ChainSummary& b = chains[std::max(i, c)];
      if (allowSameBaseline && a.baseline == b.baseline) continue;
      if (!LinesBreakColumn(a, b, useDesc)) continue;
      // The sweep runs by height, not by position in chains, so a later pair can hold a smaller
      // position: after 3 with 5 may come 1 with 4, and the answer becomes 1.
      const int line = std::min(i, c);
      if (first < 0 || line < first) first = line;
      if (firstOnly) return first;
    }
    active.push_back(c);
  }
  return first;
}

bool HoldsLetter(const PDFTextRun* head) {
  // GetType is not const: the walk only reads.
  for (PDFObject* o = const_cast<PDFTextRun*>(head); o != nullptr; o = o->GetNext())
    if (o->GetType() == PDFOBJ_TEXTRUN)
      for (char16_t c : static_cast<const PDFTextRun*>(o)->text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0xC0) return true;
  return false;
}

int CountLineWords(const PDFTextRun* head) {
  int words = 0;
  // Kept across runs, so a word set in two runs counts once.
  bool inWord = false;
  for (const PDFTextRun* r = head; r != nullptr; r = r->NextRun()) {
    for (char16_t c : r->text) {
      const bool space = c == u' ' || c == u'\t' || c == 0x00A0;
      if (!space && !inWord) ++words;
      inWord = !space;
    }
  }
  return words;
}
