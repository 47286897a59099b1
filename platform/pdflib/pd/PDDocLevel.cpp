// What a document holds beside its pages (information, metadata, bookmarks, page labels, name trees,
// structure, layers, viewer settings), carried over to a document made of some of its pages.
#include "internal/PDDocInternal.h"

#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFNumberTreeObjectHelper.hh>
#include <qpdf/QPDFPageLabelDocumentHelper.hh>

#include <set>

namespace {

constexpr int kMaxDepth = 256;
constexpr size_t kMaxTreeEntries = 1000000;

// Copies objects of one source into the target. References to the source's pages lead to their
// copies, or become null when the page was not copied; everything else is copied whole.
class ForeignCopier {
 public:
  ForeignCopier(PDDocData& target, PDDocData& source) : target_(target), source_(source) {
    for (const QPDFObjectHandle& page : source.Q().getAllPages()) sourcePages_.insert(page.getObjGen());
  }

  QPDFObjectHandle Copy(QPDFObjectHandle object, int depth = 0) {
    if (depth > kMaxDepth) return QPDFObjectHandle::newNull();
    if (object.isIndirect()) {
      if (sourcePages_.count(object.getObjGen())) return PageCopy(object);
      if (object.isNull()) return QPDFObjectHandle::newNull();
      return target_.Q().copyForeignObject(object);
    }
    if (object.isArray()) {
      QPDFObjectHandle copy = QPDFObjectHandle::newArray();
      for (QPDFObjectHandle item : object.aitems()) copy.appendItem(Copy(item, depth + 1));
      return copy;
    }
    if (object.isDictionary()) {
      QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
      for (auto& [key, value] : object.ditems()) copy.replaceKey(key, Copy(value, depth + 1));
      return copy;
    }
    return object.shallowCopy();
  }

  // The copy of a source page; null when it was not copied.
  QPDFObjectHandle PageCopy(QPDFObjectHandle page) const {
    auto found = target_.copiedPages.find({&source_, page.getObjGen()});
    return found == target_.copiedPages.end() ? QPDFObjectHandle::newNull() : found->second;
  }

  bool IsSourcePage(QPDFObjectHandle object) const {
    return object.isIndirect() && sourcePages_.count(object.getObjGen()) > 0;
  }

