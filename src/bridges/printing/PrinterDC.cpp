/*
 * Runs one print job from creation to sending. StartDoc reserves a job on the queue, then each
 * page goes through StartPage, DrawImage and EndPage, which flattens the picture onto white and
 * passes it to the composer. Nothing but the empty job reaches the queue until EndDoc sends the
 * finished PDF. The job id, the open-page flag and the ended flag enforce that order.
 */
#include "PrinterDC.h"

#include <cups/cups.h>

#include "ImagePdfComposer.h"
#include "RasterImage.h"

namespace {

// How much of a pixel covers the paper, 0 to 255: the alpha plane, a palette's own alpha and the
// transparent index or colour each take their part.
uint32_t Coverage(const RasterImage& image, int32_t x, int32_t y, const RGBQUAD& c, bool plane, bool paletteAlpha) {
  if (image.IsTransparent(x, y)) return 0;
  // The plane's alpha is scaled by the image's overall maximum: 128 under a maximum of 128 gives
  // 64.
  uint32_t coverage = plane ? uint32_t(image.BlindAlphaGet(x, y)) * image.AlphaGetMax() / 255 : 255;
  if (paletteAlpha) coverage = coverage * c.rgbReserved / 255;
  return coverage;
}

// The picture as it prints: see-through pixels show the white paper under them.
PagePicture PictureOf(const RasterImage& image) {
  PagePicture picture;
  picture.width = image.GetWidth();
  picture.height = image.GetHeight();
  picture.rgb.reserve(size_t(picture.width) * picture.height * 3);
  const bool plane = image.AlphaIsValid();
  const bool paletteAlpha = image.IsIndexed() && image.AlphaPaletteIsEnabled() && image.AlphaPaletteIsValid();
  // Rows are read from the highest y down because PagePicture wants the top row first.
  for (int32_t y = int32_t(picture.height) - 1; y >= 0; --y)
    for (int32_t x = 0; x < int32_t(picture.width); ++x) {
      const RGBQUAD c = image.BlindGetPixelColor(x, y, false);
      const uint32_t a = Coverage(image, x, y, c, plane, paletteAlpha);
      // Blends with white, and the 127 rounds to nearest: black at coverage 128 becomes 127.
      auto onPaper = [a](uint8_t v) { return char((v * a + 255 * (255 - a) + 127) / 255); };
      picture.rgb += onPaper(c.rgbRed);
      picture.rgb += onPaper(c.rgbGreen);
      picture.rgb += onPaper(c.rgbBlue);
    }
  return picture;
}

}  // namespace

PrinterDC::PrinterDC(std::string queue) : queue_(std::move(queue)), composer_(std::make_unique<ImagePdfComposer>()) {}

PrinterDC::~PrinterDC() {
  // Covers early exits by exception as well: a job that was created but not fully sent is
  // withdrawn.
  if (job_ > 0 && !ended_) cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.c_str(), job_, 0);
}

bool PrinterDC::StartDoc(const std::string& name) {
  name_ = name;
  job_ = cupsCreateJob(CUPS_HTTP_DEFAULT, queue_.c_str(), name.c_str(), 0, nullptr);
  return job_ > 0;
}

bool PrinterDC::EndDoc() {
  if (job_ <= 0 || inPage_) return false;
  std::string pdf = composer_->Finish();
  if (pdf.empty()) return false;
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue_.c_str(), job_, name_.c_str(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE)
    return false;
  bool sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
  // Called even after a failed write, to close the request that cupsStartDocument opened; both
  // results must be good before the job counts as sent.
  bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str()) == IPP_STATUS_OK;
  ended_ = sent && finished;
  return ended_;
}

bool PrinterDC::ResetDC(const PrinterDeviceMode& mode) {
  if (mode.paperWidth <= 0 || mode.paperLength <= 0) return false;
  mode_ = mode;
  return true;
}

bool PrinterDC::StartPage() {
  if (job_ <= 0 || inPage_) return false;
  inPage_ = true;
  drawn_ = false;
  return true;
}

void PrinterDC::DrawImage(const RasterImage& image, const PageRect& where) {
  // Keeps only a pointer, so the image must outlive the call until EndPage has read it. A second
  // call on the same page replaces the first picture.
  picture_ = {&image, where};
  drawn_ = true;
}

bool PrinterDC::EndPage() {
  // Without a picture the page stays open, and EndDoc refuses while it does.
  if (!inPage_ || !drawn_) return false;
  inPage_ = false;
  return composer_->AddPage(HorzSize(), VertSize(), PictureOf(*picture_.first), picture_.second);
}
