#include <cmath>
#include <vector>

#include "DocumentContext.h"
#include "DomainExport.h"
#include "HTMLWriter.h"
#include "HtmlExport.h"
#include "HtmlPicture.h"
#include "HtmlPictureFiles.h"
#include "HtmlShapeBoxes.h"
#include "MSWordCharFormat.h"
#include "MSWordTableCell.h"
#include "MatrixDecompose.h"
#include "PDFImage.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDFTable.h"
#include "PDFTextRun.h"
#include "RunReadingOrder.h"
#include "TableCells.h"

namespace {

void WriteTextLine(HTMLWriter& writer, PDFTextRun* head, DocumentContext* document, int32_t yOffset) {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  head->GetChainBounds(&left, &top, &right, &bottom, false);
  int baseline = head->origin.y, largest = 0;
  int chainBaseline = 0;
  if (head->GetChainMaxFontSize(&chainBaseline, &largest)) baseline = chainBaseline;

  int extra = 0, negative = 0;
  head->MeasureChainText(&extra, &negative, document, nullptr);
  if (extra < 0) {
    // Takes the shortfall from the wider gaps, then hands what was taken back to the narrow ones.
    int amount = extra;
    head->DistributeChainSpacing(&amount);
    int back = amount - extra;
    head->DistributeChainSpacing(&back);
  }
  MSWordCharFormat format;
  head->GetCharFormat(&format, baseline);
  writer.BeginLine(left, top + yOffset, head->orientation, format);
  // Right-to-left words in the order they are read: the browser lays them out from the right.
  for (PDFTextRun* run : RunsInReadingOrder(head)) {
    MSWordCharFormat runFormat;
    run->GetCharFormat(&runFormat, baseline);
    writer.WriteRun(runFormat, run->text.c_str());
  }
  writer.EndLine();
}

// A line may go on at another place (a row cut by a column's foot at the next column's head, a
// cell's words under it): each piece stands where it was drawn, written after the one before so
// that the row reads on.
void WriteTextChain(HTMLWriter& writer, PDFTextRun* head, DocumentContext* document, int32_t yOffset) {
  if (head->orientation != 0 || !head->IsFilled()) return;
  std::vector<PDFTextRun*> runs;
  for (PDFTextRun* r = head; r != nullptr; r = r->NextRun()) runs.push_back(r);
  const std::vector<size_t> starts = ChainLineStarts(runs);
  for (size_t k = 1; k < starts.size(); ++k) runs[starts[k] - 1]->UnlinkNext();
  for (size_t start : starts) WriteTextLine(writer, runs[start], document, yOffset);
  for (size_t k = 1; k < starts.size(); ++k) runs[starts[k] - 1]->LinkNext(runs[starts[k]]);
}

// The shading and the borders of the table's current cell as boxes: the rules and fills they were
// drawn with became the table's when it was found.
void WriteCellFrame(HTMLWriter& writer, const PDFTable& table, int32_t yOffset) {
  MSWordTableCell cell;
  PDFRect outer, inner;
  if (!table.GetCellInfo(&cell) || !table.GetCellBorderBounds(&outer) || !table.GetCellInnerRect(&inner)) return;
  auto box = [&](int32_t left, int32_t top, int32_t width, int32_t height, int32_t colour) {
    if (colour != -1 && width > 0 && height > 0)
      writer.WriteBox(left, top + yOffset, width, height, true, colour, false, -1, 0);
  };
  box(inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top, cell.shading);
  const int32_t width = outer.right - outer.left, height = outer.bottom - outer.top;
  if (cell.hasLeft) box(inner.left - cell.leftWidth, outer.top, cell.leftWidth, height, cell.leftColor);
  if (cell.hasRight) box(inner.right, outer.top, cell.rightWidth, height, cell.rightColor);
  if (cell.hasTop) box(outer.left, inner.top - cell.topWidth, width, cell.topWidth, cell.topColor);
  if (cell.hasBottom) box(outer.left, inner.bottom, width, cell.bottomWidth, cell.bottomColor);
}

}  // namespace

void HtmlDomainWriter::WriteDomain(PDFObjectDomain* domain, int32_t pageWidth, int32_t pageHeight, int32_t yOffset) {
  if (domain == nullptr) return;
  domain->RemoveStretchedSpaces();
  for (int i = 0; i < domain->GetChildCount(); ++i) {
    PDFObject* child = domain->GetChild(i);
    if (child == nullptr || child->IsDeleted() || child->GetPrev() != nullptr) continue;
    switch (child->GetType()) {
      case PDFOBJ_TEXTRUN: WriteTextChain(writer_, static_cast<PDFTextRun*>(child), document_, yOffset); break;
      case PDFOBJ_SHAPE:
        for (const HtmlBox& b : ShapeBoxes(static_cast<PDFShape*>(child), domain->GetZoom()))
          writer_.WriteBox(b.left, b.top + yOffset, b.width, b.height, b.filled, b.fillColor, b.stroked,
                           b.strokeColor, b.lineWidth);
        break;
      case PDFOBJ_IMAGE: WriteImage(static_cast<PDFImage*>(child), pageWidth, pageHeight, yOffset); break;
      case PDFOBJ_DOMAIN:
        WriteDomain(static_cast<PDFObjectDomain*>(child), pageWidth, pageHeight, yOffset);
        break;
      case PDFOBJ_TABLE: WriteTable(static_cast<PDFTable*>(child), pageWidth, pageHeight, yOffset); break;
      default: break;  // clip groups write nothing
    }
  }
}

void HtmlDomainWriter::WriteImage(PDFImage* image, int32_t pageWidth, int32_t pageHeight, int32_t yOffset) {
  PDF_IMAGE_DATA* d = image->GetImageData();
  if (d == nullptr || !imagedataencode(d)) return;
  int angle = 0, xScale = 0, yScale = 0, mirrored = 0;
  DecomposeMatrix(&image->GetMatrix(), &angle, &xScale, &yScale, &mirrored, document_);
  const PDFRect frame = FrameOfPicture(image->Quad(), angle).upright;

  HtmlPicture picture;
  if (!PrepareHtmlPicture(*d, angle, mirrored != 0, frame, pageWidth, pageHeight,
                          document_ != nullptr ? document_->Statistics() : nullptr, &picture))
    return;
  const std::string name = HtmlPictureFileName(folder_, fileTitle_, d->imageId, picture.format);
  if (name.empty()) return;
  if (!d->saved && pictures_.Write(name, picture.data, size_t(picture.size))) d->saved = true;
  if (!d->saved) return;
  const PDFRect& f = picture.frame;
  writer_.WriteImage(f.left, f.top + yOffset, f.right - f.left, f.bottom - f.top, picture.pixelWidth,
                     picture.pixelHeight, HtmlUrlPath(name.substr(folder_.size())).c_str());
}

// The cells where they stand on the page, row by row: each cell's shading and borders, then its
// lines, pictures and boxes.
void HtmlDomainWriter::WriteTable(PDFTable* table, int32_t pageWidth, int32_t pageHeight, int32_t yOffset) {
  ForEachCellDomain(table, [&](PDFObjectDomain* cell) {
    WriteCellFrame(writer_, *table, yOffset);
    WriteDomain(cell, pageWidth, pageHeight, yOffset);
  });
}
