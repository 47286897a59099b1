// Dividing a domain into sub-domains: regions that free space separates on an occupancy map, one
// domain per loose chain, initial letters split off, and domains that are no single column split
// into their lines. Objects are never lost on the way: when a new domain cannot be made or added,
// they stay where they were.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "CellEdges.h"
#include "ChainWalk.h"
#include "ChildBoxIndex.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "LineMarks.h"
#include "ObjectMoveOptions.h"
#include "PDFMap.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "PresortedSort.h"

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

PDFTextRun* AsTextHead(PDFObject* o) {
  if (!IsLiveOfType(o, PDFOBJ_TEXTRUN)) return nullptr;
  auto* r = static_cast<PDFTextRun*>(o);
  return r->GetPrev() == nullptr ? r : nullptr;
}

// Text stands on the map in the box its line gives each letter (its advance, from the font's ascent
// to its descent), not in the ink its font program describes: the ink of a paragraph leaves white
// between its lines, and past the letters' side bearings between the words of a justified line,
// wider than the map reaches across, where the letters' own boxes touch. A subset that describes
// its outlines (a page rewritten by another program) would part a paragraph into a region a line or
// a word. A recognised letter keeps the box it was seen in.
void MarkOnMap(PDFMap& map, PDFObject* o) {
  if (IsLiveOfType(o, PDFOBJ_TEXTRUN)) {
    auto* r = static_cast<PDFTextRun*>(o);
    if (r->hasRotatedQuad && !r->recognised && r->orientation == 0 && !r->IsOversized()) {
      if (r->isProtected || !r->IsWhitespace()) map.MarkText(QuadBox(r->Quad()), r->fontSizeTwips, r->CharacterCount());
      return;
    }
  }
  map.AddObject(o);
}

// The spaces between two words of one line of type: a space between two runs on its baseline,
// with less white from the one's end to the other's start than half its type size. A gutter is
// wider, so a space this narrow is inside a line, and a line standing over a gutter spans it: its
// spaces stand on the map as its letters do, or the gutter's channel would run on through them
// and cut a centred title in two. Columns whose lines stand level stay apart, as their white is wide.
class WordSpaces {
 public:
  explicit WordSpaces(const std::vector<PDFObject*>& children) {
    for (PDFObject* o : children) {
      if (!IsLiveOfType(o, PDFOBJ_TEXTRUN)) continue;
      auto* r = static_cast<PDFTextRun*>(o);
      if (r->isProtected || !r->IsWhitespace() || r->orientation != 0) continue;
      const PDFTextRun* prev = r->PrevRun();
      const PDFTextRun* next = r->NextRun();
      if (prev == nullptr || next == nullptr || !Level(*prev, *r) || !Level(*next, *r)) continue;
      const PDFRect box = QuadBox(r->Quad());
      const int64_t white = int64_t{QuadBox(next->Quad()).left} - QuadBox(prev->Quad()).right;
      if (2 * std::max(white, int64_t{box.right} - box.left) >= r->fontSizeTwips) continue;
      boxes_.push_back(box);
      spaces_.push_back(r);
      widest_ = std::max(widest_, int64_t{box.right} - box.left);
    }
  }

  // On one baseline, give or take what rounding leaves.
  static bool Level(const PDFTextRun& a, const PDFTextRun& b) {
    return a.orientation == 0 && 8 * std::abs(int64_t{a.origin.y} - b.origin.y) <= b.fontSizeTwips;
  }

  // Marks the children on the map, each space among the letters of its line (the marks of a
  // line then meet, and are filled as one). A space has no letters: the gap the map reaches
  // across follows the letters' sizes only.
  void MarkWith(PDFMap& map, const std::vector<PDFObject*>& children) const {
    size_t next = 0;  // the spaces stand in the children's order
    for (PDFObject* o : children) {
      if (o == nullptr || o->IsDeleted()) continue;
      if (next < spaces_.size() && spaces_[next] == o) {
        map.MarkText(boxes_[next++], 0, 0);
        continue;
      }
      MarkOnMap(map, o);
    }
  }

