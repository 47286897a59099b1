// Moving the objects that lie in a rectangle from one domain into another.
#include <algorithm>

#include "ChildBoxIndex.h"
#include "LayoutRect.h"
#include "ObjectMoveOptions.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

namespace {

// Resets just the counts; the selection settings in the same struct stay as the caller set them.
void ClearCounters(ObjectMoveOptions& o) {
  o.moved = o.whollyInside = o.considered = o.textChars = 0;
  o.shapes = o.images = o.tables = o.framedDomains = o.otherDomains = 0;
}

// A null list excludes nothing. Text runs are never asked about here; keptText holds them back
// instead.
bool IsExcluded(const ObjectMoveOptions& o, PDFObject* object) {
  return o.excluded != nullptr && std::find(o.excluded, o.excluded + o.excludedCount, object) != o.excluded + o.excludedCount;
}

// Runs before AddChild and in count-only calls too, so the counts tell what qualified, even if the
// target then refuses an object.
void CountMoved(ObjectMoveOptions& o, PDFObject* object) {
  ++o.moved;
  switch (object->GetType()) {
    case PDFOBJ_TEXTRUN:
      o.textChars += static_cast<PDFTextRun*>(object)->CharacterCount();
      break;
    case PDFOBJ_SHAPE:
      ++o.shapes;
      break;
    case PDFOBJ_IMAGE:
      ++o.images;
      break;
    case PDFOBJ_TABLE:
      ++o.tables;
      break;
    case PDFOBJ_DOMAIN:
      if (static_cast<PDFObjectDomain*>(object)->HasFrame()) ++o.framedDomains;
      else ++o.otherDomains;
      break;
    default:
      break;
  }
}

}  // namespace

// With countOnly set, nothing moves and target may be null; otherwise a null target returns false
// with the counts already zeroed.
bool PDFObjectDomain::MoveObjectsInRect(PDFObjectDomain* target, const PDFRect& rect, ObjectMoveOptions& options,
                                        const ChildBoxIndex* index) {
  ClearCounters(options);
  if (!options.countOnly) {
    if (target == nullptr) return false;
    target->SetOptions(false, joinShapes_);
    target->SetPageFrame(rect, pageWidth_, pageHeight_, zoom_);
  }
  // The index yields slots of children_, so it must match their present order; it only narrows the
  // candidates, and each still faces the tests below.
  std::vector<int> near;
  if (index != nullptr) index->Query(rect, near);
  const size_t count = index != nullptr ? near.size() : children_.size();
  for (size_t k = 0; k < count; ++k) {
    const size_t i = index != nullptr ? static_cast<size_t>(near[k]) : k;
    PDFObject* o = children_[i];
    if (o == nullptr || o->IsDeleted() || o == target || o->GetOrderNumber() <= options.orderLimit) continue;
    double threshold;
    if (o->GetType() == PDFOBJ_TEXTRUN) {
      auto* r = static_cast<PDFTextRun*>(o);
      if (options.textOnly && (r->orientation != 0 || r->IsOversized())) continue;
      if (options.keptText != nullptr && options.keptText->count(o) != 0) continue;
      // Carried text goes along wherever its box lies, so it skips the area test and never adds to
      // whollyInside.
      if (options.carriedText != nullptr && options.carriedText->count(o) != 0) {
        ++options.considered;
        CountMoved(options, o);
        if (!options.countOnly && target->AddChild(o)) children_[i] = nullptr;
        continue;
      }
      threshold = 0.5;
    } else {
      if (options.textOnly || IsExcluded(options, o)) continue;
      // With 60% of its box inside, a text run passes its 0.5 but a shape stays behind.
      threshold = 0.99;
    }
    const PDFRect box = MoveBox(o);
    PDFRect overlap;
    if (!IntersectRects(box, rect, &overlap)) continue;
    ++options.considered;
    const double ratio = GetRectArea(overlap) / GetRectArea(box);
    if (options.wholeOnly) threshold = 1.0;
    if (ratio >= threshold) {
      CountMoved(options, o);
      // Emptying the slot rather than erasing it keeps the remaining indices valid; a refused
      // object stays here.
      if (!options.countOnly && target->AddChild(o)) children_[i] = nullptr;
    }
    if (ratio >= 1.0) ++options.whollyInside;
  }
  if (!options.countOnly) {
    target->SetParentLinks();
    target->UnlinkRunsAcrossDomains();
  }
  return true;
}
