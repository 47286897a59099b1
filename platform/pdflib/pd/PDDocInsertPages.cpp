// Copying whole pages between documents: page tree, form fields, link destinations and bookmarks.
#include "internal/DocLevelIndex.h"
#include "internal/PDDocInternal.h"

#include <qpdf/QPDFOutlineDocumentHelper.hh>

#include <algorithm>
#include <atomic>

namespace {

// One switch for the whole process, not per document. It is atomic because one thread may set it
// while another is inserting pages.
std::atomic<bool> g_failInsertPages{false};

// Where a link annotation keeps its destination: holder[key] (its /Dest, or its GoTo action's /D).
struct DestinationSlot {
  // A handle shares the object it refers to, so replacing a key through holder changes the
  // annotation or action in its document, not a private copy.
  QPDFObjectHandle holder;
  std::string key;
};

// Fills slot only when it returns true. A link's own /Dest wins over its action, so /A is looked
// at only when /Dest is absent.
bool FindDestination(QPDFObjectHandle annot, DestinationSlot* slot) {
  if (!annot.isDictionary() || !annot.getKey("/Subtype").isNameAndEquals("/Link")) return false;
  if (annot.hasKey("/Dest")) {
    *slot = {annot, "/Dest"};
    return true;
  }
  QPDFObjectHandle action = annot.getKey("/A");
  if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo") && action.hasKey("/D")) {
    *slot = {action, "/D"};
    return true;
  }
  return false;
}

// A scalar (number, name, null) of a destination or colour array, as a new direct object.
QPDFObjectHandle CopyScalar(QPDFObjectHandle value) {
  // Writing the value out and parsing it again gives an object that belongs to no document, so it
  // can be placed in another one. Whatever is not a scalar becomes null instead of being left out,
  // which keeps the later items of the array in their positions.
  if (value.isNumber() || value.isName() || value.isNull() || value.isBool())
    return QPDFObjectHandle::parse(value.unparseResolved());
  return QPDFObjectHandle::newNull();
}

using PageKey = std::pair<const PDDocData*, QPDFObjGen>;

// Links of the copied page that lead to pages of the source: pointed at the copies of those pages,
// now or when they arrive. qpdf drops references to pages that were not copied yet, and named
// destinations would lead nowhere in the new document, so they become explicit ones.
void RetargetLinks(PDDocData& target, PDDocData& source, QPDFObjectHandle sourcePage, QPDFObjectHandle copy) {
  // Annotations are paired by position: item i of the copy is taken as the copy of item i of the
  // source page. With different lengths that pairing means nothing, so the links are then left as
  // they are.
  QPDFObjectHandle oldAnnots = sourcePage.getKey("/Annots");
  QPDFObjectHandle newAnnots = copy.getKey("/Annots");
  if (!oldAnnots.isArray() || !newAnnots.isArray() || oldAnnots.getArrayNItems() != newAnnots.getArrayNItems()) return;
  const int n = oldAnnots.getArrayNItems();
  for (int i = 0; i < n; ++i) {
    DestinationSlot oldSlot, newSlot;
    if (!FindDestination(oldAnnots.getArrayItem(i), &oldSlot) || !FindDestination(newAnnots.getArrayItem(i), &newSlot))
      continue;
    QPDFObjectHandle oldDest = oldSlot.holder.getKey(oldSlot.key);
    // A destination is unwrapped in steps: a name or string is looked up in the source, the result
    // may be a dictionary holding the array under /D, and the array starts with the page. If the
    // first item is not an indirect object, such as a plain page number, the link is skipped.
    if (oldDest.isName() || oldDest.isString()) oldDest = source.Outlines().resolveNamedDest(oldDest);
    if (oldDest.isDictionary()) oldDest = oldDest.getKey("/D");
    if (!oldDest.isArray() || oldDest.getArrayNItems() == 0) continue;
    QPDFObjectHandle targetPage = oldDest.getArrayItem(0);
    if (!targetPage.isIndirect()) continue;
    QPDFObjectHandle newDest = newSlot.holder.getKey(newSlot.key);
    // A named destination, or an array of another length, is rebuilt from the source's. If "ch1"
    // resolves to [page /XYZ 0 700 null], the copy gets [null /XYZ 0 700 null], and item 0 is
    // filled below or when the page arrives.
    if (!newDest.isArray() || newDest.getArrayNItems() != oldDest.getArrayNItems()) {
      newDest = QPDFObjectHandle::newArray();
      newDest.appendItem(QPDFObjectHandle::newNull());
      for (int k = 1; k < oldDest.getArrayNItems(); ++k) newDest.appendItem(CopyScalar(oldDest.getArrayItem(k)));
      newSlot.holder.replaceKey(newSlot.key, newDest);
    }
    // Object numbers are unique only within one document, so the key also holds which source the
    // page came from.
    PageKey key{&source, targetPage.getObjGen()};
    auto found = target.copiedPages.find(key);
    if (found != target.copiedPages.end()) {
      newDest.setArrayItem(0, found->second);
    } else {
      // The stored handle refers to the array already inside the annotation, so RegisterCopiedPage
      // can complete the link later without finding the annotation again.
      target.pendingLinks.emplace(key, newDest);
    }
  }
}

