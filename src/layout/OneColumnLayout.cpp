// Text laid out again as one column, from the copy of the page taken before its regions were cut:
// the whole page, or each band across it that stands clear of columns of running text (a table
// under a section set in columns reads by its rows, as it does on a page without columns).
#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "BlockReadingOrder.h"
#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "PDFTable.h"
#include "PDFTextRun.h"

void PDFObjectDomain::LayOutAsOneColumn() {
  const PDFDocumentOutputType type = GetOutputType();
  SetParentLinks();
  UnlinkRunsAcrossDomains();
  MergeTextRecursive(false);
  if (type != PDFOUT_HTML && type != PDFOUT_TEXT) ConvertUnderscoreRunsToLines();
  RemoveWhitespaceChains(false);
  FitQuadToChildren(false);
  SplitOversizedRunChains();
  SetFlowing(true);
  CollapseWhitespaceRuns();
  TrimChainEndSpacing();
  FitQuadToChildren(true);
  ScanProtectedRunChains();
  RedecodeProtectedRuns();
  RemoveWhitespaceChains(true);
}

namespace {

constexpr int32_t kGutterSlack = 20;

void CollectRunOrderNumbers(PDFObjectDomain* d, std::unordered_set<int32_t>& out) {
  for (int i = 0; i < d->GetChildCount(); ++i) {
    PDFObject* o = d->GetChild(i);
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_TEXTRUN) out.insert(o->GetOrderNumber());
    else if (o->GetType() == PDFOBJ_DOMAIN) CollectRunOrderNumbers(static_cast<PDFObjectDomain*>(o), out);
  }
}

// Whether a region of running text in the band stands beside another of its regions: its lines and
// theirs are read apart, whatever baselines they share.
bool HasColumnBeside(const std::vector<PDFObjectDomain*>& regions) {
  for (size_t i = 0; i < regions.size(); ++i) {
    bool besideAny = false;
    for (size_t j = 0; j < regions.size() && !besideAny; ++j)
      besideAny = j != i && StandSideBySide(regions[i]->GetRect(), regions[j]->GetRect());
    if (besideAny && regions[i]->IsRunningTextColumn()) return true;
  }
  return false;
}

// Whether a gutter between columns of running text runs through the band, blocks standing on both
// sides of it: stories side by side, whose headlines share their baselines.
bool GutterRunsThrough(const std::vector<ColumnGutter>& gutters, const std::vector<PDFRect>& boxes) {
  for (const ColumnGutter& g : gutters) {
    bool left = false, right = false, level = false;
    for (const PDFRect& b : boxes) {
      level = level || (b.top < g.bottom && b.bottom > g.top);
      left = left || b.right <= g.left + kGutterSlack;
      right = right || b.left >= g.right - kGutterSlack;
    }
    if (level && left && right) return true;
  }
  return false;
}

}  // namespace

int PDFObjectDomain::ReplaceBandsWithOneColumn(PDFObjectDomain& copy, const std::vector<ColumnGutter>& gutters) {
  std::vector<PDFObject*> blocks;
  std::vector<PDFRect> boxes;
  for (PDFObject* o : children_) {
    PDFRect box{};
    if (o == nullptr || o->IsDeleted() || !IsDomainObject(o) || !GetBlockBox(o, &box)) continue;
    blocks.push_back(o);
    boxes.push_back(box);
  }
  int replaced = 0;
  for (const std::vector<int>& band : BandsDownThePage(boxes)) {
    if (band.size() < 2) continue;
    std::vector<PDFRect> bandBoxes;
    for (int k : band) bandBoxes.push_back(boxes[static_cast<size_t>(k)]);
    if (GutterRunsThrough(gutters, bandBoxes)) continue;
    std::vector<PDFObjectDomain*> regions;
    bool plain = true;
    for (int k : band) {
      PDFObject* o = blocks[static_cast<size_t>(k)];
      auto* d = o->GetType() == PDFOBJ_DOMAIN ? static_cast<PDFObjectDomain*>(o) : nullptr;
      plain = plain && d != nullptr && !d->HasFrame() && !d->IsDropCap();
      if (d != nullptr) regions.push_back(d);
    }
    if (!plain || HasColumnBeside(regions)) continue;
    std::unordered_set<int32_t> runs;
    for (PDFObjectDomain* d : regions) CollectRunOrderNumbers(d, runs);
    std::unique_ptr<PDFObjectDomain> one(CreateSubDomain());
    if (one == nullptr) continue;
    PDFRect bandBox = EmptyExtent();
    for (int k : band) ExtendRect(bandBox, boxes[static_cast<size_t>(k)]);
    one->SetPageFrame(bandBox, pageWidth_, pageHeight_, zoom_);
    for (int i = 0; i < copy.GetChildCount(); ++i) {
      PDFObject* o = copy.GetChild(i);
      if (!IsLiveOfType(o, PDFOBJ_TEXTRUN) || runs.count(o->GetOrderNumber()) == 0) continue;
      if (!one->AddChild(o)) break;
      copy.SetChild(i, nullptr);
    }
    one->LayOutAsOneColumn();
    if (!one->IsSingleColumn()) continue;  // the copied runs go with it
    bool flowing = false;
    for (PDFObjectDomain* d : regions) {
      flowing = flowing || d->IsFlowing();
      d->MarkDeleted();
    }
    one->SetFlowing(flowing);
    one->SortChildren();
    one->FitQuadToChildren(false);
    if (!AddChild(one.get())) continue;
    one.release();
    // In the slot of the band's first region, where the order of the slots counts.
    const auto first = std::find_first_of(children_.begin(), children_.end(), regions.begin(), regions.end());
    std::rotate(first, children_.end() - 1, children_.end());
    ++replaced;
  }
  copy.Compact();
  if (replaced > 0) Compact();
  return replaced;
}
