// Sections set in columns one above the other, as a page's lines show them: a band clear across
// the page parts them (above and below a heading that reaches only into the first column), and the
// parts on either side are set in columns. The regions the page's map cut may hold lines of two
// sections (a heading with the paragraph under it); they are cut where the section changes, so that
// no merge joins a column to the next section's.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BlockReadingOrder.h"
#include "BoxCuts.h"
#include "PageSections.h"
#include "ChainHeads.h"
#include "ChainSummary.h"
#include "DocumentContext.h"
#include "DrawnLeaders.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "RunGeometry.h"

namespace {

// A line of a region (region set, slots[from, to) the heads of its pieces) or another block of
// the page (a picture, a table, a framed box: region null, no slots).
struct SectionLine {
  PDFObject* block;
  PDFObjectDomain* region;
  size_t from, to;
};

// The page's lines and other blocks, in the order their boxes were handed to FindPageSections, and
// the slots of every line's pieces, one line after the other.
struct SectionLines {
  std::vector<SectionLine> lines;
  std::vector<int> slots;
};

// Pieces of one line of a region: the chains on one baseline (the words of a justified line that
// a producer set one by one are chains of their own until the lines are joined).
struct LinePiece {
  int32_t baseline;
  PDFTextRun* head;
  int slot;
};

// The boxes of the page's lines and other blocks, and their sections. A line's extent across the
// page is found first: when every box overlaps every other across it, the page stands in no
// columns and no line is measured further. The pieces of lines are looked at that way before they
// are put together in lines: a line reaches at least as far as each of its pieces, so when the
// pieces all overlap, the lines do.
PageSections FindSectionLines(const std::vector<PDFObject*>& children, SectionLines& found, PageSectionsMemo& memo) {
  std::vector<SectionLine>& lines = found.lines;
  lines.clear();
  // The page's blocks in order, each a box or a region's pieces [from, to).
  struct Entry {
    PDFObject* block;
    PDFObjectDomain* region;
    PDFRect box;
    size_t from, to;
  };
  struct Piece {
    LinePiece piece;
    PDFRect span;
  };
  std::vector<Entry> entries;
  entries.reserve(children.size());
  std::vector<Piece> pieces;
  CommonStrip pieceStrip;
  for (PDFObject* o : children) {
    if (o == nullptr || o->IsDeleted()) continue;
    // Only pictures and blocks have a place here (a region's own runs and paths are passed over).
    const PDF_OBJECT_TYPE type = o->GetType();
    if (type != PDFOBJ_IMAGE && type != PDFOBJ_DOMAIN && type != PDFOBJ_TABLE) continue;
    PDFRect box = QuadBox(o->Quad());
    if (type == PDFOBJ_IMAGE) {
      // A picture holds its place in a column as its lines would.
      entries.push_back({o, nullptr, box, 0, 0});
      pieceStrip.Add(box.left, box.right);
      continue;
    }
    auto* d = type == PDFOBJ_DOMAIN ? static_cast<PDFObjectDomain*>(o) : nullptr;
    if (d == nullptr || d->HasFrame() || d->IsDropCap()) {
      if (GetBlockBox(o, &box)) {
        entries.push_back({o, nullptr, box, 0, 0});
        pieceStrip.Add(box.left, box.right);
      }
      continue;
    }
    d->OrderChildrenByChains();
    const size_t from = pieces.size();
    for (int i = 0; i < d->GetChildCount(); ++i) {
      PDFTextRun* head = AsLiveChainHead(d->GetChild(i));
      if (head == nullptr || head->IsOversized() || head->orientation != 0) continue;
      PDFRect span{};
      head->GetChainSpan(&span.left, &span.right);
      pieces.push_back({{head->origin.y, head, i}, span});
      pieceStrip.Add(span.left, span.right);
    }
    entries.push_back({o, d, box, from, pieces.size()});
  }
  if (pieceStrip.Holds()) return {};
  // Once the pieces are sorted, a line's slots are its pieces': lines[k] has pieces[from, to).
  std::vector<PDFRect> boxes;
  boxes.reserve(entries.size() + pieces.size());
  lines.reserve(entries.size() + pieces.size());
  for (const Entry& e : entries) {
    if (e.region == nullptr) {
      boxes.push_back(e.box);
      lines.push_back({e.block, nullptr, 0, 0});
      continue;
    }
    const auto first = pieces.begin() + static_cast<std::ptrdiff_t>(e.from);
    const auto end = pieces.begin() + static_cast<std::ptrdiff_t>(e.to);
    // A region's chains mostly stand in order down it already.
    auto byBaseline = [](const Piece& a, const Piece& b) { return a.piece.baseline < b.piece.baseline; };
    if (!std::is_sorted(first, end, byBaseline)) std::stable_sort(first, end, byBaseline);
    constexpr int32_t kSameBaseline = 20;
    for (size_t k = e.from; k < e.to; ++k) {
      const LinePiece& p = pieces[k].piece;
      const PDFRect& span = pieces[k].span;
      if (k == e.from || p.baseline - pieces[k - 1].piece.baseline > kSameBaseline) {
        boxes.push_back(span);
        lines.push_back({e.block, e.region, k, k});
      }
      boxes.back().left = std::min(boxes.back().left, span.left);
      boxes.back().right = std::max(boxes.back().right, span.right);
      lines.back().to = k + 1;
    }
  }
  found.slots.resize(pieces.size());
  for (size_t p = 0; p < pieces.size(); ++p) found.slots[p] = pieces[p].piece.slot;
  CommonStrip strip;
  for (const PDFRect& b : boxes) strip.Add(b.left, b.right);
  if (strip.Holds()) return {};
  std::vector<int> words(boxes.size(), 0);
  std::vector<int32_t> drawn(boxes.size(), INT32_MAX);
  const DrawnLeaders leaders(children);
  for (size_t k = 0; k < boxes.size(); ++k) {
    if (lines[k].region == nullptr) drawn[k] = lines[k].block->GetOrderNumber();
    for (size_t p = lines[k].from; p < lines[k].to; ++p) {
      PDFTextRun* head = pieces[p].piece.head;
      PDFRect box;
      head->GetChainBounds(&box.left, &box.top, &box.right, &box.bottom, false);
      if (p == lines[k].from) boxes[k] = box;
      ExtendRect(boxes[k], box);
      words[k] += CountLineWords(head);
      for (PDFTextRun* r = head; r != nullptr; r = r->NextRun()) drawn[k] = std::min(drawn[k], r->GetOrderNumber());
    }
    // A leader drawn on from a line's end is the line's, as one of dot characters would be.
    if (lines[k].region != nullptr) boxes[k].right = leaders.Reach(boxes[k]);
  }
  return memo.Find(boxes, words, drawn);
}

// Where a line of a region reads across a gutter of the page's columns as the rows of a list set
// in them do, joined before the page was seen whole (a heading across the gutter kept them in one
// region): the last run before the gutter ends at its left edge, flush right like the figures over
// it, and the next begins at its right edge, flush left. A heading's or a paragraph's words stand a
// space apart, which meets both edges only by chance. The run after which the row is cut, or null.
PDFTextRun* RunBeforeGutter(PDFTextRun* head, const std::vector<ColumnGutter>& gutters) {
  PDFTextRun* last = nullptr;  // the last run with text so far
  for (PDFTextRun* r = head; r != nullptr; r = r->NextRun()) {
    if (r->IsWhitespace()) continue;
    if (last != nullptr) {
      const int64_t end = int64_t{last->origin.x} + RunLength(*last), start = r->origin.x;
      for (const ColumnGutter& g : gutters)
        if (g.partsLines && std::llabs(end - g.left) <= kBoxSlack && std::llabs(start - g.right) <= kBoxSlack)
          return last;
    }
    last = r;
  }
  return nullptr;
}

// Cuts the rows of a region's list that read across a gutter of the page's columns (see
// RunBeforeGutter) where three rows or more do so, the white between the halves going with
// neither; the heads of the rows' right parts, none when the region holds no such list.
std::vector<PDFTextRun*> CutRowsAtGutters(PDFObjectDomain& S, const std::vector<ColumnGutter>& gutters) {
  std::vector<PDFTextRun*> cut;
  for (int i = 0; i < S.GetChildCount(); ++i) {
    PDFTextRun* head = AsLiveChainHead(S.GetChild(i));
    if (head == nullptr || head->IsOversized() || head->orientation != 0) continue;
    if (PDFTextRun* before = RunBeforeGutter(head, gutters)) cut.push_back(before);
  }
  constexpr size_t kFewestRows = 3;
  if (cut.size() < kFewestRows) return {};
  std::vector<PDFTextRun*> heads;
  for (PDFTextRun* before : cut) {
    PDFTextRun* r = before->NextRun();
    before->UnlinkNext();
    before->extraSpacing = 0;
    while (r != nullptr && r->IsWhitespace()) {
      PDFTextRun* next = r->NextRun();
      r->UnlinkNext();
      r->MarkDeleted();
      r = next;
    }
    if (r != nullptr) heads.push_back(r);
  }
  return heads;
}

}  // namespace

