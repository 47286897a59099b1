// Objects nobody sees: whatever an opaque image or a large opaque rectangle covers, white or
// unpainted rectangles over nothing, and objects off the page or outside a target rectangle.
#include "BoxGrid.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDFTextRun.h"

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

// Corners of the rectangle a path draws when it is one (the last subpath of the path, closed, with
// no earlier subpath that failed to be one), in the order drawn.
bool FindDrawnRectangle(PDFShape* shape, PDFPoint corners[4]) {
  int count = 0;
  PDFPathSegment* s = shape->GetSegments(&count);
  PDFPoint points[5];
  int held = 0;
  bool failed = false;      // an earlier subpath was not a rectangle
  bool subpathBad = false;  // the current one is not
  for (int i = 0; i < count; ++i) {
    const bool last = i == count - 1;
    const PDFPoint p0 = s[i].pagePoints[0];
    switch (s[i].kind) {
      case PDFSEG_MOVETO:
        failed |= subpathBad;
        subpathBad = false;
        points[0] = p0;
        held = 1;
        break;
      case PDFSEG_LINETO:
        if (held > 0 && held < 4) {
          points[held++] = p0;
        } else if (held == 4 && p0.x == points[0].x && p0.y == points[0].y) {
          points[held++] = p0;
        } else {
          subpathBad = true;
        }
        break;
      case PDFSEG_RECT:
        failed |= subpathBad;
        subpathBad = false;
        held = 0;
        if (last && !failed) {
          for (int k = 0; k < 4; ++k) corners[k] = s[i].pagePoints[k];
          return true;
        }
        break;
      case PDFSEG_CLOSEPATH: {
        if (held < 4 || !last || failed || subpathBad) break;
        const PDFPoint* p = points;
        const bool horizontalFirst = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
        const bool verticalFirst = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
        if (!horizontalFirst && !verticalFirst) return false;
        for (int k = 0; k < 4; ++k) corners[k] = p[k];
        return true;
      }
      default:
        subpathBad = true;
        break;
    }
  }
  return false;
}

bool IsBlankRectangle(PDFObject* o) {
  if (!IsLiveOfType(o, PDFOBJ_SHAPE)) return false;
  auto* shape = static_cast<PDFShape*>(o);
  PDFPoint corners[4];
  if (shape->GetFillImage() != nullptr || !shape->GetRectangle(corners, true)) return false;
  return (shape->GetFillColor() == kWhite || !shape->IsFilled()) &&
         (shape->GetStrokeColor() == kWhite || !shape->IsStroked());
}

bool IsDarken(PDFObject* o) {
  const PDFGraphicState* gs = o->GetGraphicState();
  return gs != nullptr && gs->GetBlendMode() == PDFBLEND_DARKEN;
}

// What a rectangle over an object would hide; null for objects that count as nothing to hide.
bool VisibleBox(PDFObject* o, PDFRect* box) {
  if (o->GetType() != PDFOBJ_TEXTRUN) {
    *box = o->GetBounds();
    return true;
  }
  auto* r = static_cast<PDFTextRun*>(o);
  if (r->IsWhitespace() || r->IsGenerated()) return false;
  *box = r->hasRotatedQuad ? QuadBox(r->rotatedQuad) : r->GetBounds();
  return true;
}

// Deletes the children among candidates (slot numbers, ascending) drawn before order that lie wholly
// inside quad; a text run is judged by its rotated quad when it has one, with 10 twips to spare.
int RemoveUnder(std::vector<PDFObject*>& children, const std::vector<int>& candidates, const PDFPoint quad[4],
                int32_t order) {
  const PDFRect cover = QuadBox(quad);
  int removed = 0;
  for (int slot : candidates) {
    PDFObject* e = children[static_cast<size_t>(slot)];
    if (e == nullptr || e->IsDeleted() || e->GetOrderNumber() >= order) continue;
    if (!RectsIntersect(e->GetBounds(), cover)) continue;
    const PDFPoint* corners = e->Quad();
    int margin = 0;
    if (e->GetType() == PDFOBJ_TEXTRUN && static_cast<PDFTextRun*>(e)->hasRotatedQuad) {
      corners = static_cast<PDFTextRun*>(e)->rotatedQuad;
      margin = 10;
    }
    bool inside = true;
    for (int k = 0; k < 4 && inside; ++k) inside = IsPointInQuad(quad, corners[k], margin);
    if (inside) {
      e->MarkDeleted();
      ++removed;
    }
  }
  return removed;
}

}  // namespace

