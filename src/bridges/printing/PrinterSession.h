#pragma once
// Printing images on the virtual printer: one print document per image file or list of files,
// every frame of every image a page of the frame's own size, the image fitted and centred. The
// document is a PDF handed to the virtual printer's spooler queue. Failures are
// std::runtime_error; a job that was started and fails is cancelled, not left half sent.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PrinterDC.h"
#include "VirtualPrinterName.h"

class RasterImage;

class PrinterSession {
 public:
  // Opens the virtual printer's spooler queue (the one of that name) and reads its paper.
  explicit PrinterSession(std::string queue = VIRTUAL_PRINTER_QUEUE);

  // Tenths of a millimetre; 1 when the paper was taken, a negative value when the device mode
  // cannot hold it.
  int SetPaperSize(float width, float length);
  std::pair<float, float> GetPaperSize() const { return {paperWidth_, paperLength_}; }
  PrinterDeviceMode* GetDevMode() { return &mode_; }
  const PrinterDeviceMode* GetDevMode() const { return &mode_; }

  std::unique_ptr<PrinterDC> CreatePrinterDC() const;
  // The job's id on the queue.
  int PrintImageFile(const char16_t* path);
  // Named after documentPath (the output PDF's path) without its folder and extension.
  int PrintImageFiles(const std::vector<std::u16string>& paths, const char16_t* documentPath);
  void PrintImagePages(PrinterDC& dc, const char16_t* path);
  void PrintImagePage(PrinterDC& dc, const RasterImage& frame);

 private:
  int PrintDocument(const std::vector<std::u16string>& paths, const std::u16string& documentPath);

  std::string queue_;
  PrinterDeviceMode mode_;
  float paperWidth_ = 0, paperLength_ = 0;
};

// "Report.final.pdf" of any folder gives "Report.final".
std::string PrintDocumentName(const std::u16string& path);
