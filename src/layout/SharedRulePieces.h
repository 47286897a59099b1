#pragma once
// The thin horizontal rule pieces of a root domain's own shapes, built once and shared by the
// underline stage of every domain under it while a stage that lays out many domains runs (the
// text merge of the root's children, the neighbour merge). Without sharing each domain would
// build the whole page's rules again: a ruled page of thousands of rules and hundreds of text
// regions spent its time there.
//
// While shared, the root's shapes change only by the underline stage blanking the segments of
// rules it consumed; a piece whose segments were blanked, or whose shape is gone, is no longer
// handed out, as building the rules again would no longer make it.
#include <memory>
#include <vector>

#include "PageGeometry.h"
#include "tHVLine.h"

class PDFObjectDomain;
class PDFShape;

class SharedRulePieces {
 public:
  explicit SharedRulePieces(PDFObjectDomain& root);
  SharedRulePieces(const SharedRulePieces&) = delete;
  SharedRulePieces& operator=(const SharedRulePieces&) = delete;

  bool Empty() const { return entries_.empty(); }
  // Appends to list copies of the pieces still drawn whose boxes meet area (edges included), in
  // the order the root's rules are built in.
  void CopyInto(const PDFRect& area, tHVLineList& list) const;
  // True the first time it is asked: the root's empty paths are swept after the first use.
  bool FirstUse() {
    const bool first = !used_;
    used_ = true;
    return first;
  }

 private:
  struct Entry {
    tHVLine* piece;
    PDFShape* shape;
    int drawnSources;  // sources that blanking turns into moves, when the piece was built
  };
  bool StillDrawn(const Entry& e) const;

  tHVLineList pieces_;
  std::vector<Entry> entries_;  // in build order
  std::vector<int> byTop_;      // entries by the tops of their pieces
  int64_t tallest_ = 0;
  bool used_ = false;
};

// Opens sharing on a root for the life of the scope (the rules are built at their first use);
// a scope opened inside another on the same root does nothing.
class SharedRulesScope {
 public:
  explicit SharedRulesScope(PDFObjectDomain* root);
  ~SharedRulesScope();
  SharedRulesScope(const SharedRulesScope&) = delete;
  SharedRulesScope& operator=(const SharedRulesScope&) = delete;

 private:
  PDFObjectDomain* root_;
};
