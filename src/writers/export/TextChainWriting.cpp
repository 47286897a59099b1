#include "DocumentContext.h"
#include "DomainExport.h"
#include "ExportStatistics.h"
#include "MSWordCharFormat.h"
#include "MSWordParaFormat.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "RunReadingOrder.h"
#include <algorithm>

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

bool IsBook(PDFDocumentOutputType type) { return type == PDFOUT_EPUB || type == PDFOUT_MOBI; }

bool IsEmptyLine(const PDFTextRun* head) { return head->NextRun() == nullptr && head->text.empty(); }

bool HasAnchoredObjects(const PDFTextRun* head) {
  for (const PDFTextRun* r = head; r != nullptr; r = r->NextRun())
    if (!r->anchoredObjects.empty()) return true;
  return false;
}

// Characters, keeping a surrogate pair together as one.
std::vector<std::u16string> Characters(const std::u16string& text) {
  std::vector<std::u16string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    out.push_back(text.substr(i, pair ? 2 : 1));
    if (pair) ++i;
  }
  return out;
}

MSWordParaFormat ParagraphFormat(const FLOWING_LINE_DESC& d, int32_t orientation, int32_t domainAlignment) {
  MSWordParaFormat f;
  f.left = d.left;
  f.top = d.top;
  f.right = d.right + 10;
  f.bottom = d.bottom;
  f.firstLineIndent = d.firstLineIndent;
  f.leftIndent = d.leftIndent;
  f.rightIndent = d.rightIndent;
  f.spaceBefore = d.spaceBefore;
  f.spaceAfter = d.spaceAfter;
  f.lineSpacing = d.lineHeight;
  f.lineSpacingBase = 0;
  f.textDirection = orientation;
  f.alignment = domainAlignment >= 0 ? domainAlignment : d.alignment;
  return f;
}

// A line without a descriptor (none should reach the writer) is one paragraph over its runs.
FLOWING_LINE_DESC DescriptorOf(PDFTextRun* head) {
  if (const FLOWING_LINE_DESC* d = head->GetLineDesc()) return *d;
  FLOWING_LINE_DESC d;
  head->GetChainBounds(&d.left, &d.top, &d.right, &d.bottom, false);
  d.textLeft = d.left;
  d.textRight = d.right;
  d.baseline = d.referenceBaseline = head->origin.y;
  d.alignment = 0;
  return d;
}

}  // namespace

std::vector<PDFTextRun*> RunsInWritingOrder(PDFTextRun* head) { return RunsInReadingOrder(head); }

std::u16string TextShapeText(PDFTextRun* head) {
  std::u16string text;
  if (head == nullptr) return text;
  for (const PDFTextRun* r : RunsInReadingOrder(head)) text += r->text;
  return text;
}

void DomainExport::WriteTextShapeChain(PDFTextRun* head) {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  if (head->orientation == 0) {
    head->GetChainBounds(&left, &top, &right, &bottom, false);
  } else {
    int length = 0, height = 0;
    PDFPoint centre;
    head->GetChainExtent(&length, &height, &centre, false);
    const int across = IsSidewaysAngle(head->rotation) ? height : length;
    const int down = IsSidewaysAngle(head->rotation) ? length : height;
    left = centre.x - across / 2;
    top = centre.y - down / 2;
    right = left + across;
    bottom = top + down;
  }
  const std::u16string text = TextShapeText(head);
  WriteShapeStyle(head, zoom_);
  MSWordCharFormat format;
  head->GetCharFormat(&format, head->origin.y);
  writer_->WriteTextShape(left, top, right, bottom, &format, head->rotation, head->GetOrderNumber(), text.c_str(),
                          head->GetLinkTarget());
}


