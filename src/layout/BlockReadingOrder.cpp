#include "BlockReadingOrder.h"

#include <algorithm>
#include <numeric>

#include "PDFObjectDomain.h"
#include "PDFTable.h"

namespace {

// Boxes may touch or overlap by a hair (a border's half width) and still stand apart.
constexpr int32_t kSlack = 20;

using Group = std::vector<int>;

// The group cut at every gap along one axis that no box crosses, in order along it; one part when
// there is no such gap.
std::vector<Group> CutAlong(const std::vector<PDFRect>& boxes, const Group& group, bool across) {
  Group sorted = group;
  auto start = [&](int i) { return across ? boxes[i].left : boxes[i].top; };
  auto end = [&](int i) { return across ? boxes[i].right : boxes[i].bottom; };
  std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return start(a) < start(b); });
  std::vector<Group> parts(1);
  int32_t reach = end(sorted.front());
  for (int i : sorted) {
    if (!parts.back().empty() && start(i) >= reach - kSlack) parts.emplace_back();
    parts.back().push_back(i);
    reach = parts.back().size() == 1 ? end(i) : std::max(reach, end(i));
  }
  return parts;
}

// Bands one above the other that are parted into the same columns by the same gutters are one part
// in columns: a paragraph that ends level in both columns above a table in each does not cut the
// page across, and each column is read to its end before the next.
std::vector<Group> JoinColumnBands(const std::vector<PDFRect>& boxes, std::vector<Group> bands) {
  if (bands.size() < 2) return bands;
  std::vector<Group> joined;
  size_t columns = 0;  // of the last joined part
  for (Group& band : bands) {
    const size_t own = band.size() > 1 ? CutAlong(boxes, band, true).size() : 1;
    if (!joined.empty() && own > 1 && own == columns) {
      Group both = joined.back();
      both.insert(both.end(), band.begin(), band.end());
      if (CutAlong(boxes, both, true).size() == own) {
        joined.back() = std::move(both);
        continue;
      }
    }
    joined.push_back(std::move(band));
    columns = own;
  }
  return joined;
}

void Order(const std::vector<PDFRect>& boxes, const Group& group, Group& out) {
  if (group.size() <= 1) {
    out.insert(out.end(), group.begin(), group.end());
    return;
  }
  // Columns first: a gutter that runs past every box of the group parts it into columns.
  std::vector<Group> parts = CutAlong(boxes, group, true);
  if (parts.size() == 1) parts = JoinColumnBands(boxes, CutAlong(boxes, group, false));
  if (parts.size() == 1) {
    // Nothing parts the group: rows top to bottom (a box starting above the row's highest bottom
    // joins the row), each left to right.
    Group sorted = group;
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return boxes[a].top < boxes[b].top; });
    for (size_t start = 0; start < sorted.size();) {
      size_t end = start + 1;
      int32_t bottom = boxes[sorted[start]].bottom;
      while (end < sorted.size() && boxes[sorted[end]].top < bottom - kSlack) bottom = std::min(bottom, boxes[sorted[end++]].bottom);
      std::stable_sort(sorted.begin() + static_cast<long>(start), sorted.begin() + static_cast<long>(end),
                       [&](int a, int b) { return boxes[a].left < boxes[b].left; });
      start = end;
    }
    out.insert(out.end(), sorted.begin(), sorted.end());
    return;
  }
  for (const Group& part : parts) Order(boxes, part, out);
}

}  // namespace

bool GetBlockBox(PDFObject* block, PDFRect* box) {
  if (block->GetType() == PDFOBJ_TABLE)
    return static_cast<PDFTable*>(block)->GetCellsBounds(&box->left, &box->top, &box->right, &box->bottom);
  *box = static_cast<PDFObjectDomain*>(block)->GetRect();
  return box->left < box->right && box->top < box->bottom;
}

std::vector<std::vector<int>> BandsDownThePage(const std::vector<PDFRect>& boxes) {
  if (boxes.empty()) return {};
  Group all(boxes.size());
  std::iota(all.begin(), all.end(), 0);
  return CutAlong(boxes, all, false);
}

std::vector<int> BlockReadingRanks(const std::vector<PDFRect>& boxes) {
  Group all(boxes.size());
  std::iota(all.begin(), all.end(), 0);
  Group order;
  order.reserve(boxes.size());
  Order(boxes, all, order);
  std::vector<int> ranks(boxes.size());
  for (size_t k = 0; k < order.size(); ++k) ranks[static_cast<size_t>(order[k])] = static_cast<int>(k);
  return ranks;
}
