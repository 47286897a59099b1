/*
 * Gathers page pictures into a PDF held in memory and hands the finished file back as bytes. The
 * constructor opens the document, each AddPage appends a page to it, Finish serialises it and the
 * destructor closes it. A shared failed flag ties the steps together: once creation or a page
 * fails, later pages are refused and Finish returns an empty string.
 */
#include "ImagePdfComposer.h"

#include "ASError.h"
#include "PDDoc.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

}  // namespace

struct ImagePdfComposer::Document {
  PDDoc doc = nullptr;
  bool failed = false;
};

ImagePdfComposer::ImagePdfComposer() : document_(std::make_unique<Document>()) {
  document_->failed = PDFLTry([&] { document_->doc = PDDocCreate(); }) != kASErrNone;
}

ImagePdfComposer::~ImagePdfComposer() {
  if (document_->doc != nullptr) PDDocClose(document_->doc);
}

bool ImagePdfComposer::AddPage(float widthMm, float heightMm, const PagePicture& picture, const PageRect& where) {
  if (document_->failed) return false;
  const double pageHeight = heightMm * kPointsPerMm;
  const ASFixedRect mediaBox{0, FloatToASFixed(pageHeight), FloatToASFixed(widthMm * kPointsPerMm), 0};
  PDPage page = nullptr;
  const bool added = PDFLTry([&] {
    page = PDDocCreatePage(document_->doc, PDLastPage, mediaBox);
    // PDF heights run up from the bottom edge while where.y runs down from the top, hence the
    // flip: on a 297 mm page, y 10 with height 100 puts the lower edge at 187 mm.
    PDPageDrawRGBImage(page, picture.rgb, int32_t(picture.width), int32_t(picture.height), where.x * kPointsPerMm,
                       pageHeight - (where.y + where.height) * kPointsPerMm, where.width * kPointsPerMm,
                       where.height * kPointsPerMm);
  }) == kASErrNone;
  // Also reached when drawing failed after the page was made, so the page reference is not leaked.
  if (page != nullptr) PDPageRelease(page);
  // A page that could not take its picture leaves the document unfit to print.
  if (!added) document_->failed = true;
  else ++pages_;
  return added;
}

std::string ImagePdfComposer::Finish() {
  std::string pdf;
  if (document_->failed || PDFLTry([&] { pdf = PDDocSaveToMemory(document_->doc); }) != kASErrNone) return {};
  return pdf;
}
