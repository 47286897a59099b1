// The HTML export of the document's selected pages.
#include "ExportDriver.h"
#include "HtmlExport.h"
#include "PDFDocument.h"
#include "PDFDocumentEngine.h"

bool PDFDocument::EnumDocumentFonts() {
  // The engine works from its own copy of the options, which is brought up to date before the
  // reader loads any font.
  CopyOptionsToEngine();
  return Reader().AddDocumentFonts();
}

bool PDFDocument::ConvertToHtml(const char16_t* outputPath, int rangeCount, const PageRange* ranges, int onePerPage,
                                bool pagesAsImages) {
  return RunExport(PDFOUT_HTML, outputPath, rangeCount, ranges,
                   [&](const ExportRequest& request, ExportOutcome* outcome) {
                     // Capturing by reference is enough because RunExport calls this before it
                     // returns. The file title goes along here because the shared request has no
                     // field set for it.
                     HtmlExportOptions options;
                     options.onePerPage = onePerPage != 0;
                     options.pagesAsImages = pagesAsImages;
                     options.fileTitle = fileTitle_;
                     return ExportHtml(request, options, outcome);
                   });
}
