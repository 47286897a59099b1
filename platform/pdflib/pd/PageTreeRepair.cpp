#include "internal/PageTreeRepair.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr int kMaxPageTreeDepth = 256;
// Object numbers looked through for pages repair could not find.
constexpr size_t kMaxObjectsSearched = 1000000;

// Entries of /Kids that are no dictionaries (numbers, strings, nulls, references to missing objects)
// or dictionaries of another type (the information dictionary, a font) are no pages: viewers skip
// them, and so do we, before qpdf's repair would take them as pages. A dictionary with kids is a node
// whatever its /Type says, as qpdf's repair takes it, and one that names the node as its parent is a
// page whose /Type is damaged.
bool IsPageTreeNode(QPDFObjectHandle kid, QPDFObjectHandle node) {
  if (!kid.isDictionary()) return false;
  if (kid.getKey("/Kids").isArray()) return true;
  QPDFObjectHandle type = kid.getKey("/Type");
  if (type.isName() && (type.getName() == "/Page" || type.getName() == "/Pages")) return true;
  QPDFObjectHandle parent = kid.getKey("/Parent");
  if (parent.isIndirect() && node.isIndirect() && parent.getObjGen() == node.getObjGen()) return true;
  // Another type is another thing (the information dictionary, a font); a type the damage ran into
  // ("/Page" and stray bytes, bytes of no name) says nothing.
  if (type.isName()) {
    const std::string& name = type.getName();
    const bool damaged = name.rfind("/Page", 0) == 0 ||
                         std::any_of(name.begin(), name.end(), [](char c) { return uint8_t(c) < 0x21 || uint8_t(c) > 0x7e; });
    if (!damaged) return false;
  }
  // Without a type: what only page tree nodes have.
  for (const char* key : {"/Parent", "/Contents", "/MediaBox", "/Resources"})
    if (kid.hasKey(key)) return true;
  return false;
}

bool IsPage(QPDFObjectHandle object) {
  if (!object.isDictionary() || object.getKey("/Kids").isArray()) return false;
  QPDFObjectHandle type = object.getKey("/Type");
  return type.isName() && type.getName() == "/Page";
}

class Mender {
 public:
  Mender(QPDF& q, const ListedInFile& listed, const SalvageObject& salvage, const ObjectsWithText& withText)
      : q_(q), listed_(listed), salvage_(salvage), withText_(withText) {}

