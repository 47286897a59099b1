// The orders of a domain's children: by kind and position for reading, by drawing order, and by
// chains (each chain's objects right after its head).
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <unordered_set>

#include "BlockReadingOrder.h"
#include "ChainHeads.h"
#include "ChainWalk.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "MarginNotes.h"
#include "PDFObjectDomain.h"
#include "PDFTable.h"
#include "PDFTextRun.h"
#include "PresortedSort.h"

namespace {

// Every child gets one key, compared as a whole: the order is then a strict weak order whatever
// mix of objects the domain holds, and the slot index breaks ties. The parts are packed into three
// words (small fields, then the position down and across, then order number and slot).
using SortKey = std::array<uint64_t, 3>;

uint64_t Biased(int64_t v) { return static_cast<uint64_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX) + 0x80000000LL); }
uint64_t Pair(int64_t high, int64_t low) { return Biased(high) << 32 | Biased(low); }

// A line's position: its descriptor's top and left when it has one, else its baseline and origin.
// Comparing one value per run keeps the order transitive when only some lines have descriptors.
uint64_t TextRunPosition(PDFTextRun* r) {
  if (const FLOWING_LINE_DESC* d = r->GetLineDesc()) return Pair(d->top, d->left);
  return Pair(r->origin.y, r->origin.x);
}

// Blocks may overlap by a hair and still stand one under the other.
constexpr int32_t kSectionSlack = 40;

// Two boxes level with each other: they share more of their height than a hair.
bool Level(const PDFRect& a, const PDFRect& b) { return OverlapDown(a, b, 40); }

// The block a line of turned text is read just before, or null: the table whose frame holds it
// (words heading its columns, read before its rows), else the nearest text region level with it,
// the highest of equals (a side heading before the text it stands beside; the region was cut where
// that paragraph begins).
const PDFRect* BlockAfterTurnedLine(const PDFRect& line, const std::vector<PDFObject*>& children,
                                    const std::vector<size_t>& blocks, const std::vector<PDFRect>& boxes,
                                    size_t count) {
  for (size_t k = 0; k < count; ++k) {
    const PDFRect& t = boxes[k];
    if (children[blocks[k]]->GetType() == PDFOBJ_TABLE && line.left >= t.left && line.right <= t.right &&
        line.top >= t.top && line.bottom <= t.bottom)
      return &t;
  }
  const PDFRect* found = nullptr;
  int64_t nearest = INT64_MAX;
  for (size_t k = 0; k < count; ++k) {
    const PDFRect& t = boxes[k];
    if (children[blocks[k]]->GetType() != PDFOBJ_DOMAIN || !Level(line, t)) continue;
    const int64_t apart = std::max<int64_t>({0, int64_t{t.left} - line.right, int64_t{line.left} - t.right});
    if (found == nullptr || apart < nearest || (apart == nearest && t.top < found->top)) {
      nearest = apart;
      found = &t;
    }
  }
  return found;
}

// Text read after the columns beside it (a heading over what follows them, a footnote) opens a
// section within its own: it and every block of that section from its top down are read after the
// rest. sections (empty: one section) are refined so; left as they are when no such text stands.
void SplitSectionsAfterColumns(const std::vector<PDFObject*>& children, const std::vector<size_t>& blocks,
                               const std::vector<PDFRect>& boxes, size_t count, const std::vector<size_t>& turnedBlock,
                               std::vector<int>& sections) {
  std::vector<size_t> marks;
  for (size_t k = 0; k < count; ++k) {
    PDFObject* o = children[blocks[k]];
    if (o->GetType() == PDFOBJ_DOMAIN && static_cast<PDFObjectDomain*>(o)->IsAfterColumns()) marks.push_back(k);
  }
  if (marks.empty()) return;
  if (sections.empty()) sections.assign(boxes.size(), 0);
  const int step = static_cast<int>(marks.size()) + 1;
  std::vector<int> refined(boxes.size(), 0);
  for (size_t k = 0; k < count; ++k) {
    refined[k] = sections[k] * step;
    for (size_t m : marks)
      if (sections[m] == sections[k] && boxes[k].top >= boxes[m].top - kSectionSlack) ++refined[k];
  }
  for (size_t k = count; k < boxes.size(); ++k)
    refined[k] = turnedBlock[k - count] != SIZE_MAX ? refined[turnedBlock[k - count]] : sections[k] * step;
  sections.swap(refined);
}