 private:
  PDDocData& target_;
  PDDocData& source_;
  std::set<QPDFObjGen> sourcePages_;
};

// Whether a destination (array, or dictionary with /D) leads to a page that is not in the target.
bool LeadsNowhere(ForeignCopier& copier, QPDFObjectHandle dest) {
  if (dest.isDictionary()) dest = dest.getKey("/D");
  if (!dest.isArray() || dest.getArrayNItems() == 0) return false;
  QPDFObjectHandle page = dest.getArrayItem(0);
  return copier.IsSourcePage(page) && copier.PageCopy(page).isNull();
}

// Catalog entries copied by their own rules, or not at all (permissions and attestations of the
// original file do not hold for a new one).
const std::set<std::string> kCatalogOwnRules = {"/Type",    "/Pages",          "/Outlines", "/PageLabels",
                                                "/Names",   "/Dests",          "/AcroForm", "/Threads",
                                                "/StructTreeRoot", "/OpenAction", "/Perms",  "/Legal"};

void CopyInformation(PDDocData& target, PDDocData& source, ForeignCopier& copier) {
  QPDFObjectHandle info = source.Q().getTrailer().getKey("/Info");
  if (!info.isDictionary()) return;
  QPDFObjectHandle copy = copier.Copy(info);
  if (!copy.isIndirect()) copy = target.Q().makeIndirectObject(copy);
  target.Q().getTrailer().replaceKey("/Info", copy);
}

void CopyCatalogEntries(PDDocData& target, PDDocData& source, ForeignCopier& copier) {
  QPDFObjectHandle from = source.Q().getRoot();
  QPDFObjectHandle to = target.Q().getRoot();
  for (auto& [key, value] : from.ditems()) {
    if (kCatalogOwnRules.count(key) || to.hasKey(key) || value.isNull()) continue;
    to.replaceKey(key, copier.Copy(value));
  }
  // An opening view on a page that was left out is dropped; an opening action of another kind stays.
  QPDFObjectHandle open = from.getKey("/OpenAction");
  if (!open.isNull() && !to.hasKey("/OpenAction") && !LeadsNowhere(copier, open) &&
      !(open.isDictionary() && open.getKey("/S").isNameAndEquals("/GoTo") && LeadsNowhere(copier, open.getKey("/D"))))
    to.replaceKey("/OpenAction", copier.Copy(open));
}

// A flat name tree of the entries of tree whose destination leads to a written page.
QPDFObjectHandle KeptDestinations(QPDF& target, QPDF& source, ForeignCopier& copier, QPDFObjectHandle tree) {
  QPDFObjectHandle names = QPDFObjectHandle::newArray();
  size_t count = 0;
  for (auto& [name, dest] : QPDFNameTreeObjectHelper(tree, source)) {
    if (++count > kMaxTreeEntries) break;
    if (LeadsNowhere(copier, dest)) continue;
    names.appendItem(QPDFObjectHandle::newUnicodeString(name));
    names.appendItem(copier.Copy(dest));
  }
  QPDFObjectHandle result = QPDFObjectHandle::newDictionary();
  result.replaceKey("/Names", names);
  return target.makeIndirectObject(result);
}

void CopyNameTrees(PDDocData& target, PDDocData& source, ForeignCopier& copier) {
  QPDFObjectHandle from = source.Q().getRoot();
  QPDFObjectHandle to = target.Q().getRoot();
  QPDFObjectHandle names = from.getKey("/Names");
  if (names.isDictionary()) {
    QPDFObjectHandle copy = to.getKey("/Names");
    if (!copy.isDictionary()) {
      copy = QPDFObjectHandle::newDictionary();
      to.replaceKey("/Names", copy);
    }
    for (auto& [key, tree] : names.ditems()) {
      if (copy.hasKey(key) || !tree.isDictionary()) continue;
      copy.replaceKey(key, key == "/Dests" ? KeptDestinations(target.Q(), source.Q(), copier, tree) : copier.Copy(tree));
    }
  }
  // The older form: a dictionary of destinations in the catalog.
  QPDFObjectHandle dests = from.getKey("/Dests");
  if (dests.isDictionary() && !to.hasKey("/Dests")) {
    QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
    for (auto& [key, dest] : dests.ditems())
      if (!LeadsNowhere(copier, dest)) copy.replaceKey(key, copier.Copy(dest));
    to.replaceKey("/Dests", target.Q().makeIndirectObject(copy));
  }
}

// Target page index -> (source page index or -1), for every page of the target.
std::vector<long long> SourceIndexOfPages(PDDocData& target, PDDocData& source) {
  std::map<QPDFObjGen, long long> sourceIndex;  // copy -> source index
  std::map<QPDFObjGen, long long> original;
  const std::vector<QPDFObjectHandle>& sourcePages = source.Q().getAllPages();
  for (size_t i = 0; i < sourcePages.size(); ++i) original[sourcePages[i].getObjGen()] = static_cast<long long>(i);
  for (auto& [key, copy] : target.copiedPages) {
    if (key.first != &source) continue;
    auto found = original.find(key.second);
    if (found != original.end()) sourceIndex[copy.getObjGen()] = found->second;
  }
  std::vector<long long> result;
  for (const QPDFObjectHandle& page : target.Q().getAllPages()) {
    auto found = sourceIndex.find(page.getObjGen());
    result.push_back(found == sourceIndex.end() ? -1 : found->second);
  }
  return result;
}

// The labels of the copied pages as they were in the source; pages from elsewhere are numbered by
// their place in the target.
void CopyPageLabels(PDDocData& target, PDDocData& source) {
  QPDFPageLabelDocumentHelper labels(source.Q());
  if (!labels.hasPageLabels() || target.Q().getRoot().hasKey("/PageLabels")) return;
  const std::vector<long long> from = SourceIndexOfPages(target, source);
  std::vector<QPDFObjectHandle> nums;
  for (size_t t = 0; t < from.size();) {
    size_t end = t + 1;
    if (from[t] < 0) {
      while (end < from.size() && from[end] < 0) ++end;
      nums.push_back(QPDFObjectHandle::newInteger(static_cast<long long>(t)));
      QPDFObjectHandle plain = QPDFObjectHandle::newDictionary();
      plain.replaceKey("/S", QPDFObjectHandle::newName("/D"));
      plain.replaceKey("/St", QPDFObjectHandle::newInteger(static_cast<long long>(t) + 1));
      nums.push_back(plain);
    } else {
      while (end < from.size() && from[end] == from[end - 1] + 1) ++end;
      labels.getLabelsForPageRange(from[t], from[end - 1], static_cast<long long>(t), nums);
    }
    t = end;
  }
  QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
  tree.replaceKey("/Nums", QPDFObjectHandle::newArray(nums));
  target.Q().getRoot().replaceKey("/PageLabels", target.Q().makeIndirectObject(tree));
}

std::vector<QPDFObjectHandle> CopiedSourcePages(PDDocData& target, PDDocData& source) {
  std::vector<QPDFObjectHandle> pages;
  for (const QPDFObjectHandle& page : source.Q().getAllPages())
    if (target.copiedPages.count({&source, page.getObjGen()})) pages.push_back(page);
  return pages;
}

// Structure: rebuilt element by element, because qpdf's copy of a page reference that was not
// copied is a null that cannot be told from an absent entry.
// The /K of a structure node as a list: one kid or an array of them.
std::vector<QPDFObjectHandle> KidsOf(QPDFObjectHandle node) {
  QPDFObjectHandle k = node.getKey("/K");
  std::vector<QPDFObjectHandle> kids;
  if (k.isArray()) {
    for (QPDFObjectHandle kid : k.aitems()) kids.push_back(kid);
  } else if (!k.isNull()) {
    kids.push_back(k);
  }
  return kids;
}

class StructureCopier {
 public:
  StructureCopier(QPDF& target, ForeignCopier& copier) : q_(target), copier_(copier) {}

