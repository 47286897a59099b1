#include "ExportDriver.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "CFontEnumerator.h"
#include "DocumentContext.h"
#include "DomainExport.h"
#include "ExportStatistics.h"
#include "PDFObjectDomain.h"
#include "PlainTextExport.h"
#include "Recognition.h"
#include "RecognitionStatistics.h"
#include "StagedOutput.h"
#include "TextEncoding.h"

namespace {

constexpr int kRecogniseAlways = 1;
constexpr int kRecogniseAutomatically = 0;
constexpr int32_t kGreyPictures = 0x10;

bool Fail(ExportOutcome* outcome, const char* why) {
  outcome->error = why;
  return false;
}

// What every conversion checks before it writes anything.
bool CheckRequest(const ExportRequest& r, ExportOutcome* outcome) {
  if (r.document == nullptr || r.pages == nullptr) return Fail(outcome, "no document");
  if (r.pages->GetPageCount() <= 0) return Fail(outcome, "the document has no pages");
  if (r.pageIndices.empty()) return Fail(outcome, "no page is selected");
  if (!r.document->ReportProgress(0, static_cast<int>(r.pageIndices.size()), false))
    return Fail(outcome, "stopped");
  r.document->ResetStatistics();
  r.document->ClearHighlights();
  for (size_t i = 0; i < r.pageIndices.size(); ++i) r.document->Count(kStatsExportSelectedPages);
  return true;
}

// The trace line before a page: "====  (document path, page n) ===" (the first field is empty).
void TracePage(const ExportRequest& r, int pageNumber) {
  const std::string path = r.inputPath != nullptr ? win::Utf16ToUtf8(r.inputPath) : std::string();
  const std::string line = "==== " + std::string() + " (" + path + ", page " + std::to_string(pageNumber) + ") ===";
  r.document->TraceMessage(line.c_str());
}

void ScanInstalledFonts(const ExportRequest& r) {
  if (r.document->Options().scanInstalledFonts) CFontEnumerator::Instance().ScanInstalledFonts(r.ownerWindow);
}

void WriteProperties(MSWordWriter& writer, const ExportRequest& r) {
  const ExportProperties& p = r.properties;
  if (p.title != nullptr) writer.SetTitle(p.title);
  if (p.subject != nullptr) writer.SetSubject(p.subject);
  if (p.author != nullptr) writer.SetAuthor(p.author);
  if (p.keywords != nullptr) writer.SetKeywords(p.keywords);
  writer.SetApplicationName(r.producer.c_str());
}

// One page: read, then laid onto the writer. A page whose size is known is written even when its
// analysis failed (empty, with the default margins); one without a size is left out.
void ExportPage(MSWordWriter& writer, const ExportRequest& r, int32_t index, bool last, ExportOutcome* outcome) {
  DocumentContext& doc = *r.document;
  const PageMargins defaults = DefaultExportMargins(doc.Options().outputType, doc.Options().layoutMode);
  PageMargins margins = defaults;
  int32_t width = 0, height = 0;
  const bool ok = r.pages->ReadPage(index, &width, &height, &defaults, &margins);
  doc.Count(ok ? kStatsExportPagesRead : kStatsExportPagesUnread);
  if (ok) ++outcome->pagesRead;
  if (!ok) margins = defaults;
  if (width <= 0 || height <= 0) return;

  // Each page is a section of its own and nothing is set under its last line: a word processor whose
  // lines come out a little taller than the source's may run into the bottom margin rather than put
  // the page's last line (its footer) on a page of its own.
  constexpr int32_t kWordProcessorBottomMargin = 360;
  const PDFDocumentOutputType type = doc.Options().outputType;
  const int32_t writtenBottom = type == PDFOUT_RTF || type == PDFOUT_DOC
                                    ? std::min(margins.bottom, kWordProcessorBottomMargin)
                                    : margins.bottom;
  writer.BeginPage(width, height, margins.left, margins.top, margins.right, writtenBottom);
  PDFObjectDomain* root = ok ? r.pages->RootDomain() : nullptr;
  if (root != nullptr) {
    int singleColumns = 0;
    const int subDomains = root->CountSubDomains(&singleColumns);
    for (int i = 0; i < subDomains; ++i) doc.Count(kStatsExportSubDomains);
    for (int i = 0; i < singleColumns; ++i) doc.Count(kStatsExportSingleColumnSubDomains);
    for (int i = root->CountTables(); i > 0; --i) doc.Count(kStatsExportTablesOnPages);
    const PDFRect area{margins.left, margins.top, width - margins.right, height - margins.bottom};
    DomainExport(&writer, &doc, root->GetZoom()).WriteDomain(root, false, false, &area, false);
  }
  writer.EndPage(last);
  ++outcome->pagesWritten;
}

// The whole conversion by the recognition module into a file beside the output, which replaces
// the output only when the module reports it complete.
bool Recognise(const ExportRequest& r, bool grey) {
  DocumentContext& doc = *r.document;
  RecognitionJob job;
  job.document = &doc;
  job.module = FindRecognitionModule(&doc);
  if (job.module == nullptr) return false;
  StagedOutput output;
  if (!output.Prepare(r.outputPath, r.inputPath)) return false;
  job.outputPath = output.TemporaryPath();
  job.pageIndices = r.pageIndices;
  job.grey = grey;
  job.producer = r.producer;
  job.documentPath = r.inputPath;
  job.author = r.properties.author;
  job.title = r.properties.title;
  job.rotatedPages = doc.Options().rotateVerticalText;
  job.firstLayoutFlag = doc.Options().layoutStageSwitches[0];
  ExportPageSource* pages = r.pages;
  job.savePageImage = [pages](int32_t index, bool g, const std::string& folder, std::string* path) {
    return pages->SavePageImage(index, g, folder, path);
  };
  return RunRecognition(job) && output.Commit();
}

}  // namespace

