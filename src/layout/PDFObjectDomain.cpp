// The container itself: ownership of the children, compaction, copying and the page context.
#include "PDFObjectDomain.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "ChainWalk.h"
#include "DocumentContext.h"
#include "PointerSlots.h"
#include "SharedRulePieces.h"

namespace {

// Domains are told apart in debug output by a colour taken in turn from eight.
int32_t NextDebugColour() {
  static constexpr int32_t kColours[8] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xC0C0C0};
  static std::atomic<unsigned> counter{0};
  return kColours[counter.fetch_add(1, std::memory_order_relaxed) % 8];
}

bool IsEmptyFramelessDomain(PDFObject* o) {
  if (o->GetType() != PDFOBJ_DOMAIN) return false;
  auto* d = static_cast<PDFObjectDomain*>(o);
  return !d->HasFrame() && d->GetChildCount() == 0;
}

}  // namespace

PDFObjectDomain::PDFObjectDomain() : root_(this) { PDFObject::SetFillColor(NextDebugColour()); }

PDFObjectDomain::~PDFObjectDomain() { Clear(true); }

bool PDFObjectDomain::ReserveChildren(int n) {
  const size_t capacity = children_.capacity();
  if (n < 0 || static_cast<size_t>(n) <= capacity) return true;
  size_t grown = capacity == 0 ? 1 : capacity;
  while (grown < static_cast<size_t>(n)) grown *= 2;
  try {
    children_.reserve(grown);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool PDFObjectDomain::AddChild(PDFObject* object) {
  if (!ReserveChildren(GetChildCount() + 1)) return false;
  children_.push_back(object);
  if (object != nullptr) object->SetParent(this);
  return true;
}

int PDFObjectDomain::SetChild(int i, PDFObject* object) {
  if (i >= 0 && i < GetChildCount()) children_[static_cast<size_t>(i)] = object;
  return i;
}

void PDFObjectDomain::DestroyChild(int i) {
  PDFObject* o = children_[static_cast<size_t>(i)];
  children_[static_cast<size_t>(i)] = nullptr;
  delete o;
}

int PDFObjectDomain::Compact() {
  const int before = GetChildCount();
  // Asked for tens of millions of children a document, most often with none to drop: the slots are
  // read through a local pointer (the type test's call would make the vector's be read again), and
  // those before the first to drop are only read.
  PDFObject** slots = children_.data();
  int i = 0;
  while (i < before && slots[i] != nullptr && !slots[i]->IsDeleted() && !IsEmptyFramelessDomain(slots[i])) ++i;
  if (i == before) return before;
  size_t kept = static_cast<size_t>(i);
  for (; i < before; ++i) {
    PDFObject* o = slots[i];
    if (o == nullptr) continue;
    if (o->IsDeleted() || IsEmptyFramelessDomain(o)) {
      DestroyChild(i);
      slots = children_.data();
      continue;
    }
    if (kept != static_cast<size_t>(i)) slots[kept] = o;
    ++kept;
  }
  children_.resize(kept);
  return before;
}

void PDFObjectDomain::DeleteChildren() {
  for (int i = 0; i < GetChildCount(); ++i)
    if (children_[static_cast<size_t>(i)] != nullptr) DestroyChild(i);
  children_.clear();
}

void PDFObjectDomain::Clear(bool withLinks) {
  DeleteChildren();
  std::vector<PDFObject*>().swap(children_);
  if (withLinks) links_.clear();
}

PDFObject* PDFObjectDomain::Clone() {
  // Owned until complete: memory running out halfway through the copy leaks nothing.
  std::unique_ptr<PDFObjectDomain> copy(new (std::nothrow) PDFObjectDomain());
  if (copy == nullptr || !copy->ReserveChildren(GetChildCount()) || !copy->Copy(*this)) return nullptr;
  return copy.release();
}

void PDFObjectDomain::CopyFrameFrom(const PDFObjectDomain& s) {
  hasFrame_ = s.hasFrame_;
  border_ = s.border_;
  fill_ = s.fill_;
  shadow_ = s.shadow_;
  borderColour_ = s.borderColour_;
  frameFillColour_ = s.frameFillColour_;
  shadowColour_ = s.shadowColour_;
  borderWidth_ = s.borderWidth_;
  shadowDx_ = s.shadowDx_;
  shadowDy_ = s.shadowDy_;
  marginLeft_ = s.marginLeft_;
  marginTop_ = s.marginTop_;
  marginRight_ = s.marginRight_;
  marginBottom_ = s.marginBottom_;
}

bool PDFObjectDomain::Copy(const PDFObjectDomain& source) {
  Clear(true);
  if (&source == this) return true;
  ReserveChildren(source.GetChildCount());
  source.CopyTo(this);
  zoom_ = source.zoom_;
  pageWidth_ = source.pageWidth_;
  pageHeight_ = source.pageHeight_;
  SetOptions(source.cutRegions_, source.joinShapes_);
  flowing_ = source.flowing_;
  flowRole_ = source.flowRole_;
  marked_ = source.marked_;
  dropCap_ = source.dropCap_;
  afterColumns_ = source.afterColumns_;
  document_ = source.document_;
  CopyFrameFrom(source);
  backgroundColor_ = source.backgroundColor_;
  alignment_ = source.alignment_;
  const bool copied = CopyChainsFrom(source);
  if (!copied) DeleteChildren();
  SetOptions(cutRegions_, joinShapes_);
  return copied;
}

// Whether the copy can go slot by slot: every slot holds a live child whose chain stands whole in
// slot order (ChainsStandInOrder), none of them longer than a chain walk goes. Copying chain by chain
// from the heads then meets the children in slot order too.
bool PDFObjectDomain::ChainsCopySlotBySlot() const {
  if (children_.size() > static_cast<size_t>(kMaxChainSteps)) return false;
  for (PDFObject* o : children_)
    if (o == nullptr || o->IsDeleted()) return false;
  return ChainsStandInOrder();
}

// Copies chain by chain, each from its head in slot order. A chain is followed only through the
// source's own children and each child is copied once, so a chain that strays into another domain
// (or a damaged one) can neither duplicate nor drop objects: a child reached by no chain of the
// source starts a chain of its own.
bool PDFObjectDomain::CopyChainsFrom(const PDFObjectDomain& source) {
  if (source.ChainsCopySlotBySlot()) {
    PDFObject* previousClone = nullptr;
    for (PDFObject* o : source.children_) {
      PDFObject* clone = o->Clone();
      if (clone == nullptr || !AddChild(clone)) {
        delete clone;
        return false;
      }
      if (o->GetPrev() != nullptr) previousClone->LinkNext(clone);
      previousClone = clone;
    }
    return true;
  }
  // Each distinct child's slot among the members, with a copied mark each.
  std::optional<PointerSlots> members;
  std::vector<char> copied;
  try {
    members.emplace(source.children_);
    copied.assign(members->Count(), 0);
  } catch (const std::exception&) {
    return false;
  }
  auto slot = [&members](PDFObject* o) -> std::ptrdiff_t { return members->Find(o); };
  auto copyChain = [&](PDFObject* head) {
    PDFObject* previousClone = nullptr;
    int steps = 0;
    for (PDFObject* o = head; o != nullptr && steps < kMaxChainSteps; o = o->GetNext(), ++steps) {
      const std::ptrdiff_t at = slot(o);
      if (at < 0 || copied[static_cast<size_t>(at)] != 0) break;
      PDFObject* clone = o->Clone();
      if (clone == nullptr || !AddChild(clone)) {
        delete clone;
        return false;
      }
      copied[static_cast<size_t>(at)] = 1;
      if (previousClone != nullptr) previousClone->LinkNext(clone);
      previousClone = clone;
    }
    return true;
  };
  auto uncopied = [&](PDFObject* o) { return o != nullptr && !o->IsDeleted() && copied[static_cast<size_t>(slot(o))] == 0; };
  for (PDFObject* head : source.children_) {
    if (!uncopied(head) || (head->GetPrev() != nullptr && slot(head->GetPrev()) >= 0)) continue;
    if (!copyChain(head)) return false;
  }
  // A damaged chain that runs in a circle has no head: it is copied from its first child.
  for (PDFObject* o : source.children_)
    if (uncopied(o) && !copyChain(o)) return false;
  return true;
}

void PDFObjectDomain::Transform(const ASFixedMatrix* m, double zoom) {
  if (hasFrame_) PrepareChildren(m);
}

PDFDocumentOutputType PDFObjectDomain::GetOutputType() const {
  return document_ != nullptr ? document_->Options().outputType : PDFOUT_NONE;
}

int32_t PDFObjectDomain::GetLayoutMode() const { return document_ != nullptr ? document_->Options().layoutMode : 0; }

void PDFObjectDomain::SetOptions(bool cutRegions, bool joinShapes) {
  cutRegions_ = cutRegions;
  joinShapes_ = joinShapes;
  if (cutRegions) SetRootDomainRecursive(this);
}

void PDFObjectDomain::SetRootDomainRecursive(PDFObjectDomain* root) {
  root_ = root;
  for (PDFObject* o : children_)
    if (IsLiveOfType(o, PDFOBJ_DOMAIN)) static_cast<PDFObjectDomain*>(o)->SetRootDomainRecursive(root);
}

bool PDFObjectDomain::SetPageFrame(const PDFRect& rect, int pageWidth, int pageHeight, double zoom) {
  zoom_ = zoom;
  PDFPoint* q = Quad();
  q[0] = {rect.left, rect.top};
  q[1] = {rect.right, rect.top};
  q[2] = {rect.right, rect.bottom};
  q[3] = {rect.left, rect.bottom};
  const bool off = DeleteIfOffPage(pageWidth, pageHeight);
  pageWidth_ = pageWidth;
  pageHeight_ = pageHeight;
  SetGenerated(true);
  return off;
}

PDFRect PDFObjectDomain::GetRect() const {
  const PDFPoint* q = Quad();
  return PDFRect{q[0].x, q[0].y, q[1].x, q[2].y};
}

int PDFObjectDomain::PrepareChildren(const ASFixedMatrix* m) {
  for (int i = 0; i < GetChildCount(); ++i) {
    PDFObject* o = children_[static_cast<size_t>(i)];
    if (o == nullptr) continue;
    o->SetOrderNumber(i);
    if (m != nullptr) o->Transform(m, zoom_);
    o->DeleteIfOffPage(pageWidth_, pageHeight_);
  }
  return Compact();
}

int PDFObjectDomain::SetParentLinks() {
  for (PDFObject* o : children_) {
    if (o == nullptr) continue;
    o->SetParent(this);
    if (IsDomainObject(o)) static_cast<PDFObjectDomain*>(o)->SetParentLinks();
  }
  return GetChildCount();
}

void PDFObjectDomain::SetFrame(bool border, int32_t borderColour, int32_t borderWidth, bool fill, int32_t fillColour,
                               bool shadow, int32_t shadowColour, int32_t shadowDx, int32_t shadowDy) {
  hasFrame_ = true;
  border_ = border;
  borderColour_ = borderColour;
  borderWidth_ = borderWidth;
  fill_ = fill;
  frameFillColour_ = fillColour;
  shadow_ = shadow;
  shadowColour_ = shadowColour;
  shadowDx_ = shadowDx;
  shadowDy_ = shadowDy;
  SetTextMargins(0, 0, 0, 0);
}

void PDFObjectDomain::SetTextMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  marginLeft_ = left;
  marginTop_ = top;
  marginRight_ = right;
  marginBottom_ = bottom;
}

void PDFObjectDomain::GetTextMargins(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
  *left = marginLeft_;
  *top = marginTop_;
  *right = marginRight_;
  *bottom = marginBottom_;
}
