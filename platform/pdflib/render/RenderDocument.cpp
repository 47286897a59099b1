#include "RenderDocument.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <malloc.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

namespace render {
namespace {

std::atomic<RenderLogProc> g_logProc{nullptr};

void ForwardLibraryMessage(const std::string& text, void*) {
  if (RenderLogProc proc = g_logProc.load()) proc(text.c_str());
}

// Once per process: poppler prints its complaints to stderr unless told otherwise; and every drawing
// allocates and frees bitmaps of the drawn size, which the allocator would otherwise hand back to the
// system and fault in again each time (several times the cost of drawing at high zoom). Freed memory
// is kept up to kKeptMemory instead.
void InstallOnce() {
  static const bool installed = [] {
    poppler::set_debug_error_function(&ForwardLibraryMessage, nullptr);
    constexpr int kKeptMemory = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, kKeptMemory);
    mallopt(M_TRIM_THRESHOLD, kKeptMemory);
    return true;
  }();
  (void)installed;
}

}  // namespace

void SetRenderLogProc(RenderLogProc proc) { g_logProc = proc; }

PdfRenderDoc::PdfRenderDoc() { InstallOnce(); }
PdfRenderDoc::~PdfRenderDoc() = default;

void PdfRenderDoc::Close() {
  doc_.reset();
  bytes_.clear();
  pageCount_ = -1;
}

bool PdfRenderDoc::Open(const std::string& path, const std::string& password) {
  Close();
  // Read through the file as pages are drawn, so memory follows the page shown and not the file
  // (offsets are 64-bit: files beyond 2 GiB open too). The open file keeps its bytes readable
  // even when the file is deleted or replaced while it is shown.
  if (path.empty()) return false;
  doc_.reset(poppler::document::load_from_file(path, password, password));
  return Unlock(password);
}

bool PdfRenderDoc::OpenBytes(std::vector<char> bytes, const std::string& password) {
  Close();
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
  bytes_ = std::move(bytes);
  doc_.reset(poppler::document::load_from_raw_data(bytes_.data(), static_cast<int>(bytes_.size()), password,
                                                   password));
  return Unlock(password);
}

bool PdfRenderDoc::Unlock(const std::string& password) {
  // unlock() answers true while the document stays locked; a locked document must not be asked for
  // pages at all.
  if (doc_ && doc_->is_locked() && !password.empty()) doc_->unlock(password, password);
  if (!doc_ || doc_->is_locked()) {
    Close();
    return false;
  }
  pageCount_ = doc_->pages();
  if (pageCount_ < 0) pageCount_ = 0;
  return true;
}

DrawResult PdfRenderDoc::RenderSlice(int index, double scale, int x, int y, int width, int height,
                                     std::vector<uint8_t>& rgb) const {
  rgb.clear();
  if (!doc_ || index < 0 || index >= pageCount_) return DrawResult::noPage;
  if (width <= 0 || height <= 0 || !(scale > 0) || !std::isfinite(scale)) return DrawResult::failed;
  std::unique_ptr<poppler::page> page(doc_->create_page(index));
  if (!page) return DrawResult::noPage;

  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_paper_color(0xffffffff);
  renderer.set_image_format(poppler::image::format_rgb24);
  const double dpi = 72.0 * scale;
  poppler::image img = renderer.render_page(page.get(), dpi, dpi, x, y, width, height);
  if (!img.is_valid() || img.width() <= 0 || img.height() <= 0) return DrawResult::failed;

  // The asked size is what counts; rounding in the library may give a pixel more or less.
  rgb.assign(static_cast<size_t>(width) * height * 3, 0xff);
  const int rows = std::min(height, img.height());
  const size_t rowBytes = static_cast<size_t>(std::min(width, img.width())) * 3;
  const char* src = img.const_data();
  for (int row = 0; row < rows; ++row)
    std::memcpy(&rgb[static_cast<size_t>(row) * width * 3], src + static_cast<size_t>(row) * img.bytes_per_row(),
                rowBytes);
  return DrawResult::ok;
}

}  // namespace render
