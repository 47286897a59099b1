#include "FloatedBlocks.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ChainHeads.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PDFTable.h"

namespace {

// Lines and blocks may touch or overlap by a hair (a border's width, an ascender) and stand apart.
constexpr int32_t kSlack = 40;
// How far below the one region the other may begin: the largest paragraph spacing looked at.
constexpr int64_t kNearBelow = 720;

bool Level(const PDFRect& a, const PDFRect& b) { return OverlapDown(a, b, kSlack); }
bool Across(const PDFRect& a, const PDFRect& b) { return OverlapAcross(a, b, kSlack); }

PDFRect Extent(const std::vector<PDFRect>& boxes) {
  PDFRect r = EmptyExtent();
  for (const PDFRect& b : boxes) ExtendRect(r, b);
  return r;
}

struct Line {
  PDFRect box;
  int size = 0;
};

// The lines of a domain: its live horizontal chain heads, top down.
std::vector<Line> LinesOf(PDFObjectDomain& d) {
  std::vector<Line> lines;
  for (int i = 0; i < d.GetChildCount(); ++i) {
    PDFTextRun* head = AsLiveChainHead(d.GetChild(i));
    if (head == nullptr || head->IsOversized() || head->orientation != 0 || head->IsChainWhitespace()) continue;
    Line line;
    head->GetChainBounds(&line.box.left, &line.box.top, &line.box.right, &line.box.bottom, false);
    int baseline = 0;
    head->GetChainMaxFontSize(&baseline, &line.size);
    lines.push_back(line);
  }
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.box.top < b.box.top; });
  return lines;
}

// The box of a block that text may float around: a region or box of text, a table, a picture.
bool FloatBox(PDFObject* o, PDFRect* box) {
  if (o == nullptr || o->IsDeleted()) return false;
  if (o->GetType() == PDFOBJ_IMAGE) {
    *box = QuadBox(o->Quad());
    return box->left < box->right && box->top < box->bottom;
  }
  if (o->GetType() == PDFOBJ_TABLE)
    return static_cast<PDFTable*>(o)->GetCellsBounds(&box->left, &box->top, &box->right, &box->bottom);
  if (o->GetType() != PDFOBJ_DOMAIN) return false;
  *box = static_cast<PDFObjectDomain*>(o)->GetRect();
  return box->left < box->right && box->top < box->bottom;
}

// A text region that text around a float may be joined from.
bool IsJoinableRegion(PDFObject* o) {
  if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) return false;
  auto* d = static_cast<PDFObjectDomain*>(o);
  return !d->HasFrame() && !d->IsDropCap() && d->CountTextCharacters() > 0;
}

// The blocks text may float around among a domain's children, by their tops, for finding those
// level with a stretch of lines without walking every child. The few tallest are kept apart and
// looked at always, so the window of tops to look at stays about as tall as the stretch.
class FloatBlocks {
 public:
  explicit FloatBlocks(PDFObjectDomain& parent) {
    std::vector<int64_t> heights;
    for (int i = 0; i < parent.GetChildCount(); ++i) {
      PDFObject* o = parent.GetChild(i);
      PDFRect box{};
      if (!FloatBox(o, &box)) continue;
      blocks_.push_back(Block{box, o});
      heights.push_back(int64_t{box.bottom} - box.top);
    }
    if (heights.size() > kApart) {
      std::nth_element(heights.begin(), heights.end() - kApart - 1, heights.end());
      tallest_ = *(heights.end() - kApart - 1);
    }
    std::vector<Block> kept;
    for (const Block& b : blocks_) (int64_t{b.box.bottom} - b.box.top > tallest_ ? apart_ : kept).push_back(b);
    blocks_ = std::move(kept);
    std::sort(blocks_.begin(), blocks_.end(), [](const Block& x, const Block& y) { return x.box.top < y.box.top; });
  }

  // Calls f(object, box) for every block that may be level with near (a superset of them).
  template <typename F>
  void ForEachNear(const PDFRect& near, F f) const {
    for (const Block& b : apart_) f(b.object, b.box);
    const int64_t from = int64_t{near.top} + kSlack - tallest_;
    auto it = std::lower_bound(blocks_.begin(), blocks_.end(), from,
                               [](const Block& b, int64_t top) { return b.box.top < top; });
    for (; it != blocks_.end() && int64_t{it->box.top} < int64_t{near.bottom} - kSlack; ++it) f(it->object, it->box);
  }

 private:
  struct Block {
    PDFRect box;
    PDFObject* object;
  };
  static constexpr size_t kApart = 16;
  std::vector<Block> blocks_, apart_;
  int64_t tallest_ = 0;
};