void DomainExport::WriteTextChain(PDFObjectDomain* domain, PDFTextRun* head, bool asTextBox, bool asFlowRegion,
                                  bool inCell, LineState& state, const PDFRect& rect) {
  CountChainCharacters(head, inCell);
  if (head->IsOversized()) {
    Count(kStatsExportOversizedChains);
    // A book has no shapes, and a table's cells stand in a text box, where a word processor keeps
    // none: a turned line there is a paragraph of its own where it is read.
    if ((IsBook(OutputType()) || inCell) && head->orientation != 0 && !state.paragraphOpen) {
      WriteTurnedLineAsParagraph(domain, head, inCell);
      return;
    }
    WriteTextShapeChain(head);
    return;
  }
  if (!asFlowRegion) return;

  if (IsBook(OutputType())) {
    const bool empty = IsEmptyLine(head);
    if (empty && state.lastWasEmptyLine && !HasAnchoredObjects(head)) return;
    state.lastWasEmptyLine = empty;
  }

  if (head->GetLineDesc() == nullptr) Count(kStatsExportChainsWithoutDescriptor);
  const FLOWING_LINE_DESC desc = DescriptorOf(head);
  if (desc.startsParagraph || !state.paragraphOpen) {
    // A new paragraph; a line meant to continue one that was refused or never begun starts its own.
    if (state.paragraphOpen) EndParagraphWithFrames(domain, state.paragraphNoBreak, state, rect);
    state.paragraphOpen = false;
    PlaceLeadFrames(head, false, state, rect);
    MSWordParaFormat para = ParagraphFormat(desc, head->orientation, domain->GetAlignment());
    // A cell's lines, fitted to its measure, wrap once more in a font a little wider, and its row
    // keeps its height: they get the room running text gets.
    if (inCell) para.rightIndent = std::max(0, para.rightIndent - RunningTextSlack(desc));
    PlaceInFlow(domain, desc, state.firstParagraph, &para);
    state.firstParagraph = false;
    if (!writer_->BeginParagraph(&para)) {
      Count(kStatsExportRefusedParagraphs);
      return;
    }
    state.paragraphOpen = true;
    PlaceLeadFrames(head, true, state, rect);
    if (domain == flow_.domain) flow_.runsOn = false;
  } else {
    writer_->WriteText(u" ");
  }
  state.paragraphNoBreak = !asTextBox && desc.noBreak;

  const bool framesPlaced = PlacesParagraphFrames();
  narrowerGap_ = 0;
  for (PDFTextRun* run : RunsInWritingOrder(head)) {
    for (PDFObject* anchored : run->anchoredObjects)
      if (!framesPlaced || !IsParagraphFrame(anchored)) WriteGraphicObject(anchored);
    WriteRunText(domain, run, desc.baseline, inCell);
  }
  state.paragraphLeft = desc.left;
  state.paragraphRight = desc.right;
  state.paragraphFoot = int32_t(std::clamp<int64_t>(
      std::max<int64_t>(desc.bottom, int64_t(desc.top) + desc.lineHeight) + std::max(0, desc.spaceAfter), 0, INT32_MAX));

  if (desc.endsParagraph) {
    EndParagraphWithFrames(domain, state.paragraphNoBreak, state, rect);
    state.paragraphOpen = false;
    if (domain == flow_.domain) flow_.runsOn = state.paragraphNoBreak;
  }
  AdvanceFlow(domain, head, desc);
}

void DomainExport::WriteTurnedLineAsParagraph(PDFObjectDomain* domain, PDFTextRun* head, bool inCell) {
  FLOWING_LINE_DESC desc = DescriptorOf(head);
  if (desc.lineHeight <= 0) {
    // Turned text has no line descriptor: the line is as high as the text is across, not nothing.
    int length = 0, height = 0;
    PDFPoint centre;
    head->GetChainExtent(&length, &height, &centre, false);
    desc.lineHeight = height;
  }
  const MSWordParaFormat para = ParagraphFormat(desc, 0, -1);
  if (!writer_->BeginParagraph(&para)) {
    Count(kStatsExportRefusedParagraphs);
    return;
  }
  narrowerGap_ = 0;
  for (PDFTextRun* run : RunsInWritingOrder(head)) WriteRunText(domain, run, run->origin.y, inCell);
  writer_->EndParagraph(false);
}

// The characters go one per call, each with its own spacing: the run's trailing spacing on its
// last, so that the gap after the run lands after it only.
// LibreOffice spaces a character only up to the next one of the same format, so a narrower gap set
// on one character alone is lost, and a line comes out as wide as its text unkerned and wraps a
// word early. The character after that gap takes the same spacing and joins it: the gap falls
// between the two, and the second one's, lost in turn, was nothing.
void DomainExport::WriteRunText(PDFObjectDomain* domain, PDFTextRun* run, int32_t baseline, bool inCell) {
  WriteShapeStyle(run, zoom_);
  MSWordCharFormat format;
  run->GetCharFormat(&format, baseline);
  if (OutputType() == PDFOUT_XLS && inCell && format.color == kWhite) {
    const int32_t fill = domain->GetFillColor();
    if (fill == -1 || fill == kWhite) format.color = 0;
  }
  const std::vector<std::u16string> characters = Characters(run->text);
  std::vector<int32_t> spacing(characters.size(), 0);
  if (!spacing.empty()) {
    spacing.back() = format.trailingSpacing;
    const bool joinsNext = spacing.size() > 1 && spacing[1] == narrowerGap_;
    if (narrowerGap_ < 0 && spacing.front() == 0 && !joinsNext) spacing.front() = narrowerGap_;
  }
  const PDFDocumentOutputType type = OutputType();
  const bool wordProcessor = type == PDFOUT_RTF || type == PDFOUT_DOC;
  narrowerGap_ = wordProcessor && !characters.empty() ? std::min(format.trailingSpacing, 0) : 0;
  MSWordCharFormat written = format;
  for (size_t i = 0; i < characters.size(); ++i) {
    if (i == 0 || spacing[i] != written.trailingSpacing) {
      written.trailingSpacing = spacing[i];
      writer_->SetCharFormat(&written);
    }
    writer_->WriteText(characters[i].c_str());
  }
  if (characters.empty()) writer_->SetCharFormat(&format);
}
