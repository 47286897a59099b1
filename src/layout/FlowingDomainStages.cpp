// The flowing domain: the one column of a page that word-processor output writes as running text,
// how it is chosen and grown, and how graphics leave a column.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "ChainHeads.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LineTypeSizes.h"
#include "PDFImage.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "TextLayoutStatistics.h"

namespace {

struct FlowingCandidate {
  PDFObjectDomain* domain;
  PDFRect rect;
  bool singleColumn;
  double amount;
};

// The extent of a column with the blocks stacked over it within its width (a table or a heading
// that opens it), each within two of its body lines of the one under it: a column beside that ends
// above its text still stands beside the column.
PDFRect StackedColumn(const std::vector<PDFObject*>& children, PDFObjectDomain* column, const PDFRect& rect) {
  std::vector<PDFRect> blocks;
  for (PDFObject* o : children) {
    if (o == nullptr || o->IsDeleted() || o == column) continue;
    const PDF_OBJECT_TYPE type = o->GetType();
    if (type == PDFOBJ_DOMAIN || type == PDFOBJ_TABLE || type == PDFOBJ_IMAGE) blocks.push_back(QuadBox(o->Quad()));
  }
  PDFRect band = rect;
  band.top = StackedTop(rect, blocks, 2 * int64_t{std::max(BodySize(*column), 1)});
  return band;
}

// Columns of running text that stand beside a flowing one (two or three columns of one text) flow
// as well, one after the other: made text boxes, they would be read before the text they stand
// beside.
void FlowColumnsBeside(const std::vector<FlowingCandidate>& candidates, const std::vector<PDFObject*>& children,
                       DocumentContext* document) {
  std::vector<const FlowingCandidate*> flowing;
  for (const FlowingCandidate& c : candidates)
    if (c.domain->IsFlowing()) flowing.push_back(&c);
  if (flowing.empty()) return;
  // The running-text test reads all of a region's runs: asked only of columns apart across the
  // page (a column's stack over it keeps its edges).
  bool firstAsked = false;
  for (size_t k = 0; k < flowing.size(); ++k) {
    for (const FlowingCandidate& c : candidates) {
      const PDFRect& f = flowing[k]->rect;
      if (c.domain->IsFlowing() || !c.singleColumn || !(c.rect.right < f.left || f.right < c.rect.left)) continue;
      if (!firstAsked && !flowing.front()->domain->IsRunningTextColumn()) return;
      firstAsked = true;
      if (!c.domain->IsRunningTextColumn() ||
          !StandSideBySide(StackedColumn(children, c.domain, c.rect), StackedColumn(children, flowing[k]->domain, f)))
        continue;
      c.domain->SetFlowing(true);
      CountStatistic(document, kStatFlowingColumnBeside);
      flowing.push_back(&c);
    }
  }
}

// Whether joining b to the flowing column a would reach across another column of running text
// standing beside a, which neither meets: a title over columns side by side, or text under them,
// is read before or after them all, not inside one of them. Nor does b join a when it opens a
// region beside a, of running text or not (the head of the next column, cut off where a shorter
// column beside ends): it is read with that region, not before a's lines.
bool JoinStraddlesColumns(const std::vector<SubDomainRecord>& records, const std::vector<PDFObject*>& children,
                          const SubDomainRecord& a, const SubDomainRecord& b) {
  constexpr int32_t kSlack = 40;
  auto meets = [](const PDFRect& x, const PDFRect& y) {
    return OverlapAcross(x, y, kSlack) && OverlapDown(x, y, kSlack);
  };
  const PDFRect column = StackedColumn(children, a.domain, a.rect);
  PDFRect joined = column;
  ExtendRect(joined, b.rect);
  for (const SubDomainRecord& c : records) {
    if (c.domain == a.domain || c.domain == b.domain || c.domain->IsDeleted()) continue;
    const PDFRect stacked = StackedColumn(children, c.domain, c.rect);
    if (StandSideBySide(c.rect, a.rect) && !OverlapAcross(a.rect, b.rect, kSlack) &&
        b.rect.bottom <= c.rect.top + kSlack && stacked.top <= b.rect.top)
      return true;
    if (!c.domain->IsFlowing() || !StandSideBySide(stacked, column)) continue;
    if (meets(joined, c.rect) && !meets(a.rect, c.rect) && !meets(b.rect, c.rect)) return true;
    // Over a and over the start of a column read before a, however narrow: a title over the row.
    if (c.rect.right <= a.rect.left && b.rect.bottom <= a.rect.top + kSlack &&
        b.rect.bottom <= StackedColumn(children, c.domain, c.rect).top + kSlack)
      return true;
  }
  return false;
}

// Whether b stands under a and past the foot of a flowing column beside a, all in smaller type
// than a's running text, with no picture or table between a and b: a footnote or a page number
// under the columns, read after them all rather than as the last lines of a.
bool SmallTypeUnderColumns(const std::vector<SubDomainRecord>& records, const SubDomainRecord& a,
                           const SubDomainRecord& b, const std::vector<PDFRect>& figures) {
  constexpr int32_t kSlack = 40;
  if (b.rect.top < a.rect.bottom - kSlack) return false;
  const bool pastBeside = std::any_of(records.begin(), records.end(), [&](const SubDomainRecord& c) {
    return c.domain != a.domain && !c.domain->IsDeleted() && c.domain->IsFlowing() && StandSideBySide(c.rect, a.rect) &&
           b.rect.top >= c.rect.bottom - kSlack;
  });
  if (!pastBeside) return false;
  const std::vector<int> sizes = LineSizes(*b.domain);
  const int body = BodySize(*a.domain);
  if (sizes.empty() || std::any_of(sizes.begin(), sizes.end(), [body](int size) { return size >= body; }))
    return false;
  return std::none_of(figures.begin(), figures.end(), [&](const PDFRect& f) {
    return f.top >= a.rect.bottom - kSlack && f.bottom <= b.rect.top + kSlack && OverlapAcross(f, b.rect, kSlack);
  });
}

// Whether a region keeps to one lane of the flowing columns: it crosses none of them, or one and
// stays within its edges. *lane gets the one it crosses (null when none).
bool KeepsToLane(const PDFRect& r, const std::vector<const SubDomainRecord*>& columns, const SubDomainRecord** lane) {
  constexpr int32_t kSlack = 40;
  *lane = nullptr;
  int crossed = 0;
  for (const SubDomainRecord* c : columns)
    if (OverlapAcross(r, c->rect, kSlack)) ++crossed, *lane = c;
  if (crossed > 1) return false;
  return *lane == nullptr || (r.left >= (*lane)->rect.left - kSlack && r.right <= (*lane)->rect.right + kSlack);
}

// The flowing column whose foot a region goes on from: the one whose lane it keeps to, when it
// stands under it, begins level with text in the lane of a column beside and reaches past that
// text's foot (a heading and the first lines after it at a column's foot). Neither in the row nor
// under it, it was read after the column beside. Null otherwise: the largest column decides.
SubDomainRecord* FootColumnOf(std::vector<SubDomainRecord>& records, const SubDomainRecord& b) {
  constexpr int32_t kSlack = 40;
  std::vector<const SubDomainRecord*> columns;
  for (const SubDomainRecord& r : records)
    if (!r.domain->IsDeleted() && r.domain->IsFlowing()) columns.push_back(&r);
  const SubDomainRecord* lane = nullptr;
  if (columns.size() < 2 || !KeepsToLane(b.rect, columns, &lane) || lane == nullptr ||
      b.rect.top < lane->rect.bottom - kSlack)
    return nullptr;
  auto inLaneBeside = [&](const PDFRect& r) {
    return std::any_of(columns.begin(), columns.end(), [&](const SubDomainRecord* c) {
      return c != lane && StandSideBySide(c->rect, lane->rect) && OverlapAcross(r, c->rect, kSlack);
    });
  };
  for (SubDomainRecord& r : records) {
    if (&r == &b || &r == lane || r.domain->IsDeleted() || OverlapAcross(r.rect, lane->rect, kSlack)) continue;
    if (inLaneBeside(r.rect) && r.rect.top <= b.rect.top + kSlack && b.rect.top < r.rect.bottom - kSlack &&
        b.rect.bottom > r.rect.bottom + kSlack)
      return &records[static_cast<size_t>(lane - records.data())];
  }
  return nullptr;
}

// Puts the flowing domains among the children in their slots from left to right (their rectangles
// as recorded), where each stands beside another, with the regions of their row in their lanes,
// after the regions standing above them all and before those standing under them all.
void OrderFlowingColumns(std::vector<PDFObject*>& children, const std::vector<SubDomainRecord>& records,
                         const std::vector<const SubDomainRecord*>& straddling) {
  std::vector<const SubDomainRecord*> columns;
  for (const SubDomainRecord& r : records)
    if (!r.domain->IsDeleted() && r.domain->IsFlowing()) columns.push_back(&r);
  if (columns.size() < 2) return;
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (const SubDomainRecord* c : columns) {
    const bool beside = std::any_of(columns.begin(), columns.end(), [c](const SubDomainRecord* d) {
      return d != c && StandSideBySide(c->rect, d->rect);
    });
    if (!beside) return;
    top = std::min(top, c->rect.top);
    bottom = std::max(bottom, c->rect.bottom);
  }
  // A region of the columns' row that did not flow (a last column too short to, the head of a
  // column cut from the rest) is read in its lane from the left, after what stands above it there,
  // not before them all for a top a twip higher. Its lane: its own, or the one column it keeps to.
  constexpr int32_t kSlack = 40;
  const size_t flowingCount = columns.size();
  const std::vector<const SubDomainRecord*> flowing(columns);
  std::vector<int32_t> laneLeft;
  for (const SubDomainRecord* c : columns) laneLeft.push_back(c->rect.left);
  for (const SubDomainRecord& r : records) {
    if (r.domain->IsDeleted() || r.domain->IsFlowing() || r.rect.top < top - kSlack || r.rect.bottom > bottom + kSlack)
      continue;
    const SubDomainRecord* lane = nullptr;
    if (!KeepsToLane(r.rect, flowing, &lane)) continue;
    columns.push_back(&r);
    laneLeft.push_back(lane != nullptr ? lane->rect.left : r.rect.left);
  }
  std::vector<size_t> byLane(columns.size());
  for (size_t k = 0; k < byLane.size(); ++k) byLane[k] = k;
  std::stable_sort(byLane.begin(), byLane.end(), [&](size_t a, size_t b) {
    return laneLeft[a] != laneLeft[b] ? laneLeft[a] < laneLeft[b] : columns[a]->rect.top < columns[b]->rect.top;
  });
  const std::vector<const SubDomainRecord*> lanes(columns.begin() + flowingCount, columns.end());
  auto laneRegion = [&](const SubDomainRecord* r) { return std::find(lanes.begin(), lanes.end(), r) != lanes.end(); };
  std::vector<const SubDomainRecord*> row;
  for (size_t k : byLane) row.push_back(columns[k]);
  std::vector<const SubDomainRecord*> order;
  for (const SubDomainRecord* r : straddling)
    if (!r->domain->IsDeleted() && !laneRegion(r) && r->rect.bottom <= top) order.push_back(r);
  order.insert(order.end(), row.begin(), row.end());
  // What stands under them all (a table across the page, the next section) comes after the last.
  for (const SubDomainRecord* r : straddling)
    if (!r->domain->IsDeleted() && !laneRegion(r) && r->rect.top >= bottom) order.push_back(r);
  std::vector<size_t> slots;
  for (size_t i = 0; i < children.size(); ++i)
    for (const SubDomainRecord* r : order)
      if (children[i] == r->domain) slots.push_back(i);
  if (slots.size() != order.size()) return;
  for (size_t k = 0; k < slots.size(); ++k) children[slots[k]] = order[k]->domain;
}

}  // namespace