// U above L, both regions of text: they are the lines of one text parted by a block floated
// among them when they share the edge away from the block, L's first line follows U's last one
// in the same type, without a gap wider than a line (a paragraph's spacing at most), their lines
// are one column, the block floats among their lines, and nothing else stands in their way.
bool JoinsAroundFloat(const FloatBlocks& blocks, PDFObjectDomain* U, PDFObjectDomain* L) {
  const std::vector<Line> upper = LinesOf(*U), lower = LinesOf(*L);
  if (upper.empty() || lower.empty()) return false;
  const Line& last = *std::max_element(upper.begin(), upper.end(),
                                       [](const Line& a, const Line& b) { return a.box.bottom < b.box.bottom; });
  const Line& first = lower.front();
  if (first.box.top < last.box.bottom - kSlack || first.size != last.size) return false;
  const int64_t height = std::max(last.box.bottom - last.box.top, first.box.bottom - first.box.top);
  if (int64_t{first.box.top} - last.box.bottom > height) return false;
  std::vector<PDFRect> lines, upperBoxes, lowerBoxes;
  for (const Line& line : upper) upperBoxes.push_back(line.box);
  for (const Line& line : lower) lowerBoxes.push_back(line.box);
  lines = upperBoxes;
  lines.insert(lines.end(), lowerBoxes.begin(), lowerBoxes.end());
  const PDFRect ue = Extent(upperBoxes), le = Extent(lowerBoxes), both = Extent(lines);
  // Where the two meet: U and L's first line. Blocks beside L's later lines (another float that
  // its own text wraps further down) are not in the way of this join.
  PDFRect near = ue;
  ExtendRect(near, first.box);
  // Exactly one block may stand there, so the order the blocks are looked at in does not matter.
  PDFObject* floated = nullptr;
  bool fails = false;
  blocks.ForEachNear(near, [&](PDFObject* o, const PDFRect& box) {
    if (fails || o == U || o == L || !Across(near, box) || !Level(near, box)) return;
    if (floated != nullptr || !FloatsAmongLines(lines, box)) {  // something else in the way
      fails = true;
      return;
    }
    // The text keeps its edge on the side away from the block: the left one exactly, the right one
    // within an eighth of the measure (ragged lines).
    const bool atRight = std::all_of(lines.begin(), lines.end(), [&](const PDFRect& line) {
      return !Level(line, box) || line.right <= box.left + kSlack;
    });
    const int64_t shift = atRight ? int64_t{ue.left} - le.left : int64_t{ue.right} - le.right;
    const int64_t allowed = atRight ? 20 : std::max<int64_t>(20, (int64_t{both.right} - both.left) / 8);
    if (shift < -allowed || shift > allowed) fails = true;
    floated = o;
  });
  if (fails || floated == nullptr) return false;
  std::vector<PDFObject*> all;
  for (PDFObjectDomain* d : {U, L})
    for (int i = 0; i < d->GetChildCount(); ++i) all.push_back(d->GetChild(i));
  return U->IsSingleColumnList(all.data(), static_cast<int>(all.size()), nullptr, false);
}

}  // namespace

bool FloatsAmongLines(const std::vector<PDFRect>& lines, const PDFRect& block) {
  if (lines.empty()) return false;
  // Down the page within the lines; across, it may stand out past ragged line ends at one side.
  const PDFRect extent = Extent(lines);
  if ((block.left < extent.left - kSlack && block.right > extent.right + kSlack) || block.top < extent.top - kSlack ||
      block.bottom > extent.bottom + kSlack)
    return false;
  PDFRect beside = EmptyExtent();
  bool across = false;
  for (const PDFRect& line : lines) {
    if (Level(line, block)) {
      if (Across(line, block)) return false;  // a line runs into it
      ExtendRect(beside, line);
    } else if (Across(line, block)) {
      across = true;
    }
  }
  if (!across || beside.left > beside.right) return false;
  return (int64_t{block.right} - block.left) * 3 <= (int64_t{beside.right} - beside.left) * 2;
}

int PDFObjectDomain::JoinTextAroundFloats() {
  if (GetOutputType() == PDFOUT_XLS) return 0;
  int joined = 0;
  // Each join removes a region, so there are no more rounds than regions.
  for (int round = GetChildCount(); round > 0; --round) {
    std::vector<std::pair<PDFObjectDomain*, PDFRect>> regions;
    for (PDFObject* o : children_)
      if (IsJoinableRegion(o)) regions.emplace_back(static_cast<PDFObjectDomain*>(o), static_cast<PDFObjectDomain*>(o)->GetRect());
    // The regions by their tops: those closely below U are found by halving, then tried in the
    // regions' order as a walk over every pair would try them.
    std::vector<size_t> byTop(regions.size());
    for (size_t i = 0; i < regions.size(); ++i) byTop[i] = i;
    std::sort(byTop.begin(), byTop.end(), [&](size_t x, size_t y) { return regions[x].second.top < regions[y].second.top; });
    std::vector<size_t> below;
    const FloatBlocks blocks(*this);  // the children stay as they are until a join ends the round
    bool again = false;
    for (size_t u = 0; u < regions.size() && !again; ++u) {
      const auto& [U, ur] = regions[u];
      const int64_t from = int64_t{ur.bottom} - kSlack, to = int64_t{ur.bottom} + kNearBelow;
      below.clear();
      for (auto it = std::lower_bound(byTop.begin(), byTop.end(), from,
                                      [&](size_t x, int64_t top) { return regions[x].second.top < top; });
           it != byTop.end() && regions[*it].second.top <= to; ++it)
        below.push_back(*it);
      std::sort(below.begin(), below.end());
      for (size_t k = 0; k < below.size() && !again; ++k) {
        const size_t l = below[k];
        const auto& [L, lr] = regions[l];
        // Closely below, the lines themselves are looked at only then.
        if (l == u || lr.top < ur.bottom - kSlack || int64_t{lr.top} - ur.bottom > kNearBelow ||
            !JoinsAroundFloat(blocks, U, L))
          continue;
        L->MoveChildrenTo(U, -1);
        U->MergeTextRecursive(false);
        U->SortChildren();
        U->FitQuadToChildren(false);
        L->MarkDeleted();
        L->FitQuadToChildren(false);
        if (L->IsFlowing()) U->SetFlowing(true);
        ++joined;
        CountStatistic(document_, kStatFloatJoins);
        again = true;
      }
    }
    if (!again) break;
  }
  if (joined > 0) Compact();
  return joined;
}
