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

// U above L, both regions of text: they are the lines of one text parted by a block floated
// among them when they share the edge away from the block, L's first line follows U's last one
// in the same type, without a gap wider than a line (a paragraph's spacing at most), their lines
// are one column, the block floats among their lines, and nothing else stands in their way.
bool JoinsAroundFloat(PDFObjectDomain& parent, PDFObjectDomain* U, PDFObjectDomain* L) {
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
  PDFObject* floated = nullptr;
  for (int i = 0; i < parent.GetChildCount(); ++i) {
    PDFObject* o = parent.GetChild(i);
    PDFRect box{};
    if (o == U || o == L || !FloatBox(o, &box) || !Across(near, box) || !Level(near, box)) continue;
    if (floated != nullptr || !FloatsAmongLines(lines, box)) return false;  // something else in the way
    // The text keeps its edge on the side away from the block: the left one exactly, the right one
    // within an eighth of the measure (ragged lines).
    const bool atRight = std::all_of(lines.begin(), lines.end(), [&](const PDFRect& line) {
      return !Level(line, box) || line.right <= box.left + kSlack;
    });
    const int64_t shift = atRight ? int64_t{ue.left} - le.left : int64_t{ue.right} - le.right;
    const int64_t allowed = atRight ? 20 : std::max<int64_t>(20, (int64_t{both.right} - both.left) / 8);
    if (shift < -allowed || shift > allowed) return false;
    floated = o;
  }
  if (floated == nullptr) return false;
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
    bool again = false;
    for (size_t u = 0; u < regions.size() && !again; ++u) {
      const auto& [U, ur] = regions[u];
      for (size_t l = 0; l < regions.size() && !again; ++l) {
        const auto& [L, lr] = regions[l];
        // Closely below, the lines themselves are looked at only then.
        if (l == u || lr.top < ur.bottom - kSlack || int64_t{lr.top} - ur.bottom > kNearBelow ||
            !JoinsAroundFloat(*this, U, L))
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
