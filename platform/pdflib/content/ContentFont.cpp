// Fonts as the interpreter lays them out: the font group's reading of each font dictionary.
#include "internal/ContentFont.h"

#include "PDFont.h"
#include "cos/internal/CosInternal.h"

#include <cstring>
#include <map>
#include <vector>

namespace {

class LibraryFont : public ContentFont {
 public:
  explicit LibraryFont(PDFont font) : font_(font) {
    vertical_ = PDFontIsVertical(font);
    type3_ = std::strcmp(PDFontGetSubtype(font), "Type3") == 0;
    PDFontGetCellHeights(font, &ascent_, &descent_);
  }
  ~LibraryFont() override { PDFontRelease(font_); }
  CosObj Dict() const override { return PDFontGetCosObj(font_); }
  CharCode NextCode(const uint8_t* bytes, size_t n) const override {
    const PDFontCode c = PDFontNextCode(font_, bytes, n);
    return {c.code, c.numBytes};
  }
  void Displacement(CharCode code, double* dx, double* dy) const override {
    double w0 = 0, w1 = 0;
    PDFontGetDisplacement(font_, PDFontCode{code.code, code.bytes}, &w0, &w1);
    *dx = vertical_ ? 0 : w0 / 1000.0;
    *dy = vertical_ ? w1 / 1000.0 : 0;
  }
  bool IsVertical() const override { return vertical_; }
  void VerticalOrigin(CharCode code, double* vx, double* vy) const override {
    PDFontGetVerticalOrigin(font_, PDFontCode{code.code, code.bytes}, vx, vy);
    *vx /= 1000.0;
    *vy /= 1000.0;
  }
  bool IsType3() const override { return type3_; }
  void CellMetrics(double* ascent, double* descent) const override {
    *ascent = ascent_;
    *descent = descent_;
  }

 private:
  PDFont font_;
  bool vertical_ = false, type3_ = false;
  double ascent_ = 800, descent_ = -200;
};

// Text shown with a font resource that is missing or no font: one byte per code, half an em wide.
class MissingFont : public ContentFont {
 public:
  explicit MissingFont(CosObj dict) : dict_(dict) {}
  CosObj Dict() const override { return dict_; }
  CharCode NextCode(const uint8_t* bytes, size_t) const override { return {bytes[0], 1}; }
  void Displacement(CharCode, double* dx, double* dy) const override {
    *dx = 0.5;
    *dy = 0;
  }
  bool IsVertical() const override { return false; }
  bool IsType3() const override { return false; }
  void CellMetrics(double* ascent, double* descent) const override {
    *ascent = 800;
    *descent = -200;
  }

 private:
  CosObj dict_;
};

}  // namespace

ContentFontPtr LoadContentFont(CosObj fontDict) {
  PDFont font = nullptr;
  ContentFontPtr loaded;
  // A damaged font lays out as a missing one; the interpreter warns about the font itself.
  PDFLTry([&] {
    font = PDFontFromCosObj(fontDict);
    if (font != nullptr) {
      PDFont owned = font;
      font = nullptr;
      loaded = std::make_shared<LibraryFont>(owned);
    }
  });
  if (font != nullptr) PDFontRelease(font);
  return loaded ? loaded : std::make_shared<MissingFont>(fontDict);
}

struct ContentFontCache::Impl {
  std::map<QPDFObjGen, ContentFontPtr> indirect;
  // Fonts written directly into a resource dictionary, found by identity.
  std::vector<std::pair<QPDFObjectHandle, ContentFontPtr>> direct;
};

ContentFontCache::ContentFontCache() : impl_(std::make_unique<Impl>()) {}
ContentFontCache::~ContentFontCache() = default;

ContentFontPtr ContentFontCache::Get(CosObj fontDict) {
  QPDFObjectHandle h = CosHandle(fontDict);
  if (!h.isInitialized()) return LoadContentFont(fontDict);
  if (h.isIndirect()) {
    auto it = impl_->indirect.find(h.getObjGen());
    if (it != impl_->indirect.end()) return it->second;
    return impl_->indirect.emplace(h.getObjGen(), LoadContentFont(fontDict)).first->second;
  }
  for (auto& [handle, font] : impl_->direct)
    if (handle.isSameObjectAs(h)) return font;
  // A document of thousands of direct fonts is read without the cache beyond this.
  constexpr size_t kMaxDirect = 256;
  ContentFontPtr font = LoadContentFont(fontDict);
  if (impl_->direct.size() < kMaxDirect) impl_->direct.emplace_back(h, font);
  return font;
}
