// What the layout hands the writers: a domain's text box record and the vertical merges of a table.
#include <gtest/gtest.h>

#include "LayoutKit.h"
#include "MSWordTableCell.h"
#include "MSWordTextBox.h"
#include "PDFTable.h"

namespace {

// Builds a domain and a table by hand and checks the records filled from them: the text box record
// without and then with a frame, and the cell records after the vertical merges are marked. The
// same domain fills both box records, so the frame alone accounts for the differences.
TEST(WriterRecords, TextBoxOfFramelessAndBorderedDomains) {
  for (PDFDocumentOutputType type : {PDFOUT_DOC, PDFOUT_XLS}) {
    TestPage page(type);
    PDFObjectDomain* d = MakeDomain({1000, 2000, 5000, 3000}, {MakeRun(u"a", 1100, 2500)});
    page.Add(d);
    d->SetDocument(&page.Context());
    d->SetTextBoxNumber(4);
    d->SetAlignment(1);
    MSWordTextBox plain;
    d->GetTextBox(&plain);
    EXPECT_EQ(plain.borderColor, -1);
    EXPECT_EQ(plain.innerLeft, plain.left);
    EXPECT_EQ(plain.innerBottom, plain.bottom);
    EXPECT_EQ(plain.anchorId, 4);
    EXPECT_EQ(plain.alignment, 1);

    d->SetFrame(true, 0x0000FF, 30, true, 0xEEEEEE, false, -1, 0, 0);
    MSWordTextBox framed;
    d->GetTextBox(&framed);
    // Half of the border width of 30 lies inside the box edge, so the inner edges move in by 15;
    // for XLS they stay on the outer ones.
    const int inset = type == PDFOUT_XLS ? 0 : 15;
    EXPECT_EQ(framed.innerLeft - framed.left, inset);
    EXPECT_EQ(framed.bottom - framed.innerBottom, inset);
    EXPECT_EQ(framed.hasBorder, 1);
    EXPECT_EQ(framed.borderWidth, 30);
    EXPECT_EQ(framed.fillColor, 0xEEEEEE);
    EXPECT_EQ(framed.fitToText, 0);
  }
}

TEST(WriterRecords, VerticalMergeMarksCoveredCells) {
  PDFTable table;
  // A 2 x 3 grid whose cell at column 0, row 0 spans two columns and three rows.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 2; ++col) {
      table.AddCell(row, col);
      table.SetCellGridRow(row);
      table.SetCellGridColumn(col);
    }
  }
  // The span setters act on the selected cell, so the selection has to come first, and the spans
  // before the marking.
  table.SelectCell(0, 0);
  table.SetCellColumnSpan(2);
  table.SetCellRowSpan(3);
  table.MarkVerticalMerges();
  struct Expect {
    int row, col, span;
    bool continuation;
  };
  // Cell (0,1) is covered by the column span alone and is no continuation. The cells at column 0
  // in rows 1 and 2 take over the span of 2.
  for (const Expect& e : {Expect{0, 1, 1, false}, Expect{1, 0, 2, true}, Expect{1, 1, 1, true}, Expect{2, 0, 2, true},
                          Expect{2, 1, 1, true}}) {
    SCOPED_TRACE(testing::Message() << e.row << "," << e.col);
    ASSERT_GE(table.SelectCell(e.row, e.col), 0);
    EXPECT_EQ(table.GetCellColumnSpan(), e.span);
    MSWordTableCell info;
    table.GetCellInfo(&info);
    EXPECT_EQ(info.mergeContinuation != 0, e.continuation);
  }
}

}  // namespace
