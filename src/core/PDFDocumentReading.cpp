// Reading pages for the conversions: the page reader keeps its state per open document.
#include "MatrixDecompose.h"
#include "PDFDocument.h"
#include "PDFDocumentEngine.h"

// Creates the reader on first use and rebinds it whenever doc_ is no longer the document it holds.
// Code that needs a bound reader should call this instead of using reader_, which may be null or
// still point at an earlier document.
PageReader& PDFDocument::Reader() {
  if (reader_ == nullptr) reader_ = std::make_unique<PageReader>(engine_.get());
  if (reader_->GetDocument() != doc_) reader_->SetDocument(doc_);
  return *reader_;
}

// The engine works on its own copy of the settings, so a changed member reaches it only when this
// runs. A new option needs a line here as well.
void PDFDocument::CopyOptionsToEngine() {
  ConversionOptions& o = engine_->Options();
  o.outputType = outputType_;
  o.layoutMode = layoutMode_;
  o.readImages = readImages_;
  o.readPaths = readPaths_;
  o.readText = readText_;
  o.readShadings = readShadings_;
  o.mergeImageStrips = mergeImageStrips_;
  o.joinShapes = joinShapes_;
  o.removeHiddenObjects = removeHiddenObjects_;
  o.useMediaBox = useMediaBox_;
  o.rotateVerticalText = rotateVerticalText_;
  o.clipObjects = clipObjects_;
  o.keepImageData = keepImageData_;
  o.rasterizeDensePages = rasterizeDensePages_;
  o.showClipGroups = debugSwitches_[4];
  o.ocrMode = ocrMode_;
  o.exportFlags = exportFlags_;
  o.imageResolution = imageResolution_;
  o.renderOption = renderOption_;
  o.targetRectOn = targetRectOn_;
  for (int i = 0; i < 4; ++i) o.targetRect[i] = targetRect_[i];
}

bool PDFDocument::ReadPage(int pageIndex, int* outWidth, int* outHeight, const PageMargins* defaultMargins,
                           PageMargins* outMargins) {
  CopyOptionsToEngine();
  return Reader().ReadPage(pageIndex, outWidth, outHeight, defaultMargins, outMargins);
}

PDFObjectDomain* PDFDocument::GetRootDomain() { return &Reader().RootDomain(); }

// Tests reader_ directly, because going through Reader() would create or rebind a reader just to
// empty it.
void PDFDocument::ClearPageCaches() {
  if (reader_ != nullptr) reader_->ClearPageCaches();
}

// Copies the options first, so whoever takes the context sees the current settings. The document
// keeps ownership of it.
DocumentContext* PDFDocument::GetEngineContext() {
  CopyOptionsToEngine();
  return engine_.get();
}

int32_t* PDFDocument::Statistics() { return engine_->Statistics(); }

// The leading :: selects the free function; without it the call would find this member and recurse
// without end.
bool PDFDocument::DecomposeMatrix(const ASFixedMatrix* m, int* angle, int* xScale, int* yScale, int* mirrored) {
  return ::DecomposeMatrix(m, angle, xScale, yScale, mirrored);
}
