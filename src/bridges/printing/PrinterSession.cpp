#include "PrinterSession.h"

#include <cups/cups.h>

#include <stdexcept>

#include "ImagePdfComposer.h"
#include "RasterImage.h"
#include "TextEncoding.h"
#include "VirtualPrinterName.h"

namespace {

// Device modes keep the paper in 16-bit fields.
constexpr float kLargestPaper = 32767;

PagePicture PictureOf(const RasterImage& image) {
  PagePicture picture;
  picture.width = image.GetWidth();
  picture.height = image.GetHeight();
  picture.rgb.reserve(size_t(picture.width) * picture.height * 3);
  const bool alpha = image.AlphaIsValid();
  for (int32_t y = int32_t(picture.height) - 1; y >= 0; --y)
    for (int32_t x = 0; x < int32_t(picture.width); ++x) {
      RGBQUAD c = image.GetPixelColor(x, y, alpha);
      // Paper is white where the picture is see-through.
      auto onPaper = [&](uint8_t v) { return alpha ? char((v * c.rgbReserved + 255 * (255 - c.rgbReserved)) / 255) : char(v); };
      picture.rgb += onPaper(c.rgbRed);
      picture.rgb += onPaper(c.rgbGreen);
      picture.rgb += onPaper(c.rgbBlue);
    }
  return picture;
}

}  // namespace

std::string PrintDocumentName(const std::u16string& path) {
  std::string name = win::Utf16ToUtf8(path);
  size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

PrinterDC::PrinterDC() : composer_(std::make_unique<ImagePdfComposer>()) {}

PrinterDC::~PrinterDC() {
  if (job_ > 0 && !ended_) cupsCancelJob2(CUPS_HTTP_DEFAULT, VIRTUAL_PRINTER_QUEUE, job_, 0);
}

bool PrinterDC::StartDoc(const std::string& name) {
  name_ = name;
  job_ = cupsCreateJob(CUPS_HTTP_DEFAULT, VIRTUAL_PRINTER_QUEUE, name.c_str(), 0, nullptr);
  return job_ > 0;
}

bool PrinterDC::EndDoc() {
  if (job_ <= 0 || inPage_) return false;
  std::string pdf = composer_->Finish();
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, VIRTUAL_PRINTER_QUEUE, job_, name_.c_str(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE)
    return false;
  bool sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
  bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, VIRTUAL_PRINTER_QUEUE) == IPP_STATUS_OK;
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
  picture_ = {&image, where};
  drawn_ = true;
}

bool PrinterDC::EndPage() {
  if (!inPage_ || !drawn_) return false;
  composer_->AddPage(HorzSize(), VertSize(), PictureOf(*picture_.first), picture_.second);
  inPage_ = false;
  return true;
}

PrinterSession::PrinterSession() {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, VIRTUAL_PRINTER_QUEUE, nullptr);
  if (!dest) throw std::runtime_error("opening printer failed");
  cupsFreeDests(1, dest);
  paperWidth_ = float(mode_.paperWidth);
  paperLength_ = float(mode_.paperLength);
}

int PrinterSession::SetPaperSize(float width, float length) {
  if (!(width >= 0 && length >= 0 && width <= kLargestPaper && length <= kLargestPaper)) return -1;
  mode_.paperWidth = int32_t(width);
  mode_.paperLength = int32_t(length);
  return 1;
}

std::unique_ptr<PrinterDC> PrinterSession::CreatePrinterDC() const {
  // The queue was there when the session opened; a queue removed since fails at StartDoc.
  return std::make_unique<PrinterDC>();
}

int PrinterSession::PrintImageFile(const char16_t* path) { return PrintDocument({path}, path); }

int PrinterSession::PrintImageFiles(const std::vector<std::u16string>& paths, const char16_t* documentPath) {
  return PrintDocument(paths, documentPath);
}

int PrinterSession::PrintDocument(const std::vector<std::u16string>& paths, const std::u16string& documentPath) {
  std::unique_ptr<PrinterDC> dc = CreatePrinterDC();
  if (!dc->StartDoc(PrintDocumentName(documentPath))) throw std::runtime_error("start doc failed");
  for (const std::u16string& path : paths) PrintImagePages(*dc, path.c_str());
  if (!dc->EndDoc()) throw std::runtime_error("end doc failed");
  return dc->JobId();
}

void PrinterSession::PrintImagePages(PrinterDC& dc, const char16_t* path) {
  const std::string file = win::Utf16ToUtf8(path);
  RasterImage first;
  first.SetFrame(0);
  if (!first.Load(file.c_str())) throw std::runtime_error("invalid image");
  // Formats of a single picture count no frames.
  const int32_t count = std::max<int32_t>(1, first.GetNumFrames());
  for (int32_t index = 0; index < count; ++index) {
    PrinterSession frameSession;
    RasterImage frame;
    const RasterImage* active = &first;
    if (index > 0) {
      frame.SetFrame(index);
      if (!frame.Load(file.c_str())) throw std::runtime_error("invalid image frame");
      active = &frame;
    }
    PaperSize paper = PaperSizeForImage(active->GetWidth(), active->GetHeight());
    if (frameSession.SetPaperSize(float(paper.width), float(paper.length)) < 0)
      throw std::runtime_error("image frame too large for a page");
    if (!dc.ResetDC(*frameSession.GetDevMode())) throw std::runtime_error("invalid image frame");
    PrintImagePage(dc, *active);
  }
}

void PrinterSession::PrintImagePage(PrinterDC& dc, const RasterImage& frame) {
  if (!dc.StartPage()) throw std::runtime_error("start page failed");
  auto where = FitImageOnPage(float(frame.GetWidth()), float(frame.GetHeight()), dc.HorzSize(), dc.VertSize());
  if (!where) throw std::runtime_error("invalid image frame");
  dc.DrawImage(frame, *where);
  if (!dc.EndPage()) throw std::runtime_error("end page failed");
}
