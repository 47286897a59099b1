/*
 * Files clip containers under a hash of their contents and finds an equal one by key, then by
 * IsEqual among the entries sharing that key. FindEqual and Added compare the recorded domain
 * pointer and child count with the domain they are given, and refile the whole domain when these
 * differ. Entries are raw pointers plus a child position, so a lookup checks the position against
 * the domain before it trusts the pointer.
 */
#include "ClipIndex.h"

#include "PDFClipContainer.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"

namespace {

size_t Mix(size_t seed, size_t value) { return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2)); }

// Going through uint32_t stops sign extension: -1 is mixed in as 0xFFFFFFFF.
size_t Mix32(size_t seed, int32_t value) { return Mix(seed, static_cast<size_t>(static_cast<uint32_t>(value))); }

}  // namespace

size_t ClipIndex::KeyOf(PDFObject* object) {
  if (object == nullptr) return 0;
  size_t key = Mix32(0, object->GetType());
  const ASFixedMatrix& m = object->GetMatrix();
  for (const ASFixed v : {m.a, m.b, m.c, m.d, m.h, m.v}) key = Mix32(key, v);
  key = Mix32(key, object->GetFillColor());
  key = Mix32(key, object->GetStrokeColor());
  key = Mix32(key, object->GetLineWidth());
  switch (object->GetType()) {
    case PDFOBJ_SHAPE: {
      auto* shape = static_cast<PDFShape*>(object);
      key = Mix32(key, shape->GetPathCRC());
      key = Mix32(key, shape->GetPathChecksum());
      key = Mix32(key, shape->GetPaintOp());
      key = Mix32(key, shape->GetSegmentCount());
      break;
    }
    case PDFOBJ_CLIPCONTAINER: {
      // A container's own colours and matrix are not compared: only its signature and children.
      auto* container = static_cast<PDFClipContainer*>(object);
      // Restarts from seed 0, which drops the type, matrix and colours mixed in above. Containers
      // that differ in those alone must share a key, or FindEqual would not get to compare them.
      key = Mix32(Mix32(0, PDFOBJ_CLIPCONTAINER), container->GetSignature());
      key = Mix32(key, container->GetCount());
      for (int i = 0; i < container->GetCount(); ++i) key = Mix(key, KeyOf(container->GetObject(i)));
      break;
    }
    default:
      break;
  }
  return key;
}

bool ClipIndex::Follows(const PDFObjectDomain* domain) const {
  return domain == domain_ && domain->GetChildCount() == filed_;
}

void ClipIndex::Refile(PDFObjectDomain* domain) {
  byKey_.clear();
  domain_ = domain;
  filed_ = domain->GetChildCount();
  for (int i = 0; i < filed_; ++i) {
    PDFObject* child = domain->GetChild(i);
    if (child == nullptr || child->IsDeleted() || child->GetType() != PDFOBJ_CLIPCONTAINER) continue;
    byKey_.emplace(KeyOf(child), Slot{static_cast<PDFClipContainer*>(child), i});
  }
}

PDFClipContainer* ClipIndex::FindEqual(PDFObjectDomain* domain, PDFClipContainer* c) {
  if (domain == nullptr || c == nullptr) return nullptr;
  if (!Follows(domain)) Refile(domain);
  // The first pass may meet a stale slot and refile; the second then searches fresh positions.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool stale = false;
    PDFClipContainer* found = nullptr;
    int foundIndex = -1;
    const auto [first, last] = byKey_.equal_range(KeyOf(c));
    for (auto it = first; it != last; ++it) {
      const Slot& slot = it->second;
      // Compares pointers before touching the container, which may have been freed since it was
      // filed.
      if (domain->GetChild(slot.index) != slot.container) {
        stale = true;
        break;
      }
      // A container given back by its last user may be freed with the next compaction: never reuse it.
      if (slot.index > foundIndex && !slot.container->IsDeleted() && slot.container->IsEqual(c)) {
        found = slot.container;
        foundIndex = slot.index;
      }
    }
    if (!stale) return found;
    Refile(domain);
  }
  return nullptr;
}

void ClipIndex::Added(PDFObjectDomain* domain, PDFClipContainer* c) {
  if (domain == nullptr || c == nullptr) return;
  const int index = domain->GetChildCount() - 1;
  // With 5 children filed and a sixth appended, index is 5 and c can be filed alone. Otherwise a
  // full refile picks c up with the rest.
  if (domain != domain_ || index != filed_ || domain->GetChild(index) != c) {
    Refile(domain);
    return;
  }
  byKey_.emplace(KeyOf(c), Slot{c, index});
  filed_ = domain->GetChildCount();
}

void ClipIndex::Clear() {
  byKey_.clear();
  domain_ = nullptr;
  filed_ = 0;
}
