/*
 * Runs the HTML export page by page: it checks the request, opens a staged file, writes its head,
 * and has each page read and written into the body. In the single-file mode one HtmlFile lives
 * through the whole loop and yOffset stacks the pages; with onePerPage each turn makes and
 * finishes its own. A file is finished by closing the writer, then committing the pictures, then
 * the HTML file itself. An early return drops the unfinished HtmlFile through its unique_ptr.
 */
#include "HtmlExport.h"

#include <ctime>
#include <memory>

#include "CFontEnumerator.h"
#include "DocumentContext.h"
#include "HTMLWriter.h"
#include "HtmlPictureFiles.h"
#include "PDFObjectDomain.h"
#include "StagedOutput.h"
#include "TextEncoding.h"

namespace {

// Returns false so that a caller can record the reason and leave in one statement; outcome must
// not be null.
bool Fail(ExportOutcome* outcome, const char* why) {
  outcome->error = why;
  return false;
}

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
  return text;
}

// The file name's part after the folder: what follows the last separator.
size_t NameStart(const std::string& path) {
  // "out/book.html" gives 4, and a path without a slash gives 0.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Only the last extension goes: "out/book.v2.html" gives "book.v2".
std::string TitleOf(const std::string& path) {
  std::string name = path.substr(NameStart(path));
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void WriteHead(HTMLWriter& writer, const ExportRequest& r, const HtmlExportOptions& options) {
  writer.BeginHead();
  // The temporary string of NowText lives until the end of this call, so its pointer stays valid
  // while WriteMeta uses it.
  writer.WriteMeta("creation-date", options.creationDate.empty() ? NowText().c_str() : options.creationDate.c_str());
  if (r.properties.title != nullptr && r.properties.title[0] != 0) writer.WriteTitle(r.properties.title);
  writer.EndHead();
}

// One HTML file in the making: its writer over a temporary file that replaces the final one
// only when it is whole, and the pictures that go into place with it.
struct HtmlFile {
  // Members are destroyed in reverse order, so the writer closes its stream before the pictures
  // and the staged file are destroyed.
  StagedOutput staged;
  HtmlPictureFiles pictures;
  HTMLWriter writer;
};

}  // namespace

std::string HtmlPageFileName(const std::string& path, int k) {
  if (k <= 0) return path;
  const size_t start = NameStart(path);
  const size_t dot = path.find_last_of('.');
  const std::string number = std::to_string(k);
  // A dot before the name belongs to a folder: page 2 of "out.d/book" is "out.d/book2", while
  // "out/book.html" gives "out/book2.html".
  if (dot == std::string::npos || dot < start) return path + number;
  return path.substr(0, dot) + number + path.substr(dot);
}

bool ExportHtml(const ExportRequest& r, const HtmlExportOptions& options, ExportOutcome* outcome) {
  ExportOutcome local;
  // From here on outcome can be written without a test, also when the caller wants no result.
  if (outcome == nullptr) outcome = &local;
  *outcome = ExportOutcome{};
  if (r.document == nullptr || r.pages == nullptr) return Fail(outcome, "no document");
  DocumentContext& doc = *r.document;
  doc.Options().outputType = PDFOUT_HTML;
  if (r.pages->GetPageCount() <= 0) return Fail(outcome, "the document has no pages");
  const int n = static_cast<int>(r.pageIndices.size());
  if (n == 0) return Fail(outcome, "no page is selected");
  if (!doc.ReportProgress(0, n, false)) return Fail(outcome, "stopped");
  if (r.outputPath == nullptr || r.outputPath[0] == 0) return Fail(outcome, "no output path");

  const std::string path = win::Utf16ToUtf8(r.outputPath);
  const std::string folder = path.substr(0, NameStart(path));
  const std::string title = options.fileTitle.empty() ? TitleOf(path) : win::Utf16ToUtf8(options.fileTitle);
  int32_t yOffset = 0;
  std::unique_ptr<HtmlFile> file;
  bool allWritten = true;

  for (int k = 0; k < n; ++k) {
    if (k == 0 || options.onePerPage) {
      file = std::make_unique<HtmlFile>();
      const std::u16string name = win::Utf8ToUtf16(HtmlPageFileName(path, options.onePerPage ? k : 0));
      // Prepare comes first, because the writer opens the temporary path and not the final name.
      if (!file->staged.Prepare(name.c_str(), r.inputPath)) return Fail(outcome, file->staged.Error().c_str());
      if (!file->writer.Open(win::Utf16ToUtf8(file->staged.TemporaryPath()).c_str()))
        return Fail(outcome, "the output could not be created");
      WriteHead(file->writer, r, options);
      if (!doc.ReportProgress(0, n, false)) return Fail(outcome, "stopped");
      if (doc.Options().scanInstalledFonts) CFontEnumerator::Instance().ScanInstalledFonts(r.ownerWindow);
      r.pages->ClearPageCaches();
      if (!r.pages->EnumDocumentFonts()) {
        r.pages->ClearPageCaches();
        return Fail(outcome, "the fonts of the document could not be listed");
      }
      file->writer.BeginBody();
    }

    int32_t width = 0, height = 0;
    doc.TraceMessage("");
    // The option is set only around ReadPage and cleared right after it, whether or not the page
    // could be read.
    doc.Options().htmlPagePictures = options.pagesAsImages;
    const bool read = r.pages->ReadPage(r.pageIndices[k], &width, &height, nullptr, nullptr);
    doc.Options().htmlPagePictures = false;
    // A page that cannot be read does not end the export. It leaves yOffset as it was, so in a
    // single file the next page takes its place.
    if (read) {
      ++outcome->pagesRead;
      HtmlDomainWriter(file->writer, file->pictures, &doc, folder, title)
          .WriteDomain(r.pages->RootDomain(), width, height, yOffset);
      // With two pages of height 15840, the second is written 15840 twips lower.
      yOffset = options.onePerPage ? 0 : yOffset + height;
    }
    ++outcome->pagesWritten;
    // A stopped export leaves its unfinished file and that file's pictures out; the files finished
    // before it stay with theirs.
    if (!doc.ReportProgress(k + 1, n, false)) return Fail(outcome, "stopped");

    if (k == n - 1 || options.onePerPage) {
      file->writer.EndBody();
      // The file must be closed before it is committed, so that buffered text has reached it and a
      // write error is known in time.
      const bool closed = file->writer.Close();
      allWritten = allWritten && closed;
      if (!closed) return Fail(outcome, "the output could not be written");
      if (!file->pictures.Commit()) return Fail(outcome, "a picture could not be moved into place");
      if (!file->staged.Commit()) {
        // The pictures are already in place here, so they are taken back when their HTML file
        // cannot follow.
        file->pictures.UndoCommit();
        return Fail(outcome, file->staged.Error().c_str());
      }
      file.reset();
    }
  }
  outcome->writerVerdict = allWritten;
  return true;
}