  // Whether an upright rule passes through one: a column rule drawn down the page under a caption
  // or title across the columns. It then parts no regions, as a rule through a letter does not.
  bool CrossedBy(const tHVLine& rule) const {
    if (rule.height < 2 * int64_t{rule.width}) return false;
    if (ordered_.size() != boxes_.size()) {  // sorted for the first upright rule: most pages have none
      ordered_ = boxes_;
      std::sort(ordered_.begin(), ordered_.end(), [](const PDFRect& a, const PDFRect& b) { return a.left < b.left; });
    }
    auto it = std::lower_bound(ordered_.begin(), ordered_.end(), int64_t{rule.x} - widest_,
                               [](const PDFRect& b, int64_t x) { return b.left < x; });
    for (; it != ordered_.end() && it->left < rule.Right(); ++it)
      if (it->right > rule.x && it->bottom > rule.y && it->top < rule.Bottom()) return true;
    return false;
  }

 private:
  std::vector<PDFRect> boxes_;  // in the children's order, as spaces_
  std::vector<const PDFObject*> spaces_;
  mutable std::vector<PDFRect> ordered_;  // by their left edges
  int64_t widest_ = 0;
};

// The white between the words of justified lines set wide that lines up on two lines at most, as
// boxes: spaces stretched alike part words, not columns, and columns run down three lines at the
// least, so they stand on the map as the words do and the paragraph stays one region. The gutter
// between columns whose lines stand level runs on down their other lines, and parts them.
std::vector<PDFRect> StretchedSpacesOfFewLines(const std::vector<PDFObject*>& children) {
  struct Placed {
    const PDFTextRun* run;
    PDFRect box;
  };
  auto byBaseline = [](const Placed& a, const Placed& b) { return a.run->origin.y < b.run->origin.y; };
  auto byLeft = [](const Placed& a, const Placed& b) { return a.box.left < b.box.left; };
  struct Line {
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    size_t from = 0, to = 0;  // the white between its words: gaps[from, to)
    bool stretched = false;
  };
  std::vector<Line> lines;
  std::vector<std::pair<int32_t, int32_t>> gaps;  // every line's, in one list
  // Runs mostly come down the page, or down each column, in order already: sorting them anew cost
  // more than all the rest. The order a sort gives runs that tie matters only where runs on one
  // baseline differ in size so much that the first one's size would take other runs into its line
  // or leave them out, or where runs share a left edge (the first one's space measures the gap
  // before them): such a page is sorted as it always was.
  for (bool sortAll : {false, true}) {
    std::vector<Placed> runs;
    runs.reserve(children.size());
    for (PDFObject* o : children) {
      if (!IsLiveOfType(o, PDFOBJ_TEXTRUN)) continue;
      const auto* r = static_cast<const PDFTextRun*>(o);
      if (r->orientation == 0 && !r->IsOversized() && !r->IsWhitespace()) runs.push_back({r, QuadBox(r->Quad())});
    }
    if (sortAll) std::sort(runs.begin(), runs.end(), byBaseline);
    else if (!SortIfPresorted(runs, byBaseline)) std::stable_sort(runs.begin(), runs.end(), byBaseline);
    // The end of the line that begins at i as a run of the given size would bound it.
    auto lineEnd = [&runs](size_t i, int32_t size) {
      size_t j = i;
      while (j < runs.size() && 8 * (int64_t{runs[j].run->origin.y} - runs[i].run->origin.y) <= size) ++j;
      return j;
    };
    lines.clear();
    gaps.clear();
    bool tied = false;
    for (size_t i = 0, j = 0; i < runs.size() && !tied; i = j) {
      while (j < runs.size() && WordSpaces::Level(*runs[j].run, *runs[i].run)) ++j;
      if (!sortAll) {
        int32_t least = INT32_MAX, most = INT32_MIN;
        for (size_t t = i; t < runs.size() && runs[t].run->origin.y == runs[i].run->origin.y; ++t)
          least = std::min(least, runs[t].run->fontSizeTwips), most = std::max(most, runs[t].run->fontSizeTwips);
        if (least != most && lineEnd(i, least) != lineEnd(i, most)) {
          tied = true;
          break;
        }
      }
      const auto first = runs.begin() + static_cast<std::ptrdiff_t>(i), end = runs.begin() + static_cast<std::ptrdiff_t>(j);
      if (sortAll || !std::is_sorted(first, end, byLeft)) std::sort(first, end, byLeft);
      Line line;
      line.from = gaps.size();
      WordGapSpread spread;
      int32_t inkRight = INT32_MIN;
      for (size_t k = i; k < j; ++k) {
        const PDFRect& box = runs[k].box;
        tied = tied || (!sortAll && k > i && box.left == runs[k - 1].box.left);
        line.top = std::min(line.top, box.top);
        line.bottom = std::max(line.bottom, box.bottom);
        const int64_t space = std::max(runs[k].run->spaceWidthTwips, 1);
        if (inkRight != INT32_MIN && 2 * (int64_t{box.left} - inkRight) > space) {
          spread.Add(int64_t{box.left} - inkRight, space);
          gaps.emplace_back(inkRight, box.left);
        }
        inkRight = std::max(inkRight, box.right);
      }
      line.to = gaps.size();
      line.stretched = spread.Stretched();
      lines.push_back(line);
    }
    if (!tied) break;
  }
  // Whether the lower line stands next under the upper, closer than its height, with white across
  // the strip from `from` to `to` between its words.
  auto under = [](const Line& upper, const Line& lower) {
    return int64_t{lower.top} - upper.bottom < int64_t{lower.bottom} - lower.top;
  };
  auto opens = [&gaps](const Line& l, int32_t from, int32_t to) {
    for (size_t g = l.from; g < l.to; ++g)
      if (gaps[g].first < to && gaps[g].second > from) return true;
    return false;
  };
  std::vector<PDFRect> boxes;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].stretched) continue;
    for (size_t g = lines[i].from; g < lines[i].to; ++g) {
      const auto [from, to] = gaps[g];
      int lined = 1;
      for (size_t k = i; k > 0 && lined <= 2 && under(lines[k - 1], lines[k]) && opens(lines[k - 1], from, to); --k) ++lined;
      for (size_t k = i + 1; k < lines.size() && lined <= 2 && under(lines[k - 1], lines[k]) && opens(lines[k], from, to); ++k)
        ++lined;
      if (lined <= 2) boxes.push_back(PDFRect{from, lines[i].top, to, lines[i].bottom});
    }
  }
  return boxes;
}

}  // namespace

