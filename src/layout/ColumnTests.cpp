// Whether the lines of a domain (or of two groups of objects) form one column: no two lines share a
// baseline or overlap vertically; and whether two groups are columns of running text.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <vector>

#include "CellEdges.h"
#include "ChainHeads.h"
#include "ChainSummary.h"
#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

namespace {

PDFTextRun* AsTextHead(PDFObject* o) {
  if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_TEXTRUN) return nullptr;
  auto* r = static_cast<PDFTextRun*>(o);
  return r->GetPrev() == nullptr ? r : nullptr;
}

// Whether lines of a group are set in cells like most of theirs (LinesSetInCells): the group is the
// rows of a table, however full its lines are.
bool LooksLikeTableRows(PDFObject* const* group, int count) {
  std::vector<PDFTextRun*> heads;
  heads.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    PDFTextRun* head = AsTextHead(group[i]);
    if (head != nullptr && !head->IsChainWhitespace()) heads.push_back(head);
  }
  // Lines with no cell gap have no cells (running text mostly): nothing is added.
  if (std::none_of(heads.begin(), heads.end(), HasCellGap)) return false;
  LineCells cells;
  for (PDFTextRun* head : heads) AddCellLine(head, cells);
  return !LinesSetInCells(cells).empty();
}

// A column narrower than this many of its letters' heights is narrow.
constexpr int64_t kNarrowColumnEms = 16;

// Whether the next line's first word would have stood at the end of a line that ends at `end`,
// in a column whose lines reach `right`: a line of running text breaks only before a word that
// does not fit.
bool NextWordWouldFit(int32_t end, PDFTextRun* next, int32_t right) {
  int word = 0;
  if (!next->SplitAtBreak(&word, nullptr) || word <= 0) return true;
  return int64_t{end} + next->spaceWidthTwips + word <= right;
}

// A group of lines is a column of running text when it holds at least three lines and at least
// half of them are full: four words or more (three in a narrow column), reaching to within a
// quarter of the group's width of its right edge; in a narrow column also two words or more set
// solid over the next and broken before a word that would not fit, short of the edge by more than
// the white between their own words (long words leave its lines ragged, well short of its edge; the
// pieces of justified lines cut at white that runs down through their stretched spaces end closer).
// Lines that merely continue other lines (labels before their values, the pieces of a line split at
// a wide gap) are short or few, and the rows of a table are set in cells.
bool HoldsRunningText(PDFObject* const* group, int count) {
  struct Line {
    int top;
    int bottom;
    int right;
    int words;  // counted when asked (-1 until then)
    PDFTextRun* head;
  };
  std::vector<Line> lines;
  std::vector<int32_t> sizes;
  int left = INT_MAX, right = INT_MIN;
  for (int i = 0; i < count; ++i) {
    PDFTextRun* head = AsTextHead(group[i]);
    if (head == nullptr || head->IsChainWhitespace()) continue;
    int l = 0, t = 0, r = 0, b = 0;
    head->GetChainBounds(&l, &t, &r, &b, false);
    left = std::min(left, l);
    right = std::max(right, r);
    lines.push_back(Line{t, b, r, -1, head});
    sizes.push_back(head->fontSizeTwips);
  }
  if (lines.size() < 3) return false;
  // A region's lines mostly stand in order down it already.
  auto byTop = [](const Line& a, const Line& b) { return a.top < b.top; };
  if (!std::is_sorted(lines.begin(), lines.end(), byTop)) std::stable_sort(lines.begin(), lines.end(), byTop);
  const int64_t reach = int64_t{right} - (int64_t{right} - left) / 4;
  // A narrow column's lines hold fewer words: there three make a full line.
  std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
  const int64_t size = sizes[sizes.size() / 2];
  const bool narrow = size > 0 && int64_t{right} - left < kNarrowColumnEms * size;
  const int words = narrow ? 3 : 4;
  // The next line of running text follows at its line height; the next row of a table stands
  // further off, by its cells' padding.
  auto followsSolid = [](const Line& l, const Line& next) {
    return 20 * (int64_t{next.top} - l.top) <= 27 * (int64_t{l.bottom} - l.top);
  };
  auto wordsOf = [](Line& l) {
    if (l.words < 0) l.words = CountLineWords(l.head);
    return l.words;
  };
  auto brokenShort = [&](Line& l, const Line& next) {
    return wordsOf(l) >= 2 && followsSolid(l, next) && int64_t{right} - l.right > WidestWordGap(l.head) &&
           !NextWordWouldFit(l.right, next.head, right);
  };
  // Counted until half the lines are full: the rest cannot change the answer.
  size_t full = 0;
  for (size_t k = 0; k < lines.size() && 2 * full < lines.size(); ++k)
    if ((lines[k].right >= reach && wordsOf(lines[k]) >= words) ||
        (narrow && k + 1 < lines.size() && brokenShort(lines[k], lines[k + 1])))
      ++full;
  return 2 * full >= lines.size() && !LooksLikeTableRows(group, count);
}

}  // namespace

