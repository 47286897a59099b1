// A page drawn into memory by poppler. The page's contents go on a page of their own, in a document
// of one page made for the purpose: the matrix and the crop box become a transformation and a clip
// in front of the contents, and the new page is exactly the destination rectangle in size, so
// poppler's pixels are the device pixels whatever the matrix. Only the objects that page needs
// are copied; annotations are not.
#include "PDPageDrawToMemory.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <vector>

#include "pd/internal/PDDocInternal.h"

namespace {

struct Target {
  int64_t width = 0, height = 0, components = 0, stride = 0;
};

Target TargetOf(const ASFixedRect* dest, ASAtom colorSpace, int32_t bits) {
  if (dest == nullptr) ASRaise(kASErrBadParm, "no destination rectangle");
  const char* space = ASAtomGetString(colorSpace);
  Target t;
  t.components = space && std::strcmp(space, "DeviceRGB") == 0 ? 3 : space && std::strcmp(space, "DeviceGray") == 0 ? 1 : 0;
  if (t.components == 0 || bits != 8) ASRaise(kASErrBadParm, "pages are drawn in DeviceRGB or DeviceGray at 8 bits");
  t.width = (int64_t(dest->right) - dest->left) / 65536;
  t.height = (int64_t(dest->top) - dest->bottom) / 65536;
  if (t.width <= 0 || t.height <= 0) ASRaise(kASErrBadParm, "empty destination rectangle");
  if (uint64_t(t.width) * uint64_t(t.height) > kPDDrawMaxPixels) ASRaise(kASErrLimit, "page picture too large");
  t.stride = (t.width * t.components + 3) / 4 * 4;
  if (t.stride * t.height > INT32_MAX) ASRaise(kASErrLimit, "page picture too large");
  return t;
}

std::string Number(double v) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s.precision(10);
  s << v;
  return s.str();
}

// User space to the new page: the matrix, then device y turned upwards and the destination's corner
// moved to the origin.
std::string PlacementOperators(const ASFixedMatrix& m, const ASFixedRect& dest, const Target& t, const ASFixedRect& crop) {
  double a = FixedToDouble(m.a), b = FixedToDouble(m.b), c = FixedToDouble(m.c), d = FixedToDouble(m.d);
  double h = FixedToDouble(m.h) - double(dest.left / 65536);
  double v = FixedToDouble(m.v) - double(dest.bottom / 65536);
  // (x, y) -> (a x + c y + h, height - (b x + d y + v))
  std::string cm = Number(a) + " " + Number(-b) + " " + Number(c) + " " + Number(-d) + " " + Number(h) + " " +
                   Number(double(t.height) - v) + " cm\n";
  double cx = FixedToDouble(crop.left), cy = FixedToDouble(crop.bottom);
  std::string clip = Number(cx) + " " + Number(cy) + " " + Number(FixedToDouble(crop.right) - cx) + " " +
                     Number(FixedToDouble(crop.top) - cy) + " re W n\n";
  return "q\n" + cm + clip;
}

// An object of the source document in `out`: indirect objects through qpdf's copying, direct
// containers entry by entry (qpdf copies indirect objects only).
QPDFObjectHandle CopyInto(QPDF& out, QPDFObjectHandle h, int depth = 0) {
  if (h.isIndirect()) return out.copyForeignObject(h);
  if (depth > 32) return QPDFObjectHandle::newNull();
  if (h.isArray()) {
    QPDFObjectHandle a = QPDFObjectHandle::newArray();
    for (auto& item : h.aitems()) a.appendItem(CopyInto(out, item, depth + 1));
    return a;
  }
  if (h.isDictionary()) {
    QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
    for (auto& [key, value] : h.ditems()) d.replaceKey(key, CopyInto(out, value, depth + 1));
    return d;
  }
  return h.shallowCopy();
}

// The names of the page's graphics states that hold a soft mask.
std::vector<std::string> SoftMaskStateNames(QPDFObjectHandle resources) {
  std::vector<std::string> names;
  if (!resources.isDictionary()) return names;
  QPDFObjectHandle states = resources.getKey("/ExtGState");
  if (!states.isDictionary()) return names;
  for (auto& [key, state] : states.ditems())
    if (state.isDictionary() && state.getKey("/SMask").isDictionary()) names.push_back(key);
  return names;
}

// The same resources with every soft mask of their graphics states turned off.
void DropSoftMasks(QPDFObjectHandle resources) {
  for (const std::string& name : SoftMaskStateNames(resources)) {
    QPDFObjectHandle states = resources.getKey("/ExtGState");
    QPDFObjectHandle state = states.getKey(name).shallowCopy();
    state.replaceKey("/SMask", QPDFObjectHandle::newName("/None"));
    states.replaceKey(name, state);
  }
}

