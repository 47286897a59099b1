// What a document holds beside its pages (information, metadata, bookmarks, page labels, name trees,
// structure, layers, viewer settings), carried over to a document made of some of its pages.
#include "internal/DocLevelIndex.h"
#include "internal/PDDocInternal.h"

#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFPageLabelDocumentHelper.hh>

#include <algorithm>
#include <set>
#include <unordered_map>

namespace {

constexpr int kMaxDepth = DocLevelIndex::kMaxDepth;

// Copies objects of one source into the target. References to the source's pages lead to their
// copies, or become null when the page was not copied; everything else is copied whole.
class ForeignCopier {
 public:
  ForeignCopier(PDDocData& target, PDDocData& source, DocLevelIndex& index)
      : target_(target), source_(source), index_(index) {}

  QPDFObjectHandle Copy(QPDFObjectHandle object, int depth = 0) {
    if (depth > kMaxDepth) return QPDFObjectHandle::newNull();
    if (object.isIndirect()) {
      if (index_.PageNumber(object) >= 0) return PageCopy(object);
      if (object.isNull() || IsPageTreeNode(object)) return QPDFObjectHandle::newNull();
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

  bool IsSourcePage(QPDFObjectHandle object) const { return index_.PageNumber(object) >= 0; }

 private:
  // A node of the source's page tree, named where a damaged file has something else: copying it would
  // bring pages along that were not asked for (and leaves qpdf's copy of the document unsound).
  bool IsPageTreeNode(QPDFObjectHandle object) const {
    return (object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Pages")) ||
           object.getObjGen() == source_.Q().getRoot().getKey("/Pages").getObjGen();
  }

  PDDocData& target_;
  PDDocData& source_;
  DocLevelIndex& index_;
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

void CopyCatalogEntries(PDDocData& target, PDDocData& source, ForeignCopier& copier, bool withStructure = true) {
  QPDFObjectHandle from = source.Q().getRoot();
  QPDFObjectHandle to = target.Q().getRoot();
  for (auto& [key, value] : from.ditems()) {
    if (kCatalogOwnRules.count(key) || to.hasKey(key) || value.isNull()) continue;
    // Saying the document is tagged needs its structure.
    if (key == "/MarkInfo" && !withStructure) continue;
    to.replaceKey(key, copier.Copy(value));
  }
  // An opening view on a page that was left out is dropped; an opening action of another kind stays.
  QPDFObjectHandle open = from.getKey("/OpenAction");
  if (!open.isNull() && !to.hasKey("/OpenAction") && !LeadsNowhere(copier, open) &&
      !(open.isDictionary() && open.getKey("/S").isNameAndEquals("/GoTo") && LeadsNowhere(copier, open.getKey("/D"))))
    to.replaceKey("/OpenAction", copier.Copy(open));
}

// The entries of a destination list that lead to a written page or to no source page.
std::vector<std::pair<std::string, QPDFObjectHandle>> KeptEntries(const DocLevelIndex::Destinations& dests,
                                                                   const std::vector<long long>& written) {
  std::vector<std::pair<std::string, QPDFObjectHandle>> kept;
  for (size_t at : dests.byPage.For(written)) kept.push_back(dests.entries[at]);
  return kept;
}

// A flat name tree of the named destinations that lead to a written page.
QPDFObjectHandle KeptDestinations(QPDF& target, ForeignCopier& copier, const DocLevelIndex::Destinations& dests,
                                  const std::vector<long long>& written) {
  QPDFObjectHandle names = QPDFObjectHandle::newArray();
  for (auto& [name, dest] : KeptEntries(dests, written)) {
    names.appendItem(QPDFObjectHandle::newUnicodeString(name));
    names.appendItem(copier.Copy(dest));
  }
  QPDFObjectHandle result = QPDFObjectHandle::newDictionary();
  result.replaceKey("/Names", names);
  return target.makeIndirectObject(result);
}

void CopyNameTrees(PDDocData& target, PDDocData& source, ForeignCopier& copier, DocLevelIndex& index,
                   const std::vector<long long>& written) {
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
      copy.replaceKey(key, key == "/Dests" ? KeptDestinations(target.Q(), copier, index.NamedDestinations(), written)
                                           : copier.Copy(tree));
    }
  }
  // The older form: a dictionary of destinations in the catalog.
  QPDFObjectHandle dests = from.getKey("/Dests");
  if (dests.isDictionary() && !to.hasKey("/Dests")) {
    QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
    for (auto& [key, dest] : KeptEntries(index.DestinationDictionary(), written)) copy.replaceKey(key, copier.Copy(dest));
    to.replaceKey("/Dests", target.Q().makeIndirectObject(copy));
  }
}

// Target page index -> (source page index or -1), for every page of the target.
std::vector<long long> SourceIndexOfPages(PDDocData& target, PDDocData& source, DocLevelIndex& index) {
  std::unordered_map<QPDFObjGen, long long, ObjGenHash> sourceIndex;  // copy -> source index
  for (auto it = target.copiedPages.lower_bound({&source, QPDFObjGen()});
       it != target.copiedPages.end() && it->first.first == &source; ++it) {
    const long long n = index.PageNumber(it->first.second);
    if (n >= 0) sourceIndex[it->second.getObjGen()] = n;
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
void CopyPageLabels(PDDocData& target, PDDocData& source, DocLevelIndex& index) {
  QPDFPageLabelDocumentHelper labels(source.Q());
  if (!labels.hasPageLabels() || target.Q().getRoot().hasKey("/PageLabels")) return;
  const std::vector<long long> from = SourceIndexOfPages(target, source, index);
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

// The labels of a merge: each source's pages keep the labels they had there (a source without labels
// numbered them 1, 2, ...); nothing when no source has labels.
void CopyPageLabelsOfSources(PDDocData& target, const std::vector<PDDocData*>& sources,
                             const std::vector<DocLevelIndex*>& indexes) {
  if (target.Q().getRoot().hasKey("/PageLabels")) return;
  std::vector<std::unique_ptr<QPDFPageLabelDocumentHelper>> labels;
  bool any = false;
  for (PDDocData* source : sources) {
    labels.push_back(std::make_unique<QPDFPageLabelDocumentHelper>(source->Q()));
    any = any || labels.back()->hasPageLabels();
  }
  if (!any) return;
  // Target page -> (source, page there), (-1, -1) for a page of none of them.
  const size_t pageCount = target.Q().getAllPages().size();
  std::vector<std::pair<int, long long>> from(pageCount, {-1, -1});
  for (size_t k = 0; k < sources.size(); ++k) {
    const std::vector<long long> of = SourceIndexOfPages(target, *sources[k], *indexes[k]);
    for (size_t t = 0; t < of.size() && t < pageCount; ++t)
      if (of[t] >= 0 && from[t].first < 0) from[t] = {static_cast<int>(k), of[t]};
  }
  auto decimal = [](long long start) {
    QPDFObjectHandle plain = QPDFObjectHandle::newDictionary();
    plain.replaceKey("/S", QPDFObjectHandle::newName("/D"));
    plain.replaceKey("/St", QPDFObjectHandle::newInteger(start));
    return plain;
  };
  std::vector<QPDFObjectHandle> nums;
  for (size_t t = 0; t < pageCount;) {
    size_t end = t + 1;
    const auto [k, n] = from[t];
    while (end < pageCount && from[end].first == k && (k < 0 || from[end].second == from[end - 1].second + 1)) ++end;
    if (k >= 0 && labels[k]->hasPageLabels()) {
      labels[k]->getLabelsForPageRange(n, from[end - 1].second, static_cast<long long>(t), nums);
    } else {
      nums.push_back(QPDFObjectHandle::newInteger(static_cast<long long>(t)));
      nums.push_back(decimal(k >= 0 ? n + 1 : static_cast<long long>(t) + 1));
    }
    t = end;
  }
  QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
  tree.replaceKey("/Nums", QPDFObjectHandle::newArray(nums));
  target.Q().getRoot().replaceKey("/PageLabels", target.Q().makeIndirectObject(tree));
}

// The attachments of a later source join the target's: one flat name tree in name order; a name
// already taken gets a number.
void AddAttachments(PDDocData& target, PDDocData& source, ForeignCopier& copier) {
  QPDFObjectHandle tree = source.Q().getRoot().getKey("/Names").getKey("/EmbeddedFiles");
  if (!tree.isDictionary()) return;
  QPDFNameTreeObjectHelper from(tree, source.Q());
  QPDF& q = target.Q();
  QPDFObjectHandle names = q.getRoot().getKey("/Names");
  if (!names.isDictionary()) {
    names = QPDFObjectHandle::newDictionary();
    q.getRoot().replaceKey("/Names", names);
  }
  std::map<std::string, QPDFObjectHandle> all;
  QPDFObjectHandle existing = names.getKey("/EmbeddedFiles");
  if (existing.isDictionary())
    for (auto& [name, value] : QPDFNameTreeObjectHelper(existing, q).getAsMap()) all.emplace(name, value);
  size_t added = 0;
  for (auto& [name, value] : from.getAsMap()) {
    if (++added > DocLevelIndex::kMaxTreeEntries) break;
    std::string unique = name;
    for (int n = 2; all.count(unique); ++n) unique = name + " (" + std::to_string(n) + ")";
    all.emplace(unique, copier.Copy(value));
  }
  QPDFObjectHandle flat = QPDFObjectHandle::newArray();
  for (auto& [name, value] : all) {
    flat.appendItem(QPDFObjectHandle::newString(name));
    flat.appendItem(value);
  }
  QPDFObjectHandle result = QPDFObjectHandle::newDictionary();
  result.replaceKey("/Names", flat);
  names.replaceKey("/EmbeddedFiles", q.makeIndirectObject(result));
}

// The source pages copied to target, in source order, and their numbers.
void CopiedSourcePages(PDDocData& target, PDDocData& source, DocLevelIndex& index,
                       std::vector<QPDFObjectHandle>* pages, std::vector<long long>* numbers) {
  const std::vector<QPDFObjectHandle>& all = source.Q().getAllPages();
  for (auto it = target.copiedPages.lower_bound({&source, QPDFObjGen()});
       it != target.copiedPages.end() && it->first.first == &source; ++it) {
    const long long n = index.PageNumber(it->first.second);
    if (n >= 0) numbers->push_back(n);
  }
  std::sort(numbers->begin(), numbers->end());
  for (long long n : *numbers) pages->push_back(all[n]);
}

// Structure: rebuilt element by element, because qpdf's copy of a page reference that was not
// copied is a null that cannot be told from an absent entry. Only the elements with something on a
// written page (or on no page) are visited, found through the index.
class StructureCopier {
 public:
  StructureCopier(QPDF& target, ForeignCopier& copier, const DocLevelIndex::Structure& tree)
      : q_(target), copier_(copier), tree_(tree) {}

  // Marks what may be kept: what lies on the written pages or on no page, and the elements holding it.
  void MarkWritten(const std::vector<long long>& written) {
    for (auto& [element, place] : tree_.elsewhere) Mark(element, place);
    for (long long page : written) {
      auto found = tree_.onPage.find(page);
      if (found == tree_.onPage.end()) continue;
      for (auto& [element, place] : found->second) Mark(element, place);
    }
  }

  // The copies of the marked kids of the root.
  QPDFObjectHandle RootKids(QPDFObjectHandle root) {
    QPDFObjectHandle kept = QPDFObjectHandle::newArray();
    for (long long place : SortedUnique(rootMarks_)) {
      QPDFObjectHandle copy = Element(tree_.rootElementAt[place], root);
      if (!copy.isNull()) kept.appendItem(copy);
    }
    return kept;
  }

  // The copy of an element of the source, if it was kept.
  QPDFObjectHandle CopyOf(QPDFObjectHandle element) const {
    if (!element.isIndirect()) return QPDFObjectHandle::newNull();
    auto found = copies_.find(element.getObjGen());
    return found == copies_.end() ? QPDFObjectHandle::newNull() : found->second;
  }

  const std::map<QPDFObjGen, QPDFObjectHandle>& Copies() const { return copies_; }

 private:
  // Kid place of element (-1: the element itself, when it has no kids) may be kept; so may the
  // elements above it.
  void Mark(int element, long long place) {
    while (true) {
      auto [marks, fresh] = marks_.try_emplace(element);
      marks->second.push_back(place);
      if (!fresh) return;
      const DocLevelIndex::Element& e = tree_.elements[element];
      place = static_cast<long long>(e.place);
      if (e.parent < 0) {
        rootMarks_.push_back(place);
        return;
      }
      element = e.parent;
    }
  }

  static std::vector<long long> SortedUnique(std::vector<long long> places) {
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
  }

  // The copy of a structure element with only its content on written pages; null when nothing of it
  // is left. Elements without content of their own stay unless they are on a page left out.
  QPDFObjectHandle Element(int element, QPDFObjectHandle parent) {
    const DocLevelIndex::Element& e = tree_.elements[element];
    QPDFObjectHandle source = e.dict;
    // Reached twice (a loop or a shared element): kept at its first place only.
    if (source.isIndirect() && copies_.count(source.getObjGen())) return QPDFObjectHandle::newNull();
    const bool leftOut = PageLeftOut(source);
    QPDFObjectHandle copy = q_.makeIndirectObject(QPDFObjectHandle::newDictionary());
    if (source.isIndirect()) copies_[source.getObjGen()] = copy;
    QPDFObjectHandle kept = QPDFObjectHandle::newArray();
    auto marks = marks_.find(element);
    if (marks != marks_.end()) {
      for (long long place : SortedUnique(marks->second)) {
        if (place < 0) continue;
        const int child = e.elementAt[place];
        QPDFObjectHandle result = child >= 0 ? Element(child, copy) : Kid(e.kids[place], leftOut);
        if (!result.isNull()) kept.appendItem(result);
      }
    }
    if ((e.kids.empty() && leftOut) || (!e.kids.empty() && kept.getArrayNItems() == 0)) {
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

  // Whether holder's /Pg is a source page that was not copied.
  bool PageLeftOut(QPDFObjectHandle holder) const {
    QPDFObjectHandle page = holder.getKey("/Pg");
    return copier_.IsSourcePage(page) && copier_.PageCopy(page).isNull();
  }

  // A kid that is content: marked content on the element's page, or a reference to content.
  QPDFObjectHandle Kid(QPDFObjectHandle kid, bool parentLeftOut) {
    if (kid.isInteger()) return parentLeftOut ? QPDFObjectHandle::newNull() : QPDFObjectHandle::newInteger(kid.getIntValue());
    if (!kid.isDictionary()) return QPDFObjectHandle::newNull();
    const bool leftOut = kid.hasKey("/Pg") ? PageLeftOut(kid) : parentLeftOut;
    if (leftOut) return QPDFObjectHandle::newNull();
    QPDFObjectHandle copy = copier_.Copy(kid);
    // A reference to an object that was not copied, or to a link that the save leaves out, would dangle.
    if (kid.getKey("/Type").isNameAndEquals("/OBJR") && copy.isDictionary() &&
        (copy.getKey("/Obj").isNull() || IsDeadLink(copy.getKey("/Obj"))))
      return QPDFObjectHandle::newNull();
    return copy;
  }

  QPDF& q_;
  ForeignCopier& copier_;
  const DocLevelIndex::Structure& tree_;
  std::unordered_map<int, std::vector<long long>> marks_;  // element -> kid places that may be kept
  std::vector<long long> rootMarks_;
  std::map<QPDFObjGen, QPDFObjectHandle> copies_;
};

// The keys of the parent tree that the target's pages and their annotations use (not the links that
// the save leaves out).
std::set<long long> UsedStructParents(QPDF& q) {
  std::set<long long> used;
  for (QPDFObjectHandle page : q.getAllPages()) {
    QPDFObjectHandle key = page.getKey("/StructParents");
    if (key.isInteger()) used.insert(key.getIntValue());
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) continue;
    for (QPDFObjectHandle annot : annots.aitems()) {
      if (!annot.isDictionary() || IsDeadLink(annot)) continue;
      QPDFObjectHandle k = annot.getKey("/StructParent");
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

QPDFObjectHandle ParentTreeOfWrittenPages(QPDF& q, const DocLevelIndex::Structure& tree,
                                          const StructureCopier& elements) {
  std::vector<size_t> places;
  for (long long key : UsedStructParents(q)) {
    auto [first, last] = tree.parentTreeKey.equal_range(key);
    for (auto it = first; it != last; ++it) places.push_back(it->second);
  }
  std::sort(places.begin(), places.end());
  QPDFObjectHandle nums = QPDFObjectHandle::newArray();
  for (size_t at : places) {
    nums.appendItem(QPDFObjectHandle::newInteger(tree.parentTree[at].first));
    nums.appendItem(ElementCopies(elements, tree.parentTree[at].second));
  }
  QPDFObjectHandle flat = QPDFObjectHandle::newDictionary();
  flat.replaceKey("/Nums", nums);
  return q.makeIndirectObject(flat);
}

QPDFObjectHandle IdTreeOfKeptElements(QPDF& q, const DocLevelIndex::Structure& tree, const StructureCopier& elements) {
  std::vector<size_t> places;
  for (auto& [element, copy] : elements.Copies()) {
    auto found = tree.idTreePlaces.find(element);
    if (found != tree.idTreePlaces.end()) places.insert(places.end(), found->second.begin(), found->second.end());
  }
  std::sort(places.begin(), places.end());
  QPDFObjectHandle names = QPDFObjectHandle::newArray();
  for (size_t at : places) {
    names.appendItem(QPDFObjectHandle::newUnicodeString(tree.idTree[at].first));
    names.appendItem(elements.CopyOf(tree.idTree[at].second));
  }
  QPDFObjectHandle flat = QPDFObjectHandle::newDictionary();
  flat.replaceKey("/Names", names);
  return q.makeIndirectObject(flat);
}

void CopyStructure(PDDocData& target, PDDocData& source, ForeignCopier& copier, DocLevelIndex& index,
                   const std::vector<long long>& written) {
  QPDFObjectHandle from = source.Q().getRoot().getKey("/StructTreeRoot");
  QPDF& q = target.Q();
  if (!from.isDictionary() || q.getRoot().hasKey("/StructTreeRoot")) return;
  QPDFObjectHandle root = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
  for (auto& [key, value] : from.ditems())
    if (key != "/ParentTree" && key != "/K" && key != "/IDTree") root.replaceKey(key, copier.Copy(value));
  const DocLevelIndex::Structure& tree = index.StructureTree();
  StructureCopier elements(q, copier, tree);
  elements.MarkWritten(written);
  root.replaceKey("/K", elements.RootKids(root));
  if (from.getKey("/ParentTree").isDictionary()) root.replaceKey("/ParentTree", ParentTreeOfWrittenPages(q, tree, elements));
  if (from.getKey("/IDTree").isDictionary()) root.replaceKey("/IDTree", IdTreeOfKeptElements(q, tree, elements));
  q.getRoot().replaceKey("/StructTreeRoot", root);
}

}  // namespace

void PDDocCopyDocumentLevel(PDDoc doc, PDDoc sourceDoc) {
  PDFLGuard([&] {
    PDDocData& target = DocData(doc);
    PDDocData& source = DocData(sourceDoc);
    if (&target == &source) return;
    std::unique_ptr<DocLevelIndex> temporary;
    DocLevelIndex& index = LevelIndexFor(source, &temporary);
    ForeignCopier copier(target, source, index);
    std::vector<QPDFObjectHandle> pages;
    std::vector<long long> written;
    CopiedSourcePages(target, source, index, &pages, &written);
    CopyInformation(target, source, copier);
    CopyBookmarksOfPages(target, source, pages, index);
    CopyThreadsOfPages(target, source, pages, index);
    CopyPageLabels(target, source, index);
    CopyNameTrees(target, source, copier, index, written);
    CopyStructure(target, source, copier, index, written);
    CopyCatalogEntries(target, source, copier);
  });
}

void PDDocCopyDocumentLevelOfMerge(PDDoc doc, const std::vector<PDDoc>& sourceDocs) {
  PDFLGuard([&] {
    PDDocData& target = DocData(doc);
    if (sourceDocs.empty()) return;
    std::vector<PDDocData*> sources;
    std::vector<std::unique_ptr<DocLevelIndex>> temporaries(sourceDocs.size());
    std::vector<DocLevelIndex*> indexes;
    for (size_t k = 0; k < sourceDocs.size(); ++k) {
      PDDocData& source = DocData(sourceDocs[k]);
      if (&source == &target) ASRaise(kASErrBadParm, "a merge into one of its sources");
      sources.push_back(&source);
      indexes.push_back(&LevelIndexFor(source, &temporaries[k]));
    }
    PDDocData& first = *sources[0];
    ForeignCopier copier(target, first, *indexes[0]);
    std::vector<QPDFObjectHandle> pages;
    std::vector<long long> written;
    CopiedSourcePages(target, first, *indexes[0], &pages, &written);
    CopyInformation(target, first, copier);
    CopyNameTrees(target, first, copier, *indexes[0], written);
    // An input may be the same file as an earlier one (other pages of it): it brings nothing twice.
    auto sameFile = [&](size_t a, size_t b) {
      return sources[a] == sources[b] || (!sources[a]->inputFiles.empty() && !sources[b]->inputFiles.empty() &&
                                          sources[a]->inputFiles.front() == sources[b]->inputFiles.front());
    };
    // The structure of the first input holds only while no other input's pages bring structure
    // keys of their own.
    bool othersTagged = false;
    for (size_t k = 1; k < sources.size(); ++k)
      othersTagged = othersTagged || (!sameFile(0, k) && sources[k]->Q().getRoot().hasKey("/StructTreeRoot"));
    if (!othersTagged) CopyStructure(target, first, copier, *indexes[0], written);
    CopyCatalogEntries(target, first, copier, !othersTagged);
    CopyPageLabelsOfSources(target, sources, indexes);
    for (size_t k = 1; k < sources.size(); ++k) {
      bool seen = false;
      for (size_t j = 0; j < k && !seen; ++j) seen = sameFile(j, k);
      if (seen) continue;
      ForeignCopier later(target, *sources[k], *indexes[k]);
      AddAttachments(target, *sources[k], later);
    }
  });
}
