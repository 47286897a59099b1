// Page positions onto the sheet's grid: cell anchors of drawing objects, the grid the tables
// define (column widths and row heights), and the table cells placed into it.
#include <algorithm>
#include <climits>

#include "ExcelWriter.h"
#include "LittleEndian.h"

namespace {

// Converts page positions in twips, taken relative to marginLeft_ and marginTop_, into rows and
// columns. BuildTableGrid turns the edges of the tables into column widths and row heights;
// PlaceTables then finds each cell's grid position through NearestColumn and NearestRow, so the
// grid has to be built before the tables are placed. With gridOff_ set, PlaceTables appends table
// rows one after another instead. ComputeAnchor uses the same widths and heights for drawing
// objects, so its result holds only while they stay unchanged.
constexpr int32_t kRhythm = 300;  // rows outside tables keep the default height
// Row numbers start at 0 and must fit the 16-bit fields of an anchor.
constexpr size_t kMaxRowIndex = 65535;

// Positions are added in 64 bits and cut to the 32-bit range here, so a sum that is too large
// stays at the limit instead of wrapping.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Row and offset (1/256) of a distance below the sheet's top edge, with the rows' top edges.
void LocateRow(const ExcelWorksheet& sheet, const std::vector<int64_t>& tops, int64_t y, uint32_t* row,
               uint16_t* offset) {
  const int64_t total = tops.back();
  if (y >= 0 && y < total) {
    // Takes the last row whose top is not below y. With tops 0, 300, 300, 600 and y 300 that is
    // row 2, not the row of no height before it, so the height divided by below is not zero.
    const size_t i = size_t(std::upper_bound(tops.begin(), tops.end(), y) - tops.begin()) - 1;
    *row = uint32_t(i);
    *offset = uint16_t((y - tops[i]) * 256 / sheet.Row(i).height);
    return;
  }
  // Below the known rows the default height applies. With two rows ending at 600, y 1000 is 400
  // beyond, which gives row 3 and offset 100 * 256 / 300 = 85.
  const int64_t beyond = std::max<int64_t>(y - total, 0);
  const int64_t r = int64_t(sheet.RowCount()) + beyond / kRhythm;
  *row = uint32_t(std::min<int64_t>(r, 0xFFFFFFF));
  *offset = uint16_t((beyond % kRhythm) * 256 / kRhythm);
}

// Column and offset (1/1024) of a distance right of the sheet's left edge; false beyond column 255.
bool LocateColumn(const ExcelWorksheet& sheet, int64_t x, uint16_t* column, uint16_t* offset) {
  int64_t w = 0;
  for (int c = 0; c < ExcelWorksheet::kColumns; ++c) {
    const int32_t width = sheet.ColumnWidth(c);
    // A column of no width cannot meet this condition, so it is passed over and never divides.
    if (x >= w && x < w + width) {
      *column = uint16_t(c);
      *offset = uint16_t((x - w) * 1024 / width);
      return true;
    }
    w += width;
  }
  return false;
}

}  // namespace

void ExcelCellAnchor::WriteTo(uint8_t out[kSize]) const {
  // The order of the fields is their order in the record.
  const uint16_t fields[9] = {flags, leftColumn, leftOffset, topRow, topOffset,
                              rightColumn, rightOffset, bottomRow, bottomOffset};
  for (int i = 0; i < 9; ++i) ole::PutU16(out + 2 * i, fields[i]);
}

// Returns one entry more than there are rows, the last being the total height. Negative heights
// count as 0, which keeps the list ascending for the binary search in LocateRow.
std::vector<int64_t> ExcelWriter::RowTops(const ExcelWorksheet& sheet) {
  std::vector<int64_t> tops(1, 0);
  tops.reserve(sheet.RowCount() + 1);
  for (size_t i = 0; i < sheet.RowCount(); ++i) tops.push_back(tops.back() + std::max(sheet.Row(i).height, 0));
  return tops;
}

