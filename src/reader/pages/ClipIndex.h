#pragma once
// The clip containers of a page's clip domain filed by a key that equal containers share, so that
// finding the one equal to a newly read clip costs the same on a page of thirty thousand clips as
// on a page of ten. The index follows the domain: when the domain's children are no longer the ones
// it filed (cleared, compacted, added to by another hand), it files them again before answering.
#include <cstddef>
#include <unordered_map>

class PDFClipContainer;
class PDFObject;
class PDFObjectDomain;

class ClipIndex {
 public:
  // The live container of domain equal to c (the latest, when several are), or null.
  PDFClipContainer* FindEqual(PDFObjectDomain* domain, PDFClipContainer* c);
  // c has just been appended to domain as its last child.
  void Added(PDFObjectDomain* domain, PDFClipContainer* c);
  void Clear();

  // Equal objects (by IsEqual) have equal keys; made only of what IsEqual compares exactly.
  static size_t KeyOf(PDFObject* object);

 private:
  struct Slot {
    PDFClipContainer* container;
    int index;  // its place among the domain's children when filed
  };
  bool Follows(const PDFObjectDomain* domain) const;
  void Refile(PDFObjectDomain* domain);

  std::unordered_multimap<size_t, Slot> byKey_;
  const PDFObjectDomain* domain_ = nullptr;
  int filed_ = 0;  // the domain's child count when last filed
};
