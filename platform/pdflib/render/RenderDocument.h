#pragma once
// A document opened for drawing its pages on screen (poppler). Used on one thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ASFixed.h"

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

  enum class LoadResult {
    opened,
    locked,  // loaded, but a password must open it: Unlock
    failed,  // missing, damaged or not a PDF file
  };
  // Opens a file (UTF-8 path) without a password. The file is read as pages are drawn and stays open
  // until Close. A locked document draws nothing and tells nothing until Unlock opens it.
  LoadResult Load(const std::string& path);
  // Tries a password the user typed, in each encoding the document's security handler may want;
  // true once the document is open; it stays locked otherwise.
  bool Unlock(const std::u16string& password);
  // Load, then the password bytes as they are when it is locked; false unless it opens.
  bool Open(const std::string& path, const std::string& password);
  // The same over bytes already read (the document keeps them).
  bool OpenBytes(std::vector<char> bytes, const std::string& password);
  void Close();

  bool IsOpen() const { return doc_ != nullptr && !locked_; }
  bool IsLocked() const { return doc_ != nullptr && locked_; }
  int PageCount() const { return pageCount_; }
  // How many times a document was read from a file or from bytes in this process (each password tried
  // reads it again).
  static int64_t LoadCount();

  // How a page is shown: its crop box (within the media box) and the flipped matrix that maps it,
  // rotation applied, onto pixels at one pixel per point with (0, 0) at the top-left corner.
  bool GetPageGeometry(int index, ASFixedRect& crop, ASFixedMatrix& flipped) const;

  // Draws the part (x, y, width, height) of the page shown at `scale` pixels per point, rotation
  // applied, pixel (0, 0) being the top-left corner of the shown crop box. `rgb` receives
  // width * height * 3 bytes, rows from the top. Only the asked part is drawn, so memory follows the
  // window, not the zoom.
  DrawResult RenderSlice(int index, double scale, int x, int y, int width, int height,
                         std::vector<uint8_t>& rgb) const;

 private:
  // After a load: the document is open unless it wants a password.
  LoadResult Loaded();
  // Tries one password's bytes on a locked document.
  bool TryPassword(const std::string& bytes);

  std::unique_ptr<poppler::document> doc_;
  std::vector<char> bytes_;
  bool locked_ = false;
  int pageCount_ = -1;
};

}  // namespace render
