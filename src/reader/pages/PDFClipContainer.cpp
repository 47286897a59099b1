/*
 * Owns a set of clip children and simplifies the region they share, which is the intersection of
 * their areas. Children come in through AddObject, which also folds each shape's path checksum
 * into a signature that IsEqual tests first. Reduce runs the simplification: it looks for a
 * self-cancelling rectangle, drops rectangles that cut nothing, then intersects the remaining
 * paths as polygons. Its steps empty slots in place and compact the list afterwards, so indices
 * stay valid inside their loops. An empty list alone means that nothing is clipped; emptyRegion_
 * is what says that nothing is visible.
 */
#include "PDFClipContainer.h"

#include <algorithm>
#include <new>

#include "DocumentContext.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "ReaderClipStatistics.h"

namespace {

// Also screens out the null slots that DestroyChild leaves until the next RemoveDeleted, so the
// casts to PDFShape that follow it are valid.
bool IsLiveShape(PDFObject* o) { return o != nullptr && !o->IsDeleted() && o->GetType() == PDFOBJ_SHAPE; }

// The corners of a rectangle of the path, in the chosen points.
bool RectangleOf(PDFObject* o, PDFPoint quad[4], bool usePagePoints) {
  return IsLiveShape(o) && static_cast<PDFShape*>(o)->GetRectangle(quad, usePagePoints);
}

// Compares exactly and corner by corner, so the same rectangle begun at another corner counts as
// different.
bool SamePoints(const PDFPathSegment& a, const PDFPathSegment& b, bool usePagePoints) {
  for (int p = 0; p < 4; ++p) {
    if (usePagePoints) {
      if (a.pagePoints[p].x != b.pagePoints[p].x || a.pagePoints[p].y != b.pagePoints[p].y) return false;
    } else if (a.pdfPoints[p].h != b.pdfPoints[p].h || a.pdfPoints[p].v != b.pdfPoints[p].v) {
      return false;
    }
  }
  return true;
}

// A domain (a text clip) whose fitted rectangle lies inside the quad.
bool DomainInside(PDFObject* o, const PDFPoint quad[4]) {
  // The cast is unchecked: callers test for PDFOBJ_DOMAIN first. Fitting rewrites the domain's own
  // quad, so this test has a side effect on the child.
  auto* domain = static_cast<PDFObjectDomain*>(o);
  domain->FitQuadToChildren(false);
  const PDFRect r = domain->GetRect();
  const PDFPoint corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  for (const PDFPoint& c : corners) {
    if (!IsPointInQuad(quad, c, 2)) return false;
  }
  return true;
}

}  // namespace

PDFClipContainer::~PDFClipContainer() { RemoveAll(); }