// Gives no anchor when either edge lies below the last row. Beyond the last column there is still
// one, as ColumnAnchor falls back to column 255. rowTops, when given, must match the sheet's
// present rows.
std::optional<ExcelCellAnchor> ExcelWriter::ComputeAnchor(const ExcelWorksheet& sheet, int32_t left, int32_t top,
                                                          int32_t right, int32_t bottom,
                                                          const std::vector<int64_t>* rowTops) const {
  std::vector<int64_t> own;
  if (rowTops == nullptr) {
    own = RowTops(sheet);
    rowTops = &own;
  }
  int64_t y0 = int64_t(top) - marginTop_, y1 = int64_t(bottom) - marginTop_;
  // An object that starts above the margin is moved down to it and keeps its height: top 200 and
  // bottom 900 under a margin of 1440 become 0 and 700.
  if (y0 < 0) {
    y0 = 0;
    y1 = int64_t(bottom) - top;
  }
  ExcelCellAnchor anchor;
  uint32_t topRow = 0, bottomRow = 0;
  LocateRow(sheet, *rowTops, y0, &topRow, &anchor.topOffset);
  LocateRow(sheet, *rowTops, y1, &bottomRow, &anchor.bottomOffset);
  if (topRow > kMaxRowIndex || bottomRow > kMaxRowIndex) return std::nullopt;
  anchor.topRow = uint16_t(topRow);
  anchor.bottomRow = uint16_t(bottomRow);
  uint16_t rightColumn = 0, rightOffset = 0;
  ColumnAnchor(sheet, left, right, &anchor.leftColumn, &anchor.leftOffset, &rightColumn, &rightOffset);
  anchor.rightColumn = rightColumn;
  anchor.rightOffset = rightOffset;
  anchor.flags = 3;
  return anchor;
}

// Works across as ComputeAnchor does down: an object left of the margin is moved to it and keeps
// its width. The two right-hand pointers may be null when only the left edge is wanted.
void ExcelWriter::ColumnAnchor(const ExcelWorksheet& sheet, int32_t left, int32_t right, uint16_t* leftColumn,
                               uint16_t* leftOffset, uint16_t* rightColumn, uint16_t* rightOffset) const {
  int64_t x0 = int64_t(left) - marginLeft_, x1 = int64_t(right) - marginLeft_;
  if (x0 < 0) {
    x0 = 0;
    x1 = int64_t(right) - left;
  }
  uint16_t spareColumn = 0, spareOffset = 0;
  if (rightColumn == nullptr) rightColumn = &spareColumn;
  if (rightOffset == nullptr) rightOffset = &spareOffset;
  // If either edge is beyond the last column, both are set, so the object fills column 255 rather
  // than having one edge there.
  if (!LocateColumn(sheet, x0, leftColumn, leftOffset) ||
      !LocateColumn(sheet, std::max<int64_t>(x1, 0), rightColumn, rightOffset)) {
    *leftColumn = *rightColumn = 255;
    *leftOffset = 0;
    *rightOffset = 1023;
  }
}

// Returns the column whose left edge is closest to x. With columns 1000 wide, 1400 gives column 1;
// at 1500 the distances are equal and the earlier column stays.
int ExcelWriter::NearestColumn(const ExcelWorksheet& sheet, int32_t x) const {
  const int64_t target = std::max<int64_t>(int64_t(x) - marginLeft_, 0);
  int best = 0;
  int64_t bestDistance = -1, edge = 0;
  for (int c = 0; c < ExcelWorksheet::kColumns; ++c) {
    const int64_t d = edge > target ? edge - target : target - edge;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = c;
    }
    if (edge > target) break;  // edges only grow from here
    edge += sheet.ColumnWidth(c);
  }
  return best;
}

size_t ExcelWriter::NearestRow(const ExcelWorksheet& sheet, int32_t y) const {
  const int64_t target = std::max<int64_t>(int64_t(y) - marginTop_, 0);
  int64_t total = 0;
  for (size_t i = 0; i < sheet.RowCount(); ++i) total += sheet.Row(i).height;
  // Positions at or below the last row's bottom edge continue in rows of default height, so a
  // table's bottom edge at the end of the grid gives the row after the last.
  if (target >= total) return sheet.RowCount() + size_t((target - total) / kRhythm);
  size_t best = 0;
  int64_t bestDistance = -1, edge = 0;
  for (size_t i = 0; i < sheet.RowCount(); ++i) {
    const int64_t d = edge > target ? edge - target : target - edge;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
    // Tops do not come closer again once one has passed the target.
    if (edge > target) break;
    edge += sheet.Row(i).height;
  }
  return best;
}