bool SummarizeLines(PDFObject* const* objects, int count, std::vector<ChainSummary>* out) {
  out->clear();
  for (int i = 0; i < count; ++i) {
    PDFTextRun* head = AsTextHead(objects[i]);
    if (head == nullptr) continue;
    if (head->IsOversized() || head->orientation != 0 || head->font == nullptr) return false;
    out->push_back(SummarizeChain(head, false, nullptr));
  }
  return true;
}

bool PDFObjectDomain::IsSingleColumn() { return IsSingleColumnList(children_.data(), GetChildCount(), nullptr, false); }

bool PDFObjectDomain::IsSingleColumnList(PDFObject* const* objects, int count, int* outIndex, bool requireText) {
  if (outIndex != nullptr) *outIndex = 0;
  std::vector<ChainSummary> chains;
  std::vector<int> indices;
  for (int i = 0; i < count; ++i) {
    PDFTextRun* head = AsTextHead(objects[i]);
    if (head == nullptr) continue;
    if (head->IsOversized() || head->orientation != 0 || head->font == nullptr) return false;
    if (requireText && head->GetNext() == nullptr && head->text.empty()) continue;
    chains.push_back(SummarizeChain(head, false, nullptr));
    indices.push_back(i);
  }
  const int broken = FindBreakingLine(chains, nullptr, true, false, outIndex == nullptr);
  if (outIndex != nullptr) {
    // The line the pairwise scan stopped at: the breaking one, or the last one it began from.
    if (broken >= 0) *outIndex = indices[static_cast<size_t>(broken)];
    else if (chains.size() >= 2) *outIndex = indices[chains.size() - 2];
  }
  return broken < 0;
}

SideBySideGroup DescribeSideBySideGroup(PDFObject* const* group, int count, DocumentContext* document,
                                        bool runningText) {
  SideBySideGroup g;
  g.empty = count <= 0;
  g.runningText = runningText && HoldsRunningText(group, count);
  for (int i = 0; i < count; ++i) {
    PDFTextRun* head = AsTextHead(group[i]);
    if (head == nullptr) continue;
    ChainSummary s = SummarizeChain(head, true, document);
    if (head->IsOversized() || head->orientation != 0 || !s.measurable) {
      g.measurable = false;
      g.chains.clear();
      return g;
    }
    g.chains.push_back(s);
  }
  return g;
}

bool CanJoinSideBySideGroups(const SideBySideGroup& a, const SideBySideGroup& b) {
  // Two columns of running text set on one baseline grid are columns, not pieces of the same lines.
  return !(a.runningText && b.runningText) && LinesJoinSideBySide(a, b);
}

bool LinesJoinSideBySide(const SideBySideGroup& a, const SideBySideGroup& b) {
  if (a.empty || b.empty) return false;
  if (!a.measurable || !b.measurable) return false;
  std::vector<ChainSummary> chains(a.chains);
  chains.insert(chains.end(), b.chains.begin(), b.chains.end());
  std::vector<int> groups(a.chains.size(), 0);
  groups.resize(chains.size(), 1);
  return FindBreakingLine(chains, &groups, false, true, true) < 0;
}

bool PDFObjectDomain::CanJoinSideBySide(PDFObject* const* groupA, int countA, PDFObject* const* groupB, int countB) {
  return CanJoinSideBySideGroups(DescribeSideBySideGroup(groupA, countA, document_),
                                 DescribeSideBySideGroup(groupB, countB, document_));
}

