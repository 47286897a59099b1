#pragma once
// The gutters between columns of running text that a domain's line pieces show, so that no line
// is joined across one: the map leaves columns in one region when a paragraph across the page
// stands right above them, and their lines share baselines. Those the whole page shows keep apart
// the headlines over columns side by side that a title across the page left in one region. Nor is
// a line joined across the white between a margin note and the body beside it.
#include <cstdint>
#include <vector>

#include "PageSections.h"

class PDFObjectDomain;
class PDFTextRun;

class TextGutters {
 public:
  // From the horizontal chains headed among runs (each a piece of a line); page holds the gutters
  // the whole page shows, when known. The page's sections are found through the page's memo: a
  // page of one region shows its region the pieces it showed the whole page.
  TextGutters(const std::vector<PDFTextRun*>& runs, PageSectionsMemo& sections, const TextGutters* page = nullptr);
  // The gutters the pieces of every region under root show, before the regions' lines are joined.
  static TextGutters OfPage(const PDFObjectDomain& root, PageSectionsMemo& sections);
  // Whether a gutter stands between a piece ending at end and one starting at start, on baseline.
  bool Parts(int64_t end, int64_t start, int64_t baseline) const;

 private:
  struct Gutter {
    ColumnGutter strip;
    // How far up over the strip's top the lines leave it clear (the page's gutters only).
    int32_t reach;
  };
  TextGutters(const std::vector<PDFTextRun*>& runs, bool wholePage, PageSectionsMemo& sections);

  std::vector<Gutter> gutters_;
  // The white between margin notes and the body (MarginGutters).
  std::vector<PDFRect> margins_;
  bool wholePage_ = false;
  const TextGutters* page_ = nullptr;
};
