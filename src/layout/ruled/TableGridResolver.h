#pragma once
// Turns the closed cells of a ruling-line grid into rows and columns: column positions are the
// distinct cell lefts, row positions the distinct cell tops, spans follow from how far a cell
// reaches across them. Status 1 when the cells form a table, 2 when they do not.
#include <cstdint>
#include <memory>
#include <vector>

#include "ResolvedGrid.h"
#include "RuledCell.h"

class DocumentContext;

struct TableGridResolverInput {
  std::vector<RuledCell> cells;
  int32_t reserved = 0;
  float halfWidth = 0;
  float halfHeight = 0;
  int32_t minHorizontalThickness = -1;
  int32_t minVerticalThickness = -1;
  double scale = 1.0;
  DocumentContext* document = nullptr;
};

class TableGridResolver {
 public:
  enum Status : int32_t { kNotRun = 0, kTable = 1, kNoTable = 2 };

  TableGridResolver() = default;
  TableGridResolver(const TableGridResolver&) = delete;
  TableGridResolver& operator=(const TableGridResolver&) = delete;

  // True when the cells form a table. A grid is made in every case; take it with TakeGrid.
  bool Resolve(const TableGridResolverInput& input);
  int32_t GetStatus() const { return status_; }
  ResolvedGrid* GetGrid() const { return grid_.get(); }
  std::unique_ptr<ResolvedGrid> TakeGrid() { return std::move(grid_); }
  int32_t GetTolerance() const { return tolerance_; }

  // Appends below the grid one row with a cell per column position, closed by white hairlines.
  void AppendBottomRow();

 private:
  void BuildGrid();
  void ResolveColumns();
  void ResolveRows();
  void ComputeColumnSpans();
  void ComputeRowSpans();
  bool ValidateGrid();
  bool RowsAreContiguous();
  void SnapRowsToPositions();
  void MeasureWidestRow();
  int32_t SpanToRightEdge(const TableGridCell& cell) const;
  int32_t SpanToBottomEdge(const TableGridCell& cell) const;

  TableGridResolverInput input_;
  std::vector<GridColumnPosition> columnPositions_;
  std::vector<GridRowPosition> rowPositions_;
  std::vector<size_t> notFullRows_;
  std::vector<size_t> listedRows_;
  int32_t tolerance_ = 105;
  double scale_ = 1.0;
  int32_t status_ = kNotRun;
  std::unique_ptr<ResolvedGrid> grid_;
};

// Turns an integer point about a centre by an angle in degrees.
void RotatePoint(int32_t centreX, int32_t centreY, double degrees, int32_t& x, int32_t& y);
