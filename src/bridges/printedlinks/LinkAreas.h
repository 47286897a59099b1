#pragma once
// Where printed link text lies: the cells of its glyphs joined into one area per line of text.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "PDDocSwapColours.h"

struct LinkArea {
  int32_t page = 0;
  double left = 0, bottom = 0, right = 0, top = 0;  // the page's user space
};

// Whether b continues the line of text a ends: the same page, overlapping a vertically by half the
// lower of the two, and beginning within one such height of a's horizontal extent.
bool ContinuesLine(const LinkArea& a, const LinkArea& b);
// a grown to hold b.
void Join(LinkArea& a, const LinkArea& b);

// The areas of the glyphs drawn in the colour, in the order drawn: one per line (a text that runs
// on to the next line or page starts a new area).
std::vector<LinkArea> AreasOfColour(const std::vector<PDSwappedGlyph>& glyphs, uint32_t colour);

// Areas of several links joined as they come: a new area joins the latest area of the same link
// that it continues (ContinuesLine), else it is one of its own. The areas that may be continued are
// found by page and height, not by a search of all the link's areas.
class LinkAreaJoiner {
 public:
  // link: any number that tells the links apart.
  void Add(size_t link, const LinkArea& area);
  // Each area with its link, in the order begun.
  const std::vector<std::pair<size_t, LinkArea>>& Areas() const { return areas_; }

 private:
  // A link's areas on one page, by their bottoms.
  struct Band {
    std::multimap<double, size_t> byBottom;
    double tallest = 0;
  };
  std::map<std::pair<size_t, int32_t>, Band> bands_;
  std::vector<std::pair<size_t, LinkArea>> areas_;
  std::vector<std::multimap<double, size_t>::iterator> entries_;
};
