#pragma once
// What a source document holds beside its pages, looked up by page: bookmarks, article beads, named
// destinations and logical structure. Copying some pages then visits only what leads to them, so
// splitting a document into many parts costs about as much as the parts hold, not parts x document.
// Each part is gathered on first use; the index holds while the source does not change.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct PDDocData;

struct ObjGenHash {
  size_t operator()(const QPDFObjGen& og) const noexcept {
    return std::hash<long long>()((static_cast<long long>(og.getObj()) << 16) ^ og.getGen());
  }
};

// Positions (in the order a whole walk meets them) of entries that lead to each source page, and of
// those that lead to no source page, so they hold for any choice of pages.
struct EntriesByPage {
  std::unordered_map<long long, std::vector<size_t>> onPage;  // page number -> positions
  std::vector<size_t> elsewhere;
  // Positions leading elsewhere or to one of pages (page numbers), in walk order.
  std::vector<size_t> For(const std::vector<long long>& pages) const;
};

class DocLevelIndex {
 public:
  explicit DocLevelIndex(PDDocData& source) : source_(source) {}

  // Zero-based number of a page of the source; -1 when object is no page of it.
  long long PageNumber(QPDFObjectHandle object);
  long long PageNumber(QPDFObjGen object);

  struct Bookmark {
    QPDFObjectHandle item;  // the outline item dictionary
    QPDFObjectHandle dest;  // its destination, named ones resolved
    QPDFObjectHandle page;  // the source page it leads to; null for none
    bool open = false;
    int parent = -1;        // nearest enclosing bookmark; -1 at the top
    size_t end = 0;         // one past the last bookmark below it
  };
  struct Outline {
    std::vector<Bookmark> bookmarks;  // in outline order
    EntriesByPage byPage;             // bookmarks by the page they lead to
  };
  const Outline& Bookmarks();

  struct Bead {
    size_t thread = 0;  // position in /Threads
    QPDFObjectHandle page;
    QPDFObjectHandle rect;
  };
  struct Threads {
    std::vector<QPDFObjectHandle> threads;  // /Threads, as they are
    std::vector<Bead> beads;                // thread by thread, in reading order
    std::unordered_map<QPDFObjGen, std::vector<size_t>, ObjGenHash> beadsOnPage;
  };
  const Threads& ArticleThreads();

  // A destination tree or dictionary as a list: name, destination, and the source page it leads to.
  struct Destinations {
    std::vector<std::pair<std::string, QPDFObjectHandle>> entries;
    EntriesByPage byPage;
  };
  // The /Dests name tree under /Names (names as text strings), and the older /Dests dictionary.
  const Destinations& NamedDestinations();
  const Destinations& DestinationDictionary();

  // Logical structure: every element once, at the first place a walk from the root meets it.
  struct Element {
    QPDFObjectHandle dict;
    int parent = -1;                       // element; -1 under the root
    size_t place = 0;                      // position among the parent's (or the root's) kids
    std::vector<QPDFObjectHandle> kids;    // its /K as a list
    std::vector<int> elementAt;            // per kid: the element it is, -1 for content and repeats
  };
  struct Structure {
    std::vector<QPDFObjectHandle> rootKids;
    std::vector<int> rootElementAt;
    std::vector<Element> elements;
    // What can be kept, by the page it is on: (element, kid place), or (element, -1) for an element
    // without kids.
    std::unordered_map<long long, std::vector<std::pair<int, long long>>> onPage;
    std::vector<std::pair<int, long long>> elsewhere;
    // The parent tree as a list, and where each key is in it.
    std::vector<std::pair<long long, QPDFObjectHandle>> parentTree;
    std::multimap<long long, size_t> parentTreeKey;
    // The ID tree as a list, and where each element is in it.
    std::vector<std::pair<std::string, QPDFObjectHandle>> idTree;
    std::unordered_map<QPDFObjGen, std::vector<size_t>, ObjGenHash> idTreePlaces;
  };
  const Structure& StructureTree();

  static constexpr int kMaxDepth = 256;
  static constexpr int kMaxOutlineDepth = 64;
  static constexpr size_t kMaxTreeEntries = 1000000;
  static constexpr size_t kMaxBeads = 100000;

 private:
  PDDocData& source_;
  std::optional<std::unordered_map<QPDFObjGen, long long, ObjGenHash>> pages_;
  std::optional<Outline> outline_;
  std::optional<Threads> threads_;
  std::optional<Destinations> named_;
  std::optional<Destinations> dictionary_;
  std::optional<Structure> structure_;
};

// The index of source for one copy: the one kept while PDDocBeginCopiesFrom holds, or a new one in
// *temporary.
DocLevelIndex& LevelIndexFor(PDDocData& source, std::unique_ptr<DocLevelIndex>* temporary);
