// The document's pages saved as pictures.
#include <cstdlib>

#include "DocumentContext.h"
#include "PDFDocument.h"
#include "ASError.h"
#include "PDDoc.h"
#include "PageImageExport.h"
#include "PageRendering.h"
#include "TextEncoding.h"

namespace {

// A page is drawn from the document, or else from a copy of it alone in a document of its own.
class DocumentBitmaps : public PageBitmapSource {
 public:
  DocumentBitmaps(PDDoc doc, DocumentContext* context) : doc_(doc), context_(context) {}
  // The page is first drawn from the open document. If that gives no bitmap, the page is copied
  // alone into a new document and drawn once more; null comes back when the copy or the second
  // drawing fails too.
  BITMAPINFOHEADER* RenderPage(int pageIndex, int dpi, bool grey, int pixelLimit) override {
    const bool smooth = context_->Options().renderOption;
    BITMAPINFOHEADER* dib = RenderPageToDib(doc_, pageIndex, nullptr, dpi, smooth, grey, pixelLimit, context_);
    if (dib != nullptr) return dib;
    PDDoc single = CreateSinglePageDoc(doc_, pageIndex, true, true, true, false);
    if (single == nullptr) return nullptr;
    // The copy holds one page, so its index is 0 whatever pageIndex was.
    dib = RenderPageToDib(single, 0, nullptr, dpi, smooth, grey, pixelLimit, context_);
    PDFLTry([&] { PDDocClose(single); });
    return dib;
  }

 private:
  PDDoc doc_;
  DocumentContext* context_;
};

}  // namespace

bool PDFDocument::SavePagesAsImages(const char16_t* folder, std::u16string* firstFile, int format, int rangeCount,
                                    const PageRange* ranges, int flags, bool multiPageTiff, const char16_t* fileName,
                                    bool grey, int pixelLimit) {
  lastError_.clear();
  // This is checked first because the name is stored at the end whether or not saving worked.
  if (firstFile == nullptr) {
    Fail("no place for the first file's name");
    return false;
  }
  if (!HasPagesToWorkOn()) return false;
  firstFile->clear();
  DocumentContext* context = GetEngineContext();
  DocumentBitmaps bitmaps(doc_, context);
  PageImageRequest request;
  request.document = context;
  request.pages = &bitmaps;
  request.pageCount = pageCount_;
  request.pageIndices = GetSelectedPageIndices(pageCount_, rangeCount, ranges);
  // A null folder is passed on as an empty one.
  request.folder = folder != nullptr ? win::Utf16ToUtf8(folder) : std::string();
  request.fileTitle = win::Utf16ToUtf8(fileTitle_);
  request.format = format;
  request.flags = flags;
  request.multiPageTiff = multiPageTiff;
  // Left unset, the name makes the export build names from the file title.
  if (fileName != nullptr) request.fileName = win::Utf16ToUtf8(fileName);
  request.grey = grey;
  request.pixelLimit = pixelLimit;
  PageImageOutcome outcome;
  // The leading colons pick the free function; without them the name would find this method.
  const bool ok = ::SavePagesAsImages(request, &outcome);
  *firstFile = win::Utf8ToUtf16(outcome.firstFile);
  if (!ok) Fail("saving pages as pictures failed: " + outcome.error);
  return ok;
}

bool PDFDocument::SavePageForRecognition(int pageIndex, bool grey, const std::string& folder, std::string* path) {
  if (path == nullptr || pageIndex < 0 || pageIndex >= pageCount_) return false;
  // Both options are changed for one call and put back below. Nothing may return in between, or
  // the document would keep the values for recognition.
  const int resolution = imageResolution_;
  const bool smooth = renderOption_;
  imageResolution_ = 300;
  renderOption_ = true;
  std::u16string written;
  // The zero-based index becomes a 1-based range of one page: index 4 gives 5-5.
  const PageRange page{pageIndex + 1, pageIndex + 1};
  constexpr int kLzwFlags = 2;
  // A page of 20 by 20 inches would have 6000 x 6000 = 36 million pixels at 300 dpi, so its
  // resolution is lowered; an A4 page, with under 9 million, keeps 300.
  constexpr int kPixelLimit = 25000000;
  const bool ok = SavePagesAsImages(win::Utf8ToUtf16(folder).c_str(), &written, kPageImagePng, 1, &page, kLzwFlags,
                                    false, nullptr, grey, kPixelLimit);
  imageResolution_ = resolution;
  renderOption_ = smooth;
  *path = win::Utf16ToUtf8(written);
  return ok;
}
