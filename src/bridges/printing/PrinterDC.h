#pragma once
// One print document on the virtual printer's spooler queue: its pages are gathered as a PDF,
// then sent whole. A document that was started and not sent is cancelled.
#include <memory>
#include <string>
#include <utility>

#include "PrintGeometry.h"

class RasterImage;
class ImagePdfComposer;

// The settings of the next page: the paper in tenths of a millimetre.
struct PrinterDeviceMode {
  int32_t paperWidth = 2100;
  int32_t paperLength = 2970;
};

// One print document on the virtual printer's queue: its pages are gathered, then sent whole.
class PrinterDC {
 public:
  // A document for the spooler queue of that name.
  explicit PrinterDC(std::string queue);
  ~PrinterDC();
  PrinterDC(const PrinterDC&) = delete;
  PrinterDC& operator=(const PrinterDC&) = delete;

  bool StartDoc(const std::string& name);
  // Sends the document; false when the queue did not take it.
  bool EndDoc();
  // The paper of the pages that follow; false for a paper without area.
  bool ResetDC(const PrinterDeviceMode& mode);
  bool StartPage();
  bool EndPage();
  // The page's size in millimetres.
  float HorzSize() const { return mode_.paperWidth / 10.0f; }
  float VertSize() const { return mode_.paperLength / 10.0f; }
  void DrawImage(const RasterImage& image, const PageRect& where);
  int JobId() const { return job_; }

 private:
  std::string queue_;
  PrinterDeviceMode mode_;
  std::unique_ptr<ImagePdfComposer> composer_;
  std::string name_;
  int job_ = 0;
  bool inPage_ = false, ended_ = false, drawn_ = false;
  std::pair<const RasterImage*, PageRect> picture_{};
};
