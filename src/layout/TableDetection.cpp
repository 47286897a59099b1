// Tables and text boxes among a domain's rule pieces: framed pictures first, then tables drawn the
// way a word processor draws them, then tables of the ruled-table detector, then framed text.
#include <climits>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "ChildBoxIndex.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "ObjectMoveOptions.h"
#include "PDFShape.h"
#include "PDFTable.h"
#include "TableFrameOverdraw.h"
#include "TableStatistics.h"

namespace {

using FrameKey = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>;

FrameKey KeyOf(const tHVLine& p) { return {p.x, p.y, p.width, p.height, p.order}; }

}  // namespace

bool PDFObjectDomain::DetectTablesAndTextBoxes() {
  SortByOrderNumber();
  int found = DetectMWordTextBoxes(true);
  found += DetectMWordTables();
  found += CollectHVLinesFromPathsForNewTable();
  found += DetectMWordTextBoxes(false);
  return found > 0;
}

namespace {

// Each success changes the domain, so the list is built again and searched again, from its last
// piece backwards, until a pass finds nothing. The passes are capped by the piece count of the
// first.
template <class TryPiece>
int RunDetectionPasses(PDFObjectDomain& domain, bool thinOnly, const char* label, TryPiece tryPiece) {
  int count = 0;
  int cap = -1;
  for (int pass = 0;; ++pass) {
    tHVLineList list;
    domain.BuildHVLines(list, thinOnly, false, true);
    domain.TraceStage(label, list.first);
    if (list.first == nullptr) break;
    if (cap < 0) cap = list.Count() + 1;
    if (pass >= cap) {
      CountStatistic(domain.GetDocument(), kStatLoopCapped);
      break;
    }
    bool built = false;
    for (tHVLine* p = list.last; p != nullptr && !built; p = p->prev)
      if (!p->deleted && tryPiece(p)) built = true;
    count += built;
    PDFObjectDomain::FreeHVLines(list);
    domain.RemoveEmptyPaths();
    domain.Compact();
    domain.SortByOrderNumber();
    if (!built) break;
  }
  return count;
}

}  // namespace

// A frame the builder took once is not offered again: a framed picture keeps its frame pieces,
// which would otherwise be taken on every pass.
int PDFObjectDomain::DetectMWordTextBoxes(bool picturesOnly) {
  std::set<FrameKey> taken;
  return RunDetectionPasses(*this, false, "DetectMWordTextBoxes()", [&](tHVLine* p) {
    const FrameKey key = KeyOf(*p);
    if (taken.count(key) != 0 || !BuildTextBox(p, picturesOnly)) return false;
    taken.insert(key);
    return true;
  });
}

// A table starts at a corner pair.
int PDFObjectDomain::DetectMWordTables() {
  return RunDetectionPasses(*this, true, "DetectMWordTables()", [&](tHVLine* p) {
    tHVLine* cursor = p;
    return ClassifyNextRect(cursor) == 1 && BuildTableFromRects(p);
  });
}

namespace {

// The shapes that drew the pieces marked ownerExcluded from first on: they must not move into the
// table, which draws its own borders. Only children of the domain that meet the table's bounds are
// listed (the move takes no other object anyway): on a page of many tables every other table's rules
// are excluded too, and each object the move looks at is looked up in this list. A piece's owner may
// already be gone (a spreadsheet table destroys what lies outside its cells), so owners are only
// compared, never read, until found among the children.
std::vector<PDFObject*> ExcludedOwners(const PDFObjectDomain& domain, tHVLine* first, const PDFRect& bounds) {
  std::unordered_set<const PDFObject*> owners;
  for (tHVLine* p = first; p != nullptr; p = p->next) {
    if (!p->ownerExcluded) continue;
    for (PDFPathSegment* s : p->sources)
      if (s != nullptr && s->owner != nullptr) owners.insert(s->owner);
  }
  std::vector<PDFObject*> excluded;
  if (owners.empty()) return excluded;
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* child = domain.GetChild(i);
    if (child != nullptr && owners.count(child) != 0 && RectsIntersect(MoveBox(child), bounds))
      excluded.push_back(child);
  }
  return excluded;
}

// An object and, for a domain, everything inside it.
void CollectObjects(PDFObject* o, std::unordered_set<const PDFObject*>* out) {
  out->insert(o);
  if (auto* domain = dynamic_cast<PDFObjectDomain*>(o))
    for (int i = 0; i < domain->GetChildCount(); ++i)
      if (PDFObject* child = domain->GetChild(i)) CollectObjects(child, out);
}

// The children of domain (those marked deleted only, if asked) are about to be destroyed: pieces
// they drew forget their sources, so that no later table of the same list reaches into freed paths.
void ForgetSourcesOfChildren(tHVLine* first, PDFObjectDomain* domain, bool deletedOnly) {
  std::unordered_set<const PDFObject*> dying;
  for (int i = 0; i < domain->GetChildCount(); ++i) {
    PDFObject* child = domain->GetChild(i);
    if (child != nullptr && (!deletedOnly || child->IsDeleted())) CollectObjects(child, &dying);
  }
  if (dying.empty()) return;
  for (tHVLine* p = first; p != nullptr; p = p->next) {
    for (PDFPathSegment* s : p->sources) {
      if (s != nullptr && dying.count(s->owner) != 0) {
        p->sources.clear();
        break;
      }
    }
  }
}

