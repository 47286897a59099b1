#pragma once
// A document opened for drawing its pages on screen (poppler). Used on one thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RenderMatrix.h"

namespace poppler {
class document;
}

namespace render {

// Asked when the document needs a password. On entry `password` is empty, except for the last call
// of a refused open, where it is "ERROR". Fill it and return true to have it tried; false gives up.
using PasswordProc = std::function<bool(std::u16string& password)>;

// Where library messages go (damaged objects, unknown fonts); none by default.
using RenderLogProc = void (*)(const char* line);
void SetRenderLogProc(RenderLogProc proc);

enum class DrawResult {
  ok,
  noPage,   // the page cannot be had: nothing is drawn
  failed,   // drawing failed: the caller shows the page white
};

class PdfRenderDoc {
 public:
  PdfRenderDoc();
  ~PdfRenderDoc();
  PdfRenderDoc(const PdfRenderDoc&) = delete;
  PdfRenderDoc& operator=(const PdfRenderDoc&) = delete;

  // Opens a file (UTF-8 path). An encrypted document is first tried without a password, then asked
  // up to three times; after the third refusal `ask` hears "ERROR" once more. False when the file is
  // missing or damaged, or no password opened it.
  bool Open(const std::string& path, const PasswordProc& ask);
  // The same over bytes already read (the document keeps them).
  bool OpenBytes(std::vector<char> bytes, const PasswordProc& ask);
  void Close();

  bool IsOpen() const { return doc_ != nullptr; }
  int PageCount() const { return pageCount_; }

  // Crop box and rotation of a page (0-based). False for a page that cannot be had.
  bool GetPageBox(int index, PageBox& box) const;

  // Draws the part (x, y, width, height) of the page shown at `scale` pixels per point, rotation
  // applied, pixel (0, 0) being the top-left corner of the shown crop box. `rgb` receives
  // width * height * 3 bytes, rows from the top. Only the asked part is drawn, so memory follows the
  // window, not the zoom.
  DrawResult RenderSlice(int index, double scale, int x, int y, int width, int height,
                         std::vector<uint8_t>& rgb) const;

 private:
  bool Authorize(const PasswordProc& ask);

  std::unique_ptr<poppler::document> doc_;
  std::vector<char> bytes_;
  int pageCount_ = -1;
};

// The password as the document's security handler compares it: PDFDocEncoding bytes for the older
// handlers (empty when a character has no byte there), UTF-8 for AES-256.
std::string PasswordBytesLatin(const std::u16string& password);
std::string PasswordBytesUtf8(const std::u16string& password);

}  // namespace render