  // Mends the tree below node; returns the pages below it.
  int64_t Walk(QPDFObjectHandle node, int depth) {
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) {  // a page
      if (node.isIndirect()) pages_.insert(node.getObjGen());
      return 1;
    }
    int64_t pages = 0;
    size_t kidsKept = 0;
    if (depth <= kMaxPageTreeDepth) {
      QPDFObjectHandle kept = QPDFObjectHandle::newArray();
      bool changed = false;
      for (QPDFObjectHandle kid : kids.aitems()) {
        if (IsUnreadablePage(kid)) {
          kid = ReadablePart(kid, node);
          changed = true;
        } else if (IsDamagedPage(kid)) {
          kid = SalvagedPage(kid, node);
          changed = true;
        }
        const bool isNode = kid.isDictionary() && kid.getKey("/Kids").isArray();
        const bool metBefore = isNode && kid.isIndirect() && !visited_.insert(kid.getObjGen()).second;
        if (!IsPageTreeNode(kid, node) || metBefore) {
          // A place a page may have stood in: a reference the damage broke, or a loop.
          if (node.isIndirect()) {
            holes_[node.getObjGen()].insert(kept.getArrayNItems());
            report_.nodes.push_back(node.getObjGen());
          }
          ++report_.leftOut;
          changed = true;
          continue;
        }
        if (!isNode && !kid.isDictionaryOfType("/Page")) {
          kid.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));  // its /Type was damaged
          changed = true;
        }
        // What a page inherits comes from the node that holds it, as readers walk the tree.
        QPDFObjectHandle parent = kid.getKey("/Parent");
        if (!isNode && node.isIndirect() && (!parent.isIndirect() || parent.getObjGen() != node.getObjGen())) {
          kid.replaceKey("/Parent", node);
          changed = true;
        }
        kept.appendItem(kid);
        pages += Walk(kid, depth + 1);
      }
      if (changed) {
        node.replaceKey("/Kids", kept);
        damaged_ = true;
      }
      kidsKept = static_cast<size_t>(kept.getArrayNItems());
    } else {
      damaged_ = true;
    }
    QPDFObjectHandle count = node.getKey("/Count");
    // A node that counts more pages than it holds may have lost kids to damage (its /Kids cut short):
    // pages naming it as their parent that the tree does not reach go after those it holds.
    if (count.isInteger() && count.getIntValue() > pages && node.isIndirect()) {
      if (!holes_.count(node.getObjGen())) holes_[node.getObjGen()].insert(kidsKept);
      uncounted_[node.getObjGen()] = count.getIntValue() - pages;
    }
    if (!count.isInteger() || count.getIntValue() != pages)
      node.replaceKey("/Count", QPDFObjectHandle::newInteger(pages));
    return pages;
  }

  // Pages that name a node that lost kids as their parent, and that the tree does not reach: the
  // damage took their place. Hung back where the lost kids stood; true when there were any.
  bool HangOrphansBack() {
    if (holes_.empty()) return false;
    std::vector<QPDFObjectHandle> objects;
    try {
      objects = q_.getAllObjects();
    } catch (const std::exception&) {
      return false;  // a file too damaged to list its objects keeps the tree as mended
    }
    std::map<QPDFObjGen, std::vector<QPDFObjectHandle>> orphans;
    auto orphanOf = [&](QPDFObjectHandle page) -> std::vector<QPDFObjectHandle>* {
      QPDFObjectHandle parent = page.getKey("/Parent");
      if (!parent.isIndirect() || !holes_.count(parent.getObjGen()) || !parent.getKey("/Kids").isArray()) return nullptr;
      return &orphans[parent.getObjGen()];
    };
    for (QPDFObjectHandle object : objects) {
      if (!IsPage(object) || pages_.count(object.getObjGen())) continue;
      if (auto* pages = orphanOf(object)) pages->push_back(object);
    }
    // Nodes still short of the pages they count: pages whose header the damage took, which repair did
    // not find, are read where the file's table puts them.
    int64_t short_ = 0;
    for (const auto& [node, missing] : uncounted_)
      short_ += std::max<int64_t>(0, missing - static_cast<int64_t>(orphans.count(node) ? orphans[node].size() : 0));
    const size_t last = short_ > 0 && salvage_ && withText_ ? q_.getObjectCount() : 0;
    // Only objects whose text the file holds can be read so: the numbers it leaves free cost nothing.
    for (QPDFObjGen og : last > 0 ? withText_() : std::vector<QPDFObjGen>()) {
      const size_t number = static_cast<size_t>(std::max(og.getObj(), 0));
      if (og.getGen() != 0 || number < 1 || number > last || number > kMaxObjectsSearched) continue;
      if (pages_.count(og) || !q_.getObject(og).isNull() || !listed_ || !listed_(og)) continue;
      QPDFObjectHandle page = salvage_(og);
      if (!LooksLikePage(page)) continue;
      auto* pages = orphanOf(page);
      if (!pages) continue;
      page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
      q_.replaceObject(og, page);
      pages->push_back(q_.getObject(og));
      report_.partly.push_back(og);
    }
    for (auto& [node, pages] : orphans) {
      HangBack(q_.getObject(node), holes_[node], pages);
      report_.nodes.push_back(node);
      damaged_ = true;
      for (QPDFObjectHandle& page : pages) report_.found.push_back(page.getObjGen());
    }
    holes_.clear();
    uncounted_.clear();
    return !orphans.empty();
  }

  // The root of the tree as far as it reads: a node whose /Kids the damage took has lost every kid
  // (the pages that name it as their parent are hung back). False when there is no root to mend.
  bool PrepareRoot(QPDFObjectHandle& root) {
    if (root.isIndirect() && !root.isDictionary()) {
      QPDFObjectHandle read = salvage_ ? salvage_(root.getObjGen()) : QPDFObjectHandle::newNull();
      if (!read.isDictionary()) return false;
      q_.replaceObject(root.getObjGen(), read);
      root = q_.getObject(root.getObjGen());
      report_.partly.push_back(root.getObjGen());
      damaged_ = true;
    }
    if (!root.isDictionary()) return false;
    if (!root.getKey("/Kids").isArray()) {
      if (!root.isIndirect()) return false;
      root.replaceKey("/Kids", QPDFObjectHandle::newArray());
      holes_[root.getObjGen()].insert(0);
      report_.nodes.push_back(root.getObjGen());
      damaged_ = true;
    }
    return true;
  }

  void StartAgain() {
    visited_.clear();
    pages_.clear();
  }
  void MarkVisited(QPDFObjectHandle node) {
    if (node.isIndirect()) visited_.insert(node.getObjGen());
  }
  PageTreeMending& report() {
    report_.damaged = damaged_;
    return report_;
  }

 private:
  // Writers number pages as they go: a page stands where the numbers around it say, each hole taking
  // one when there are as many holes as pages.
  static void HangBack(QPDFObjectHandle node, const std::set<size_t>& holes, std::vector<QPDFObjectHandle>& pages) {
    std::sort(pages.begin(), pages.end(),
              [](QPDFObjectHandle a, QPDFObjectHandle b) { return a.getObjGen() < b.getObjGen(); });
    std::vector<QPDFObjectHandle> kids = node.getKey("/Kids").getArrayAsVector();
    std::vector<std::pair<size_t, QPDFObjectHandle>> placed;  // (index in kids, page)
    if (holes.size() == pages.size()) {
      size_t i = 0;
      for (size_t hole : holes) placed.emplace_back(hole, pages[i++]);
    } else {
      // Each page after the last kid numbered below it: the kids in order of number, passed once as the
      // pages' numbers grow.
      std::vector<std::pair<QPDFObjGen, size_t>> byNumber;  // (kid, its index)
      for (size_t k = 0; k < kids.size(); ++k)
        if (kids[k].isIndirect()) byNumber.emplace_back(kids[k].getObjGen(), k);
      std::sort(byNumber.begin(), byNumber.end());
      size_t below = 0, at = 0;
      for (QPDFObjectHandle& page : pages) {
        for (; below < byNumber.size() && byNumber[below].first < page.getObjGen(); ++below)
          at = std::max(at, byNumber[below].second + 1);
        placed.emplace_back(at, page);
      }
    }
    // Each before the kid at its place (after the last kid when there is none); pages for one place
    // keep their order. One pass over both: inserting each would move the kids after it every time.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QPDFObjectHandle> merged;
    merged.reserve(kids.size() + placed.size());
    auto next = placed.begin();
    for (size_t k = 0; k <= kids.size(); ++k) {
      for (; next != placed.end() && (next->first <= k || k == kids.size()); ++next) merged.push_back(next->second);
      if (k < kids.size()) merged.push_back(kids[k]);
    }
    node.replaceKey("/Kids", QPDFObjectHandle::newArray(merged));
  }

  // A kid that refers to an object the file has but that cannot be read: readers keep its place.
  bool IsUnreadablePage(QPDFObjectHandle kid) {
    return kid.isIndirect() && kid.isNull() && listed_ && listed_(kid.getObjGen());
  }

  // A kid that refers to an object the file has that is no dictionary: one whose opening delimiter the
  // damage took, say.
  static bool IsDamagedPage(QPDFObjectHandle kid) {
    return kid.isIndirect() && !kid.isNull() && !kid.isDictionary() && !kid.isStream();
  }

  // What can be read of such an object, when that is a page (it takes the object's place), else kid.
  QPDFObjectHandle SalvagedPage(QPDFObjectHandle kid, QPDFObjectHandle parent) {
    QPDFObjectHandle page = salvage_ ? salvage_(kid.getObjGen()) : QPDFObjectHandle::newNull();
    if (!LooksLikePage(page)) return kid;
    report_.partly.push_back(kid.getObjGen());
    return TakePlace(kid, page, parent);
  }

  static bool LooksLikePage(QPDFObjectHandle page) {
    if (!page.isDictionary() || page.hasKey("/Kids")) return false;
    for (const char* key : {"/Contents", "/MediaBox", "/Resources", "/Parent"})
      if (page.hasKey(key)) return true;
    return page.isDictionaryOfType("/Page");
  }

  // What can be read of the unreadable object as a page, or a blank page; it takes the object's place,
  // so that everything referring to it finds the page.
  QPDFObjectHandle ReadablePart(QPDFObjectHandle kid, QPDFObjectHandle parent) {
    QPDFObjectHandle page = salvage_ ? salvage_(kid.getObjGen()) : QPDFObjectHandle::newNull();
    if (!page.isDictionary() || page.hasKey("/Kids")) {
      page = QPDFObjectHandle::newDictionary();
      page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
      report_.blank.push_back(kid.getObjGen());
    } else {
      report_.partly.push_back(kid.getObjGen());
    }
    return TakePlace(kid, page, parent);
  }

  QPDFObjectHandle TakePlace(QPDFObjectHandle kid, QPDFObjectHandle page, QPDFObjectHandle parent) {
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/Parent", parent);
    if (!page.getKey("/MediaBox").isArray() && !HasInheritedMediaBox(parent))
      page.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 612 792]"));
    const QPDFObjGen og = kid.getObjGen();
    q_.replaceObject(og, page);
    return q_.getObject(og);
  }

  static bool HasInheritedMediaBox(QPDFObjectHandle node) {
    std::set<QPDFObjGen> seen;
    for (int depth = 0; depth <= kMaxPageTreeDepth && node.isDictionary(); ++depth) {
      if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;
      if (node.getKey("/MediaBox").isArray()) return true;
      node = node.getKey("/Parent");
    }
    return false;
  }

  QPDF& q_;
  const ListedInFile& listed_;
  const SalvageObject& salvage_;
  const ObjectsWithText& withText_;
  std::set<QPDFObjGen> visited_;   // nodes
  std::set<QPDFObjGen> pages_;     // pages the tree reaches
  std::map<QPDFObjGen, std::set<size_t>> holes_;  // nodes that lost kids: where, among the kids kept
  std::map<QPDFObjGen, int64_t> uncounted_;       // nodes that count more pages than they hold: how many
  bool damaged_ = false;
  PageTreeMending report_;
};

}  // namespace

PageTreeMending MendPageTree(QPDF& q, const ListedInFile& listed, const SalvageObject& salvage,
                             const ObjectsWithText& withText) {
  QPDFObjectHandle root = q.getRoot().getKey("/Pages");
  Mender mender(q, listed, salvage, withText);
  if (!mender.PrepareRoot(root)) return {true};
  mender.MarkVisited(root);
  mender.Walk(root, 0);
  if (mender.HangOrphansBack()) {
    // Counted again with the pages hung back.
    mender.StartAgain();
    mender.MarkVisited(root);
    mender.Walk(root, 0);
  }
  return mender.report();
}
