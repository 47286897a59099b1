#pragma once
// The print document's pages as a PDF: one picture per page, drawn into a rectangle.
#include <memory>
#include <string>

#include "PrintGeometry.h"

struct PagePicture {
  uint32_t width = 0, height = 0;
  std::string rgb;  // red, green, blue bytes, top row first
};

class ImagePdfComposer {
 public:
  ImagePdfComposer();
  ~ImagePdfComposer();

  // False when the page or its picture cannot be made; the document is then unfit to finish.
  bool AddPage(float widthMm, float heightMm, const PagePicture& picture, const PageRect& where);
  int PageCount() const { return pages_; }
  // The whole PDF file; empty when a page failed or the file cannot be written.
  std::string Finish();

 private:
  struct Document;
  std::unique_ptr<Document> document_;
  int pages_ = 0;
};
