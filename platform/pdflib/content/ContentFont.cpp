// Fonts as the interpreter lays them out: widths from the font dictionary.
#include "internal/ContentFont.h"

#include "cos/internal/CosInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Reads what a damaged dictionary allows: anything else gives the fallback (without raising, which
// costs more than the rest of reading a font).
double NumberOr(CosObj obj, double fallback) {
  const CosType type = CosObjGetType(obj);
  if (type != CosInteger && type != CosFixed) return fallback;
  double v = fallback;
  if (PDFLTry([&] { v = CosFloatValue(obj); }) != kASErrNone) return fallback;
  return v;
}

CosObj Key(CosObj dict, const char* key) {
  CosObj v;
  const CosType type = CosObjGetType(dict);
  if (type == CosDict || type == CosStream) PDFLTry([&] { v = CosDictGetKeyString(dict, key); });
  return v;
}

bool NameIs(CosObj obj, const char* name) {
  bool is = false;
  PDFLTry([&] { is = CosObjGetType(obj) == CosName && std::strcmp(ASAtomGetString(CosNameValue(obj)), name) == 0; });
  return is;
}

int32_t Length(CosObj array) {
  int32_t n = 0;
  PDFLTry([&] { n = CosObjGetType(array) == CosArray ? CosArrayLength(array) : 0; });
  return n;
}

// Ascent and descent of a font descriptor, the font box's when absent; 800 / -200 otherwise.
void DescriptorMetrics(CosObj descriptor, double* ascent, double* descent) {
  *ascent = 800;
  *descent = -200;
  if (CosObjGetType(descriptor) != CosDict) return;
  CosObj bbox = Key(descriptor, "FontBBox");
  if (Length(bbox) == 4) {
    *descent = NumberOr(CosArrayGet(bbox, 1), *descent);
    *ascent = NumberOr(CosArrayGet(bbox, 3), *ascent);
  }
  *ascent = NumberOr(Key(descriptor, "Ascent"), *ascent);
  *descent = NumberOr(Key(descriptor, "Descent"), *descent);
  if (*descent > 0) *descent = -*descent;
}

class SimpleFont : public ContentFont {
 public:
  explicit SimpleFont(CosObj dict) : dict_(dict) {
    if (CosObjGetType(dict) != CosDict) return;
    const CosObj descriptor = Key(dict, "FontDescriptor");
    missing_ = NumberOr(Key(descriptor, "MissingWidth"), 0);
    const int first = static_cast<int>(NumberOr(Key(dict, "FirstChar"), 0));
    const CosObj widths = Key(dict, "Widths");
    const int32_t n = std::min<int32_t>(Length(widths), 256);
    for (int32_t i = 0; i < n; ++i) {
      const int code = first + i;
      if (code < 0 || code > 255) continue;
      widths_[code] = NumberOr(CosArrayGet(widths, i), missing_);
      has_[code] = true;
    }
    hasWidths_ = n > 0;
    DescriptorMetrics(descriptor, &ascent_, &descent_);
  }
  CosObj Dict() const override { return dict_; }
  CharCode NextCode(const uint8_t* bytes, size_t) const override { return {bytes[0], 1}; }
  void Displacement(CharCode c, double* dx, double* dy) const override {
    // Fonts without widths (the standard ones) get an average width until their metrics are known.
    const double w = has_[c.code & 0xFF] ? widths_[c.code & 0xFF] : (hasWidths_ ? missing_ : 500);
    *dx = w / 1000.0;
    *dy = 0;
  }
  bool IsVertical() const override { return false; }
  bool IsType3() const override { return false; }
  void CellMetrics(double* ascent, double* descent) const override {
    *ascent = ascent_;
    *descent = descent_;
  }

 protected:
  CosObj dict_;
  double widths_[256] = {};
  bool has_[256] = {};
  bool hasWidths_ = false;
  double missing_ = 0;
  double ascent_ = 800, descent_ = -200;
};

class Type3Font : public SimpleFont {
 public:
  explicit Type3Font(CosObj dict) : SimpleFont(dict) {
    const CosObj m = Key(dict, "FontMatrix");
    if (Length(m) == 6) {
      scaleX_ = NumberOr(CosArrayGet(m, 0), 0.001);
      double box[4] = {0, 0, 0, 0};
      const CosObj bbox = Key(dict, "FontBBox");
      if (Length(bbox) == 4)
        for (int i = 0; i < 4; ++i) box[i] = NumberOr(CosArrayGet(bbox, i), 0);
      const double scaleY = NumberOr(CosArrayGet(m, 3), 0.001);
      if (box[3] > box[1]) {
        ascent_ = box[3] * scaleY * 1000;
        descent_ = box[1] * scaleY * 1000;
      }
    }
  }
  void Displacement(CharCode c, double* dx, double* dy) const override {
    const double w = has_[c.code & 0xFF] ? widths_[c.code & 0xFF] : 0;
    *dx = w * scaleX_;
    *dy = 0;
  }
  bool IsType3() const override { return true; }

