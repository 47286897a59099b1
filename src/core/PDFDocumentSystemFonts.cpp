// Fonts of the installed fonts for text that comes without one.
#include "CFontEnumerator.h"
#include "PDFDocument.h"
#include "PDFDocumentEngine.h"
#include "SystemFontSet.h"
#include "SystemFonts.h"

// The installed fonts are scanned on the first request only; the resulting set is kept for later
// ones.
PDFFont* PDFDocument::CreateSystemFont(const LogicalFont& request) {
  if (doc_ == nullptr) return nullptr;
  if (systemFonts_ == nullptr) {
    CFontEnumerator& catalogue = CFontEnumerator::Instance();
    catalogue.ScanInstalledFonts(owner_);
    systemFonts_ = std::make_unique<SystemFontSet>(ListSystemFonts(catalogue));
  }
  const CosObj font = systemFonts_->FontFor(PDDocGetCosDoc(doc_), request);
  // Anything but a dictionary means no font was found, and callers such as ImportOcrPage must
  // expect the null.
  if (CosObjGetType(font) != CosDict) return nullptr;
  return Reader().Fonts().FindOrCreate(font, GetEngineContext());
}