bool PDFClipContainer::Reserve(int n) {
  if (n <= static_cast<int>(children_.capacity())) return true;
  try {
    // Rounds up to a multiple of 4: n = 5 gives 8 / 4 * 4 = 8, and n = 4 gives 7 / 4 * 4 = 4.
    children_.reserve((static_cast<size_t>(n) + 3) / 4 * 4);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool PDFClipContainer::AddObject(PDFObject* child) {
  // Reserving first means push_back below cannot throw, so a child is either fully adopted or
  // still the caller's.
  if (child == nullptr || !Reserve(GetCount() + 1)) return false;
  // XOR makes the signature independent of the order of adding, but two equal checksums cancel
  // out. Equal signatures are therefore only a hint, and IsEqual still compares the children.
  if (child->GetType() == PDFOBJ_SHAPE) signature_ ^= static_cast<PDFShape*>(child)->GetPathCRC();
  children_.push_back(child);
  return true;
}

PDFObject* PDFClipContainer::GetObject(int i) const {
  return i >= 0 && i < GetCount() ? children_[static_cast<size_t>(i)] : nullptr;
}

// Leaves a null slot instead of closing the gap, so that loops over indices can go on. Callers run
// RemoveDeleted once they are done.
void PDFClipContainer::DestroyChild(int i) {
  delete children_[static_cast<size_t>(i)];
  children_[static_cast<size_t>(i)] = nullptr;
}

// Compacts in place and keeps the order: kept never passes the slot being read. For A, null, a
// deleted B and C, the result is A, C.
void PDFClipContainer::RemoveDeleted() {
  size_t kept = 0;
  for (PDFObject* child : children_) {
    if (child == nullptr) continue;
    if (child->IsDeleted()) {
      delete child;
      continue;
    }
    children_[kept++] = child;
  }
  children_.resize(kept);
}

void PDFClipContainer::RemoveAll() {
  for (PDFObject* child : children_) delete child;
  children_.clear();
  children_.shrink_to_fit();
}

// True for a container without live children; a live text-clip domain makes it false.
bool PDFClipContainer::IsPolygonal() const {
  for (PDFObject* child : children_) {
    if (child == nullptr || child->IsDeleted()) continue;
    if (child->GetType() != PDFOBJ_SHAPE || !static_cast<PDFShape*>(child)->HasNoCurves()) return false;
  }
  return true;
}

PDFObject* PDFClipContainer::Clone() {
  auto* copy = new (std::nothrow) PDFClipContainer(context_);
  if (copy == nullptr) return nullptr;
  CopyTo(copy);
  copy->emptyRegion_ = emptyRegion_;
  // A container that has no storage reserved also yields null here, not an empty copy.
  if (children_.capacity() == 0 || !copy->Reserve(static_cast<int>(children_.capacity()))) {
    delete copy;
    return nullptr;
  }
  for (PDFObject* head : children_) {
    // Children can be linked into chains. Cloning starts at chain heads and follows GetNext, so
    // each clone can be linked to its predecessor; starting at a later member too would clone it
    // twice.
    if (head == nullptr || head->GetPrev() != nullptr) continue;
    PDFObject* previous = nullptr;
    for (PDFObject* o = head; o != nullptr; o = o->GetNext()) {
      PDFObject* clone = o->Clone();
      if (clone == nullptr) {
        delete copy;
        return nullptr;
      }
      if (previous != nullptr) previous->LinkNext(clone);
      if (!copy->AddObject(clone)) {
        // The clone was not adopted, so it is freed apart from copy, whose destructor frees the
        // clones added before it.
        delete clone;
        delete copy;
        return nullptr;
      }
      previous = clone;
    }
  }
  // Shape clones carry no path checksum of their own: the copy keeps the source's signature.
  copy->signature_ = signature_;
  return copy;
}

bool PDFClipContainer::IsEqual(PDFObject* other) {
  if (other == nullptr || other->GetType() != PDFOBJ_CLIPCONTAINER) return false;
  auto* container = static_cast<PDFClipContainer*>(other);
  if (container->signature_ != signature_ || container->GetCount() != GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i) {
    PDFObject* mine = children_[static_cast<size_t>(i)];
    if (mine == nullptr || !mine->IsEqual(container->GetObject(i))) return false;
  }
  return true;
}

void PDFClipContainer::Transform(const ASFixedMatrix* m, double zoom) {
  for (PDFObject* child : children_) {
    if (child == nullptr) continue;
    child->Transform(m, zoom);
    if (child->GetType() == PDFOBJ_DOMAIN) {
      auto* domain = static_cast<PDFObjectDomain*>(child);
      // The runs have to be prepared with the matrix before the fit, because the domain's quad is
      // derived from them.
      domain->PrepareChildren(m);
      domain->FitQuadToChildren(false);
    }
  }
}

bool PDFClipContainer::CancellingRectangles(bool usePagePoints) {
  if (GetCount() != 1 || !IsLiveShape(children_[0])) return false;
  auto* shape = static_cast<PDFShape*>(children_[0]);
  int count = 0;
  PDFPathSegment* segments = shape->GetSegments(&count);
  // The count is tested before segments[0] and segments[1] are read. Under the even-odd rule a
  // point inside both equal rectangles is enclosed twice, an even number, so nothing is filled.
  if (shape->GetPaintOp() != PDFPAINT_EVENODD_FILL || count != 2 || segments[0].kind != PDFSEG_RECT ||
      segments[1].kind != PDFSEG_RECT)
    return false;
  return SamePoints(segments[0], segments[1], usePagePoints);
}

void PDFClipContainer::DropRectanglesAroundOtherClips(bool usePagePoints) {
  if (GetCount() <= 1) return;
  for (int i = 0; i < GetCount(); ++i) {
    PDFPoint quad[4];
    if (!RectangleOf(children_[static_cast<size_t>(i)], quad, usePagePoints)) continue;
    for (int j = 0; j < GetCount(); ++j) {
      PDFObject* other = children_[static_cast<size_t>(j)];
      if (j == i || other == nullptr) continue;
      const bool inside = other->GetType() == PDFOBJ_SHAPE
                              ? static_cast<PDFShape*>(other)->IsPathInside(quad, usePagePoints)
                              : other->GetType() == PDFOBJ_DOMAIN && DomainInside(other, quad);
      if (inside) {
        // A rectangle around another clip adds nothing to the intersection. It must go at once: of
        // two identical rectangles the first is destroyed here, and the second then meets a null
        // slot and stays. Deciding for both before removing either would lose the clip.
        DestroyChild(i);
        break;
      }
    }
  }
  RemoveDeleted();
}

void PDFClipContainer::DropRectanglesAroundPage(int left, int high, int right, int low, bool usePagePoints) {
  for (int i = 0; i < GetCount(); ++i) {
    PDFPoint q[4];
    if (!RectangleOf(children_[static_cast<size_t>(i)], q, usePagePoints)) continue;
    // Skips a rectangle with a slanted first side, since its bounds are larger than its area: a
    // diamond can have the page's bounds and still cut the page's corners.
    if (q[0].x != q[1].x && q[0].y != q[1].y) continue;
    int32_t minX, minY, maxX, maxY;
    GetQuadBounds(q, &minX, &minY, &maxX, &maxY);
    // This can remove the last child. emptyRegion_ stays false then, because the whole page
    // remains visible.
    if (minX <= left && minY <= low && maxX >= right && maxY >= high) DestroyChild(i);
  }
  RemoveDeleted();
}

void PDFClipContainer::IntersectPaths(bool usePagePoints) {
  if (GetCount() <= 1 || !IsLiveShape(children_[0])) return;
  tPolygon p{};
  if (!static_cast<PDFShape*>(children_[0])->ToPolygon(&p, usePagePoints, false, context_)) {
    polyfree(&p);
    return;
  }
  // On each round p is the polygon of the first live shape, s, and t is the next live one. Each
  // round destroys one of the two, so the loop ends. Domains are passed over and stay as separate
  // clips.
  for (;;) {
    int s = -1;
    int t = -1;
    for (int i = 0; i < GetCount() && t < 0; ++i) {
      if (!IsLiveShape(children_[static_cast<size_t>(i)])) continue;
      (s < 0 ? s : t) = i;
    }
    if (s < 0 || t < 0) break;
    auto* shapeS = static_cast<PDFShape*>(children_[static_cast<size_t>(s)]);
    auto* shapeT = static_cast<PDFShape*>(children_[static_cast<size_t>(t)]);
    tPolygon q{};
    if (!shapeT->ToPolygon(&q, usePagePoints, false, context_)) {
      polyfree(&q);
      // Stopping early is harmless to the region: shapes not yet merged remain children and still
      // take part in the intersection.
      break;
    }
    tPolygon r{};
    polyclip(CLIP_INTERSECTION, &p, &q, &r);
    // If the intersection equals one operand, that shape lies inside the other and is kept as it
    // is, curves included. Only a true overlap rewrites a shape: spans 0 to 10 and 5 to 15 leave 5
    // to 10 in s, and t goes.
    if (PolygonsEqual(&p, &r)) {
      polyfree(&q);
      polyfree(&r);
      DestroyChild(t);
    } else if (PolygonsEqual(&q, &r)) {
      polyfree(&p);
      polyfree(&r);
      // A plain struct copy hands q's contours to p, so q must not be freed in this branch; the
      // same holds for r below.
      p = q;
      DestroyChild(s);
    } else {
      polyfree(&p);
      polyfree(&q);
      p = r;
      shapeS->SetFromPolygon(p, usePagePoints);
      DestroyChild(t);
    }
    if (p.count == 0) {
      emptyRegion_ = true;
      // Text-clip domains go as well, since intersecting them with nothing leaves nothing.
      RemoveAll();
      break;
    }
    RemoveDeleted();
  }
  polyfree(&p);
}

void PDFClipContainer::Reduce(int left, int high, int right, int low, bool usePagePoints) {
  // Comes first so that the count and children_[0] refer to live children in the steps below.
  RemoveDeleted();
  if (CancellingRectangles(usePagePoints)) {
    children_[0]->MarkDeleted();
    RemoveDeleted();
    emptyRegion_ = true;
    CountStatistic(context_, kStatClipCancellingRectangles);
    return;
  }
  DropRectanglesAroundOtherClips(usePagePoints);
  DropRectanglesAroundPage(left, high, right, low, usePagePoints);
  // Runs last because polygon clipping is the costly step, and the rectangle tests may have left
  // it fewer paths.
  IntersectPaths(usePagePoints);
}
