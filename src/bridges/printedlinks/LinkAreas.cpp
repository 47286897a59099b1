/*
 * Turns glyph cells into upright boxes and merges neighbours into one box per line of text.
 * AreasOfColour compares a glyph with the area begun last and so relies on drawing order, while
 * LinkAreaJoiner searches a link's areas on the page by their bottoms. Both decide with
 * ContinuesLine and grow with Join.
 */
#include "LinkAreas.h"

#include <algorithm>

namespace {

LinkArea AreaOf(const PDSwappedGlyph& glyph) {
  // The corners of a turned glyph may lie in any order, so all four are compared.
  const ASFixedPoint corners[4] = {glyph.cell.tl, glyph.cell.tr, glyph.cell.br, glyph.cell.bl};
  LinkArea area{glyph.page, 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const double x = FixedToDouble(corners[i].h), y = FixedToDouble(corners[i].v);
    area.left = i == 0 ? x : std::min(area.left, x);
    area.right = i == 0 ? x : std::max(area.right, x);
    area.bottom = i == 0 ? y : std::min(area.bottom, y);
    area.top = i == 0 ? y : std::max(area.top, y);
  }
  return area;
}

}  // namespace

bool ContinuesLine(const LinkArea& a, const LinkArea& b) {
  if (a.page != b.page) return false;
  const double height = std::min(a.top - a.bottom, b.top - b.bottom);
  const double overlap = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
  // With a at 100 to 112 and b at 109 to 117, height is 8 and overlap 3, under the 4 needed. A
  // flat area joins nothing.
  if (height <= 0 || overlap < height / 2) return false;
  return b.left >= a.left - height && b.left <= a.right + height;
}

void Join(LinkArea& a, const LinkArea& b) {
  a.left = std::min(a.left, b.left);
  a.bottom = std::min(a.bottom, b.bottom);
  a.right = std::max(a.right, b.right);
  a.top = std::max(a.top, b.top);
}

std::vector<LinkArea> AreasOfColour(const std::vector<PDSwappedGlyph>& glyphs, uint32_t colour) {
  std::vector<LinkArea> areas;
  for (const PDSwappedGlyph& glyph : glyphs) {
    if (glyph.colour != colour) continue;
    const LinkArea area = AreaOf(glyph);
    if (!areas.empty() && ContinuesLine(areas.back(), area)) Join(areas.back(), area);
    else areas.push_back(area);
  }
  return areas;
}

void LinkAreaJoiner::Add(size_t link, const LinkArea& area) {
  Band& band = bands_[{link, area.page}];
  // One that overlaps the area by half a height has its bottom below the area's top and above the
  // area's bottom less the tallest.
  const auto from = band.byBottom.upper_bound(area.bottom - band.tallest - 1e-9);
  const auto to = band.byBottom.lower_bound(area.top);
  size_t latest = areas_.size();
  // Indexes follow the order begun, so the highest match is the latest; areas_.size() means none
  // yet.
  for (auto it = from; it != to; ++it)
    if ((latest == areas_.size() || it->second > latest) && ContinuesLine(areas_[it->second].second, area)) latest = it->second;
  if (latest == areas_.size()) {
    areas_.emplace_back(link, area);
    entries_.push_back(band.byBottom.emplace(area.bottom, latest));
  } else {
    LinkArea& joined = areas_[latest].second;
    Join(joined, area);
    // A multimap key cannot change, so the grown area is entered anew under its bottom; entries_
    // keeps the same indexes as areas_.
    band.byBottom.erase(entries_[latest]);
    entries_[latest] = band.byBottom.emplace(joined.bottom, latest);
  }
  const LinkArea& now = areas_[latest].second;
  band.tallest = std::max(band.tallest, now.top - now.bottom);
}