uint16_t ExcelWriter::TwipsToColumnUnits(int32_t twips) {
  if (twips <= 0) return 0;
  // Adding half the divisor rounds to the nearest unit: 1000 twips are 2301.53 units and give
  // 2302.
  const int64_t units = (int64_t(twips) * 524288 + 113900) / 227800;
  return uint16_t(std::min<int64_t>(units, 65535));
}

void ExcelWriter::BuildTableGrid(ExcelWorksheet& sheet) {
  if (gridOff_ || sheet.Tables().empty()) return;
  struct Extent {
    int64_t top, bottom;
  };
  std::vector<Extent> extents;
  // The lowest table edge ends the rows of default height made below.
  int64_t lowest = marginTop_;
  for (const auto& table : sheet.Tables()) {
    int64_t h = 0;
    for (const auto& row : table->rows) h += row->height;
    extents.push_back({table->y, table->y + h});
    lowest = std::max(lowest, table->y + h);
  }
  // Overlapping extents become one.
  std::vector<Extent> merged;
  std::vector<bool> absorbed(extents.size(), false);
  for (size_t i = 0; i < extents.size(); ++i) {
    if (absorbed[i]) continue;
    Extent e = extents[i];
    // Repeats until nothing is added, as a grown extent may reach one passed over before. From
    // 0-100, 300-400 and 90-310 the first pass gives 0-310, and only the second takes in 300-400.
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t j = i + 1; j < extents.size(); ++j) {
        if (absorbed[j]) continue;
        // Extents that merely touch are joined as well.
        if (std::min(e.bottom, extents[j].bottom) >= std::max(e.top, extents[j].top)) {
          e.top = std::min(e.top, extents[j].top);
          e.bottom = std::max(e.bottom, extents[j].bottom);
          absorbed[j] = true;
          grew = true;
        }
      }
    }
    merged.push_back(e);
  }

  std::vector<int64_t> columns, rows;
  for (int64_t y = int64_t(marginTop_) + kRhythm; y < lowest; y += kRhythm) {
    bool clear = true;
    for (const Extent& e : merged)
      if (!(e.top - y >= 150 || y == e.bottom || y - e.bottom >= 150)) {
        clear = false;
        break;
      }
    if (clear) rows.push_back(y);
  }
  for (const auto& table : sheet.Tables()) {
    // Column edges come from a table's first row alone; cells of later rows settle on the nearest
    // of these edges.
    if (!table->rows.empty() && !table->rows[0]->cells.empty()) {
      const auto& first = table->rows[0]->cells;
      columns.push_back(int64_t(table->x) + first[0].cell.left);
      for (const auto& cell : first) columns.push_back(int64_t(table->x) + cell.cell.right);
    }
    int64_t y = table->y;
    rows.push_back(y);
    for (const auto& row : table->rows) rows.push_back(y += row->height);
  }
  // Edges shared by several tables must count once, and the loops below rely on ascending order.
  for (auto* list : {&columns, &rows}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  if (columns.size() > 255 || rows.size() >= ExcelWorksheet::kMaxRows) {
    Note("a sheet's tables need more columns or rows than a sheet has; the grid keeps its default sizes");
    return;
  }
  int64_t p = marginLeft_;
  int next = 0;
  for (int64_t c : columns) {
    // Edges left of the margin are moved to it, and a gap of 0 makes no column. With the margin at
    // 1000, edges at 1000, 3000 and 4500 give two columns, 2000 and 1500 wide.
    c = std::max(c, p);
    if (c - p > 0) sheet.WidenColumn(next++, int32_t(std::min<int64_t>(c - p, 0x7FFFFFFF)));
    p = c;
  }
  p = marginTop_;
  size_t nextRow = 0;
  for (int64_t r : rows) {
    r = std::max(r, p);
    // 8190 twips, or 409.5 points, is the greatest height Excel gives a row.
    if (r - p > 0) sheet.SetRowHeight(nextRow++, int32_t(std::min<int64_t>(r - p, 8190)));
    p = r;
  }
}

