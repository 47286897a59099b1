#pragma once
// A coarse occupancy grid of a page, one byte per point-square cell (20 x 20 twips). The page's text
// and thin rules are marked in it; the map then finds the blocks of content that free space
// separates. The horizontal gap a block may reach across follows the page's average text size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PageGeometry.h"

class DocumentContext;
class PDFObject;

enum PDFMapCell : uint8_t {
  kMapEmpty = 0,
  kMapContent = 1,  // text, or an image corner
  kMapRule = 2,
  kMapMargin = 3,   // an empty column or row at the page edge
  kMapRegion = 4,   // part of a region already found
  kMapSingleColumnDomain = 5,
  kMapOtherDomain = 6,
  kMapMarkedDomain = 7,
  kMapFlowingDomain = 8,
  kMapDot = 9,  // a domain's dotted border, or a rule extension
};

class PDFMap {
 public:
  // How a domain is filled in domain mode (the layout knows its domains); without one, every domain
  // counts as "other".
  using DomainFill = PDFMapCell (*)(PDFObject* domain);

  PDFMap() = default;
  PDFMap(const PDFMap&) = delete;
  PDFMap& operator=(const PDFMap&) = delete;
  virtual ~PDFMap();

  // A grid of ceil(width / 20) x ceil(height / 20) empty cells; false for a size that is not
  // positive, too large, or cannot be allocated. The regions found before are kept.
  bool Create(int widthTwips, int heightTwips);
  // Marks an object by the map's mode: image corners, domains, or (the default) text runs.
  void AddObject(PDFObject* object);
  // Marks one text run: its box in twips, its font size in twips and its character count.
  void MarkText(const PDFRect& box, int fontSizeTwips, int length);
  // Marks a thin rectangle (one side at least twice the other, not both above 40 twips) unless it
  // runs into content.
  void AddRule(int x, int y, int w, int h);
  void FindRegions(DocumentContext* owner);
  int GetRegionCount() const { return static_cast<int>(regions_.size()); }
  bool GetRegionRect(int i, PDFRect* rect) const;

  void SetImageMode() { imageMode_ = true; }
  void SetDomainMode(int a, int b, DomainFill fill = nullptr);

  void FillCells(int x0, int y0, int x1, int y1, uint8_t value);
  void MarkMargins();
  void GrowRegion(int x, int y);
  bool AddRegion(int left, int top, int right, int bottom);
  void ExtendRuleDown(int x, int y);
  void DebugDump(int) {}

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  // The cell's value; 0 outside the grid.
  uint8_t GetCell(int x, int y) const;
  int GetGap() const { return gap_; }
  int GetRuleConflicts() const { return ruleConflicts_; }
  const PDFRect& GetUsedExtent() const { return used_; }

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  uint8_t& Cell(int x, int y) { return grid_[static_cast<size_t>(y) * width_ + x]; }
  // GetCell once the text held is filled.
  uint8_t FilledCell(int x, int y) const {
    return Inside(x, y) ? grid_[static_cast<size_t>(y) * width_ + x] : static_cast<uint8_t>(kMapEmpty);
  }
  void MarkBoxCells(const PDFRect& box, uint8_t value);
  void FillText();
  void ChooseGap(DocumentContext* owner);
  void MergeRegions();
  bool GrowOnce(PDFRect& r);
  bool JoinEarlierRegions(PDFRect& r);

  std::vector<uint8_t> grid_;
  int width_ = 0;
  int height_ = 0;
  PDFRect used_;
  std::vector<PDFRect> regions_;  // in cells
  bool imageMode_ = false;
  int domainParameterA_ = 0;
  bool domainMode_ = false;
  int domainParameterB_ = 0;
  DomainFill domainFill_ = nullptr;
  int gap_ = 6;
  int64_t textSizeSum_ = 0;
  int64_t textCharCount_ = 0;
  int ruleConflicts_ = 0;
  // The cells of text marked last and not yet filled: the letters and spaces of a line touch one
  // another along it, so they are filled as one box, before anything else reads or fills the grid.
  PDFRect text_;
  bool textHeld_ = false;
};
