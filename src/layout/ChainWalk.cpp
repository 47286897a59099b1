/*
 * Finds the ends of chains within a step limit and checks a domain tree for broken structure. The
 * check first collects what the domains and table cells hold, then tests each object's links, and
 * last looks for cycles. The order matters: the link test needs the full set to tell whether a
 * link leads outside, and the cycle test relies on links being returned both ways. The first fault
 * found ends the check and becomes its text.
 */
#include "ChainWalk.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "PDFObjectDomain.h"
#include "PDFTable.h"

PDFObject* ChainTailOf(PDFObject* object) {
  // Null gives null. On a cycle the walk stops at the limit and returns the object it stands on,
  // which is then no real tail.
  int steps = 0;
  while (object != nullptr && object->GetNext() != nullptr && steps++ < kMaxChainSteps) object = object->GetNext();
  return object;
}

PDFObject* ChainHeadOf(PDFObject* object) {
  int steps = 0;
  while (object != nullptr && object->GetPrev() != nullptr && steps++ < kMaxChainSteps) object = object->GetPrev();
  return object;
}

namespace {

std::string Describe(const char* what, PDFObject* o) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%s (object of type %d, order %d)", what, static_cast<int>(o->GetType()),
                o->GetOrderNumber());
  return buffer;
}

class TreeChecker {
 public:
  explicit TreeChecker(bool checkParents) : checkParents_(checkParents) {}

  std::string Run(PDFObjectDomain* root) {
    Collect(root);
    if (!error_.empty()) return error_;
    for (PDFObject* o : objects_) {
      if (!CheckLinks(o)) return error_;
    }
    return CheckCycles();
  }

 private:
  void Collect(PDFObjectDomain* domain) {
    for (int i = 0; i < domain->GetChildCount() && error_.empty(); ++i) {
      PDFObject* o = domain->GetChild(i);
      if (o == nullptr) continue;
      // Recorded before its contents are visited, so a domain nested in itself is met a second
      // time and the recursion ends here.
      if (!seen_.insert(o).second) {
        error_ = Describe("an object is held twice", o);
        return;
      }
      objects_.push_back(o);
      if (checkParents_ && o->GetParent() != domain) error_ = Describe("a child names another parent", o);
      if (IsDomainObject(o)) Collect(static_cast<PDFObjectDomain*>(o));
      if (o->GetType() == PDFOBJ_TABLE) CollectCells(static_cast<PDFTable*>(o));
    }
  }

  void CollectCells(PDFTable* table) {
    for (int i = 0; i < table->GetCellCount() && error_.empty(); ++i) {
      PDFObjectDomain* cell = table->GetCellAt(i) != nullptr ? table->GetCellAt(i)->GetDomain() : nullptr;
      if (cell != nullptr) Collect(cell);
    }
  }

  bool CheckLinks(PDFObject* o) {
    PDFObject* next = o->GetNext();
    PDFObject* prev = o->GetPrev();
    if (next != nullptr && next->GetPrev() != o) error_ = Describe("a next link is not returned", o);
    else if (prev != nullptr && prev->GetNext() != o) error_ = Describe("a previous link is not returned", o);
    else if (!o->IsDeleted() && ((next != nullptr && next->IsDeleted()) || (prev != nullptr && prev->IsDeleted())))
      error_ = Describe("a live object is linked to a deleted one", o);
    else if ((next != nullptr && seen_.count(next) == 0) || (prev != nullptr && seen_.count(prev) == 0))
      error_ = Describe("a link leads out of the tree", o);
    return error_.empty();
  }

  // With links returned both ways, a chain with a cycle has no head: every object of it is left
  // unvisited by the walks from the heads.
  std::string CheckCycles() {
    // Two objects linked A to B and B to A each have a previous one, so no walk starts at either
    // and the second loop reports the first of them.
    std::unordered_set<PDFObject*> visited;
    for (PDFObject* o : objects_) {
      if (o->GetPrev() != nullptr) continue;
      for (PDFObject* r = o; r != nullptr; r = r->GetNext())
        if (!visited.insert(r).second) return Describe("a chain runs in a circle", r);
    }
    for (PDFObject* o : objects_)
      if ((o->GetNext() != nullptr || o->GetPrev() != nullptr) && visited.count(o) == 0)
        return Describe("a chain runs in a circle", o);
    return {};
  }

  bool checkParents_;
  std::unordered_set<PDFObject*> seen_;
  // Holds the same objects as seen_ in the order they were collected, so the fault reported does
  // not hang on hash order.
  std::vector<PDFObject*> objects_;
  std::string error_;
};

}  // namespace

std::string CheckDomainTree(PDFObjectDomain* root, bool checkParents) {
  if (root == nullptr) return {};
  return TreeChecker(checkParents).Run(root);
}
