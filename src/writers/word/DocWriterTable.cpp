// Tables: each cell ends with a cell mark, each row with a row mark whose paragraph carries the
// row's table definition (cell edges, borders, shading) and its position on the page.
#include <algorithm>

#include "DocWriter.h"
#include "LittleEndian.h"
#include "WordColor.h"
#include "WordSprm.h"

namespace {

constexpr char16_t kTableMark = 7;
constexpr uint32_t kAutoColor = 0xFF000000;
// The byte-sized lengths of the shading and border-colour lists hold this many cells.
constexpr size_t kMaxShadingCells = 22;
constexpr size_t kMaxShading80Cells = 127;
constexpr size_t kMaxColorCells = 63;
// A row's cell count is one byte.
constexpr size_t kMaxCells = 255;

struct Side {
  uint8_t MSWordTableCell::*has;
  int32_t MSWordTableCell::*width;
  int32_t MSWordTableCell::*color;
};
// In the order of a cell's borders: top, left, bottom, right.
constexpr Side kSides[4] = {
    {&MSWordTableCell::hasTop, &MSWordTableCell::topWidth, &MSWordTableCell::topColor},
    {&MSWordTableCell::hasLeft, &MSWordTableCell::leftWidth, &MSWordTableCell::leftColor},
    {&MSWordTableCell::hasBottom, &MSWordTableCell::bottomWidth, &MSWordTableCell::bottomColor},
    {&MSWordTableCell::hasRight, &MSWordTableCell::rightWidth, &MSWordTableCell::rightColor}};
constexpr uint16_t kSideColorSprms[4] = {sprm::kTCellTopColor, sprm::kTCellLeftColor,
                                         sprm::kTCellBottomColor, sprm::kTCellRightColor};

// A cell: width in twips, merge flags, and the four borders (width in eighths of a point,
// single line, colour index).
void AppendCellDescriptor(std::vector<uint8_t>& out, const MSWordTableCell& cell, int32_t previous) {
  uint16_t flags = 0x0600;
  if (cell.rowSpan > 1) flags |= 0x0060;
  else if (cell.mergeContinuation) flags |= 0x0020;
  ole::AppendU16(out, flags);
  ole::AppendU16(out, sprm::Clamp16(int64_t(cell.right) - previous));
  for (const Side& side : kSides) {
    if (!(cell.*side.has)) {
      ole::AppendU32(out, 0);
      continue;
    }
    out.push_back(uint8_t(std::clamp<int64_t>(2 * int64_t(cell.*side.width) / 5, 0, 255)));
    out.push_back(1);
    out.push_back(uint8_t(ColorToIco(cell.*side.color).index));
    out.push_back(0);
  }
}

// The cell edges (the first cell's left, then every right) and a descriptor per cell.
std::vector<uint8_t> CellDefinitions(const std::vector<MSWordTableCell>& cells, size_t n) {
  std::vector<uint8_t> s;
  ole::AppendU16(s, sprm::kTDefTable);
  ole::AppendU16(s, uint16_t(22 * n + 4));
  s.push_back(uint8_t(n));
  ole::AppendU16(s, sprm::Clamp16(cells.front().left));
  for (size_t i = 0; i < n; ++i) ole::AppendU16(s, sprm::Clamp16(cells[i].right));
  int32_t previous = cells.front().left;
  for (size_t i = 0; i < n; ++i) {
    AppendCellDescriptor(s, cells[i], previous);
    previous = cells[i].right;
  }
  return s;
}

// Background colours, as colour indexes and as colours, when any cell has one.
void AppendShading(std::vector<uint8_t>& s, const std::vector<MSWordTableCell>& cells, size_t n) {
  bool shaded = std::any_of(cells.begin(), cells.end(),
                            [](const MSWordTableCell& c) { return c.shading != -1; });
  if (!shaded) return;
  size_t m = std::min(n, kMaxShading80Cells);
  ole::AppendU16(s, sprm::kTDefTableShd80);
  s.push_back(uint8_t(2 * m));
  for (size_t i = 0; i < m; ++i) {
    int ico = cells[i].shading == -1 ? 0 : ColorToIco(cells[i].shading).index;
    ole::AppendU16(s, uint16_t((ico & 0x1F) << 5));
  }
  m = std::min(n, kMaxShadingCells);
  ole::AppendU16(s, sprm::kTDefTableShd);
  s.push_back(uint8_t(10 * m));
  for (size_t i = 0; i < m; ++i) {
    ole::AppendU32(s, kAutoColor);
    ole::AppendU32(s, cells[i].shading == -1 ? kAutoColor : uint32_t(cells[i].shading) & 0xFFFFFF);
    ole::AppendU16(s, 0);
  }
}

// Exact border colours for each side whose colours the colour index does not all hold.
void AppendBorderColors(std::vector<uint8_t>& s, const std::vector<MSWordTableCell>& cells, size_t n) {
  for (int side = 0; side < 4; ++side) {
    const Side& k = kSides[side];
    bool allExact = std::all_of(cells.begin(), cells.end(), [&](const MSWordTableCell& c) {
      return (c.*k.has) && ColorToIco(c.*k.color).exact;
    });
    if (allExact) continue;
    size_t m = std::min(n, kMaxColorCells);
    ole::AppendU16(s, kSideColorSprms[side]);
    s.push_back(uint8_t(4 * m));
    for (size_t i = 0; i < m; ++i)
      ole::AppendU32(s, cells[i].*k.has ? uint32_t(cells[i].*k.color) & 0xFFFFFF : kAutoColor);
  }
}

}  // namespace