bool PDFObjectDomain::IsTurnedColumn() {
  struct Across {
    int32_t left, right;
  };
  std::vector<Across> lines;
  int orientation = -1;
  for (PDFObject* o : children_) {
    PDFTextRun* head = AsTextHead(o);
    if (head == nullptr) continue;
    PDFTextRun* turned = AsTurnedLineHead(head);
    if (turned == nullptr || (orientation >= 0 && turned->orientation != orientation)) return false;
    orientation = turned->orientation;
    int32_t l = 0, t = 0, r = 0, b = 0;
    turned->GetChainBounds(&l, &t, &r, &b, false);
    // Lines of one turned column stand beside each other across the page; two that share most of
    // their width are pieces of one line.
    for (const Across& other : lines) {
      const int64_t shared = int64_t{std::min(r, other.right)} - std::max(l, other.left);
      if (2 * shared > std::min<int64_t>(int64_t{r} - l, int64_t{other.right} - other.left)) return false;
    }
    lines.push_back(Across{l, r});
  }
  return !lines.empty();
}

bool PDFObjectDomain::IsSingleChain() {
  PDFTextRun* only = nullptr;
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted() || o->GetPrev() != nullptr) continue;
    if (o->GetType() != PDFOBJ_TEXTRUN || only != nullptr) return false;
    only = static_cast<PDFTextRun*>(o);
  }
  if (only == nullptr || only->orientation != 0 || only->IsOversized()) return false;
  int extra = 0, negative = 0;
  return only->MeasureChainText(&extra, &negative, document_, nullptr) >= 0;
}

bool PDFObjectDomain::IsRunningTextColumn() { return HoldsRunningText(children_.data(), GetChildCount()); }

namespace {

// Whether a line's words stand further apart than its type's size somewhere: cells of a table row,
// not a line of running words.
bool HoldsWideGap(PDFTextRun* head, int64_t size) {
  const PDFObject* previous = nullptr;
  for (PDFObject* o = head; o != nullptr; o = o->GetNext()) {
    if (o->GetType() != PDFOBJ_TEXTRUN) continue;
    const std::u16string& text = static_cast<PDFTextRun*>(o)->text;
    if (text.find_first_not_of(u' ') == std::u16string::npos) continue;
    if (previous != nullptr && int64_t{o->GetBounds().left} - previous->GetBounds().right > size) return true;
    previous = o;
  }
  return false;
}

// Whether lines end flush right while their left edges are ragged by more than their type's size,
// every one holding a letter and none parted like a table's row: a block set flush right, not a
// column of figures or the far cells of a table.
bool FlushRightWords(const std::vector<ChainSummary>& lines) {
  int64_t minRight = INT64_MAX, maxRight = INT64_MIN, minLeft = INT64_MAX, maxLeft = INT64_MIN, size = 0;
  for (const ChainSummary& c : lines) {
    int l = 0, t = 0, r = 0, b = 0;
    c.head->GetChainBounds(&l, &t, &r, &b, false);
    minRight = std::min<int64_t>(minRight, r);
    maxRight = std::max<int64_t>(maxRight, r);
    minLeft = std::min<int64_t>(minLeft, l);
    maxLeft = std::max<int64_t>(maxLeft, l);
    size = std::max<int64_t>(size, c.largestSize);
    if (!HoldsLetter(c.head) || HoldsWideGap(c.head, c.largestSize)) return false;
  }
  // Ends within a tenth of the type's size: a right tab or alignment sets them to the twip.
  return 10 * (maxRight - minRight) <= size && maxLeft - minLeft > size;
}

// Whether a block of lines is a form's field: a label over its value, every line set flush left
// (within a fifth of the type's size) and the label set in another face or size than the value
// under it (a tenth apart). The lines of a table's cell that wraps keep one type, and the pieces
// of a stacked fraction stand centred over each other, not flush left.
bool LabelOverValue(std::vector<ChainSummary> lines) {
  if (lines.size() < 2) return false;
  std::sort(lines.begin(), lines.end(), [](const ChainSummary& a, const ChainSummary& b) { return a.top < b.top; });
  int64_t size = 0, minLeft = INT64_MAX, maxLeft = INT64_MIN;
  for (const ChainSummary& c : lines) {
    size = std::max<int64_t>(size, c.largestSize);
    minLeft = std::min<int64_t>(minLeft, c.left);
    maxLeft = std::max<int64_t>(maxLeft, c.left);
  }
  if (size <= 0 || 5 * (maxLeft - minLeft) > size) return false;
  const ChainSummary &label = lines[0], &value = lines[1];
  if (label.baseline >= value.baseline) return false;
  const int64_t a = label.largestSize, b = value.largestSize;
  return label.head->font != value.head->font || 10 * std::abs(a - b) >= std::max(a, b);
}

}  // namespace