// Uses up the record's text, so it may be called only once for each record. Text that reads as a
// number is stored as a value with its format, other text as a shared string; without text the
// cell gets only its formatting.
ExcelWorksheetCell ExcelWriter::FillTableCell(ExcelWorksheetTableCell& record) {
  static constexpr int kHorizontal[4] = {1, 2, 3, 5};
  const int horizontal = record.alignment >= 0 && record.alignment <= 3 ? kHorizontal[record.alignment] : 0;
  ExcelWorksheetCell cell;
  uint16_t font = 0;
  if (record.text && !record.text->Empty()) {
    std::string format;
    double value = 0;
    if (record.text->ParseNumber(&font, &format, &value)) {
      cell.stringIndex = ExcelWorksheetCell::kNumber;
      cell.number = value;
      cell.formatIndex = AddNumberFormat(format);
      record.text.reset();
    } else {
      // The font must be read before the text is moved away on the next line.
      font = record.text->FirstFont();
      cell.stringIndex = AddSharedString(std::move(record.text));
    }
  }
  cell.xfIndex = AddXf(font, cell.formatIndex, horizontal, false, &record.cell);
  return cell;
}

// Places the tables in either of two ways, chosen by gridOff_. Cells that find no room on the
// sheet are left out. The margins serve as the origin of positions and may change for a table, so
// they are restored afterwards.
void ExcelWriter::PlaceTables(ExcelWorksheet& sheet) {
  const int32_t savedLeft = marginLeft_, savedTop = marginTop_;
  for (auto& tablePtr : sheet.Tables()) {
    ExcelWorksheetTable& table = *tablePtr;
    if (!gridOff_) {
      if (NearestRow(sheet, table.y) > kMaxRowIndex) continue;
      int64_t rowTop = table.y;
      for (size_t ri = 0; ri < table.rows.size(); ++ri) {
        ExcelWorksheetTableRow& row = *table.rows[ri];
        const int64_t rowBottom = rowTop + row.height;
        for (size_t ci = 0; ci < row.cells.size(); ++ci) {
          ExcelWorksheetTableCell& entry = row.cells[ci];
          int c0 = NearestColumn(sheet, Clamp32(int64_t(table.x) + entry.cell.left));
          int c1 = NearestColumn(sheet, Clamp32(int64_t(table.x) + entry.cell.right));
          size_t r0 = NearestRow(sheet, Clamp32(rowTop));
          size_t r1 = NearestRow(sheet, Clamp32(rowBottom));
          // Ends this table row only; rowTop still moves on for the next one.
          if (r0 > kMaxRowIndex || r1 > kMaxRowIndex) break;
          int rowSpan = std::max(entry.cell.rowSpan, 1), columnSpan = std::max(entry.cell.columnSpan, 1);
          // A span that reaches outside the table is dropped in both directions.
          if (ri + size_t(rowSpan) > table.rows.size() || ci + size_t(columnSpan) > row.cells.size())
            rowSpan = columnSpan = 1;
          if (rowSpan > 1 || columnSpan > 1) {
            const ExcelWorksheetTableRow& lastRow = *table.rows[ri + size_t(rowSpan) - 1];
            const size_t lastCell = std::min(ci + size_t(columnSpan) - 1, lastRow.cells.size() - 1);
            // A spanning cell ends at the right edge of the last cell in its last row, and at the
            // summed heights of the rows it covers.
            c1 = NearestColumn(sheet, Clamp32(int64_t(table.x) + lastRow.cells[lastCell].cell.right));
            int64_t spanned = rowTop;
            for (int k = 0; k < rowSpan; ++k) spanned += table.rows[ri + size_t(k)]->height;
            r1 = NearestRow(sheet, Clamp32(spanned));
            if (r1 > kMaxRowIndex) break;
          }
          // Every cell keeps at least one grid cell, or its text would be lost.
          c1 = std::max(c1, c0 + 1);
          r1 = std::max(r1, r0 + 1);
          if (c1 > ExcelWorksheet::kColumns) break;
          const ExcelWorksheetCell filled = FillTableCell(entry);
          // The covered cells carry the same formatting as the first, and only the first holds the
          // content.
          ExcelWorksheetCell blank = filled;
          blank.stringIndex = ExcelWorksheetCell::kBlank;
          blank.number = 0;
          for (size_t r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) {
              const ExcelWorksheetCell* existing = sheet.CellAt(r, c);
              // Content placed earlier is kept where tables or cells overlap.
              if (existing != nullptr && !existing->IsEmpty()) continue;
              sheet.SetCell(r, c, r == r0 && c == c0 ? filled : blank);
            }
          if (c1 - c0 > 1 || r1 - r0 > 1) sheet.AddMergeRange(r0, r1 - 1, c0, c1 - 1);
        }
        rowTop = rowBottom;
      }
      continue;
    }

    // Makes the table's own corner the origin, so its anchor is row 0 and column 0 and the page
    // position adds no empty rows or columns.
    if (tablesOnly_) {
      marginLeft_ = table.x;
      marginTop_ = table.y;
    }
    std::optional<ExcelCellAnchor> start = ComputeAnchor(sheet, table.x, table.y, table.x, table.y);
    if (start) {
      // Empty rows lead down to the table's top, unless earlier rows already reach that far or the
      // sheet is full.
      while (sheet.RowCount() < start->topRow && sheet.AppendRow() != nullptr) {
      }
      // When the table starts in the lower half of a row, the distance becomes a row of its own:
      // an offset of 200 gives 300 * 200 / 256 = 234 twips.
      if (start->topOffset > 127) sheet.AppendRow(kRhythm * start->topOffset / 256);
      for (size_t ri = 0; ri < table.rows.size(); ++ri) {
        ExcelWorksheetTableRow& tableRow = *table.rows[ri];
        ExcelWorksheetRow* row = sheet.AppendRow(tableRow.height);
        if (row == nullptr) {
          Note("rows beyond 65,536 on a sheet were left out");
          break;
        }
        const size_t rowIndex = sheet.RowCount() - 1;
        uint16_t leftColumn = 0, leftOffset = 0;
        ColumnAnchor(sheet, table.x, table.x, &leftColumn, &leftOffset);
        row->cells.resize(leftColumn);
        const int32_t width = sheet.ColumnWidth(leftColumn);
        // A remaining distance of about 40 twips or more becomes a narrow empty column before the
        // table. For a width of 1280 the limit is offset 32, and 32 * 1280 / 1024 is 40.
        if (width > 0 && leftOffset >= 40960 / width && row->cells.size() < ExcelWorksheetRow::kMaxCells) {
          row->cells.emplace_back();
          sheet.WidenColumn(leftColumn, leftOffset * width / 1024);
        }
        for (ExcelWorksheetTableCell& entry : tableRow.cells) {
          const int column = int(row->cells.size());
          if (column >= ExcelWorksheet::kColumns) {
            Note("cells beyond column 256 were left out");
            break;
          }
          ExcelWorksheetCell cell = FillTableCell(entry);
          if (cell.stringIndex >= 0) {
            const ExcelMergeRange* range = sheet.MergeRangeAt(rowIndex, column);
            // A text cell inside a merged range, other than its first cell, takes over the first
            // cell's number format.
            if (range != nullptr && (range->firstRow != rowIndex || range->firstColumn != column)) {
              const ExcelWorksheetCell* topLeft = sheet.CellAt(range->firstRow, range->firstColumn);
              if (topLeft != nullptr) cell.formatIndex = topLeft->formatIndex;
            }
          }
          sheet.WidenColumn(column, Clamp32(int64_t(entry.cell.right) - entry.cell.left));
          if (entry.cell.rowSpan > 1 || entry.cell.columnSpan > 1)
            sheet.AddMergeRange(rowIndex, rowIndex + size_t(std::max(entry.cell.rowSpan, 1)) - 1, column,
                                std::min(column + std::max(entry.cell.columnSpan, 1) - 1, ExcelWorksheet::kColumns - 1));
          row->AppendCell(cell);
        }
      }
    }
    // The next table's anchor must again be measured from the page's margins.
    marginLeft_ = savedLeft;
    marginTop_ = savedTop;
  }
  marginLeft_ = savedLeft;
  marginTop_ = savedTop;

  // A sheet without rows gets a single cell holding a space, so that it has some content.
  if (sheet.RowCount() == 0) {
    auto space = std::make_unique<ExcelWorksheetRichTextString>();
    space->Append(u" ", 0);
    ExcelWorksheetCell cell;
    cell.stringIndex = AddSharedString(std::move(space));
    cell.xfIndex = 15;
    sheet.SetCell(0, 0, cell);
  }
}