void PDFObjectDomain::ChooseFlowingDomain() {
  std::vector<FlowingCandidate> candidates;
  for (PDFObject* o : children_) {
    if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    auto* d = static_cast<PDFObjectDomain*>(o);
    if (d->HasFrame()) continue;
    d->SetFlowing(false);
    candidates.push_back({d, d->GetRect(), d->IsSingleColumn(), d->GetTextAmount()});
  }
  // Equal amounts keep their slot order, so that the choice is the same on every run.
  std::stable_sort(candidates.begin(), candidates.end(), [](const FlowingCandidate& a, const FlowingCandidate& b) {
    if (a.singleColumn != b.singleColumn) return a.singleColumn;
    return a.amount > b.amount;
  });
  auto first = std::find_if(candidates.begin(), candidates.end(), [](const FlowingCandidate& c) { return c.singleColumn; });
  if (first == candidates.end()) return;
  // Columns holding nearly as much text as the largest compete on position: the leftmost wins.
  const double threshold = 0.8 * first->amount;
  const FlowingCandidate* winner = &*first;
  for (auto it = first; it != candidates.end() && it->amount >= threshold; ++it) {
    if (!it->singleColumn) continue;
    if (it->rect.left < winner->rect.left || (it->rect.left == winner->rect.left && it->rect.top < winner->rect.top))
      winner = &*it;
  }
  winner->domain->SetFlowing(true);
  FlowColumnsBeside(candidates, children_, document_);
}

