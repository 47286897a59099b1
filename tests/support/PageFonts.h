#pragma once
// The fonts of one page of an open document, loaded as the page reader loads them (with the page
// known, so that Type 3 glyph procedures are read), by base name ("unknown" for a font without one).
// For tests, fuzz entries and benchmarks that read fonts from documents.
#include <map>
#include <string>

#include "CosObj.h"
#include "DocumentContext.h"
#include "PDDoc.h"
#include "PDFFontCollection.h"
#include "PDFFontDictionary.h"
#include "PDFFontFileCollection.h"

namespace testsupport {

class PageFonts {
 public:
  PageFonts(PDDoc doc, int32_t pageNumber) : page_(PDDocAcquirePage(doc, pageNumber)) {
    fonts_.SetFontFileCollection(&files_);
    fonts_.SetPage(page_);
    const CosObj fontDict = CosDictGetKeyString(PDPageGetCosResources(page_), "Font");
    if (CosObjGetType(fontDict) == CosDict) CosObjEnum(fontDict, &PageFonts::Add, this);
  }
  ~PageFonts() {
    fonts_.Clear();
    files_.Clear();
    PDPageRelease(page_);
  }
  PageFonts(const PageFonts&) = delete;
  PageFonts& operator=(const PageFonts&) = delete;

  const std::map<std::string, PDFFont*>& ByName() const { return byName_; }
  PDFFont* Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
  }

 private:
  static bool Add(CosObj, CosObj value, void* self) {
    auto* me = static_cast<PageFonts*>(self);
    PDFFontDictionary dict(value);
    if (PDFFont* font = me->fonts_.FindOrCreate(dict, &me->context_))
      me->byName_.emplace(font->GetBaseName().empty() ? "unknown" : font->GetBaseName(), font);
    return true;
  }

  PDPage page_;
  DocumentContext context_;
  PDFFontFileCollection files_;
  PDFFontCollection fonts_;
  std::map<std::string, PDFFont*> byName_;
};

// Opens a document by path through the PDF layer (null when it cannot); closes it when done.
class OpenDocument {
 public:
  explicit OpenDocument(const std::string& path) {
    ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
    PDFLTry([&] { doc_ = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true); });
  }
  ~OpenDocument() {
    if (doc_ != nullptr) PDDocClose(doc_);
  }
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;
  PDDoc get() const { return doc_; }

 private:
  PDDoc doc_ = nullptr;
};

}  // namespace testsupport
