// The document's conversions: each hands its own writer (or the plain-text export) to the export
// driver, with the document's pages, properties and options.
#include "AppVersion.h"
#include "DocWriter.h"
#include "DomainExport.h"
#include "EpubWriter.h"
#include "ExcelWriter.h"
#include "ExportDriver.h"
#include "MobiWriter.h"
#include "PDFDocument.h"
#include "PDFDocumentEngine.h"
#include "PDFObjectDomain.h"
#include "RTFWriter.h"
#include "TextEncoding.h"

namespace {

// The document's pages as the export driver reads them.
class DocumentPages : public ExportPageSource {
 public:
  explicit DocumentPages(PDFDocument& document) : document_(document) {}
  int GetPageCount() override { return document_.GetPageCount(); }
  bool ReadPage(int index, int32_t* width, int32_t* height, const PageMargins* defaults,
                PageMargins* margins) override {
    return document_.ReadPage(index, width, height, defaults, margins);
  }
  PDFObjectDomain* RootDomain() override { return document_.GetRootDomain(); }
  void ClearPageCaches() override { document_.ClearPageCaches(); }
  bool EnumDocumentFonts() override { return document_.EnumDocumentFonts(); }
  // Pictures for text recognition go through the same path as page pictures, with the resolution
  // and smoothing fixed there and not taken from the document's options.
  bool SavePageImage(int index, bool grey, const std::string& folder, std::string* path) override {
    return document_.SavePageForRecognition(index, grey, folder, path);
  }

 private:
  PDFDocument& document_;
};

}  // namespace

bool PDFDocument::ConvertToRtf(const char16_t* outputPath, int rangeCount, const PageRange* ranges) {
  // The writer is made at the first RTF conversion and used again by later ones, so state it keeps
  // from one run is still there at the next. The other formats with a writer follow the same
  // pattern.
  if (!rtfWriter_) rtfWriter_ = std::make_unique<RTFWriter>();
  return RunConversion(PDFOUT_RTF, rtfWriter_.get(), outputPath, rangeCount, ranges);
}

bool PDFDocument::ConvertToDoc(const char16_t* outputPath, int rangeCount, const PageRange* ranges) {
  if (!docWriter_) docWriter_ = std::make_unique<DocWriter>();
  return RunConversion(PDFOUT_DOC, docWriter_.get(), outputPath, rangeCount, ranges);
}

bool PDFDocument::ConvertToEpub(const char16_t* outputPath, int rangeCount, const PageRange* ranges) {
  if (!epubWriter_) epubWriter_ = std::make_unique<EpubWriter>();
  return RunConversion(PDFOUT_EPUB, epubWriter_.get(), outputPath, rangeCount, ranges);
}

bool PDFDocument::ConvertToXls(const char16_t* outputPath, int rangeCount, const PageRange* ranges) {
  if (!excelWriter_) excelWriter_ = std::make_unique<ExcelWriter>();
  return RunConversion(PDFOUT_XLS, excelWriter_.get(), outputPath, rangeCount, ranges);
}

bool PDFDocument::ConvertToMobi(const char16_t* outputPath, int rangeCount, const PageRange* ranges) {
  if (!mobiWriter_) mobiWriter_ = std::make_unique<MobiWriter>();
  // The book is made under a temporary name; its database name comes from the real one.
  mobiWriter_->NameNextBookAfter(outputPath);
  return RunConversion(PDFOUT_MOBI, mobiWriter_.get(), outputPath, rangeCount, ranges);
}

bool PDFDocument::ConvertToText(const char16_t* outputPath, int rangeCount, const PageRange* ranges) {
  // The null writer is what selects the plain-text export in RunConversion.
  return RunConversion(PDFOUT_TEXT, nullptr, outputPath, rangeCount, ranges);
}

bool PDFDocument::ConvertWithWriter(MSWordWriter* writer, const char16_t* outputPath, int rangeCount,
                                    const PageRange* ranges) {
  // A null writer must be refused here: passed on, it would mean plain text to RunConversion and
  // give a text file under another output type.
  if (writer == nullptr) {
    Fail("no writer");
    return false;
  }
  // The type comes from the last conversion, or is PDFOUT_NONE if there was none, because the
  // caller names only a writer.
  return RunConversion(outputType_, writer, outputPath, rangeCount, ranges);
}

void PDFDocument::WriteDomain(MSWordWriter* writer, PDFObjectDomain* domain, bool asTextBox, bool asFlowRegion,
                              const PDFRect* rect, bool inCell) {
  if (domain == nullptr) return;
  // The exporter lives for this one call. The zoom is the domain's own, so the domain must come
  // from the page last read.
  DomainExport(writer, GetEngineContext(), domain->GetZoom()).WriteDomain(domain, asTextBox, asFlowRegion, rect, inCell);
}

bool PDFDocument::RunConversion(PDFDocumentOutputType type, MSWordWriter* writer, const char16_t* outputPath,
                                int rangeCount, const PageRange* ranges) {
  // One function serves both kinds of output: with a writer the driver lays the pages onto it,
  // without one it writes plain text. The result and the outcome go back to RunExport unchanged.
  return RunExport(type, outputPath, rangeCount, ranges, [writer](const ExportRequest& request, ExportOutcome* outcome) {
    return writer != nullptr ? ExportWithWriter(*writer, request, outcome) : ExportPlainText(request, outcome);
  });
}

bool PDFDocument::RunExport(PDFDocumentOutputType type, const char16_t* outputPath, int rangeCount,
                            const PageRange* ranges,
                            const std::function<bool(const ExportRequest&, ExportOutcome*)>& run) {
  // The old text goes first, so that what GetLastError gives afterwards belongs to this run.
  lastError_.clear();
  // This is set before the check for pages, so even a refused conversion changes the type that
  // ConvertWithWriter uses next.
  outputType_ = type;
  if (!HasPagesToWorkOn()) return false;
  // The request holds a plain pointer to this local object, so run must finish its work with the
  // pages before it returns.
  DocumentPages pages(*this);
  ExportRequest request;
  request.document = GetEngineContext();
  request.pages = &pages;
  request.outputPath = outputPath;
  request.inputPath = path_.c_str();
  // The 1-based ranges become ascending zero-based indices without repeats: ranges 3-4 and 1-1
  // give 0, 2, 3.
  request.pageIndices = GetSelectedPageIndices(pageCount_, rangeCount, ranges);
  // The order is title, subject, author, keywords, and an entry is null where the document has no
  // such string.
  request.properties = {GetTitle(), GetSubject(), GetAuthor(), GetKeywords()};
  request.producer = win::Utf8ToUtf16(std::string(kProductName) + " " + kProductVersion);
  request.ownerWindow = owner_;
  request.creator = GetCreator();

  ExportOutcome outcome;
  const bool ok = run(request, &outcome);
  // The verdict is stored before the result is looked at, so GetWriterResult also answers for a
  // failed run.
  writerResult_ = outcome.writerVerdict;
  if (!ok) Fail("conversion failed: " + outcome.error);
  return ok;
}
