#include "RenderDocument.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "TextEncoding.h"

namespace render {
namespace {

std::atomic<RenderLogProc> g_logProc{nullptr};

void ForwardLibraryMessage(const std::string& text, void*) {
  if (RenderLogProc proc = g_logProc.load()) proc(text.c_str());
}

// Poppler prints its complaints to stderr unless told otherwise.
void InstallMessageSink() {
  static const bool installed = [] {
    poppler::set_debug_error_function(&ForwardLibraryMessage, nullptr);
    return true;
  }();
  (void)installed;
}

bool Unlock(poppler::document& doc, const std::string& pw) {
  // True from unlock means the document is still locked.
  return !doc.unlock(pw, pw) && !doc.is_locked();
}

}  // namespace

void SetRenderLogProc(RenderLogProc proc) { g_logProc = proc; }

std::string PasswordBytesUtf8(const std::u16string& password) { return win::Utf16ToUtf8(password); }

std::string PasswordBytesLatin(const std::u16string& password) {
  // PDFDocEncoding agrees with Latin-1 for the printable range; the few characters it keeps in
  // 0x80-0x9F are the typographic ones a password may hold.
  static const struct { char16_t ch; unsigned char byte; } kHigh[] = {
      {0x2022, 0x80}, {0x2020, 0x81}, {0x2021, 0x82}, {0x2026, 0x83}, {0x2014, 0x84}, {0x2013, 0x85},
      {0x0192, 0x86}, {0x2044, 0x87}, {0x2039, 0x88}, {0x203A, 0x89}, {0x2212, 0x8A}, {0x2030, 0x8B},
      {0x201E, 0x8C}, {0x201C, 0x8D}, {0x201D, 0x8E}, {0x2018, 0x8F}, {0x2019, 0x90}, {0x201A, 0x91},
      {0x2122, 0x92}, {0xFB01, 0x93}, {0xFB02, 0x94}, {0x0141, 0x95}, {0x0152, 0x96}, {0x0160, 0x97},
      {0x0178, 0x98}, {0x017D, 0x99}, {0x0131, 0x9A}, {0x0142, 0x9B}, {0x0153, 0x9C}, {0x0161, 0x9D},
      {0x017E, 0x9E}, {0x20AC, 0xA0}};
  std::string out;
  for (char16_t ch : password) {
    if (ch < 0x80 || (ch >= 0xA1 && ch <= 0xFF && ch != 0xAD)) {
      out.push_back(static_cast<char>(ch));
      continue;
    }
    bool found = false;
    for (const auto& m : kHigh) {
      if (m.ch == ch) {
        out.push_back(static_cast<char>(m.byte));
        found = true;
        break;
      }
    }
    if (!found) return {};
  }
  return out;
}

PdfRenderDoc::PdfRenderDoc() { InstallMessageSink(); }
PdfRenderDoc::~PdfRenderDoc() = default;

void PdfRenderDoc::Close() {
  doc_.reset();
  bytes_.clear();
  pageCount_ = -1;
}

bool PdfRenderDoc::Open(const std::string& path, const PasswordProc& ask) {
  Close();
  // Read the bytes ourselves: the file may change or vanish while it is shown.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  return OpenBytes(std::move(bytes), ask);
}

bool PdfRenderDoc::OpenBytes(std::vector<char> bytes, const PasswordProc& ask) {
  Close();
  if (bytes.empty()) return false;
  bytes_ = std::move(bytes);
  doc_.reset(poppler::document::load_from_raw_data(bytes_.data(), static_cast<int>(bytes_.size())));
  if (!doc_ || (doc_->is_locked() && !Authorize(ask))) {
    Close();
    return false;
  }
  pageCount_ = doc_->pages();
  if (pageCount_ < 0) pageCount_ = 0;
  return true;
}

bool PdfRenderDoc::Authorize(const PasswordProc& ask) {
  if (!ask) return false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::u16string password;
    if (!ask(password)) return false;
    const std::string latin = PasswordBytesLatin(password);
    const std::string utf8 = PasswordBytesUtf8(password);
    if ((!latin.empty() || password.empty()) && Unlock(*doc_, latin)) return true;
    if (utf8 != latin && Unlock(*doc_, utf8)) return true;
  }
  std::u16string error = u"ERROR";
  ask(error);
  return false;
}

bool PdfRenderDoc::GetPageBox(int index, PageBox& box) const {
  if (!doc_ || index < 0 || index >= pageCount_) return false;
  std::unique_ptr<poppler::page> page(doc_->create_page(index));
  if (!page) return false;
  const poppler::rectf r = page->page_rect(poppler::crop_box);
  box.left = r.left();
  box.bottom = r.top();  // poppler's "top" is the smaller y of the unrotated box
  box.right = r.right();
  box.top = r.bottom();
  switch (page->orientation()) {
    case poppler::page::landscape: box.rotate = 90; break;
    case poppler::page::upside_down: box.rotate = 180; break;
    case poppler::page::seascape: box.rotate = 270; break;
    default: box.rotate = 0; break;
  }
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