std::unordered_map<const PDFObject*, int> PDFObjectDomain::SectionsOfBlocks() {
  SectionLines found;
  const std::vector<int> sections = FindSectionLines(children_, found, SectionsMemo()).sectionOfBox;
  const std::vector<SectionLine>& lines = found.lines;
  std::unordered_map<const PDFObject*, int> sectionOf;
  if (sections.empty()) return sectionOf;
  // A region's section is that of its first line (a region never runs over two).
  for (size_t k = 0; k < lines.size(); ++k) sectionOf.try_emplace(lines[k].block, sections[k]);
  return sectionOf;
}

int PDFObjectDomain::CountColumnSections() {
  SectionLines found;
  return FindSectionLines(children_, found, SectionsMemo()).columnParts;
}

std::vector<ColumnGutter> PDFObjectDomain::TextColumnGutters() {
  SectionLines found;
  return FindSectionLines(children_, found, SectionsMemo()).gutters;
}

RegionSections PDFObjectDomain::SplitRegionsAtSections() {
  SectionLines pageLines;
  const std::vector<SectionLine>& lines = pageLines.lines;
  const std::vector<int>& slots = pageLines.slots;
  PageSections page = FindSectionLines(children_, pageLines, SectionsMemo());
  // Rows of a list that a heading across the gutter kept in one region with it were joined across
  // the gutter: their right parts are made a region of their own, and the page is looked at again,
  // each half of the list a column.
  if (!page.gutters.empty()) {
    bool split = false;
    std::vector<PDFObjectDomain*> regions;
    for (const SectionLine& l : lines)
      if (l.region != nullptr && (regions.empty() || regions.back() != l.region)) regions.push_back(l.region);
    for (PDFObjectDomain* S : regions) {
      const std::vector<PDFTextRun*> heads = CutRowsAtGutters(*S, page.gutters);
      if (heads.empty()) continue;
      std::unique_ptr<PDFObjectDomain> fresh(CreateSubDomain());
      if (fresh == nullptr || !AddChild(fresh.get())) continue;
      PDFObjectDomain* d = fresh.release();
      S->OrderChildrenByChains();
      for (int i = 0; i < S->GetChildCount(); ++i)
        if (std::find(heads.begin(), heads.end(), S->GetChild(i)) != heads.end()) S->MoveChainTo(i, d);
      S->Compact();
      S->FitQuadToChildren(false);
      d->SetParentLinks();
      d->SetPageFrame(S->GetRect(), pageWidth_, pageHeight_, zoom_);
      d->SortChildren();
      d->FitQuadToChildren(false);
      split = true;
    }
    if (split) {
      page = FindSectionLines(children_, pageLines, SectionsMemo());
    }
  }
  RegionSections found;
  found.gutters = page.gutters;
  const std::vector<int>& sections = page.sectionOfBox;
  std::unordered_map<const PDFObjectDomain*, int>& sectionOf = found.sectionOf;
  if (sections.empty()) return found;
  // The slots of each region's lines by section, in the region's order.
  std::unordered_map<PDFObjectDomain*, std::vector<std::pair<int, int>>> byRegion;  // (section, slot)
  std::vector<PDFObjectDomain*> regions;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].region == nullptr) continue;
    auto& list = byRegion[lines[k].region];
    if (list.empty()) regions.push_back(lines[k].region);
    for (size_t p = lines[k].from; p < lines[k].to; ++p) list.emplace_back(sections[k], slots[p]);
  }
  for (PDFObjectDomain* S : regions) {
    const auto& list = byRegion[S];
    const int first = list.front().first;
    sectionOf[S] = first;
    std::unordered_map<int, PDFObjectDomain*> made;
    const PDFRect rect = S->GetRect();
    for (const auto& [section, slot] : list) {
      if (section == first) continue;
      PDFObjectDomain*& d = made[section];
      if (d == nullptr) {
        std::unique_ptr<PDFObjectDomain> fresh(CreateSubDomain());
        if (fresh == nullptr) continue;
        if (!AddChild(fresh.get())) continue;
        d = fresh.release();
        sectionOf[d] = section;
        CountStatistic(document_, kStatSectionSplitDomains);
      }
      S->MoveChainTo(slot, d);
    }
    if (made.empty()) continue;
    S->Compact();
    S->FitQuadToChildren(false);
    for (auto& [section, d] : made) {
      d->SetParentLinks();
      d->SetPageFrame(rect, pageWidth_, pageHeight_, zoom_);
      d->SortChildren();
      d->FitQuadToChildren(false);
    }
  }
  return found;
}