PDFObjectDomain* PDFObjectDomain::CreateSubDomain() {
  if (!ReserveChildren(GetChildCount() + 1)) return nullptr;
  auto* d = new (std::nothrow) PDFObjectDomain();
  if (d == nullptr) return nullptr;
  d->SetDocument(document_);
  d->SetRootDomain(this);
  d->SetOptions(false, joinShapes_);
  return d;
}

bool PDFObjectDomain::AdoptSubDomain(PDFObjectDomain* domain, const PDFRect& rect) {
  if (!AddChild(domain)) return false;
  domain->SetParentLinks();
  domain->SetPageFrame(rect, pageWidth_, pageHeight_, zoom_);
  domain->SortChildren();
  domain->FitQuadToChildren(false);
  return true;
}

bool PDFObjectDomain::MoveChainTo(int slot, PDFObjectDomain* target) {
  int length = 0;
  for (PDFObject* o = GetChild(slot); o != nullptr && GetChild(slot + length) == o; o = o->GetNext()) ++length;
  if (!target->ReserveChildren(target->GetChildCount() + length)) return false;
  for (int k = 0; k < length; ++k) {
    target->AddChild(children_[static_cast<size_t>(slot + k)]);
    children_[static_cast<size_t>(slot + k)] = nullptr;
  }
  return true;
}

void PDFObjectDomain::CutRegionsByMap(int pageWidth, int pageHeight) {
  if (!cutRegions_) return;
  PDFMap map;
  if (!map.Create(pageWidth, pageHeight)) return;
  {
    const WordSpaces spaces(children_);
    spaces.MarkWith(map, children_);
    for (const PDFRect& box : StretchedSpacesOfFewLines(children_)) map.MarkText(box, 0, 0);
    tHVLineList rules;
    BuildHVLines(rules, true, false, true);
    for (tHVLine* h = rules.first; h != nullptr; h = h->next)
      if (h->colour != kWhite && !spaces.CrossedBy(*h)) map.AddRule(h->x, h->y, h->width, h->height);
  }
  map.FindRegions(document_);
  // Regions only take text runs, so the index of the children stays valid as domains are added.
  const ChildBoxIndex index(*this);
  for (int i = 0; i < map.GetRegionCount(); ++i) {
    PDFRect region;
    if (!map.GetRegionRect(i, &region)) continue;
    // Owned until it is a child: the index query may run out of memory.
    std::unique_ptr<PDFObjectDomain> d(CreateSubDomain());
    if (d == nullptr) continue;
    ObjectMoveOptions options;
    options.textOnly = true;
    MoveObjectsInRect(d.get(), region, options, &index);
    if (AddChild(d.get())) d.release();
  }
  Compact();
  for (PDFObject* o : children_) {
    if (!IsLiveOfType(o, PDFOBJ_TEXTRUN)) continue;
    auto* r = static_cast<PDFTextRun*>(o);
    if (!r->isProtected && !r->IsOversized() && r->IsWhitespace()) r->MarkDeleted();
  }
  Compact();
}