int PDFObjectDomain::RemoveHiddenObjects() {
  // A grid over the children's boxes (they do not move here) finds what each cover may hide.
  BoxGrid grid;
  for (PDFObject* o : children_) grid.Add(o != nullptr ? o->GetBounds() : PDFRect{0, 0, -1, -1});
  std::vector<int> near;
  int removed = 0;
  for (size_t i = 0; i < children_.size(); ++i) {
    PDFObject* o = children_[i];
    if (o == nullptr || o->IsDeleted() || !o->IsOpaque()) continue;
    PDFPoint corners[4];
    const PDFPoint* cover = nullptr;
    if (o->GetType() == PDFOBJ_IMAGE) {
      cover = o->Quad();
    } else if (o->GetType() == PDFOBJ_SHAPE) {
      auto* shape = static_cast<PDFShape*>(o);
      if (shape->HasOverlappingSubpaths() || !FindDrawnRectangle(shape, corners)) continue;
      if (GetPointDistance(corners[0].x, corners[0].y, corners[1].x, corners[1].y) < 150 ||
          GetPointDistance(corners[1].x, corners[1].y, corners[2].x, corners[2].y) < 150)
        continue;
      cover = corners;
    } else {
      continue;
    }
    grid.Query(QuadBox(cover), near);
    removed += RemoveUnder(children_, near, cover, o->GetOrderNumber());
  }
  if (document_ != nullptr) document_->Statistics()[kStatHiddenObjectsDeleted] += removed;
  Compact();
  return removed;
}

int PDFObjectDomain::RemoveObjectsUnder(const PDFPoint quad[4], int32_t orderNumber) {
  std::vector<int> all(children_.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  return RemoveUnder(children_, all, quad, orderNumber);
}

// Each blank rectangle's fate depends only on the children before it, so one pass in slot order
// with immediate deletion ends where passes repeated until nothing changes would.
void PDFObjectDomain::RemoveInvisibleRectangles() {
  for (PDFObject* o : children_)
    if (IsBlankRectangle(o) && IsDarken(o)) {
      o->MarkDeleted();
      CountStatistic(document_, kStatInvisibleDarkenRects);
    }
  BoxGrid earlier;
  std::vector<PDFObject*> entries;
  std::vector<int> near;
  for (size_t i = 0; i < children_.size(); ++i) {
    PDFObject* o = children_[i];
    if (o == nullptr || o->IsDeleted()) continue;
    if (IsBlankRectangle(o)) {
      const PDFRect box = o->GetBounds();
      bool covers = false;
      if (i > 0) {
        earlier.Query(box, near);
        for (int e : near) {
          PDFObject* under = entries[static_cast<size_t>(e)];
          PDFRect underBox;
          if (under->IsDeleted() || under->GetOrderNumber() > o->GetOrderNumber() || !VisibleBox(under, &underBox))
            continue;
          if (RectsIntersect(underBox, box)) {
            covers = true;
            break;
          }
        }
      }
      if (!covers) {
        o->MarkDeleted();
        CountStatistic(document_, kStatInvisibleRectsDeleted);
        continue;
      }
    }
    PDFRect box;
    if (VisibleBox(o, &box)) {
      earlier.Add(box);
      entries.push_back(o);
    }
  }
  Compact();
}

int PDFObjectDomain::RemoveOffPageObjects(const PDFRect& pageRect) {
  int removed = 0;
  const double pageArea = RatioArea(pageRect);
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    PDFRect box = QuadBox(o->Quad());
    if (o->GetType() == PDFOBJ_TEXTRUN) {
      auto* r = static_cast<PDFTextRun*>(o);
      if (r->text.empty()) continue;
      if (r->hasRotatedQuad) box = QuadBox(r->rotatedQuad);
    }
    PDFRect visible;
    if (IntersectRects(box, pageRect, &visible)) {
      const double area = GetRectArea(visible);
      if (area / RatioArea(box) >= 0.2) continue;
      if (area / pageArea >= 0.002) {
        CountStatistic(document_, kStatOffPageKeptSmall);
        continue;
      }
      CountStatistic(document_, kStatOffPageDeletedSmall);
    } else {
      CountStatistic(document_, kStatOffPageDeleted);
    }
    o->MarkDeleted();
    ++removed;
  }
  Compact();
  return removed;
}

int PDFObjectDomain::RemoveObjectsOutside(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  int removed = 0;
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    const PDFPoint* q = o->Quad();
    for (int k = 0; k < 4; ++k) {
      if (q[k].x < left || q[k].x > right || q[k].y < top || q[k].y > bottom) {
        o->MarkDeleted();
        ++removed;
        break;
      }
    }
  }
  Compact();
  return removed;
}