// Records where a source page went and completes the links that waited for it. When a page is
// copied a second time, the newer copy replaces the older in copiedPages, and links, bookmarks and
// threads handled afterwards lead to the newer one.
void RegisterCopiedPage(PDDocData& target, const PDDocData& source, QPDFObjectHandle sourcePage,
                        QPDFObjectHandle copy) {
  PageKey key{&source, sourcePage.getObjGen()};
  target.copiedPages[key] = copy;
  auto range = target.pendingLinks.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) it->second.setArrayItem(0, copy);
  target.pendingLinks.erase(range.first, range.second);
}

// A bookmark prepared for the target but not yet an object in it; AppendOutlineItems writes it.
// The fields color and flags stay unset unless the source has usable values, and are then not
// written.
struct OutlineNode {
  QPDFObjectHandle title;
  QPDFObjectHandle dest;
  QPDFObjectHandle color;
  QPDFObjectHandle flags;
  bool open = false;
  std::vector<OutlineNode> kids;
};

// The node of a bookmark whose page was copied to copy.
OutlineNode NodeOf(const DocLevelIndex::Bookmark& bookmark, QPDFObjectHandle copy) {
  // The destination keeps its view and changes its page: [old /XYZ 0 700 null] becomes [copy /XYZ
  // 0 700 null].
  QPDFObjectHandle oldDest = bookmark.dest;
  QPDFObjectHandle dest = QPDFObjectHandle::newArray();
  dest.appendItem(copy);
  for (int i = 1; i < oldDest.getArrayNItems(); ++i) dest.appendItem(CopyScalar(oldDest.getArrayItem(i)));
  // An explicit destination needs a view after the page, so one that names only the page shows it
  // whole.
  if (dest.getArrayNItems() == 1) dest.appendItem(QPDFObjectHandle::newName("/Fit"));

  OutlineNode node;
  QPDFObjectHandle dict = bookmark.item;
  QPDFObjectHandle title = dict.getKey("/Title");
  node.title = QPDFObjectHandle::newString(title.isString() ? title.getStringValue() : std::string());
  node.dest = dest;
  QPDFObjectHandle color = dict.getKey("/C");
  if (color.isArray() && color.getArrayNItems() == 3) {
    node.color = QPDFObjectHandle::newArray();
    for (int i = 0; i < 3; ++i) node.color.appendItem(CopyScalar(color.getArrayItem(i)));
  }
  QPDFObjectHandle flags = dict.getKey("/F");
  if (flags.isInteger()) node.flags = QPDFObjectHandle::newInteger(flags.getIntValue());
  node.open = bookmark.open;
  return node;
}

