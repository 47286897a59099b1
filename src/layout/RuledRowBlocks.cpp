// The blocks of a table ruled row by row, gathered into one: the rules cut the table into bands and
// every line between two of them is a cell's line of that band's row, whichever block it ended up
// in. A column whose cells wrap may have been merged top to bottom apart from the columns beside it
// (its cells read one after the other), or a row's cells left in blocks that never joined; laid out
// together, the lines of each band join into their row.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "RowRules.h"

namespace {

constexpr int32_t kSameEdge = 60;     // three points: the ends of one table's rules
constexpr int32_t kSlack = 40;        // a block's box may reach this far past the rules
constexpr int32_t kTallestRow = 2880;  // two inches: rules further apart part no rows of a table
constexpr size_t kFewestRules = 3;     // two rows at the least

// The rules of each table ruled row by row: rules of one width, each under the one before within
// a row's height, three of them at the least.
std::vector<std::vector<PDFRect>> RuledTables(const std::vector<PDFRect>& rules) {
  std::vector<std::vector<PDFRect>> tables;
  std::vector<char> taken(rules.size(), 0);
  for (size_t i = 0; i < rules.size(); ++i) {
    if (taken[i]) continue;
    std::vector<PDFRect> table{rules[i]};
    for (size_t j = i + 1; j < rules.size(); ++j) {
      const PDFRect& last = table.back();
      if (rules[j].top > int64_t{last.bottom} + kTallestRow) break;
      if (taken[j] || std::abs(rules[j].left - rules[i].left) > kSameEdge ||
          std::abs(rules[j].right - rules[i].right) > kSameEdge || rules[j].top <= last.bottom)
        continue;
      table.push_back(rules[j]);
      taken[j] = 1;
    }
    if (table.size() >= kFewestRules) tables.push_back(std::move(table));
  }
  return tables;
}

// The band of the rules a baseline stands in: 0 above the first rule, rules.size() under the last.
size_t BandOf(const std::vector<PDFRect>& rules, int32_t baseline) {
  size_t band = 0;
  while (band < rules.size() && rules[band].top < baseline) ++band;
  return band;
}

// Whether some line of d stands in another band than its first line: a block holding cells of two
// rows or more.
bool SpansBands(PDFObjectDomain* d, const std::vector<PDFRect>& rules) {
  size_t first = SIZE_MAX;
  for (PDFTextRun* head : d->GetSortedChainHeads(1)) {
    const size_t band = BandOf(rules, head->origin.y);
    if (first == SIZE_MAX) first = band;
    else if (band != first) return true;
  }
  return false;
}

// The top of the table's rows: its first rule, or when that rule stands under the heading row
// (no rule over it), the top of the blocks that run on across the rule from above it within three
// rows' height (a column's heading cell and the cells under it).
int32_t HeadingRowTop(const std::vector<PDFObject*>& children, const std::vector<PDFRect>& rules, const PDFRect& area) {
  int64_t row = 0;
  for (size_t i = 1; i < rules.size(); ++i) row = std::max<int64_t>(row, int64_t{rules[i].top} - rules[i - 1].top);
  const PDFRect& first = rules.front();
  int32_t top = area.top;
  for (PDFObject* o : children) {
    if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    const PDFRect box = static_cast<PDFObjectDomain*>(o)->GetRect();
    if (!IsValidRect(box) || box.left < area.left || box.right > area.right) continue;
    if (box.top < first.top && box.bottom > int64_t{first.bottom} + kSlack && int64_t{first.top} - box.top <= 3 * row)
      top = std::min(top, box.top);
  }
  return top;
}

// Lays the blocks' lines out together in target (emptying the others), as a merge of neighbours does.
void Gather(PDFObjectDomain* target, const std::vector<PDFObjectDomain*>& others) {
  for (PDFObjectDomain* d : others) d->MoveChildrenTo(target, -1);
  target->MergeTextRecursive(false);
  target->JoinChainsOnBaseline(false);
  target->SortChildren();
  target->FitQuadToChildren(false);
}

// Whether the blocks laid out together are one column: every line of a row joins its row.
bool GatherIntoOneColumn(PDFObjectDomain* root, const std::vector<PDFObjectDomain*>& blocks) {
  std::vector<std::unique_ptr<PDFObjectDomain>> copies;
  std::vector<PDFObjectDomain*> others;
  for (PDFObjectDomain* d : blocks) {
    copies.emplace_back(static_cast<PDFObjectDomain*>(d->Clone()));
    if (copies.back() == nullptr) return false;
    copies.back()->SetRootDomain(root);
    if (copies.size() > 1) others.push_back(copies.back().get());
  }
  // Apart from the page, no block of it stands beside the trial's rows.
  copies.front()->SetParent(nullptr);
  Gather(copies.front().get(), others);
  return copies.front()->IsSingleColumn();
}

}  // namespace

int PDFObjectDomain::GatherRuledTableBlocks() {
  const std::vector<PDFRect> rules = LevelRules(*this);
  if (rules.size() < kFewestRules) return 0;
  int gathered = 0;
  for (const std::vector<PDFRect>& table : RuledTables(rules)) {
    PDFRect area{std::min(table.front().left, table.back().left) - kSlack, table.front().top - kSlack,
                 std::max(table.front().right, table.back().right) + kSlack, table.back().bottom + kSlack};
    area.top = HeadingRowTop(children_, table, area);
    std::vector<PDFObjectDomain*> blocks;
    bool spans = false;
    for (PDFObject* o : children_) {
      if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
      auto* d = static_cast<PDFObjectDomain*>(o);
      const PDFRect box = d->GetRect();
      if (d->HasFrame() || d->IsDropCap() || !IsValidRect(box) || d->CountTextCharacters() == 0) continue;
      if (box.left < area.left || box.right > area.right || box.top < area.top || box.bottom > area.bottom) continue;
      blocks.push_back(d);
      spans = spans || SpansBands(d, table);
    }
    if (blocks.size() < 2 || !spans || !GatherIntoOneColumn(this, blocks)) continue;
    Gather(blocks.front(), std::vector<PDFObjectDomain*>(blocks.begin() + 1, blocks.end()));
    for (size_t k = 1; k < blocks.size(); ++k) {
      blocks[k]->MarkDeleted();
      blocks[k]->FitQuadToChildren(false);
    }
    ++gathered;
  }
  if (gathered > 0) Compact();
  return gathered;
}