// The bounds of the cells of the first row.
PDFRect FirstRowBounds(const PDFTable& table) {
  PDFRect all = EmptyExtent();
  for (int i = 0; i < table.GetCellCount(); ++i) {
    const CTableCell* cell = table.GetCellAt(i);
    PDFRect r;
    if (cell != nullptr && cell->GetRow() == 0 && cell->GetBorderBounds(&r)) ExtendRect(all, r);
  }
  return all;
}

void DiscardTable(PDFTable* table, PDFObjectDomain* domain) {
  table->MoveChildrenTo(domain, -1);
  delete table;
}

}  // namespace

bool PDFObjectDomain::InstallTable(PDFTable* table, tHVLine* first, bool fromRuled) {
  std::unique_ptr<PDFTable> owned(table);
  if (table == nullptr) return false;
  PDFRect bounds;
  if (!table->GetCellsBounds(&bounds.left, &bounds.top, &bounds.right, &bounds.bottom) || !table->CheckSpans()) {
    CountStatistic(document_, kStatTableNoBounds);
    return false;
  }
  table->SetDocument(document_);
  table->SetRootDomain(root_);

  std::vector<PDFObject*> excluded;
  try {
    excluded = ExcludedOwners(*this, first, bounds);
  } catch (const std::exception&) {
    return false;
  }
  // A line that runs in from beyond the frame is no cell's: the frame was drawn over it.
  std::unordered_set<const PDFObject*> across, overflowing;
  try {
    across = LinesAcrossBorder(*this, bounds, &overflowing);
    // The first row's frame stretched up over them starts under them.
    const int32_t top = TopUnderOverdrawnBlocks(*this, FirstRowBounds(*table), across);
    if (top != INT32_MIN && table->LowerFirstRowTop(top))
      table->GetCellsBounds(&bounds.left, &bounds.top, &bounds.right, &bounds.bottom);
  } catch (const std::exception&) {
    return false;
  }
  ObjectMoveOptions gather;
  gather.keptText = &across;
  gather.carriedText = &overflowing;
  gather.excluded = excluded.data();
  gather.excludedCount = static_cast<int32_t>(excluded.size());
  gather.orderLimit = -1;
  MoveObjectsInRect(table, bounds, gather);
  Compact();

  std::unique_ptr<PDFTable> analysed(static_cast<PDFTable*>(table->Clone()));
  if (analysed == nullptr) {
    CountStatistic(document_, kStatTableCloneFailed);
    owned.release();
    DiscardTable(table, this);
    return false;
  }
  bool rejected = false;
  if (fromRuled && analysed->CountTextCharacters() < 6) {
    CountStatistic(document_, kStatTableTooLittleText);
    rejected = true;
  } else {
    analysed->DistributeObjectsToCells();
    analysed->AnalyseCells(joinShapes_);
    analysed->BuildCellParagraphs();
    if (analysed->CountOversizedRuns() > 0) CountStatistic(document_, kStatTableOversizedRuns);
    if (analysed->CountFramedSubDomains() > 0 || analysed->CountTables() > 0) {
      CountStatistic(document_, kStatTableHoldsFrameOrTable);
      rejected = true;
    }
  }
  if (rejected || !analysed->IsUniformGrid()) {
    if (!rejected) CountStatistic(document_, kStatTableNotUniform);
    owned.release();
    DiscardTable(table, this);
    return false;
  }

  if (!ReserveChildren(GetChildCount() + 1)) {
    owned.release();
    DiscardTable(table, this);
    return false;
  }
  // The clone holds copies of everything the table gathered.
  ForgetSourcesOfChildren(first, table, false);
  owned.reset();
  int32_t order = INT32_MAX;
  for (tHVLine* p = first; p != nullptr; p = p->next) {
    // Pieces an earlier table of the same list took are gone already.
    if (!p->consumed || p->deleted) continue;
    BlankHVLineSources(p);
    p->sources.clear();
    p->deleted = true;
    order = std::min(order, p->order);
  }
  ObjectMoveOptions rest;
  rest.orderLimit = -1;
  rest.keptText = &across;
  rest.carriedText = &overflowing;
  MoveObjectsInRect(analysed.get(), bounds, rest);
  Compact();
  // What lies in the table but in no cell goes back to the page. A spreadsheet has no place for
  // drawings there, so they are dropped; text is never dropped.
  if (GetOutputType() == PDFOUT_XLS) {
    for (int i = 0; i < analysed->GetChildCount(); ++i)
      if (PDFObject* o = analysed->GetChild(i); o != nullptr && o->GetType() != PDFOBJ_TEXTRUN) o->MarkDeleted();
    ForgetSourcesOfChildren(first, analysed.get(), true);
    analysed->Compact();
  }
  analysed->MoveChildrenTo(this, -1);
  if (order != INT32_MAX) analysed->SetOrderNumber(order);
  AddChild(analysed.release());
  return true;
}
