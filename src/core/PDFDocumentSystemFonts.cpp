// Fonts of the installed fonts for text that comes without one.
#include "CFontEnumerator.h"
#include "PDFDocument.h"
#include "PDFDocumentEngine.h"
#include "SystemFontType0.h"
#include "SystemFonts.h"

PDFFont* PDFDocument::CreateSystemFont(const LogicalFont& request) {
  if (doc_ == nullptr) return nullptr;
  CFontEnumerator& catalogue = CFontEnumerator::Instance();
  catalogue.ScanInstalledFonts(owner_);
  std::vector<SystemFontEntry> entries = ListSystemFonts(catalogue);
  const int chosen = ChooseSystemFont(entries, request);
  if (chosen < 0) return nullptr;
  const SystemFontEntry& e = entries[size_t(chosen)];
  const std::string name = e.matchFamily.empty() ? request.face : e.matchFamily;
  const CosObj font = CreateType0FontFromFile(PDDocGetCosDoc(doc_), e.path, e.faceIndex, name);
  if (CosObjGetType(font) != CosDict) return nullptr;
  return Reader().Fonts().FindOrCreate(font, GetEngineContext());
}
