#pragma once
// Walks the text of a document's pages character by character through the PDF layer's content
// elements and the document's PDFFonts: what the page reader will do, for tests and benchmarks.
#include <functional>
#include <string>

#include "CosObj.h"
#include "DocumentContext.h"
#include "PDDoc.h"
#include "PDEContent.h"
#include "PDEForm.h"
#include "PDEText.h"
#include "PDFFontCollection.h"
#include "PDFFontDictionary.h"
#include "PDFFontFileCollection.h"

struct WalkedChar {
  int page;
  PDFFont* font;      // null when the font could not be loaded
  uint32_t code;
  ASFixedMatrix textMatrix;
  double pdfAdvance;  // the glyph's advance in the PDF, 1/1000 em
};

class PageTextWalk {
 public:
  explicit PageTextWalk(const std::string& path) {
    ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
    doc_ = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
    fonts_.SetFontFileCollection(&files_);
  }
  ~PageTextWalk() {
    fonts_.Clear();
    files_.Clear();
    if (doc_) PDDocClose(doc_);
  }
  PageTextWalk(const PageTextWalk&) = delete;
  PageTextWalk& operator=(const PageTextWalk&) = delete;

  bool IsOpen() const { return doc_ != nullptr; }
  int32_t Pages() const { return doc_ ? PDDocGetNumPages(doc_) : 0; }
  int32_t FontCount() const { return fonts_.GetCount(); }

  void Walk(const std::function<void(const WalkedChar&)>& visit) {
    for (int32_t i = 0; i < Pages(); ++i) {
      PDPage page = PDDocAcquirePage(doc_, i);
      PDEContent content = PDPageAcquirePDEContent(page, 0);
      page_ = i;
      WalkContent(content, visit);
      PDPageReleasePDEContent(page, 0);
      PDPageRelease(page);
    }
  }

 private:
  void WalkContent(PDEContent content, const std::function<void(const WalkedChar&)>& visit) {
    for (int32_t e = 0; e < PDEContentGetNumElems(content); ++e) {
      PDEElement elem = PDEContentGetElem(content, e);
      switch (PDEObjectGetType(reinterpret_cast<PDEObject>(elem))) {
        case kPDEText: WalkText(reinterpret_cast<PDEText>(elem), visit); break;
        case kPDEForm: WalkContent(PDEFormGetContent(reinterpret_cast<PDEForm>(elem)), visit); break;
        case kPDEContainer: WalkContent(PDEContainerGetContent(reinterpret_cast<PDEContainer>(elem)), visit); break;
        default: break;
      }
    }
  }

  void WalkText(PDEText text, const std::function<void(const WalkedChar&)>& visit) {
    for (int32_t i = 0; i < PDETextGetNumChars(text); ++i) {
      WalkedChar c;
      c.page = page_;
      PDETextGetTextMatrix(text, kPDETextChar, i, &c.textMatrix);
      PDFFontDictionary dict(PDEFontGetCosObj(PDETextGetFont(text, kPDETextChar, i)));
      c.font = fonts_.FindOrCreate(dict, &context_);
      uint8_t bytes[4] = {};
      const int32_t n = PDETextGetText(text, kPDETextChar, i, bytes);
      c.code = 0;
      for (int32_t b = 0; b < n && b < 4; ++b) c.code = (c.code << 8) | bytes[b];
      ASFixedPoint advance;
      PDETextGetAdvanceWidth(text, kPDETextChar, i, &advance);
      c.pdfAdvance = advance.h / 65.536;
      visit(c);
    }
  }

  PDDoc doc_ = nullptr;
  DocumentContext context_;
  PDFFontFileCollection files_;
  PDFFontCollection fonts_;
  int page_ = 0;
};