int PDFObjectDomain::GroupRunChainsIntoDomains() {
  // Turned text is left out of the regions, and a producer that places every letter on its own
  // leaves it one chain a letter: its lines are joined first, or each letter would be a domain.
  JoinRunsIntoLinesFrom(1);
  OrderChildrenByChains();
  int made = 0;
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i) {
    PDFTextRun* head = AsTextHead(children_[static_cast<size_t>(i)]);
    if (head == nullptr || head->IsOversized() || !ReserveChildren(GetChildCount() + 1)) continue;
    auto* d = new (std::nothrow) PDFObjectDomain();
    if (d == nullptr) continue;
    d->SetDocument(document_);
    d->SetRootDomain(this);
    d->SetParent(this);
    d->SetPageFrame(PDFRect{}, pageWidth_, pageHeight_, zoom_);
    if (!MoveChainTo(i, d)) {
      delete d;
      continue;
    }
    d->FitQuadToChildren(false);
    AddChild(d);
    ++made;
    CountStatistic(document_, kStatChainDomains);
  }
  Compact();
  return made;
}

int PDFObjectDomain::SplitOffDropCaps() {
  int made = 0;
  const int count = GetChildCount();
  for (int s = 0; s < count; ++s) {
    PDFObject* child = children_[static_cast<size_t>(s)];
    if (!IsLiveOfType(child, PDFOBJ_DOMAIN)) continue;
    auto* S = static_cast<PDFObjectDomain*>(child);
    for (int i = 0; i < S->GetChildCount(); ++i) {
      PDFTextRun* R = AsTextHead(S->GetChild(i));
      PDFTextRun* N = R != nullptr ? R->NextRun() : nullptr;
      if (N == nullptr) continue;
      int baseline = 0, rest = 0;
      if (!N->GetChainMaxFontSize(&baseline, &rest) || rest >= R->fontSizeTwips / 3) continue;
      PDFObjectDomain* d = CreateSubDomain();
      if (d == nullptr) continue;
      if (!d->ReserveChildren(1)) {
        delete d;
        continue;
      }
      R->UnlinkNext();
      S->SetChild(i, nullptr);
      d->AddChild(R);
      SetBackWherePrinted(*R);
      d->SetDropCap(true);
      AdoptSubDomain(d, S->GetRect());
      ++made;
      CountStatistic(document_, kStatDropCaps);
    }
    S->Compact();
    S->FitQuadToChildren(false);
  }
  Compact();
  return made;
}

int PDFObjectDomain::SplitMultiColumnDomains() {
  int made = 0;
  const int count = GetChildCount();
  for (int s = 0; s < count; ++s) {
    PDFObject* child = children_[static_cast<size_t>(s)];
    if (!IsLiveOfType(child, PDFOBJ_DOMAIN)) continue;
    auto* S = static_cast<PDFObjectDomain*>(child);
    if (S->IsSingleColumn()) continue;
    S->OrderChildrenByChains();
    const PDFRect rect = S->GetRect();
    for (int i = 0; i < S->GetChildCount(); ++i) {
      PDFObject* head = S->GetChild(i);
      if (head == nullptr || head->GetPrev() != nullptr) continue;
      PDFObjectDomain* d = CreateSubDomain();
      if (d == nullptr) continue;
      if (!S->MoveChainTo(i, d)) {
        delete d;
        continue;
      }
      AdoptSubDomain(d, rect);
      ++made;
      CountStatistic(document_, kStatColumnSplitDomains);
    }
    S->Compact();
    if (S->GetChildCount() == 0) S->MarkDeleted();
    S->FitQuadToChildren(false);
  }
  Compact();
  return made;
}

void PDFObjectDomain::MoveChildrenTo(PDFObjectDomain* target, int count) {
  const int n = count < 0 ? GetChildCount() : std::min(count, GetChildCount());
  target->ReserveChildren(target->GetChildCount() + n);
  for (int i = 0; i < n; ++i) {
    PDFObject* o = children_[static_cast<size_t>(i)];
    if (o != nullptr && target->AddChild(o)) children_[static_cast<size_t>(i)] = nullptr;
  }
  Compact();
  target->SetParentLinks();
}
