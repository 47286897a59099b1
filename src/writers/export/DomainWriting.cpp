#include "DocumentContext.h"
#include "DomainExport.h"
#include "ExportStatistics.h"
#include "MSWordTextBox.h"
#include "PDFImage.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDFTable.h"
#include "PDFTextRun.h"

DomainExport::DomainExport(MSWordWriter* writer, DocumentContext* document, double zoom)
    : writer_(writer), document_(document), zoom_(zoom) {}

PDFDocumentOutputType DomainExport::OutputType() const {
  return document_ != nullptr ? document_->Options().outputType : PDFOUT_NONE;
}

int32_t DomainExport::Flags() const { return document_ != nullptr ? document_->Options().exportFlags : 0; }

void DomainExport::Count(int counter) { CountStatistic(document_, counter); }

void DomainExport::WriteDomain(PDFObjectDomain* domain, bool asTextBox, bool asFlowRegion, const PDFRect* rect,
                               bool inCell) {
  if (writer_ == nullptr || domain == nullptr || rect == nullptr) return;
  const PDFRect area = *rect;
  if (asTextBox) {
    MSWordTextBox box;
    domain->GetTextBox(&box);
    writer_->BeginTextBox(&box);
  } else if (asFlowRegion) {
    writer_->BeginFlowRegion(area.left, area.top, area.right, area.bottom);
  }
  WriteChildren(domain, asTextBox, asFlowRegion, area, inCell);
  if (asTextBox)
    writer_->EndTextBox();
  else if (asFlowRegion)
    writer_->EndFlowRegion();

  WriteReservedFrames(domain, area);

  if (frameTextArea_ && domain->GetCutRegions()) {
    const PDFPoint corners[4] = {
        {area.left, area.top}, {area.right, area.top}, {area.right, area.bottom}, {area.left, area.bottom}};
    DrawHighlightQuad(corners, 0x0080FF);
  }
}

void DomainExport::WriteChildren(PDFObjectDomain* domain, bool asTextBox, bool asFlowRegion, const PDFRect& rect,
                                 bool inCell) {
  LineState lines;
  for (int i = 0; i < domain->GetChildCount(); ++i) {
    PDFObject* child = domain->GetChild(i);
    if (child == nullptr || child->IsDeleted() || child->IsAnchored() || child->GetPrev() != nullptr) continue;
    switch (child->GetType()) {
      case PDFOBJ_SHAPE: WriteShapeObject(static_cast<PDFShape*>(child)); break;
      case PDFOBJ_IMAGE: WriteImageObject(static_cast<PDFImage*>(child)); break;
      case PDFOBJ_TEXTRUN:
        WriteTextChain(domain, static_cast<PDFTextRun*>(child), asTextBox, asFlowRegion, inCell, lines);
        break;
      case PDFOBJ_TABLE: WriteTable(domain, static_cast<PDFTable*>(child)); break;
      case PDFOBJ_DOMAIN: WriteSubDomain(static_cast<PDFObjectDomain*>(child), rect); break;
      default: break;
    }
  }
  // A paragraph whose last line did not end it is ended here, so that brackets stay nested.
  if (lines.paragraphOpen) writer_->EndParagraph(lines.paragraphNoBreak);
}

void DomainExport::WriteSubDomain(PDFObjectDomain* child, const PDFRect& rect) {
  if (child->IsFlowing())
    WriteDomain(child, false, true, &rect, false);
  else if (child->IsSingleColumn())
    WriteDomain(child, true, true, &rect, false);
  else
    WriteDomain(child, false, false, &rect, false);
}

// Frames reserved inside paragraphs get their content once the enclosing bracket is closed.
void DomainExport::WriteReservedFrames(PDFObjectDomain* domain, const PDFRect& rect) {
  for (int i = 0; i < domain->GetChildCount(); ++i) {
    PDFObject* child = domain->GetChild(i);
    if (child == nullptr || child->IsDeleted() || child->GetType() != PDFOBJ_TEXTRUN || child->GetPrev() != nullptr)
      continue;
    for (PDFTextRun* run = static_cast<PDFTextRun*>(child); run != nullptr; run = run->NextRun()) {
      for (PDFObject* anchored : run->anchoredObjects) {
        if (anchored == nullptr || anchored->IsDeleted()) continue;
        if (anchored->GetType() == PDFOBJ_DOMAIN) WriteSubDomain(static_cast<PDFObjectDomain*>(anchored), rect);
        // A table's reserved frame gets its rows (writers that reserve none had it before the line).
        if (anchored->GetType() == PDFOBJ_TABLE && ReservesFrames()) {
          auto* table = static_cast<PDFTable*>(anchored);
          WriteTableBox(table, table->GetTextBoxNumber());
        }
      }
    }
  }
}

void DomainExport::WriteGraphicObject(PDFObject* object) {
  if (object == nullptr || object->IsDeleted()) return;
  switch (object->GetType()) {
    case PDFOBJ_SHAPE: WriteShapeObject(static_cast<PDFShape*>(object)); break;
    case PDFOBJ_IMAGE: WriteImageObject(static_cast<PDFImage*>(object)); break;
    case PDFOBJ_TEXTRUN: {
      // A line of turned text anchored where it is read.
      auto* head = static_cast<PDFTextRun*>(object);
      if (head->IsOversized() && head->GetPrev() == nullptr) WriteTextShapeChain(head);
      break;
    }
    case PDFOBJ_DOMAIN: {
      auto* domain = static_cast<PDFObjectDomain*>(object);
      MSWordTextBox box;
      domain->GetTextBox(&box);
      domain->SetTextBoxNumber(writer_->BeginTextBox(&box));
      break;
    }
    case PDFOBJ_TABLE: {
      auto* table = static_cast<PDFTable*>(object);
      MSWordTextBox box;
      if (ReservesFrames() && TableTextBox(*table, -1, &box)) table->SetTextBoxNumber(writer_->BeginTextBox(&box));
      break;
    }
    default: break;
  }
}
