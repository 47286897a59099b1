#include "RenderDocument.h"

#include "PDDoc.h"
#include "pd/internal/PDDocInternal.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

namespace render {
namespace {

std::atomic<RenderLogProc> g_logProc{nullptr};
std::atomic<int64_t> g_loadCount{0};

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

int64_t PdfRenderDoc::LoadCount() { return g_loadCount.load(); }

void PdfRenderDoc::Close() {
  doc_.reset();
  bytes_.clear();
  locked_ = false;
  pageCount_ = -1;
}

PdfRenderDoc::LoadResult PdfRenderDoc::Load(const std::string& path) {
  Close();
  // Read through the file as pages are drawn, so memory follows the page shown and not the file
  // (offsets are 64-bit: files beyond 2 GiB open too). The open file keeps its bytes readable
  // even when the file is deleted or replaced while it is shown.
  if (path.empty()) return LoadResult::failed;
  g_loadCount.fetch_add(1);
  doc_.reset(poppler::document::load_from_file(path));
  return Loaded();
}

bool PdfRenderDoc::Open(const std::string& path, const std::string& password) {
  const LoadResult result = Load(path);
  if (result == LoadResult::locked && !password.empty()) TryPassword(password);
  if (IsOpen()) return true;
  Close();
  return false;
}

bool PdfRenderDoc::OpenBytes(std::vector<char> bytes, const std::string& password) {
  Close();
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
  bytes_ = std::move(bytes);
  g_loadCount.fetch_add(1);
  doc_.reset(poppler::document::load_from_raw_data(bytes_.data(), static_cast<int>(bytes_.size())));
  if (Loaded() == LoadResult::locked && !password.empty()) TryPassword(password);
  if (IsOpen()) return true;
  Close();
  return false;
}

PdfRenderDoc::LoadResult PdfRenderDoc::Loaded() {
  if (!doc_) {
    Close();
    return LoadResult::failed;
  }
  locked_ = doc_->is_locked();
  if (locked_) return LoadResult::locked;
  pageCount_ = std::max(doc_->pages(), 0);
  return LoadResult::opened;
}

bool PdfRenderDoc::TryPassword(const std::string& bytes) {
  if (!IsLocked()) return IsOpen();
  g_loadCount.fetch_add(1);  // the library reads the document again with the password
  // unlock() answers true while the document stays locked.
  doc_->unlock(bytes, bytes);
  Loaded();
  return IsOpen();
}

bool PdfRenderDoc::Unlock(const std::u16string& password) {
  if (!IsLocked()) return IsOpen();
  for (const std::string& candidate : PasswordCandidates(password, 0))
    if (TryPassword(candidate)) return true;
  return false;
}

bool PdfRenderDoc::GetPageGeometry(int index, ASFixedRect& crop, ASFixedMatrix& flipped) const {
  if (!IsOpen() || index < 0 || index >= pageCount_) return false;
  std::unique_ptr<poppler::page> page(doc_->create_page(index));
  if (!page) return false;
  // The library's boxes are normalised, the crop box already cut to the media box.
  poppler::rectf box = page->page_rect(poppler::crop_box);
  if (!(box.width() > 0 && box.height() > 0)) box = page->page_rect(poppler::media_box);
  crop.left = FloatToASFixed(box.x());
  crop.bottom = FloatToASFixed(box.y());
  crop.right = FloatToASFixed(box.x() + box.width());
  crop.top = FloatToASFixed(box.y() + box.height());
  int32_t rotate = 0;
  switch (page->orientation()) {
    case poppler::page::landscape: rotate = 90; break;
    case poppler::page::upside_down: rotate = 180; break;
    case poppler::page::seascape: rotate = 270; break;
    case poppler::page::portrait: rotate = 0; break;
  }
  flipped = PDFlippedMatrixFor(crop, rotate);
  return true;
}

DrawResult PdfRenderDoc::RenderSlice(int index, double scale, int x, int y, int width, int height,
                                     std::vector<uint8_t>& rgb) const {
  rgb.clear();
  if (!IsOpen() || index < 0 || index >= pageCount_) return DrawResult::noPage;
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