  // The copy of a structure element with only its content on written pages; null when nothing of it
  // is left. Elements without content of their own stay unless they are on a page left out.
  QPDFObjectHandle Element(QPDFObjectHandle source, QPDFObjectHandle parent, int depth) {
    if (depth > kMaxDepth || !source.isDictionary()) return QPDFObjectHandle::newNull();
    if (source.isIndirect()) {
      // Reached twice (a loop or a shared element): kept at its first place only.
      if (copies_.count(source.getObjGen())) return QPDFObjectHandle::newNull();
    }
    const bool leftOut = PageLeftOut(source);
    QPDFObjectHandle copy = q_.makeIndirectObject(QPDFObjectHandle::newDictionary());
    if (source.isIndirect()) copies_[source.getObjGen()] = copy;
    const std::vector<QPDFObjectHandle> kids = KidsOf(source);
    QPDFObjectHandle kept = QPDFObjectHandle::newArray();
    for (const QPDFObjectHandle& kid : kids) {
      QPDFObjectHandle result = Kid(kid, copy, leftOut, depth);
      if (!result.isNull()) kept.appendItem(result);
    }
    if ((kids.empty() && leftOut) || (!kids.empty() && kept.getArrayNItems() == 0)) {
      if (source.isIndirect()) copies_.erase(source.getObjGen());
      return QPDFObjectHandle::newNull();
    }
    for (auto& [key, value] : source.ditems()) {
      if (key == "/K" || key == "/P" || (key == "/Pg" && leftOut)) continue;
      copy.replaceKey(key, copier_.Copy(value));
    }
    copy.replaceKey("/P", parent);
    if (kept.getArrayNItems() > 0) copy.replaceKey("/K", kept.getArrayNItems() == 1 ? kept.getArrayItem(0) : kept);
    return copy;
  }

  // The copy of an element of the source, if it was kept.
  QPDFObjectHandle CopyOf(QPDFObjectHandle element) const {
    if (!element.isIndirect()) return QPDFObjectHandle::newNull();
    auto found = copies_.find(element.getObjGen());
    return found == copies_.end() ? QPDFObjectHandle::newNull() : found->second;
  }

 private:
  // Whether holder's /Pg is a source page that was not copied.
  bool PageLeftOut(QPDFObjectHandle holder) const {
    QPDFObjectHandle page = holder.getKey("/Pg");
    return copier_.IsSourcePage(page) && copier_.PageCopy(page).isNull();
  }

  QPDFObjectHandle Kid(QPDFObjectHandle kid, QPDFObjectHandle parent, bool parentLeftOut, int depth) {
    // Marked content on the element's page.
    if (kid.isInteger()) return parentLeftOut ? QPDFObjectHandle::newNull() : QPDFObjectHandle::newInteger(kid.getIntValue());
    if (!kid.isDictionary()) return QPDFObjectHandle::newNull();
    const bool reference = kid.getKey("/Type").isNameAndEquals("/MCR") || kid.getKey("/Type").isNameAndEquals("/OBJR");
    if (!reference) return Element(kid, parent, depth + 1);
    const bool leftOut = kid.hasKey("/Pg") ? PageLeftOut(kid) : parentLeftOut;
    if (leftOut) return QPDFObjectHandle::newNull();
    QPDFObjectHandle copy = copier_.Copy(kid);
    if (kid.getKey("/Type").isNameAndEquals("/OBJR") && copy.isDictionary() && copy.getKey("/Obj").isNull())
      return QPDFObjectHandle::newNull();
    return copy;
  }

