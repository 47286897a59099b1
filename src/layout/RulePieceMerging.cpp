// Joining rule pieces that continue each other along a row or a column, and recognising the four
// pieces of a rectangular frame.
#include <cstdlib>

#include "PDFObjectDomain.h"
#include "RuleGeometry.h"

namespace {

// A pass over one direction: each live piece absorbs the pieces that continue it within 3 twips.
// byRow: same y and height, joined along x; else same x and width, joined along y.
bool MergePass(std::vector<tHVLine*>& sorted, bool byRow) {
  bool merged = false;
  for (size_t i = 0; i < sorted.size(); ++i) {
    tHVLine& s = *sorted[i];
    if (s.deleted) continue;
    for (size_t j = i + 1; j < sorted.size(); ++j) {
      tHVLine& r = *sorted[j];
      const int64_t across = byRow ? r.y : r.x;
      if (across != (byRow ? s.y : s.x)) break;
      if (r.deleted) continue;
      if ((byRow ? r.height != s.height : r.width != s.width)) continue;
      const int64_t start = byRow ? s.x : s.y;
      const int64_t rStart = byRow ? r.x : r.y;
      const int64_t end = start + (byRow ? s.width : s.height);
      if (rStart < start) continue;
      if (rStart > end + 3) break;
      if (r.colour != s.colour) continue;
      const int64_t rEnd = rStart + (byRow ? r.width : r.height);
      const int32_t length = ClampToInt32(std::max(end, rEnd) - start);
      if (byRow) s.width = length;
      else s.height = length;
      MoveHVLineSources(s, r);
      r.deleted = true;
      merged = true;
    }
  }
  return merged;
}

void MergeDirection(tHVLine* first, bool byRow) {
  std::vector<tHVLine*> sorted = PDFObjectDomain::GetSortedHVLines(first, byRow);
  // Each pass merges at least two pieces into one, so there are never more passes than pieces.
  for (size_t pass = 0; pass <= sorted.size() && MergePass(sorted, byRow); ++pass) {
  }
}

}  // namespace

void PDFObjectDomain::MergeCollinearHVLines(tHVLine* first) {
  MergeDirection(first, true);
  MergeDirection(first, false);
}

bool PDFObjectDomain::MatchFrameOfFour(tHVLine* const pieces[4], PDFRect* outer, PDFRect* centre,
                                       int32_t* thickness) {
  for (int i = 0; i < 4; ++i)
    if (pieces[i] == nullptr || pieces[i]->colour != pieces[0]->colour) return false;
  int left = 0, top = 0, right = 0, bottom = 0;
  for (int i = 1; i < 4; ++i) {
    if (pieces[i]->x < pieces[left]->x) left = i;
    if (pieces[i]->y < pieces[top]->y) top = i;
    if (pieces[i]->x > pieces[right]->x) right = i;
    if (pieces[i]->y > pieces[bottom]->y) bottom = i;
  }
  const int sides[4] = {left, top, right, bottom};
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b)
      if (sides[a] == sides[b]) return false;
  const tHVLine &L = *pieces[left], &T = *pieces[top], &R = *pieces[right], &B = *pieces[bottom];
  const int64_t t = (int64_t{L.width} + T.height + R.width + B.height) / 4;
  for (int64_t side : {int64_t{L.width}, int64_t{T.height}, int64_t{R.width}, int64_t{B.height}})
    if (std::llabs(side - t) > 1) return false;
  if (L.y != R.y || L.height != R.height || T.x != B.x || T.width != B.width) return false;
  if (std::llabs(int64_t{T.x} - L.x - t / 2) > 1 || std::llabs(int64_t{T.x} + T.width - R.x - t / 2) > 1) return false;
  *outer = PDFRect{L.x, T.y, ClampToInt32(int64_t{R.x} + R.width), ClampToInt32(int64_t{B.y} + B.height)};
  *centre = PDFRect{ClampToInt32(L.x + t / 2), ClampToInt32(T.y + t / 2), ClampToInt32(R.x + t / 2),
                    ClampToInt32(B.y + t / 2)};
  *thickness = static_cast<int32_t>(t);
  return true;
}