int PDFObjectDomain::MergeIntoFlowingDomain() {
  std::vector<SubDomainRecord> records = CollectSubDomains();
  auto flowing = std::find_if(records.begin(), records.end(), [](const SubDomainRecord& r) { return r.domain->IsFlowing(); });
  if (flowing == records.end()) return 0;
  int merged = 0;
  std::vector<PDFObject*> combined;
  std::vector<const SubDomainRecord*> straddling;  // regions over or under columns side by side
  auto join = [&](SubDomainRecord& into, SubDomainRecord& B) {
    PDFObjectDomain* F = into.domain;
    combined.assign(F->children_.begin(), F->children_.end());
    combined.insert(combined.end(), B.domain->children_.begin(), B.domain->children_.end());
    if (!IsSingleColumnList(combined.data(), static_cast<int>(combined.size()), nullptr, true)) return;
    B.domain->MoveChildrenTo(F, -1);
    if (B.domain->GetChildCount() != 0) return;  // F could not make room: B stays as it is
    F->RemoveEmptyLineRuns();
    F->SetParentLinks();
    F->MergeTextRecursive(false);
    F->SortChildren();
    B.domain->MarkDeleted();
    B.domain->FitQuadToChildren(false);
    into.singleColumn = F->IsSingleColumn();
    into.amount = F->GetTextAmount();
    into.rect = F->GetRect();
    B.singleColumn = false;
    B.amount = 0;
    ++merged;
  };
  // On a page of sections in columns, a heading between two sections is read between them, not
  // at the foot of the first section's first column.
  const std::unordered_map<const PDFObject*, int> sectionOf = SectionsOfBlocks();
  auto otherSection = [&](const PDFObject* a, const PDFObject* b) {
    const auto x = sectionOf.find(a), y = sectionOf.find(b);
    return x != sectionOf.end() && y != sectionOf.end() && x->second != y->second;
  };
  std::vector<PDFRect> figures;
  for (PDFObject* o : children_) {
    if (IsLiveOfType(o, PDFOBJ_TABLE) || IsLiveOfType(o, PDFOBJ_IMAGE)) figures.push_back(QuadBox(o->Quad()));
  }
  for (SubDomainRecord& B : records) {
    if (B.domain == flowing->domain || !B.singleColumn || B.domain->IsDeleted()) continue;
    SubDomainRecord* foot = B.domain->IsFlowing() ? nullptr : FootColumnOf(records, B);
    SubDomainRecord& into = foot != nullptr ? *foot : *flowing;
    // Text on the other side of a table or beside another column is read elsewhere.
    if (JoinCrossesOtherBlock(into.domain, B.domain)) continue;
    if (!otherSection(into.domain, B.domain) && !JoinStraddlesColumns(records, children_, into, B) &&
        !SmallTypeUnderColumns(records, into, B, figures)) {
      join(into, B);
      continue;
    }
    straddling.push_back(&B);
  }
  // Columns side by side that flow one after the other are written in the order they are read,
  // after a title over them.
  if (!BlocksInReadingOrder()) OrderFlowingColumns(children_, records, straddling);
  Compact();
  if (merged > 0) CountStatistic(document_, kStatFlowingMerged);
  return merged;
}

