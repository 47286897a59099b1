// Tables (rows whose definition follows their cells) and flow regions.
#include "RTFEscape.h"
#include "RTFWriter.h"

// Rows are written with their cells' text first and their definition last. The cell calls send
// text out at once, while EndCell collects each cell's description in the innermost table; EndRow
// turns the collection into the definition and empties it for the next row. Flow regions are a
// depth count, which decides whether BeginParagraph writes flowing or positioned text, together
// with the region tops kept in tops_.
void RTFWriter::BeginTable(int32_t x, int32_t y) {
  CloseLinkField();
  // A table's cells anchor no shape held back: it stays before the table.
  if (!InTextBox()) PutOut(TakeHeldShapes());
  TableState table;
  table.x = x;
  table.y = y;
  table.boxDepth = boxes_.size();
  tables_.push_back(std::move(table));
}

void RTFWriter::EndTable() {
  if (!tables_.empty()) tables_.pop_back();
}

void RTFWriter::BeginRow() {
  if (InTable()) tables_.back().cells.clear();
}

void RTFWriter::BeginCell() {
  // BeginParagraph sets this once the cell gets a paragraph, and EndCell reads it to find empty
  // cells.
  if (InTable()) tables_.back().cellParagraph = false;
}

void RTFWriter::EndCell(const MSWordTableCell* cell) {
  if (!InTable()) return;
  CloseLinkField();
  if (cell != nullptr) tables_.back().cells.push_back(*cell);
  // An empty cell is an empty paragraph of the table: a reader that meets a first cell outside
  // one reads no table at all.
  if (!tables_.back().cellParagraph) Put("\\pard\\intbl ");
  // The cell mark ends the cell's last paragraph, so it must not stay superscript or subscript.
  PlainMarkPosition();
  Put("\\cell\n");
}

// The table must have at least one collected cell, since the row's left edge is read from the
// first; EndRow checks this.
void RTFWriter::AppendRowDefinition(std::string& out, const TableState& table, int32_t rowHeight) {
  out += "\\pard\\plain\\intbl\\trowd\\trgaph0\\tphpg\\tpvpg";
  AppendControl(out, "\\irow", table.rowIndex);
  AppendControl(out, "\\irowband", table.rowIndex);
  // A negative height means exactly that height, so 300 is written as -300 and the row does not
  // grow with its text.
  AppendControl(out, "\\trrh", -int64_t(rowHeight));
  AppendControl(out, "\\tposx", table.x);
  AppendControl(out, "\\tposy", table.y);
  AppendControl(out, "\\trleft", table.cells.front().left);
  out += '\n';
  for (const MSWordTableCell& cell : table.cells) {
    const struct {
      const char* side;
      int32_t width, color;
    } borders[] = {{"l", cell.leftWidth, cell.leftColor},
                   {"t", cell.topWidth, cell.topColor},
                   {"r", cell.rightWidth, cell.rightColor},
                   {"b", cell.bottomWidth, cell.bottomColor}};
    for (const auto& border : borders) {
      out += "\\clbrdr";
      out += border.side;
      if (border.width > 0) {
        AppendControl(out, "\\brdrs\\brdrcf", colors_.IndexOf(border.color));
        AppendControl(out, "\\brdrw", border.width);
      } else {
        out += "\\brdrnone";
      }
      out += '\n';
    }
    if (cell.shading == -1) {
      out += "\\clshdrawnil";
    } else {
      const int32_t shading = colors_.IndexOf(cell.shading);
      AppendControl(out, "\\clcbpat", shading);
      AppendControl(out, "\\clcbpatraw", shading);
    }
    if (cell.rowSpan > 1)
      out += "\\clvmgf";
    else if (cell.mergeContinuation)
      out += "\\clvmrg";
    // Only right edges are written, and a cell starts where the one before ends: a row from 100
    // with right edges 600 and 1200 has cells 100 to 600 and 600 to 1200.
    AppendControl(out, "\\cellx", cell.right);
    out += '\n';
  }
}

void RTFWriter::EndRow(int32_t rowHeight, bool isLastRow) {
  // A row without cells writes nothing and does not use up a row index.
  if (!InTable() || tables_.back().cells.empty()) return;
  CloseLinkField();
  TableState& table = tables_.back();
  std::string out;
  AppendRowDefinition(out, table, rowHeight);
  out += isLastRow ? "\\lastrow\\row\\pard\n\\plain\n" : "\\row\n";
  Put(out);
  // The last row ends with \plain, which clears the reader's character format. The record must be
  // cleared with it, or the next format change would leave out settings the reader has lost.
  if (isLastRow) charState_ = RTFCharState{};
  ++table.rowIndex;
  table.cells.clear();
}

void RTFWriter::SetCellPadding(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  std::string out = "\\clftsWidth0";
  AppendControl(out, "\\clpadl", left);
  AppendControl(out, "\\clpadt", top);
  AppendControl(out, "\\clpadr", right);
  AppendControl(out, "\\clpadb", bottom);
  Put(out + "\n");
}

void RTFWriter::BeginFlowRegion(int32_t, int32_t top, int32_t, int32_t) {
  ++flowDepth_;
  tops_.BeginRegion(top);
}

void RTFWriter::EndFlowRegion() {
  // An end without a beginning is ignored, so the depth cannot fall below zero.
  if (flowDepth_ == 0) return;
  --flowDepth_;
  tops_.EndRegion();
}