uint64_t Orientation(PDFTextRun* r) { return static_cast<uint64_t>(std::clamp(r->orientation, 0, 15)); }

// Where blocks are read in the order they are written (plain text, books, HTML), domains and tables
// stand in the order a reader meets them (rank >= 0): a table between two paragraphs is read between
// them, a column after the one to its left. Elsewhere (rank < 0) the flowing domain leads.
SortKey ReadingKey(PDFObject* o, PDF_OBJECT_TYPE type, int index, int rank) {
  uint64_t small = o->IsRaised() ? 1u << 12 : 0, position = 0;
  if (type == PDFOBJ_TEXTRUN && !static_cast<PDFTextRun*>(o)->IsOversized()) {
    auto* r = static_cast<PDFTextRun*>(o);
    small |= 2u << 8 | Orientation(r);
    position = TextRunPosition(r);
  } else if (rank >= 0 && !IsDomainType(type)) {
    small |= 1u << 8;  // a line of turned text, read where it stands among the blocks
    position = static_cast<uint64_t>(rank);
  } else if (IsDomainType(type)) {
    small |= 1u << 8;
    if (rank >= 0)
      position = static_cast<uint64_t>(rank);
    else
      small |= static_cast<PDFObjectDomain*>(o)->IsFlowing() ? 0 : 1u << 4;
  }
  return {small, position, Pair(o->GetOrderNumber(), index)};
}


SortKey SheetKey(PDFObject* o, PDF_OBJECT_TYPE type, int index) {
  uint64_t small = 1u << 8, position = 0;
  switch (type) {
    case PDFOBJ_TABLE: {
      int x = INT32_MAX, y = INT32_MAX;
      if (!static_cast<PDFTable*>(o)->GetGridOrigin(&x, &y)) x = y = INT32_MAX;
      small = 0;
      position = Pair(y, x);
      break;
    }
    case PDFOBJ_DOMAIN:
      small = 2u << 8 | (static_cast<PDFObjectDomain*>(o)->IsFlowing() ? 0 : 1u << 4);
      break;
    case PDFOBJ_TEXTRUN: {
      auto* r = static_cast<PDFTextRun*>(o);
      small = 3u << 8 | Orientation(r);
      position = TextRunPosition(r);
      break;
    }
    default:
      break;
  }
  return {small, position, Pair(o->GetOrderNumber(), index)};
}

}  // namespace