PageMargins DefaultExportMargins(PDFDocumentOutputType type, int32_t layoutMode) {
  PageMargins m;
  m.left = (type == PDFOUT_EPUB || type == PDFOUT_MOBI) ? 2834 : 1417;
  m.top = 1417;
  m.right = layoutMode == 1 ? 1417 : 720;
  m.bottom = 1417;
  return m;
}

bool ExportWithWriter(MSWordWriter& writer, const ExportRequest& r, ExportOutcome* outcome) {
  ExportOutcome local;
  if (outcome == nullptr) outcome = &local;
  *outcome = ExportOutcome{};
  if (!CheckRequest(r, outcome)) return false;
  DocumentContext& doc = *r.document;
  // A conversion that asks only for recognition fails when no module can do it.
  if (doc.Options().ocrMode == kRecogniseAlways) {
    if (Recognise(r, (doc.Options().exportFlags & kGreyPictures) != 0)) {
      outcome->recognised = true;
      return true;
    }
    return Fail(outcome, "text recognition is not available");
  }

  StagedOutput output;
  if (!output.Prepare(r.outputPath, r.inputPath)) return Fail(outcome, output.Error().c_str());
  if (!writer.Open(output.TemporaryPath().c_str(), doc.Options().exportFlags))
    return Fail(outcome, "the output could not be created");
  ScanInstalledFonts(r);
  WriteProperties(writer, r);

  const int n = static_cast<int>(r.pageIndices.size());
  if (!doc.ReportProgress(0, n, false)) {
    writer.Close();
    return Fail(outcome, "stopped");
  }
  for (int k = 0; k < n; ++k) {
    TracePage(r, r.pageIndices[k] + 1);
    ExportPage(writer, r, r.pageIndices[k], k == n - 1, outcome);
    doc.TraceStage("");
    if (k == n - 1) {
      outcome->writerVerdict = writer.Succeeded();
      // A failed close means the file is not whole, whatever the writer said before.
      outcome->writerVerdict = writer.Close() && outcome->writerVerdict;
      if (!outcome->writerVerdict) doc.Count(kStatsExportVerdictFalse);
    }
    if (!doc.ReportProgress(k + 1, n, false)) {
      writer.Close();
      return Fail(outcome, "stopped");
    }
  }
  if (!outcome->writerVerdict) return Fail(outcome, "the output could not be written");
  // A scan, or a document none of whose pages could be read, goes to text recognition; its file
  // replaces the writer's only when complete.
  const ScanCounters counters = ScanCountersOf(doc);
  if (doc.Options().ocrMode == kRecogniseAutomatically &&
      (outcome->pagesRead == 0 || LooksScanned(counters, r.creator))) {
    const bool grey = LooksScannedFullPage(counters, r.creator) || (doc.Options().exportFlags & kGreyPictures) != 0;
    if (outcome->pagesRead > 0 && !output.Commit()) return Fail(outcome, output.Error().c_str());
    doc.Count(kStatRecognitionAttempts);
    if (Recognise(r, grey)) {
      outcome->recognised = true;
      return true;
    }
    if (outcome->pagesRead > 0) return true;
  }
  // A document none of whose selected pages could be read gives no document of empty pages.
  if (outcome->pagesRead == 0) return Fail(outcome, "no page could be read");
  if (!output.Commit()) return Fail(outcome, output.Error().c_str());
  return true;
}

bool ExportPlainText(const ExportRequest& r, ExportOutcome* outcome) {
  ExportOutcome local;
  if (outcome == nullptr) outcome = &local;
  *outcome = ExportOutcome{};
  if (!CheckRequest(r, outcome)) return false;
  DocumentContext& doc = *r.document;

  StagedOutput output;
  if (!output.Prepare(r.outputPath, r.inputPath)) return Fail(outcome, output.Error().c_str());
  std::FILE* file = std::fopen(win::Utf16ToUtf8(output.TemporaryPath()).c_str(), "wbx");
  if (file == nullptr) return Fail(outcome, "the output could not be created");
  bool written = WriteTextFileStart(file);
  r.pages->ClearPageCaches();
  ScanInstalledFonts(r);

  const int n = static_cast<int>(r.pageIndices.size());
  for (int k = 0; k < n; ++k) {
    if (k > 0) written = WritePageSeparator(file) && written;
    int32_t width = 0, height = 0;
    TracePage(r, r.pageIndices[k] + 1);
    if (r.pages->ReadPage(r.pageIndices[k], &width, &height, nullptr, nullptr)) {
      ++outcome->pagesRead;
      written = WriteDomainText(r.pages->RootDomain(), file) && written;
    }
    doc.TraceStage("");
    ++outcome->pagesWritten;
    if (!doc.ReportProgress(k + 1, n, false)) {
      std::fclose(file);
      return Fail(outcome, "stopped");
    }
  }
  written = std::fflush(file) == 0 && !std::ferror(file) && written;
  written = std::fclose(file) == 0 && written;
  outcome->writerVerdict = written;
  if (!written) return Fail(outcome, "the output could not be written");
  if (outcome->pagesRead == 0) return Fail(outcome, "no page could be read");
  if (!output.Commit()) return Fail(outcome, output.Error().c_str());
  return true;
}
