#pragma once
// The conversion of a document's selected pages into one output: each page is read and analysed
// by the page source, then laid onto a writer (or written as plain text), with progress, stop
// requests and the writer's verdict. The output is made under a temporary name and moved into
// place only when the whole conversion succeeded.
#include <cstdint>
#include <string>
#include <vector>

#include "ConversionOptions.h"
#include "MSWordWriter.h"
#include "PageMargins.h"

class DocumentContext;
class PDFObjectDomain;

// The pages of the document being converted.
class ExportPageSource {
 public:
  virtual ~ExportPageSource() = default;
  virtual int GetPageCount() = 0;
  // Reads page index and runs the layout on it, leaving it in RootDomain(). width and height
  // (twips) are set as soon as they are known, also when the page then fails. defaults and
  // margins may be null.
  virtual bool ReadPage(int index, int32_t* width, int32_t* height, const PageMargins* defaults,
                        PageMargins* margins) = 0;
  virtual PDFObjectDomain* RootDomain() = 0;
  // Releases what reading pages keeps (fonts, images, the page trees).
  virtual void ClearPageCaches() {}
  // Loads the fonts of all pages before the first page is read; false when the document's fonts
  // cannot be listed.
  virtual bool EnumDocumentFonts() { return true; }
  // Saves page index as a PNG file in folder for text recognition, its path into *path; false
  // when pages cannot be drawn.
  virtual bool SavePageImage(int index, bool grey, const std::string& folder, std::string* path) { return false; }
};

// The information strings handed to the writer; null when absent.
struct ExportProperties {
  const char16_t* title = nullptr;
  const char16_t* subject = nullptr;
  const char16_t* author = nullptr;
  const char16_t* keywords = nullptr;
};

struct ExportRequest {
  DocumentContext* document = nullptr;  // options (the output type set), statistics, progress
  ExportPageSource* pages = nullptr;
  const char16_t* outputPath = nullptr;
  const char16_t* inputPath = nullptr;  // the output may not replace it
  std::vector<int32_t> pageIndices;     // zero-based, ascending
  ExportProperties properties;
  std::u16string producer;
  void* ownerWindow = nullptr;
  const char16_t* creator = nullptr;  // the document's Creator entry: scans of some copiers are known by it
};

struct ExportOutcome {
  bool writerVerdict = false;  // the writer succeeded and closed its output cleanly
  int pagesRead = 0;
  int pagesWritten = 0;
  bool recognised = false;     // the output is the recognition module's
  std::string error;           // why the conversion failed; empty on success
};

// Margins given to the page reader for every page; it may find others.
PageMargins DefaultExportMargins(PDFDocumentOutputType type, int32_t layoutMode);

// True when the output was written whole and moved into place.
bool ExportWithWriter(MSWordWriter& writer, const ExportRequest& request, ExportOutcome* outcome);
// The plain-text output: UTF-16LE with a byte-order mark, CR LF line ends, a form feed before
// every page but the first.
bool ExportPlainText(const ExportRequest& request, ExportOutcome* outcome);