 private:
  double scaleX_ = 0.001;
};

class Type0Font : public ContentFont {
 public:
  explicit Type0Font(CosObj dict) : dict_(dict) {
    vertical_ = NameIs(Key(dict, "Encoding"), "Identity-V");
    const CosObj descendants = Key(dict, "DescendantFonts");
    const CosObj cid = Length(descendants) > 0 ? CosArrayGet(descendants, 0) : CosObj();
    if (CosObjGetType(cid) != CosDict) return;
    defaultWidth_ = NumberOr(Key(cid, "DW"), 1000);
    ReadWidths(Key(cid, "W"));
    const CosObj dw2 = Key(cid, "DW2");
    if (Length(dw2) == 2) defaultVertical_ = NumberOr(CosArrayGet(dw2, 1), -1000);
    DescriptorMetrics(Key(cid, "FontDescriptor"), &ascent_, &descent_);
  }
  CosObj Dict() const override { return dict_; }
  CharCode NextCode(const uint8_t* bytes, size_t n) const override {
    if (n < 2) return {bytes[0], 1};
    return {static_cast<uint32_t>(bytes[0] << 8 | bytes[1]), 2};
  }
  void Displacement(CharCode c, double* dx, double* dy) const override {
    if (vertical_) {
      *dx = 0;
      *dy = defaultVertical_ / 1000.0;
      return;
    }
    auto it = widths_.upper_bound(c.code);
    double w = defaultWidth_;
    if (it != widths_.begin()) {
      --it;
      if (c.code <= it->second.last) w = it->second.width.empty() ? it->second.single : it->second.width[c.code - it->first];
    }
    *dx = w / 1000.0;
    *dy = 0;
  }
  bool IsVertical() const override { return vertical_; }
  bool IsType3() const override { return false; }
  void CellMetrics(double* ascent, double* descent) const override {
    *ascent = ascent_;
    *descent = descent_;
  }

 private:
  struct Range {
    uint32_t last = 0;
    double single = 0;
    std::vector<double> width;  // one per code when given as a list
  };

  // [c [w1 w2 ...]] and [c_first c_last w] entries; damaged entries end the list.
  void ReadWidths(CosObj w) {
    const int32_t n = Length(w);
    constexpr uint32_t kMaxCID = 0xFFFF;
    for (int32_t i = 0; i + 1 < n;) {
      const double first = NumberOr(CosArrayGet(w, i), -1);
      if (first < 0 || first > kMaxCID) return;
      const CosObj next = CosArrayGet(w, i + 1);
      if (CosObjGetType(next) == CosArray) {
        Range r;
        const int32_t count = std::min<int32_t>(Length(next), static_cast<int32_t>(kMaxCID + 1 - first));
        for (int32_t k = 0; k < count; ++k) r.width.push_back(NumberOr(CosArrayGet(next, k), defaultWidth_));
        if (!r.width.empty()) {
          r.last = static_cast<uint32_t>(first) + static_cast<uint32_t>(r.width.size()) - 1;
          widths_[static_cast<uint32_t>(first)] = std::move(r);
        }
        i += 2;
      } else {
        if (i + 2 >= n) return;
        const double last = NumberOr(next, -1);
        if (last < first || last > kMaxCID) return;
        Range r;
        r.last = static_cast<uint32_t>(last);
        r.single = NumberOr(CosArrayGet(w, i + 2), defaultWidth_);
        widths_[static_cast<uint32_t>(first)] = std::move(r);
        i += 3;
      }
    }
  }

  CosObj dict_;
  bool vertical_ = false;
  double defaultWidth_ = 1000;
  double defaultVertical_ = -1000;
  std::map<uint32_t, Range> widths_;
  double ascent_ = 800, descent_ = -200;
};

}  // namespace

ContentFontPtr LoadContentFont(CosObj fontDict) {
  if (CosObjGetType(fontDict) != CosDict) return std::make_shared<SimpleFont>(CosObj());
  const CosObj subtype = Key(fontDict, "Subtype");
  if (NameIs(subtype, "Type0")) return std::make_shared<Type0Font>(fontDict);
  if (NameIs(subtype, "Type3")) return std::make_shared<Type3Font>(fontDict);
  return std::make_shared<SimpleFont>(fontDict);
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
