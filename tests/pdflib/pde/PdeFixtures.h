#pragma once
// One page of content in, its element tree out: the fixture of the element tests.
#include "PDEContent.h"
#include "PDEForm.h"
#include "PDEImage.h"
#include "PDEText.h"

#include "../support/LayerFixtures.h"

#include <string>
#include <vector>

namespace pde {

// A font with explicit widths: every code 500 units wide, "W" (0x57) 1000, space 250.
inline const char* kWidthFont =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Test /FirstChar 32 /LastChar 90"
    " /Widths [250 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500"
    " 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500"
    " 500 500 500 500 500 500 1000 500 500 500] >>";

// Opens a document of the given pages; holds the first page's content while the test runs.
class PageContent {
 public:
  explicit PageContent(const layer::PageSpec& page, const std::function<void(QPDF&)>& editDocument = {}) {
    layer::WritePages(dir_ / "doc.pdf", {page}, editDocument);
    doc_ = layer::OpenDoc(dir_ / "doc.pdf");
    page_ = PDDocAcquirePage(doc_, 0);
    content_ = PDPageAcquirePDEContent(page_, 0);
  }
  ~PageContent() {
    PDPageReleasePDEContent(page_, 0);
    PDPageRelease(page_);
    PDDocClose(doc_);
  }
  PDEContent content() const { return content_; }
  PDDoc doc() const { return doc_; }
  PDEElement At(int32_t i) const { return PDEContentGetElem(content_, i); }
  int32_t Count() const { return PDEContentGetNumElems(content_); }
  std::vector<std::string> Warnings() const { return PDDocTakeWarnings(doc_); }

 private:
  fixtures::TempFolder dir_;
  PDDoc doc_ = nullptr;
  PDPage page_ = nullptr;
  PDEContent content_ = nullptr;
};

inline std::vector<int32_t> PathWords(PDEPath path) {
  std::vector<int32_t> words(PDEPathGetData(path, nullptr, 0) / 4);
  PDEPathGetData(path, words.data(), static_cast<uint32_t>(words.size() * 4));
  return words;
}

inline ASFixedMatrix Matrix(double a, double b, double c, double d, double h, double v) {
  return {FloatToASFixed(a), FloatToASFixed(b), FloatToASFixed(c), FloatToASFixed(d), FloatToASFixed(h), FloatToASFixed(v)};
}

inline ASFixedMatrix ElementMatrix(PDEElement e) {
  ASFixedMatrix m;
  PDEElementGetMatrix(e, &m);
  return m;
}

inline bool operator==(const ASFixedMatrix& x, const ASFixedMatrix& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.h == y.h && x.v == y.v;
}

}  // namespace pde
