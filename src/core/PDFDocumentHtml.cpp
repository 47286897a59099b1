// The HTML export of the document's selected pages.
#include "DocumentContext.h"
#include "ExportDriver.h"
#include "HtmlExport.h"
#include "PDFDocument.h"
#include "PDFObjectDomain.h"

namespace {

class HtmlPages : public ExportPageSource {
 public:
  explicit HtmlPages(PDFDocument& document) : document_(document) {}
  int GetPageCount() override { return document_.GetPageCount(); }
  bool ReadPage(int index, int32_t* width, int32_t* height, const PageMargins* defaults,
                PageMargins* margins) override {
    return document_.ReadPage(index, width, height, defaults, margins);
  }
  PDFObjectDomain* RootDomain() override { return document_.GetRootDomain(); }
  void ClearPageCaches() override { document_.ClearPageCaches(); }

 private:
  PDFDocument& document_;
};

}  // namespace

bool PDFDocument::ConvertToHtml(const char16_t* outputPath, int rangeCount, const PageRange* ranges, int onePerPage,
                                bool pagesAsImages) {
  lastError_.clear();
  outputType_ = PDFOUT_HTML;
  if (!HasPagesToWorkOn()) return false;
  HtmlPages pages(*this);
  ExportRequest request;
  request.document = GetEngineContext();
  request.pages = &pages;
  request.outputPath = outputPath;
  request.inputPath = path_.c_str();
  request.pageIndices = GetSelectedPageIndices(pageCount_, rangeCount, ranges);
  request.properties.title = GetTitle();
  request.ownerWindow = owner_;
  HtmlExportOptions options;
  options.onePerPage = onePerPage != 0;
  options.pagesAsImages = pagesAsImages;
  options.fileTitle = fileTitle_;
  ExportOutcome outcome;
  const bool ok = ExportHtml(request, options, &outcome);
  writerResult_ = outcome.writerVerdict;
  if (!ok) Fail("conversion failed: " + outcome.error);
  return ok;
}