// A document of one page holding the contents of `page` placed on a page of the picture's size.
std::string PictureDocument(PDPage page, const ASFixedMatrix& m, const ASFixedRect& dest, const Target& t,
                            bool softMasks) {
  QPDFObjectHandle source = PageObject(page);
  ASFixedRect crop;
  PDPageGetCropBox(page, &crop);
  QPDF out;
  out.emptyPDF();
  QPDFObjectHandle contents = QPDFObjectHandle::newArray();
  contents.appendItem(QPDFObjectHandle::newStream(&out, PlacementOperators(m, dest, t, crop)));
  QPDFObjectHandle original = source.getKey("/Contents");
  if (original.isStream()) {
    contents.appendItem(out.copyForeignObject(original));
  } else if (original.isArray()) {
    for (auto& stream : original.aitems())
      if (stream.isStream()) contents.appendItem(out.copyForeignObject(stream));
  }
  contents.appendItem(QPDFObjectHandle::newStream(&out, "\nQ\n"));
  QPDFObjectHandle newPage = QPDFObjectHandle::newDictionary();
  newPage.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  newPage.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 " + std::to_string(t.width) + " " + std::to_string(t.height) + "]"));
  QPDFObjectHandle resources = InheritedPageAttribute(source, "/Resources");
  if (resources.isDictionary()) {
    QPDFObjectHandle copied = CopyInto(out, resources);
    if (!softMasks) {
      // The copies' own containers, so that the source keeps its masks.
      copied = copied.shallowCopy();
      if (copied.getKey("/ExtGState").isDictionary())
        copied.replaceKey("/ExtGState", copied.getKey("/ExtGState").shallowCopy());
      DropSoftMasks(copied);
    }
    newPage.replaceKey("/Resources", copied);
  }
  QPDFObjectHandle group = source.getKey("/Group");
  if (group.isDictionary()) newPage.replaceKey("/Group", CopyInto(out, group));
  newPage.replaceKey("/Contents", contents);
  QPDFPageDocumentHelper(out).addPage(out.makeIndirectObject(newPage), false);
  QPDFWriter w(out);
  w.setOutputMemory();
  w.setCompressStreams(false);
  w.write();
  auto buffer = w.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// poppler's one-time set-up is not safe to run on several threads at once; drawings take turns.
std::mutex& PopplerLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

int32_t PDPageDrawContentsToMemory(PDPage page, uint32_t flags, const ASFixedMatrix* matrix, const ASFixedRect*,
                                   uint32_t smoothFlags, ASAtom colorSpace, int32_t bitsPerComponent,
                                   const ASFixedRect* destRect, uint8_t* buffer, int32_t bufferSize, void*, void*) {
  return PDFLGuard([&]() -> int32_t {
    if (page == nullptr || matrix == nullptr) ASRaise(kASErrBadParm, "no page or matrix");
    Target t = TargetOf(destRect, colorSpace, bitsPerComponent);
    int32_t size = int32_t(t.stride * t.height);
    if (buffer == nullptr) return size;
    if (bufferSize < size) ASRaise(kASErrBadParm, "buffer too small for the page picture");
    std::string pdf = PictureDocument(page, *matrix, *destRect, t, (flags & kPDDrawNoSoftMasks) == 0);
    std::lock_guard lock(PopplerLock());
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(pdf.data(), int(pdf.size())));
    std::unique_ptr<poppler::page> p(doc ? doc->create_page(0) : nullptr);
    if (!p) ASRaise(kPDErrBadFile, "page cannot be drawn");
    poppler::page_renderer renderer;
    renderer.set_image_format(t.components == 3 ? poppler::image::format_bgr24 : poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, smoothFlags != 0);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, smoothFlags != 0);
    renderer.set_paper_color(0xffffffff);
    poppler::image image = renderer.render_page(p.get(), 72, 72, 0, 0, int(t.width), int(t.height));
    if (!image.is_valid() || image.width() < t.width || image.height() < t.height) ASRaise(kPDErrBadFile, "page cannot be drawn");
    const char* pixels = image.const_data();
    for (int64_t y = 0; y < t.height; ++y) {
      const uint8_t* src = reinterpret_cast<const uint8_t*>(pixels + y * image.bytes_per_row());
      uint8_t* dst = buffer + y * t.stride;
      if (t.components == 1) {
        std::memcpy(dst, src, size_t(t.width));
        continue;
      }
      for (int64_t x = 0; x < t.width; ++x) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
      }
    }
    return size;
  });
}

int32_t PDPageCountSoftMaskUses(PDPage page) {
  return PDFLGuard([&]() -> int32_t {
    if (page == nullptr) ASRaise(kASErrBadParm, "no page");
    QPDFObjectHandle source = PageObject(page);
    const std::vector<std::string> names = SoftMaskStateNames(InheritedPageAttribute(source, "/Resources"));
    if (names.empty()) return 0;
    QPDFObjectHandle contents = source.getKey("/Contents");
    std::vector<QPDFObjectHandle> streams;
    if (contents.isStream()) streams.push_back(contents);
    if (contents.isArray())
      for (auto& stream : contents.aitems())
        if (stream.isStream()) streams.push_back(stream);
    // A name followed by the operator, as content streams write it; an estimate of cost, so a
    // name split oddly across streams may go uncounted.
    int64_t uses = 0;
    for (auto& stream : streams) {
      auto data = stream.getStreamData(qpdf_dl_generalized);
      const std::string_view text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      for (const std::string& name : names) {
        for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
          size_t next = at + name.size();
          if (next < text.size() && !std::isspace(static_cast<unsigned char>(text[next]))) continue;
          while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next]))) ++next;
          if (text.substr(next, 2) == "gs" && (next + 2 == text.size() || !std::isalnum(static_cast<unsigned char>(text[next + 2]))))
            ++uses;
        }
      }
    }
    return static_cast<int32_t>(std::min<int64_t>(uses, INT32_MAX));
  });
}
