// The index of what a source document holds beside its pages, gathered once for many copies.
#include "PDDocCopies.h"

#include "internal/DocLevelIndex.h"
#include "internal/PDDocInternal.h"

#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFNumberTreeObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

#include <algorithm>
#include <unordered_set>

namespace {

// The /K of a node as a list: one kid or an array of them.
std::vector<QPDFObjectHandle> KidsOf(QPDFObjectHandle node) {
  // A node without /K gives an empty list, since a missing key reads as null. Array items keep
  // their order, so a kid's place in the list is its place in /K.
  QPDFObjectHandle k = node.getKey("/K");
  std::vector<QPDFObjectHandle> kids;
  if (k.isArray()) {
    for (QPDFObjectHandle kid : k.aitems()) kids.push_back(kid);
  } else if (!k.isNull()) {
    kids.push_back(k);
  }
  return kids;
}

// Both kinds are leaves that point at content or an object on a page. They are dictionaries like
// child elements, so Visit has to tell them apart or it would descend into them as structure
// elements.
bool IsContentReference(QPDFObjectHandle kid) {
  QPDFObjectHandle type = kid.getKey("/Type");
  return type.isNameAndEquals("/MCR") || type.isNameAndEquals("/OBJR");
}

// std::unique drops only equal neighbours, so the sort has to come first: 5, 2, 5 becomes 2, 5.
void SortUnique(std::vector<size_t>* positions) {
  std::sort(positions->begin(), positions->end());
  positions->erase(std::unique(positions->begin(), positions->end()), positions->end());
}

}  // namespace

// Entries tied to no page go in whatever pages are asked for; the rest go in by page. The result
// is ascending and free of repeats even when a page is named twice: with 4 elsewhere and 1 and 6
// on page 2, asking for pages 2 and 2 gathers 4, 1, 6, 1, 6 and returns 1, 4, 6.
std::vector<size_t> EntriesByPage::For(const std::vector<long long>& pages) const {
  std::vector<size_t> positions = elsewhere;
  for (long long page : pages) {
    auto found = onPage.find(page);
    if (found != onPage.end()) positions.insert(positions.end(), found->second.begin(), found->second.end());
  }
  SortUnique(&positions);
  return positions;
}

long long DocLevelIndex::PageNumber(QPDFObjectHandle object) {
  return object.isIndirect() ? PageNumber(object.getObjGen()) : -1;
}

// Page numbers start at 0, and an object that is no page gives -1. The map is filled on the first
// call and kept, so pages added to or moved in the source afterwards are not seen by this index.
long long DocLevelIndex::PageNumber(QPDFObjGen object) {
  if (!pages_) {
    pages_.emplace();
    const std::vector<QPDFObjectHandle>& pages = source_.Q().getAllPages();
    for (size_t i = 0; i < pages.size(); ++i) pages_->emplace(pages[i].getObjGen(), static_cast<long long>(i));
  }
  auto found = pages_->find(object);
  return found == pages_->end() ? -1 : found->second;
}

namespace {

// Records a parent before its kids, so the descendants of entry i are the entries from i + 1 up to
// but not including its end. For A with kids B and C, followed by D, the positions are 0, 1, 2, 3,
// the ends 3, 2, 3, 4 and the parents -1, 0, 0, -1. Levels below kMaxOutlineDepth are left out.
void WalkOutline(DocLevelIndex& index, std::vector<QPDFOutlineObjectHelper> items, int depth, int parent,
                 DocLevelIndex::Outline* out) {
  if (depth > DocLevelIndex::kMaxOutlineDepth) return;
  for (QPDFOutlineObjectHelper& item : items) {
    // Kept as a position, not a reference: the recursive call appends to the same vector and may
    // move its storage.
    const size_t at = out->bookmarks.size();
    DocLevelIndex::Bookmark bookmark;
    bookmark.item = item.getObjectHandle();
    bookmark.open = item.getCount() > 0;
    bookmark.parent = parent;
    out->bookmarks.push_back(bookmark);
    WalkOutline(index, item.getKids(), depth + 1, static_cast<int>(at), out);
    // Set before the skip below, so that a bookmark that leads to no page still spans its kids.
    out->bookmarks[at].end = out->bookmarks.size();
    // A named destination may stand for a dictionary whose /D is the destination.
    QPDFObjectHandle dest = item.getDest();
    if (dest.isDictionary()) dest = dest.getKey("/D");
    QPDFObjectHandle destPage =
        dest.isArray() && dest.getArrayNItems() > 0 ? dest.getArrayItem(0) : QPDFObjectHandle::newNull();
    const long long page = index.PageNumber(destPage);
    if (page < 0) continue;  // leads to no page of the source: never copied
    out->bookmarks[at].dest = dest;
    out->bookmarks[at].page = destPage;
    out->byPage.onPage[page].push_back(at);
  }
}

}  // namespace