void PDFObjectDomain::SortChildren() {
  for (PDFObject* o : children_)
    if (o != nullptr && !o->IsDeleted() && IsDomainType(o->GetType())) static_cast<PDFObjectDomain*>(o)->SortChildren();
  Compact();
  const PDFDocumentOutputType type = GetOutputType();
  const bool sheet = type == PDFOUT_XLS;
  const bool byReading = BlocksInReadingOrder();
  std::vector<std::pair<SortKey, PDFObject*>> keyed;
  try {
    std::vector<size_t> blocks;
    std::vector<PDFRect> boxes;
    size_t firstLine = 0;
    std::vector<size_t> turnedBlock;  // the block each turned line is ranked with, or none
    std::vector<size_t> noteBlock;    // the block each margin note is ranked with, or none
    // Compact left no empty slot. The slots of blocks and of oversized runs (turned lines among
    // them) are noted on the way, for the passes over those alone.
    std::vector<PDF_OBJECT_TYPE> types(children_.size());
    std::vector<size_t> blockSlots, oversizedSlots;
    for (size_t i = 0; i < children_.size(); ++i) {
      types[i] = children_[i]->GetType();
      if (IsDomainType(types[i])) blockSlots.push_back(i);
      else if (types[i] == PDFOBJ_TEXTRUN && static_cast<PDFTextRun*>(children_[i])->IsOversized()) oversizedSlots.push_back(i);
    }
    if (byReading) {
      // Flowing domains are listed first: where nothing tells two blocks apart, they lead.
      for (bool flowing : {true, false}) {
        for (size_t i : blockSlots) {
          PDFObject* o = children_[i];
          if ((types[i] == PDFOBJ_DOMAIN && static_cast<PDFObjectDomain*>(o)->IsFlowing()) != flowing) continue;
          PDFRect box{};
          GetBlockBox(o, &box);
          blocks.push_back(i);
          boxes.push_back(box);
        }
      }
      firstLine = boxes.size();
      // A note in the margin is ranked as a strip along the top (or foot) edge of the block it is
      // read with, where nothing can part them.
      std::vector<bool> text(firstLine);
      std::vector<PDFRect> measures(firstLine);
      for (size_t k = 0; k < firstLine; ++k) {
        text[k] = types[blocks[k]] == PDFOBJ_DOMAIN && !static_cast<PDFObjectDomain*>(children_[blocks[k]])->HasFrame();
        measures[k] = TextMeasureOf(children_[blocks[k]], boxes[k]);
      }
      const std::vector<bool> notes = FindMarginNotes(boxes, text, measures);
      const std::vector<PDFRect> placed = boxes;
      noteBlock.assign(firstLine, SIZE_MAX);
      for (size_t k = 0; k < firstLine; ++k) {
        bool after = false;
        const int with = notes[k] ? BlockBesideMarginNote(placed, notes, k, &after) : -1;
        if (with < 0) continue;
        const PDFRect& b = placed[static_cast<size_t>(with)];
        boxes[k] = after ? PDFRect{b.left, b.bottom, b.right, b.bottom + 1} : PDFRect{b.left, b.top - 1, b.right, b.top};
        noteBlock[k] = static_cast<size_t>(with);
      }
      for (size_t i : oversizedSlots) {
        PDFTextRun* head = AsTurnedLineHead(children_[i]);
        if (head == nullptr) continue;
        PDFRect box{};
        head->GetChainBounds(&box.left, &box.top, &box.right, &box.bottom, false);
        turnedBlock.push_back(SIZE_MAX);
        // Ranked as a strip along that block's top edge, where nothing can part them.
        if (const PDFRect* next = BlockAfterTurnedLine(box, children_, blocks, boxes, firstLine)) {
          turnedBlock.back() = static_cast<size_t>(next - boxes.data());
          box = PDFRect{next->left, next->top - 1, next->right, next->top};
        }
        blocks.push_back(i);
        boxes.push_back(box);
      }
    }
    std::vector<int> ranks(children_.size(), -1);
    // Sections set in columns one above the other are read one after the other.
    std::vector<int> sections;
    // Without a block or a turned line (a region of runs alone) there is nothing to rank.
    if (byReading && !boxes.empty()) {
      const std::unordered_map<const PDFObject*, int> sectionOf = SectionsOfBlocks();
      if (!sectionOf.empty()) {
        sections.resize(boxes.size(), 0);
        for (size_t k = 0; k < firstLine; ++k) {
          const auto it = sectionOf.find(children_[blocks[k]]);
          if (it != sectionOf.end()) sections[k] = it->second;
        }
        for (size_t k = 0; k < firstLine; ++k)
          if (noteBlock[k] != SIZE_MAX) sections[k] = sections[noteBlock[k]];
        for (size_t k = firstLine; k < boxes.size(); ++k)
          if (turnedBlock[k - firstLine] != SIZE_MAX) sections[k] = sections[turnedBlock[k - firstLine]];
      }
      SplitSectionsAfterColumns(children_, blocks, boxes, firstLine, turnedBlock, sections);
    }
    // The order the page drew its blocks in settles what their boxes leave open.
    std::vector<DrawnSpan> drawn;
    if (byReading && boxes.size() >= 4) {
      drawn.reserve(boxes.size());
      for (size_t k = 0; k < boxes.size(); ++k) drawn.push_back(k < firstLine ? DrawnSpanOf(children_[blocks[k]]) : DrawnSpan{});
    }
    const std::vector<int> blockRanks =
        BlockReadingRanks(boxes, sections.empty() ? nullptr : &sections, drawn.empty() ? nullptr : &drawn);
    for (size_t k = 0; k < blocks.size(); ++k) ranks[blocks[k]] = blockRanks[k];
    keyed.reserve(children_.size());
    for (size_t i = 0; i < children_.size(); ++i) {
      PDFObject* o = children_[i];
      keyed.emplace_back(sheet ? SheetKey(o, types[i], static_cast<int>(i)) : ReadingKey(o, types[i], static_cast<int>(i), ranks[i]),
                         o);
    }
  } catch (const std::exception&) {
    return;
  }
  auto before = [](const auto& a, const auto& b) {
    const SortKey& x = a.first;
    const SortKey& y = b.first;
    if (x[0] != y[0]) return x[0] < y[0];
    if (x[1] != y[1]) return x[1] < y[1];
    return x[2] < y[2];
  };
  if (!SortIfPresorted(keyed, before)) std::sort(keyed.begin(), keyed.end(), before);
  for (size_t i = 0; i < keyed.size(); ++i) children_[i] = keyed[i].second;
  OrderCompactChildrenByChains();
}