ApartBlock DescribeApartBlock(PDFObject* const* children, int count) {
  ApartBlock block;
  for (int i = 0; i < count; ++i) {
    PDFObject* o = children[i];
    if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_TEXTRUN) continue;
    block.firstDrawn = std::min<int64_t>(block.firstDrawn, o->GetOrderNumber());
    block.lastDrawn = std::max<int64_t>(block.lastDrawn, o->GetOrderNumber());
  }
  std::vector<ChainSummary> lines;
  block.horizontal = SummarizeLines(children, count, &lines);
  if (!block.horizontal) return block;
  block.lines = lines.size();
  block.labelOverValue = LabelOverValue(lines);
  // Asked only of blocks of three lines or more.
  block.flushRight = lines.size() >= 3 && FlushRightWords(lines);
  return block;
}

bool BlocksStandApart(const PDFRect& a, const ApartBlock& x, const PDFRect& b, const ApartBlock& y) {
  if (!StandSideBySide(a, b)) return false;
  const bool drawnApart = x.firstDrawn <= x.lastDrawn && y.firstDrawn <= y.lastDrawn &&
                          (x.lastDrawn < y.firstDrawn || y.lastDrawn < x.firstDrawn);
  const bool far = WhiteWiderThanBlocks(a, b);
  if ((!far && !drawnApart) || !x.horizontal || !y.horizontal) return false;
  // A form's fields, each a label over its value and drawn one wholly after the other, read field
  // by field: a table's rows are drawn across its cells.
  if (drawnApart && x.labelOverValue && y.labelOverValue) return true;
  if (!far || x.lines < 3 || y.lines < 3) return false;
  return a.left < b.left ? y.flushRight : x.flushRight;
}

bool PDFObjectDomain::StandsApartFrom(PDFObjectDomain* other) {
  const PDFRect a = GetRect(), b = other->GetRect();
  if (!StandSideBySide(a, b)) return false;
  return BlocksStandApart(a, DescribeApartBlock(children_.data(), GetChildCount()), b,
                          DescribeApartBlock(other->children_.data(), other->GetChildCount()));
}

std::vector<ColumnGutter> PDFObjectDomain::GuttersBetweenBlocksApart() {
  std::vector<PDFObjectDomain*> blocks;
  for (PDFObject* o : children_)
    if (IsLiveOfType(o, PDFOBJ_DOMAIN) && !static_cast<PDFObjectDomain*>(o)->HasFrame())
      blocks.push_back(static_cast<PDFObjectDomain*>(o));
  // Each block is described once, when first it stands beside another.
  std::vector<std::optional<ApartBlock>> described(blocks.size());
  auto describe = [&](size_t i) -> const ApartBlock& {
    if (!described[i]) described[i] = DescribeApartBlock(blocks[i]->children_.data(), blocks[i]->GetChildCount());
    return *described[i];
  };
  std::vector<ColumnGutter> gutters;
  for (size_t i = 0; i < blocks.size(); ++i)
    for (size_t j = 0; j < blocks.size(); ++j) {
      const PDFRect a = blocks[i]->GetRect(), b = blocks[j]->GetRect();
      if (a.right < b.left && StandSideBySide(a, b) && BlocksStandApart(a, describe(i), b, describe(j)))
        gutters.push_back({a.right, b.left, std::min(a.top, b.top), std::max(a.bottom, b.bottom), true});
    }
  return gutters;
}

bool PDFObjectDomain::HasTextColumnsSideBySide() {
  std::vector<PDFObjectDomain*> columns;
  for (PDFObject* o : children_) {
    if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    auto* d = static_cast<PDFObjectDomain*>(o);
    if (d->IsRunningTextColumn()) columns.push_back(d);
  }
  for (size_t i = 0; i < columns.size(); ++i)
    for (size_t j = i + 1; j < columns.size(); ++j)
      if (StandSideBySide(columns[i]->GetRect(), columns[j]->GetRect())) return true;
  return false;
}