bool PDFObjectDomain::RemoveEmptyLineRuns() {
  if (!HasLineDescs()) return false;
  for (PDFObject* o : children_) {
    PDFTextRun* head = AsLiveChainHead(o);
    // A run that ends no line alone, or that holds anchored objects, is not an empty line.
    if (head == nullptr || !head->text.empty() || head->GetNext() != nullptr || !head->anchoredObjects.empty())
      continue;
    head->MarkDeleted();
  }
  Compact();
  return FitQuadToChildren(true);
}

int PDFObjectDomain::MoveGraphicsTo(PDFObjectDomain* target, bool keepTurnedText) {
  if (target == nullptr || target == this) return 0;
  target->ReserveChildren(target->GetChildCount() + GetChildCount());
  int moved = 0;
  for (PDFObject*& o : children_) {
    if (o == nullptr) continue;
    const bool text = o->GetType() == PDFOBJ_TEXTRUN;
    if (text && !static_cast<PDFTextRun*>(o)->IsOversized()) continue;
    if (text && keepTurnedText && static_cast<PDFTextRun*>(o)->orientation != 0) continue;
    if (!target->AddChild(o)) continue;
    o->SetParent(target);
    o = nullptr;
    ++moved;
  }
  Compact();
  return moved;
}

bool PDFObjectDomain::ClassifyImagePage(bool* grey, bool* empty) {
  *grey = false;
  *empty = false;
  PDFObject* image = nullptr;
  int live = 0;
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() != PDFOBJ_IMAGE) return false;
    image = o;
    ++live;
  }
  if (live == 0) {
    *empty = true;
    CountStatistic(document_, kStatImagePageEmpty);
    return false;
  }
  if (live > 1) return false;
  const PDFRect page{0, 0, pageWidth_, pageHeight_};
  PDFRect shared;
  if (pageWidth_ <= 0 || pageHeight_ <= 0 || !IntersectRects(QuadBox(image->Quad()), page, &shared)) return false;
  if (GetRectArea(shared) < 0.8 * GetRectArea(page)) return false;
  const PDF_IMAGE_DATA* data = static_cast<PDFImage*>(image)->GetImageData();
  if (data != nullptr && data->grey) {
    *grey = true;
    CountStatistic(document_, kStatImagePageGrey);
  }
  CountStatistic(document_, kStatImagePage);
  return true;
}