  QPDF& q_;
  ForeignCopier& copier_;
  std::map<QPDFObjGen, QPDFObjectHandle> copies_;
};

// The keys of the parent tree that the target's pages and their annotations use.
std::set<long long> UsedStructParents(QPDF& q) {
  std::set<long long> used;
  for (QPDFObjectHandle page : q.getAllPages()) {
    QPDFObjectHandle key = page.getKey("/StructParents");
    if (key.isInteger()) used.insert(key.getIntValue());
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) continue;
    for (QPDFObjectHandle annot : annots.aitems()) {
      QPDFObjectHandle k = annot.isDictionary() ? annot.getKey("/StructParent") : QPDFObjectHandle::newNull();
      if (k.isInteger()) used.insert(k.getIntValue());
    }
  }
  return used;
}

// An element, or an array of them, as copies; elements that were not kept become null.
QPDFObjectHandle ElementCopies(const StructureCopier& elements, QPDFObjectHandle value) {
  if (!value.isArray()) return elements.CopyOf(value);
  QPDFObjectHandle copy = QPDFObjectHandle::newArray();
  for (QPDFObjectHandle item : value.aitems()) copy.appendItem(elements.CopyOf(item));
  return copy;
}

QPDFObjectHandle ParentTreeOfWrittenPages(QPDF& q, QPDF& source, QPDFObjectHandle tree,
                                          const StructureCopier& elements) {
  const std::set<long long> used = UsedStructParents(q);
  QPDFObjectHandle nums = QPDFObjectHandle::newArray();
  size_t count = 0;
  for (auto& [key, value] : QPDFNumberTreeObjectHelper(tree, source)) {
    if (++count > kMaxTreeEntries) break;
    if (!used.count(key)) continue;
    nums.appendItem(QPDFObjectHandle::newInteger(key));
    nums.appendItem(ElementCopies(elements, value));
  }
  QPDFObjectHandle flat = QPDFObjectHandle::newDictionary();
  flat.replaceKey("/Nums", nums);
  return q.makeIndirectObject(flat);
}

QPDFObjectHandle IdTreeOfKeptElements(QPDF& q, QPDF& source, QPDFObjectHandle tree, const StructureCopier& elements) {
  QPDFObjectHandle names = QPDFObjectHandle::newArray();
  size_t count = 0;
  for (auto& [name, element] : QPDFNameTreeObjectHelper(tree, source)) {
    if (++count > kMaxTreeEntries) break;
    QPDFObjectHandle copy = elements.CopyOf(element);
    if (copy.isNull()) continue;
    names.appendItem(QPDFObjectHandle::newUnicodeString(name));
    names.appendItem(copy);
  }
  QPDFObjectHandle flat = QPDFObjectHandle::newDictionary();
  flat.replaceKey("/Names", names);
  return q.makeIndirectObject(flat);
}

void CopyStructure(PDDocData& target, PDDocData& source, ForeignCopier& copier) {
  QPDFObjectHandle from = source.Q().getRoot().getKey("/StructTreeRoot");
  QPDF& q = target.Q();
  if (!from.isDictionary() || q.getRoot().hasKey("/StructTreeRoot")) return;
  QPDFObjectHandle root = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
  for (auto& [key, value] : from.ditems())
    if (key != "/ParentTree" && key != "/K" && key != "/IDTree") root.replaceKey(key, copier.Copy(value));
  StructureCopier elements(q, copier);
  QPDFObjectHandle kept = QPDFObjectHandle::newArray();
  for (const QPDFObjectHandle& kid : KidsOf(from)) {
    QPDFObjectHandle copy = elements.Element(kid, root, 0);
    if (!copy.isNull()) kept.appendItem(copy);
  }
  root.replaceKey("/K", kept);
  QPDFObjectHandle parentTree = from.getKey("/ParentTree");
  if (parentTree.isDictionary()) root.replaceKey("/ParentTree", ParentTreeOfWrittenPages(q, source.Q(), parentTree, elements));
  QPDFObjectHandle idTree = from.getKey("/IDTree");
  if (idTree.isDictionary()) root.replaceKey("/IDTree", IdTreeOfKeptElements(q, source.Q(), idTree, elements));
  q.getRoot().replaceKey("/StructTreeRoot", root);
}

}  // namespace

void PDDocCopyDocumentLevel(PDDoc doc, PDDoc sourceDoc) {
  PDFLGuard([&] {
    PDDocData& target = DocData(doc);
    PDDocData& source = DocData(sourceDoc);
    if (&target == &source) return;
    ForeignCopier copier(target, source);
    const std::vector<QPDFObjectHandle> pages = CopiedSourcePages(target, source);
    CopyInformation(target, source, copier);
    CopyBookmarksOfPages(target, source, pages);
    CopyThreadsOfPages(target, source, pages);
    CopyPageLabels(target, source);
    CopyNameTrees(target, source, copier);
    CopyStructure(target, source, copier);
    CopyCatalogEntries(target, source, copier);
  });
}