void PDFObjectDomain::SortByOrderNumber() {
  Compact();
  auto earlier = [](PDFObject* a, PDFObject* b) { return a->GetOrderNumber() < b->GetOrderNumber(); };
  if (!SortIfPresorted(children_, earlier)) std::stable_sort(children_.begin(), children_.end(), earlier);
  OrderCompactChildrenByChains();
}

// Whether the children already stand as OrderChainsByParents would place them, each sound chain's
// objects right after its head: most domains are asked again after nothing moved, and a look along
// them costs less than building the order anew.
bool PDFObjectDomain::ChainsStandInOrder() const {
  const size_t n = children_.size();
  size_t i = 0;
  while (i < n) {
    PDFObject* last = children_[i];
    if (last->GetParent() != this || last->GetPrev() != nullptr) return false;
    for (PDFObject* o = last->GetNext(); o != nullptr; o = o->GetNext()) {
      if (++i == n || children_[i] != o || o->GetParent() != this || o->GetPrev() != last) return false;
      last = o;
    }
    ++i;
  }
  return true;
}

// The usual case, sound chains that stay in the domain, without hashing: every child names this
// domain as its parent, so the parent tells members apart, and every object must be reached from
// the previous object it names. Anything else (a child naming another parent, a chain that leaves
// the domain, links that do not agree, a circle, a count that does not add up) returns false.
bool PDFObjectDomain::OrderChainsByParents() {
  if (ChainsStandInOrder()) return true;
  for (PDFObject* o : children_)
    if (o->GetParent() != this) return false;
  auto isMember = [this](PDFObject* o) { return o->GetParent() == this; };
  std::vector<PDFObject*> ordered;
  ordered.reserve(children_.size());
  for (PDFObject* head : children_) {
    PDFObject* prev = head->GetPrev();
    if (prev != nullptr) {
      if (isMember(prev)) continue;
      return false;
    }
    PDFObject* last = nullptr;
    PDFObject* o = head;
    for (; o != nullptr && isMember(o); o = o->GetNext()) {
      if (ordered.size() == children_.size() || (last != nullptr && o->GetPrev() != last)) return false;
      ordered.push_back(o);
      last = o;
    }
    if (o != nullptr) return false;
  }
  if (ordered.size() != children_.size()) return false;
  children_.swap(ordered);
  return true;
}

// Each chain's objects follow its head. Links are followed only through this domain's own
// children and each child is placed once: a child whose previous object lies elsewhere starts a
// chain of its own, and children that no walk reaches (a damaged, circular chain) keep their
// order at the end. Either case is counted.
void PDFObjectDomain::OrderChildrenByChains() {
  Compact();
  OrderCompactChildrenByChains();
}

void PDFObjectDomain::OrderCompactChildrenByChains() {
  try {
    if (OrderChainsByParents()) return;
  } catch (const std::exception&) {
    return;
  }
  std::vector<PDFObject*> ordered;
  std::unordered_set<PDFObject*> members;
  std::unordered_set<PDFObject*> placed;
  try {
    ordered.reserve(children_.size());
    members.reserve(children_.size());
    placed.reserve(children_.size());
    members.insert(children_.begin(), children_.end());
    bool strayed = false;
    for (PDFObject* head : children_) {
      PDFObject* prev = head->GetPrev();
      if (prev != nullptr) {
        if (members.count(prev) != 0) continue;
        strayed = true;
      }
      for (PDFObject* o = head; o != nullptr; o = o->GetNext()) {
        if (members.count(o) == 0) {
          strayed = true;
          break;
        }
        if (!placed.insert(o).second) break;
        ordered.push_back(o);
      }
    }
    for (PDFObject* o : children_)
      if (placed.count(o) == 0) {
        ordered.push_back(o);
        strayed = true;
      }
    if (strayed) CountStatistic(document_, kStatChainsReordered);
  } catch (const std::exception&) {
    return;
  }
  children_.swap(ordered);
}