// The kept bookmarks (positions in outline order) from *next on that lie before end, as a tree: a
// kept bookmark holds the kept ones below it; those below a bookmark left out take its place.
std::vector<OutlineNode> KeptOutline(const DocLevelIndex::Outline& outline, const std::vector<size_t>& kept,
                                     const std::vector<QPDFObjectHandle>& copies, size_t* next, size_t end) {
  // The cursor next is shared by all levels of the recursion, and end is the position just past a
  // bookmark's last descendant. Take bookmark 0 (end 4) holding 1 (end 3) and 3 (end 4), with 2
  // (end 3) below 1. If 0, 2 and 3 are kept, the call for 0 takes 2, the call for 2 stops at 3
  // because 3 is not below its end, and 3 follows. So 2 and 3 both become children of 0.
  std::vector<OutlineNode> nodes;
  while (*next < kept.size() && kept[*next] < end) {
    // The cursor moves on before the recursion, so the inner call starts at the next kept
    // bookmark. The index i serves both kept and copies, which run in parallel.
    const size_t i = (*next)++;
    const DocLevelIndex::Bookmark& bookmark = outline.bookmarks[kept[i]];
    OutlineNode node = NodeOf(bookmark, copies[i]);
    node.kids = KeptOutline(outline, kept, copies, next, bookmark.end);
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// The source page numbers of pages that have a copy in target.
std::vector<long long> CopiedPageNumbers(const PDDocData& target, const PDDocData& source,
                                         const std::vector<QPDFObjectHandle>& pages, DocLevelIndex& index) {
  std::vector<long long> numbers;
  for (const QPDFObjectHandle& page : pages) {
    // A negative number means the object is not a page of the source. Such pages are left out, as
    // are pages without a copy.
    const long long n = index.PageNumber(page);
    if (n >= 0 && target.copiedPages.count({&source, page.getObjGen()})) numbers.push_back(n);
  }
  return numbers;
}

// Makes the outline items of nodes as children of parent, after its existing children; returns how
// many of them are visible when parent is open.
int64_t AppendOutlineItems(QPDF& q, QPDFObjectHandle parent, std::vector<OutlineNode>& nodes) {
  // An item's /Count is the number of items visible below it, negative while it is closed. With
  // three visible below, an open item gets 3 and adds 4 to its parent's total; a closed one gets
  // -3 and adds 1. An item without children gets no /Count.
  int64_t visible = 0;
  QPDFObjectHandle last = parent.getKey("/Last");
  if (!last.isDictionary()) last = QPDFObjectHandle::newNull();
  for (OutlineNode& node : nodes) {
    // Items refer to their parent, siblings and children in circles, which only indirect objects
    // can do.
    QPDFObjectHandle item = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", node.title);
    item.replaceKey("/Dest", node.dest);
    item.replaceKey("/Parent", parent);
    if (node.color.isArray()) item.replaceKey("/C", node.color);
    if (node.flags.isInteger()) item.replaceKey("/F", node.flags);
    // The first new item is chained to the parent's existing last child, so bookmarks of several
    // sources follow one another. /First is set only when the parent had no children.
    if (last.isDictionary()) {
      last.replaceKey("/Next", item);
      item.replaceKey("/Prev", last);
    } else {
      parent.replaceKey("/First", item);
    }
    parent.replaceKey("/Last", item);
    last = item;
    int64_t below = AppendOutlineItems(q, item, node.kids);
    if (below > 0) item.replaceKey("/Count", QPDFObjectHandle::newInteger(node.open ? below : -below));
    visible += 1 + (node.open ? below : 0);
  }
  return visible;
}

QPDFObjectHandle CopyRect(QPDFObjectHandle r) {
  return r.isRectangle() ? QPDFObjectHandle::newFromRectangle(r.getArrayAsRectangle())
                         : QPDFObjectHandle::parse("[0 0 0 0]");
}

}  // namespace

// The pages must have been copied already, since beads are attached to the copies found in
// copiedPages. Each source thread with at least one such bead becomes a new thread holding just
// those beads.
void CopyThreadsOfPages(PDDocData& target, PDDocData& source, const std::vector<QPDFObjectHandle>& pages,
                        DocLevelIndex& index) {
  const DocLevelIndex::Threads& threads = index.ArticleThreads();
  if (threads.beads.empty()) return;
  // The beads on inserted pages, thread by thread in reading order.
  std::vector<size_t> kept;
  for (const QPDFObjectHandle& p : pages) {
    auto found = threads.beadsOnPage.find(p.getObjGen());
    if (found != threads.beadsOnPage.end()) kept.insert(kept.end(), found->second.begin(), found->second.end());
  }
  // The beads were gathered page by page. Sorting their positions brings each thread's beads
  // together, which the grouping loop below relies on.
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  QPDF& q = target.Q();
  for (size_t first = 0; first < kept.size();) {
    const size_t t = threads.beads[kept[first]].thread;
    size_t last = first;
    std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> beads;  // new page, rectangle
    for (; last < kept.size() && threads.beads[kept[last]].thread == t; ++last) {
      const DocLevelIndex::Bead& bead = threads.beads[kept[last]];
      auto copy = target.copiedPages.find({&source, bead.page.getObjGen()});
      if (copy != target.copiedPages.end()) beads.emplace_back(copy->second, bead.rect);
    }
    // This must come before the test for an empty list, or the continue would meet the same thread
    // for ever.
    first = last;
    if (beads.empty()) continue;
    QPDFObjectHandle thread = threads.threads[t];

    QPDFObjectHandle newThread = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    newThread.replaceKey("/Type", QPDFObjectHandle::newName("/Thread"));
    QPDFObjectHandle info = thread.getKey("/I");
    if (info.isDictionary()) {
      QPDFObjectHandle newInfo = QPDFObjectHandle::newDictionary();
      // Only strings are taken over, as new objects; other values could refer to objects of the
      // source.
      for (auto& [key, value] : info.ditems())
        if (value.isString()) newInfo.replaceKey(key, QPDFObjectHandle::newString(value.getStringValue()));
      newThread.replaceKey("/I", newInfo);
    }
    std::vector<QPDFObjectHandle> newBeads;
    for (auto& [page, rect] : beads) {
      QPDFObjectHandle bead = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
      bead.replaceKey("/T", newThread);
      bead.replaceKey("/P", page);
      bead.replaceKey("/R", CopyRect(rect));
      QPDFObjectHandle list = page.getKey("/B");
      if (!list.isArray()) {
        list = QPDFObjectHandle::newArray();
        page.replaceKey("/B", list);
      }
      list.appendItem(bead);
      newBeads.push_back(bead);
    }
    newBeads.front().replaceKey("/Type", QPDFObjectHandle::newName("/Bead"));
    // The beads form a ring. Of three, bead 2 has bead 0 as next, and bead 0 has (0 + 3 - 1) % 3 =
    // 2 as previous; a single bead points to itself. Adding the size first keeps the unsigned
    // subtraction from wrapping at 0.
    for (size_t i = 0; i < newBeads.size(); ++i) {
      newBeads[i].replaceKey("/N", newBeads[(i + 1) % newBeads.size()]);
      newBeads[i].replaceKey("/V", newBeads[(i + newBeads.size() - 1) % newBeads.size()]);
    }
    newThread.replaceKey("/F", newBeads.front());
    QPDFObjectHandle root = q.getRoot();
    QPDFObjectHandle list = root.getKey("/Threads");
    if (!list.isArray()) {
      list = QPDFObjectHandle::newArray();
      root.replaceKey("/Threads", list);
    }
    list.appendItem(newThread);
  }
}

QPDFObjectHandle CopyPageWhole(PDDocData& target, int32_t afterPageNum, const std::shared_ptr<PDDocData>& source,
                               QPDFObjectHandle page) {
  if (!source) ASRaise(kASErrBadParm, "null page");
  // Within one document the page is only inserted. It is not entered in copiedPages, and its links
  // and form fields are not reworked here.
  if (source.get() == &target) return InsertPageObject(target, afterPageNum, page);
  // Attributes inherited from the source's page tree would be lost on the copy.
  if (!source->pushedInheritedAttributes) {
    // This changes the source's page objects in memory, so the flag has it done once however many
    // pages are copied. It must precede the insertion, which copies the page as it then stands.
    source->Q().pushInheritedAttributesToPage();
    source->pushedInheritedAttributes = true;
  }
  QPDFObjectHandle copy = InsertPageObject(target, afterPageNum, page);
  // The page's article beads belong to threads of the source; PDDocInsertPages rebuilds them.
  copy.removeKey("/B");
  target.AddSource(source);
  QPDFAcroFormDocumentHelper& sourceForm = source->AcroForm();
  // This can give the copy a new set of annotations, so links are retargeted after it, on the
  // annotations that stay.
  if (sourceForm.hasAcroForm()) target.AcroForm().fixCopiedAnnotations(copy, page, sourceForm);
  RetargetLinks(target, *source, page, copy);
  // Registering comes after retargeting, so on a page's first copy a link to the page itself waits
  // in pendingLinks and is completed here at once.
  RegisterCopiedPage(target, *source, page, copy);
  return copy;
}

// Works on pages already copied: picks the bookmarks leading to them, arranges these as a tree and
// appends it to the target's outline, which is created when missing.
void CopyBookmarksOfPages(PDDocData& target, PDDocData& source, const std::vector<QPDFObjectHandle>& pages,
                          DocLevelIndex& index) {
  const DocLevelIndex::Outline& outline = index.Bookmarks();
  if (outline.bookmarks.empty()) return;
  const std::vector<size_t> kept = outline.byPage.For(CopiedPageNumbers(target, source, pages, index));
  if (kept.empty()) return;
  std::vector<QPDFObjectHandle> copies;
  // The lookup with at throws for a page without a copy, so the page numbers passed to the index
  // must come from CopiedPageNumbers.
  for (size_t at : kept)
    copies.push_back(target.copiedPages.at({&source, outline.bookmarks[at].page.getObjGen()}));
  size_t next = 0;
  std::vector<OutlineNode> nodes = KeptOutline(outline, kept, copies, &next, outline.bookmarks.size());

  QPDF& q = target.Q();
  QPDFObjectHandle root = q.getRoot();
  QPDFObjectHandle outlineRoot = root.getKey("/Outlines");
  if (!outlineRoot.isDictionary()) {
    outlineRoot = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlineRoot.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    root.replaceKey("/Outlines", outlineRoot);
  }
  QPDFObjectHandle oldCount = outlineRoot.getKey("/Count");
  // The root's /Count is the total of visible items. With 5 there already, adding one open
  // bookmark with two children gives 8. A missing or negative count starts from 0.
  int64_t count = oldCount.isInteger() && oldCount.getIntValue() > 0 ? oldCount.getIntValue() : 0;
  count += AppendOutlineItems(q, outlineRoot, nodes);
  outlineRoot.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
  target.outlines.reset();  // read again if this document becomes a source
}

void PDDocInsertPages(PDDoc doc, int32_t mergeAfterThisPage, PDDoc source, int32_t startPage, int32_t numPages,
                      uint16_t insertFlags, void*, void*, void*, void*) {
  PDFLGuard([&] {
    if (g_failInsertPages) ASRaise(kASErrGeneral, "simulated insert failure");
    PDDocData& target = DocData(doc);
    DocData(source);
    const std::shared_ptr<PDDocData>& from = source->data;
    const std::vector<QPDFObjectHandle>& all = from->Q().getAllPages();
    // The sum is taken in 64 bits so that a large startPage cannot overflow. In a source of 10
    // pages, start 8 with 2 pages is accepted and with 3 is refused.
    if (startPage < 0 || numPages < 1 || static_cast<int64_t>(startPage) + numPages > static_cast<int64_t>(all.size()))
      ASRaise(kASErrBadParm, "page range to insert");
    // The handles are copied because, when source and target are one document, inserting changes
    // the list that all refers to.
    const std::vector<QPDFObjectHandle> pages(all.begin() + startPage, all.begin() + startPage + numPages);
    int32_t after = mergeAfterThisPage;
    // With 5 pages this gives 4. With none it gives -1, which is PDBeforeFirstPage, so an empty
    // document works too.
    if (after == PDLastPage) after = static_cast<int32_t>(target.Q().getAllPages().size()) - 1;
    for (const QPDFObjectHandle& page : pages) {
      CopyPageWhole(target, after, from, page);
      // Moving the insertion point on keeps the source order: after page 4, three pages become 5,
      // 6 and 7.
      ++after;
    }
    // A copy within one document registered no pages, so there is nothing for bookmarks or threads
    // to be led to.
    if (from.get() == &target) return;
    std::unique_ptr<DocLevelIndex> temporary;
    // The index may be owned by temporary, which therefore has to live as long as the index is
    // used. Bookmarks and threads wait until all pages are in, so that each finds its copy.
    DocLevelIndex& index = LevelIndexFor(*from, &temporary);
    if (insertFlags & PDInsertBookmarks) CopyBookmarksOfPages(target, *from, pages, index);
    if (insertFlags & PDInsertThreads) CopyThreadsOfPages(target, *from, pages, index);
  });
}

// A null in the page's place marks a dead link, as in [null /XYZ 0 700 null]. Named destinations
// and links without a destination do not count as dead.
bool IsDeadLink(QPDFObjectHandle annot) {
  DestinationSlot slot;
  if (!FindDestination(annot, &slot)) return false;
  // An explicit destination whose page was never copied here.
  QPDFObjectHandle dest = slot.holder.getKey(slot.key);
  return dest.isArray() && dest.getArrayNItems() > 0 && dest.getArrayItem(0).isNull();
}

// Meant for when no more pages will arrive: clearing pendingLinks means a page copied later no
// longer completes earlier links. A document that took no pages from another is left untouched,
// dead links included.
void DropLinksToMissingPages(PDDocData& doc) {
  if (doc.sources.empty()) return;
  doc.pendingLinks.clear();
  for (QPDFObjectHandle page : doc.Q().getAllPages()) {
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) continue;
    QPDFObjectHandle kept = QPDFObjectHandle::newArray();
    bool dropped = false;
    for (QPDFObjectHandle annot : annots.aitems()) {
      if (IsDeadLink(annot)) {
        dropped = true;
        continue;
      }
      kept.appendItem(annot);
    }
    // The array is replaced only when a link was dropped, so other pages keep their /Annots object
    // as it is.
    if (dropped) page.replaceKey("/Annots", kept);
  }
}

// The setting holds for all documents until it is called again with false.
void PDDocSimulateInsertPagesFailure(bool fail) { g_failInsertPages = fail; }