const DocLevelIndex::Outline& DocLevelIndex::Bookmarks() {
  if (!outline_) {
    outline_.emplace();
    QPDFOutlineDocumentHelper& outlines = source_.Outlines();
    if (outlines.hasOutlines()) WalkOutline(*this, outlines.getTopLevelOutlines(), 0, -1, &*outline_);
  }
  return *outline_;
}

const DocLevelIndex::Threads& DocLevelIndex::ArticleThreads() {
  if (threads_) return *threads_;
  // Filled in before the checks, so a source without /Threads gets an empty result that is
  // remembered like any other.
  threads_.emplace();
  QPDFObjectHandle threads = source_.Q().getRoot().getKey("/Threads");
  if (!threads.isArray()) return *threads_;
  for (QPDFObjectHandle thread : threads.aitems()) {
    const size_t t = threads_->threads.size();
    // Kept even when it is no dictionary, so that t stays equal to the position in /Threads.
    threads_->threads.push_back(thread);
    if (!thread.isDictionary()) continue;
    std::unordered_set<QPDFObjGen, ObjGenHash> seen;
    // Beads form a ring through /N, so the walk ends on coming back to a bead already seen. It
    // also ends at a bead that is not an indirect dictionary, or after kMaxBeads of them.
    for (QPDFObjectHandle bead = thread.getKey("/F");
         bead.isDictionary() && bead.isIndirect() && seen.insert(bead.getObjGen()).second && seen.size() <= kMaxBeads;
         bead = bead.getKey("/N")) {
      QPDFObjectHandle page = bead.getKey("/P");
      // Skips this bead only; the loop still moves on through its /N.
      if (!page.isIndirect()) continue;
      threads_->beadsOnPage[page.getObjGen()].push_back(threads_->beads.size());
      threads_->beads.push_back({t, page, bead.getKey("/R")});
    }
  }
  return *threads_;
}

namespace {

// The source page a destination (array, or dictionary with /D) leads to; -1 for none.
long long PageOfDestination(DocLevelIndex& index, QPDFObjectHandle dest) {
  if (dest.isDictionary()) dest = dest.getKey("/D");
  if (!dest.isArray() || dest.getArrayNItems() == 0) return -1;
  return index.PageNumber(dest.getArrayItem(0));
}

// A destination that leads to no page is filed under elsewhere, so For returns it for whatever
// pages are asked. A bookmark without a page, by contrast, is filed in neither list.
void AddDestination(DocLevelIndex& index, const std::string& name, QPDFObjectHandle dest,
                    DocLevelIndex::Destinations* out) {
  const long long page = PageOfDestination(index, dest);
  if (page < 0) {
    out->byPage.elsewhere.push_back(out->entries.size());
  } else {
    out->byPage.onPage[page].push_back(out->entries.size());
  }
  out->entries.emplace_back(name, dest);
}

}  // namespace

const DocLevelIndex::Destinations& DocLevelIndex::NamedDestinations() {
  if (named_) return *named_;
  named_.emplace();
  QPDFObjectHandle tree = source_.Q().getRoot().getKey("/Names").getKey("/Dests");
  if (!tree.isDictionary()) return *named_;
  size_t count = 0;
  for (auto& [name, dest] : QPDFNameTreeObjectHelper(tree, source_.Q())) {
    // Takes at most kMaxTreeEntries entries and leaves out the rest, which bounds the work on a
    // huge or damaged tree.
    if (++count > kMaxTreeEntries) break;
    AddDestination(*this, name, dest, &*named_);
  }
  return *named_;
}

// Reads the /Dests dictionary of the catalog itself, not the name tree under /Names. Its keys are
// PDF names with their leading slash, where the tree has strings, so the two results are kept
// apart.
const DocLevelIndex::Destinations& DocLevelIndex::DestinationDictionary() {
  if (dictionary_) return *dictionary_;
  dictionary_.emplace();
  QPDFObjectHandle dests = source_.Q().getRoot().getKey("/Dests");
  if (!dests.isDictionary()) return *dictionary_;
  for (auto& [key, dest] : dests.ditems()) AddDestination(*this, key, dest, &*dictionary_);
  return *dictionary_;
}

namespace {

// Walks the structure tree once, recording each element at the first place it is met and what of it
// may be kept by the page it is on.
class StructureWalk {
 public:
  StructureWalk(DocLevelIndex& index, DocLevelIndex::Structure* out) : index_(index), out_(*out) {}

