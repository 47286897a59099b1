/*
 * Prints image files as one job on a spooler queue. PrintDocument creates a PrinterDC, starts the
 * job, feeds it the pages of each file in turn and ends it. For each frame, PrintImagePages
 * derives a paper size and sets it on the device context, then PrintImagePage fits and draws the
 * picture. Errors travel as exceptions, and unwinding destroys the PrinterDC, which cancels the
 * unsent job.
 */
#include "PrinterSession.h"

#include <cups/cups.h>

#include <stdexcept>

#include "RasterImage.h"
#include "TextEncoding.h"

namespace {

// Device modes keep the paper in 16-bit fields.
constexpr float kLargestPaper = 32767;

}  // namespace

std::string PrintDocumentName(const std::u16string& path) {
  std::string name = win::Utf16ToUtf8(path);
  size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.find_last_of('.');
  // A dot in first place is kept, so ".pdf" stays ".pdf" and does not become an empty job name.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

PrinterSession::PrinterSession(std::string queue) : queue_(std::move(queue)) {
  // Looked up only to prove that the queue exists; the entry is freed at once and later calls go
  // by name.
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue_.c_str(), nullptr);
  if (!dest) throw std::runtime_error("opening printer failed");
  cupsFreeDests(1, dest);
  paperWidth_ = float(mode_.paperWidth);
  paperLength_ = float(mode_.paperLength);
}

int PrinterSession::SetPaperSize(float width, float length) {
  // The negated form also refuses NaN. Zero passes here and is turned down later by ResetDC.
  if (!(width >= 0 && length >= 0 && width <= kLargestPaper && length <= kLargestPaper)) return -1;
  mode_.paperWidth = int32_t(width);
  mode_.paperLength = int32_t(length);
  return 1;
}

std::unique_ptr<PrinterDC> PrinterSession::CreatePrinterDC() const {
  // The queue was there when the session opened; a queue removed since fails at StartDoc.
  return std::make_unique<PrinterDC>(queue_);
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
  // The frame has to be chosen before Load, which then decodes that frame.
  first.SetFrame(0);
  if (!first.Load(file.c_str())) throw std::runtime_error("invalid image");
  // Formats of a single picture count no frames.
  const int32_t count = std::max<int32_t>(1, first.GetNumFrames());
  for (int32_t index = 0; index < count; ++index) {
    // A separate session holds the frame's paper, so this session's own mode stays as it was. Its
    // constructor looks the queue up again and throws if it is gone.
    PrinterSession frameSession(queue_);
    RasterImage frame;
    const RasterImage* active = &first;
    if (index > 0) {
      frame.SetFrame(index);
      if (!frame.Load(file.c_str())) throw std::runtime_error("invalid image frame");
      active = &frame;
    }
    // A frame of 1920 x 1080 pixels gets paper of 5080 x 2857 tenths of a millimetre. The 32767
    // limit is passed above 12384 pixels a side.
    PaperSize paper = PaperSizeForImage(active->GetWidth(), active->GetHeight());
    if (frameSession.SetPaperSize(float(paper.width), float(paper.length)) < 0)
      throw std::runtime_error("image frame too large for a page");
    if (!dc.ResetDC(*frameSession.GetDevMode())) throw std::runtime_error("invalid image frame");
    // The page is completed inside this call, while active still points to a living image.
    PrintImagePage(dc, *active);
  }
}

void PrinterSession::PrintImagePage(PrinterDC& dc, const RasterImage& frame) {
  if (!dc.StartPage()) throw std::runtime_error("start page failed");
  auto where = FitImageOnPage(float(frame.GetWidth()), float(frame.GetHeight()), dc.HorzSize(), dc.VertSize());
  // Throwing here leaves the page open, which does no harm because the whole job is being
  // abandoned.
  if (!where) throw std::runtime_error("invalid image frame");
  dc.DrawImage(frame, *where);
  if (!dc.EndPage()) throw std::runtime_error("end page failed");
}