void DocWriter::BeginTable(int32_t x, int32_t y) {
  if (inTable_) {
    ++nestedTables_;  // its cells flow on as paragraphs of the cell around it
    return;
  }
  inTable_ = true;
  tableX_ = x;
  tableY_ = y;
  inRow_ = inCell_ = false;
  cells_.clear();
}

void DocWriter::EndTable() {
  if (nestedTables_ > 0) {
    --nestedTables_;
    return;
  }
  inTable_ = inRow_ = inCell_ = false;
  cells_.clear();
}

void DocWriter::BeginRow() {
  if (nestedTables_ > 0) return;
  inRow_ = true;
  cells_.clear();
}

void DocWriter::EndRow(int32_t rowHeight, bool /*isLastRow*/) {
  if (nestedTables_ > 0 || !inTable_ || !file_.IsOpen()) return;
  WriteTableMark(true, rowHeight);
  cells_.clear();
  inRow_ = false;
}

void DocWriter::BeginCell() {
  if (nestedTables_ > 0) return;
  inCell_ = true;
}

void DocWriter::EndCell(const MSWordTableCell* cell) {
  if (!inTable_ || !file_.IsOpen()) return;
  if (nestedTables_ > 0) {
    EndParagraph(false);
    return;
  }
  MSWordTableCell record;
  if (cell != nullptr) {
    record = *cell;
  } else if (!cells_.empty()) {
    record.left = record.right = cells_.back().right;
  }
  cells_.push_back(record);
  WriteTableMark(false, 0);
  inCell_ = false;
}

void DocWriter::SetCellPadding(int32_t, int32_t, int32_t, int32_t) {}

void DocWriter::WriteTableMark(bool rowMark, int32_t rowHeight) {
  CloseHyperlink();
  std::vector<uint8_t> sprms;
  if (!rowMark && formatSet_) AppendCharSprms(sprms);
  else sprms = sprm::TwelvePoint();
  AddRun(std::u16string(1, kTableMark), std::move(sprms), true);
  if (!cells_.empty()) {
    MarkInTable();
    std::vector<uint8_t>& p = Current().GetParagraph().bytes;
    if (rowMark) sprm::Add8(p, sprm::kPFTtp, 1);
    sprm::Add32(p, sprm::kPItap, 1);
    if (rowMark) {
      std::vector<uint8_t> definition = TableDefinition(rowHeight);
      p.insert(p.end(), definition.begin(), definition.end());
    }
  }
  CloseParagraph();
}

std::vector<uint8_t> DocWriter::TableDefinition(int32_t rowHeight) const {
  size_t n = std::min<size_t>(cells_.size(), kMaxCells);
  std::vector<uint8_t> s = CellDefinitions(cells_, n);
  sprm::Add16(s, sprm::kTDyaRowHeight, -int64_t(rowHeight));  // exact height
  sprm::Add8(s, sprm::kTPc, 0x90);
  sprm::Add16(s, sprm::kTDxaAbs, tableX_);
  sprm::Add16(s, sprm::kTDyaAbs, tableY_);
  AppendShading(s, cells_, n);
  ole::AppendU16(s, sprm::kTTableWidth);
  s.push_back(1);  // automatic width
  ole::AppendU16(s, 0);
  AppendBorderColors(s, cells_, n);
  ole::AppendU16(s, sprm::kTWidthIndent);
  s.push_back(3);
  ole::AppendU16(s, 3);
  return s;
}