  // The element of kid (at place under parent); -1 when kid is no element or was met before.
  int Visit(QPDFObjectHandle kid, int parent, size_t place, int depth) {
    if (depth > DocLevelIndex::kMaxDepth || !kid.isDictionary()) return -1;
    // Stops loops and keeps an element reachable by two ways at its first place. Direct
    // dictionaries have no object number to remember, so for them only the depth limit applies.
    if (kid.isIndirect() && !reached_.insert(kid.getObjGen()).second) return -1;
    const int id = static_cast<int>(out_.elements.size());
    DocLevelIndex::Element element;
    element.dict = kid;
    element.parent = parent;
    element.place = place;
    element.kids = KidsOf(kid);
    element.elementAt.assign(element.kids.size(), -1);
    // A copy, because the element is moved away on the next line and the recursion below may move
    // the vector's storage.
    const std::vector<QPDFObjectHandle> kids = element.kids;
    out_.elements.push_back(std::move(element));
    const long long page = index_.PageNumber(kid.getKey("/Pg"));
    // Place -1 stands for the element itself, as there is no kid to name.
    if (kids.empty()) Keepable(page, id, -1);
    for (size_t k = 0; k < kids.size(); ++k) {
      QPDFObjectHandle item = kids[k];
      const long long place = static_cast<long long>(k);
      if (item.isInteger()) {
        Keepable(page, id, place);
      } else if (!item.isDictionary()) {
        continue;
      } else if (IsContentReference(item)) {
        // The reference's own /Pg wins over the page of the element that holds it.
        Keepable(item.hasKey("/Pg") ? index_.PageNumber(item.getKey("/Pg")) : page, id, place);
      } else {
        const int child = Visit(item, id, k, depth + 1);
        // The element is looked up by id after Visit has returned, since Visit appends to the same
        // vector.
        out_.elements[id].elementAt[k] = child;
      }
    }
    return id;
  }

 private:
  void Keepable(long long page, int element, long long place) {
    if (page < 0) {
      out_.elsewhere.emplace_back(element, place);
    } else {
      out_.onPage[page].emplace_back(element, place);
    }
  }

  DocLevelIndex& index_;
  DocLevelIndex::Structure& out_;
  std::unordered_set<QPDFObjGen, ObjGenHash> reached_;
};

}  // namespace

const DocLevelIndex::Structure& DocLevelIndex::StructureTree() {
  if (structure_) return *structure_;
  structure_.emplace();
  Structure& s = *structure_;
  QPDFObjectHandle root = source_.Q().getRoot().getKey("/StructTreeRoot");
  if (!root.isDictionary()) return s;
  s.rootKids = KidsOf(root);
  s.rootElementAt.assign(s.rootKids.size(), -1);
  // One walk serves all root kids, so an element reached from two of them is recorded once.
  StructureWalk walk(*this, &s);
  for (size_t i = 0; i < s.rootKids.size(); ++i) s.rootElementAt[i] = walk.Visit(s.rootKids[i], -1, i, 0);
  QPDFObjectHandle parentTree = root.getKey("/ParentTree");
  if (parentTree.isDictionary()) {
    size_t count = 0;
    for (auto& [key, value] : QPDFNumberTreeObjectHelper(parentTree, source_.Q())) {
      if (++count > kMaxTreeEntries) break;
      s.parentTreeKey.emplace(key, s.parentTree.size());
      s.parentTree.emplace_back(key, value);
    }
  }
  QPDFObjectHandle idTree = root.getKey("/IDTree");
  if (idTree.isDictionary()) {
    size_t count = 0;
    for (auto& [name, element] : QPDFNameTreeObjectHelper(idTree, source_.Q())) {
      if (++count > kMaxTreeEntries) break;
      // A direct element has no object number to be found by, but it still gets its entry in
      // idTree.
      if (element.isIndirect()) s.idTreePlaces[element.getObjGen()].push_back(s.idTree.size());
      s.idTree.emplace_back(name, element);
    }
  }
  return s;
}

// Between PDDocBeginCopiesFrom and PDDocEndCopiesFrom the index lives on the source and is shared
// by the copies. Otherwise it is built for this call and owned by temporary, which must outlive
// the returned reference.
DocLevelIndex& LevelIndexFor(PDDocData& source, std::unique_ptr<DocLevelIndex>* temporary) {
  if (source.copyBrackets > 0) {
    if (!source.levelIndex) source.levelIndex = std::make_shared<DocLevelIndex>(source);
    return *source.levelIndex;
  }
  *temporary = std::make_unique<DocLevelIndex>(source);
  return **temporary;
}

void PDDocBeginCopiesFrom(PDDoc source) {
  PDFLGuard([&] { ++DocData(source).copyBrackets; });
}

void PDDocEndCopiesFrom(PDDoc source) {
  PDFLGuard([&] {
    PDDocData& data = DocData(source);
    // Brackets nest: after two begins the first end keeps the index and the second drops it. An
    // end without a begin does nothing.
    if (data.copyBrackets > 0 && --data.copyBrackets == 0) data.levelIndex.reset();
  });
}
