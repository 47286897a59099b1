#pragma once
// The grid the table grid resolver makes of a set of ruled cells: rows of cells ordered by top,
// cells ordered by left, each with its grid position, spans and borders, plus the column and row
// position tables it was resolved against.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "RuledCell.h"
#include "RuledSegment.h"

struct TableGridCell {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t gridColumn = -1;
  int32_t gridRow = -1;
  RuledCell source;
  RuledSegment leftBorder;
  RuledSegment topBorder;
  RuledSegment rightBorder;
  RuledSegment bottomBorder;
  int32_t columnSpan = 1;
  int32_t rowSpan = 1;
  uint8_t fitsColumn = 0;
  uint8_t fitsRow = 0;

  static TableGridCell FromRuledCell(const RuledCell& cell);
};

struct TableGridRow {
  std::vector<TableGridCell> cells;
  int32_t left = -1;
  int32_t top = -1;
  int32_t right = -1;
  int32_t bottom = -1;

  // Inserts after the last cell whose left is not greater; the row grows to cover the cell.
  void InsertCell(const TableGridCell& cell);
  bool IsEmpty() const { return cells.empty(); }
};

struct GridColumnPosition {
  int32_t x = 0;
  int32_t width = 0;
  int32_t Start() const { return x; }
  int32_t Size() const { return width; }
};

struct GridRowPosition {
  int32_t y = 0;
  int32_t height = 0;
  int32_t Start() const { return y; }
  int32_t Size() const { return height; }
};

struct ResolvedGrid {
  int32_t left = -1;
  int32_t top = -1;
  int32_t right = -1;
  int32_t bottom = -1;
  std::vector<RuledCell> ruledCells;
  std::vector<TableGridRow> rows;
  std::vector<GridRowPosition> rowPositions;
  std::vector<GridColumnPosition> columnPositions;
  int32_t borderColourCount = 0;
  int32_t widestRowWidth = -1;

  // Places a cell in the first row whose top lies within tolerance of the cell's top; without one,
  // a new row is inserted before the first row with a greater top. Returns the row's index.
  size_t PlaceCell(const TableGridCell& cell, int32_t tolerance);
  // Appends a row below the others; the grid grows to cover it.
  void AppendRow(const TableGridRow& row);
  size_t CellCount() const;
};
