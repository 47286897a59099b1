#pragma once
// A document opened for drawing its pages on screen (poppler). Used on one thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace poppler {
class document;
}

namespace render {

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

  // Opens a file (UTF-8 path) with the password bytes that opened it in the document layer
  // (PDDocGetOpenPassword), "" for none. False when the file is missing, damaged or still locked.
  // The file is read as pages are drawn and stays open until Close.
  bool Open(const std::string& path, const std::string& password);
  // The same over bytes already read (the document keeps them).
  bool OpenBytes(std::vector<char> bytes, const std::string& password);
  void Close();

  bool IsOpen() const { return doc_ != nullptr; }
  int PageCount() const { return pageCount_; }

  // Draws the part (x, y, width, height) of the page shown at `scale` pixels per point, rotation
  // applied, pixel (0, 0) being the top-left corner of the shown crop box. `rgb` receives
  // width * height * 3 bytes, rows from the top. Only the asked part is drawn, so memory follows the
  // window, not the zoom.
  DrawResult RenderSlice(int index, double scale, int x, int y, int width, int height,
                         std::vector<uint8_t>& rgb) const;

 private:
  // After a load: unlocks with the password; false (and closed) when the document stays locked.
  bool Unlock(const std::string& password);

  std::unique_ptr<poppler::document> doc_;
  std::vector<char> bytes_;
  int pageCount_ = -1;
};

}  // namespace render
