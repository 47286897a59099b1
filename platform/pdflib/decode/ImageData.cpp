#include "ImageData.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ASError.h"
#include "ASText.h"
#include "GeneralFilters.h"
#include "cos/internal/CosInternal.h"

namespace {

// A dictionary's entry; null for anything that is not a dictionary (absent parameters).
CosObj Key(CosObj dict, const char* key) {
  CosType t = CosObjGetType(dict);
  return t == CosDict || t == CosStream ? CosDictGetKeyString(dict, key) : CosNewNull();
}

// An entry under its full name, or the abbreviation inline images use.
CosObj Entry(CosObj dict, const char* full, const char* abbreviated) {
  CosObj v = Key(dict, full);
  if (CosObjGetType(v) == CosNull && abbreviated != nullptr) v = Key(dict, abbreviated);
  return v;
}

std::string NameOf(CosObj o) { return CosObjGetType(o) == CosName ? ASAtomGetString(CosNameValue(o)) : ""; }

int64_t IntegerOf(CosObj o, int64_t fallback) {
  if (CosObjGetType(o) == CosInteger) return CosIntegerValue(o);
  if (CosObjGetType(o) == CosFixed) return std::llround(CosFloatValue(o));
  return fallback;
}

bool BooleanOf(CosObj o, bool fallback) { return CosObjGetType(o) == CosBoolean ? CosBooleanValue(o) : fallback; }

std::string FullFilterName(const std::string& name) {
  static const std::pair<const char*, const char*> kAbbreviations[] = {
      {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"},   {"LZW", "LZWDecode"}, {"Fl", "FlateDecode"},
      {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"},
  };
  for (auto [abbreviated, full] : kAbbreviations)
    if (name == abbreviated) return full;
  return name;
}

struct Filters {
  std::vector<FilterStep> general;
  std::string image;  // the image filter, last in the list, or empty
  CosObj imageParms;
};

Filters FiltersOf(CosObj dict) {
  CosObj filter = Entry(dict, "Filter", "F"), parms = Entry(dict, "DecodeParms", "DP");
  std::vector<std::pair<CosObj, CosObj>> list;
  if (CosObjGetType(filter) == CosName) {
    list.push_back({filter, CosObjGetType(parms) == CosArray ? CosArrayGet(parms, 0) : parms});
  } else if (CosObjGetType(filter) == CosArray) {
    for (int32_t i = 0; i < CosArrayLength(filter); ++i)
      list.push_back({CosArrayGet(filter, i), CosObjGetType(parms) == CosArray ? CosArrayGet(parms, i) : CosNewNull()});
  }
  Filters f;
  for (const auto& [name, parm] : list) {
    std::string full = FullFilterName(NameOf(name));
    if (!f.image.empty()) ASRaise(kPDErrUnsupported, "image data with a filter after " + f.image);
    if (full == "Crypt") continue;  // the data is decrypted before it gets here
    if (IsGeneralFilter(full)) {
      f.general.push_back({full, parm});
    } else if (full == "DCTDecode" || full == "CCITTFaxDecode" || full == "JBIG2Decode" || full == "JPXDecode") {
      f.image = full;
      f.imageParms = parm;
    } else {
      ASRaise(kPDErrUnsupported, "image data with an unknown filter: " + full);
    }
  }
  return f;
}


CCITTParams CCITTParamsOf(CosObj p) {
  CCITTParams c;
  c.k = int(std::clamp<int64_t>(IntegerOf(Key(p, "K"), 0), -1, 1));
  c.encodedByteAlign = BooleanOf(Key(p, "EncodedByteAlign"), false);
  c.columns = int(std::clamp<int64_t>(IntegerOf(Key(p, "Columns"), 1728), 0, INT32_MAX));
  c.rows = int(std::clamp<int64_t>(IntegerOf(Key(p, "Rows"), 0), 0, INT32_MAX));
  c.endOfBlock = BooleanOf(Key(p, "EndOfBlock"), true);
  c.blackIs1 = BooleanOf(Key(p, "BlackIs1"), false);
  return c;
}

// Runs the image filter over the bytes the general filters left.
DecodedSamples DecodeImageFilter(const Filters& f, const std::string& bytes, int64_t height, CosObj dict) {
  if (f.image == "DCTDecode")
    return DecodeDCT(bytes, int(IntegerOf(Key(f.imageParms, "ColorTransform"), -1)));
  if (f.image == "JPXDecode") return DecodeJPX(bytes, IntegerOf(Key(dict, "SMaskInData"), 0) != 0);
  if (f.image == "JBIG2Decode") {
    CosObj globals = Key(f.imageParms, "JBIG2Globals");
    std::string globalBytes = CosObjGetType(globals) == CosStream ? ReadStreamData(CosHandle(globals), true) : std::string();
    return DecodeJBIG2(bytes, globalBytes);
  }
  return DecodeCCITT(bytes, CCITTParamsOf(f.imageParms), int(std::clamp<int64_t>(height, 0, INT32_MAX)));
}

// The samples cut or padded to whole rows of their geometry.
void FitToGeometry(ImageSamples& s) {
  size_t size = size_t(ImageRowBytes(uint64_t(s.width), uint64_t(s.components), uint64_t(s.bitsPerComponent))) *
                size_t(s.height);
  if (s.data.size() < size) s.truncated = true;
  s.data.resize(size, '\0');
}

}  // namespace

ImageSamples DecodeImageData(CosObj dict, std::string_view encoded, int32_t components) {
  return PDFLGuard([&] {
    int64_t width = IntegerOf(Entry(dict, "Width", "W"), 0);
    int64_t height = IntegerOf(Entry(dict, "Height", "H"), 0);
    bool mask = BooleanOf(Entry(dict, "ImageMask", "IM"), false);
    int64_t bits = mask ? 1 : IntegerOf(Entry(dict, "BitsPerComponent", "BPC"), 8);
    int64_t comps = mask ? 1 : components;
    Filters f = FiltersOf(dict);
    ImageSamples s;
    if (f.image.empty()) {
      if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) ASRaise(kPDErrBadFile, "image with bad BitsPerComponent");
      if (width <= 0 || height <= 0 || comps <= 0) ASRaise(kPDErrBadFile, "image without a usable size");
      CheckImageSize(uint64_t(width), uint64_t(height), uint64_t(comps), uint64_t(bits));
      size_t wanted = size_t(ImageRowBytes(uint64_t(width), uint64_t(comps), uint64_t(bits))) * size_t(height);
      s.width = int(width);
      s.height = int(height);
      s.components = int(comps);
      s.bitsPerComponent = int(bits);
      s.data = DecodeGeneralFilters(encoded, f.general, wanted, &s.truncated);
    } else {
      bool cut = false;
      std::string bytes = DecodeGeneralFilters(encoded, f.general, std::min<size_t>(MaxStreamBytes(), kMaxImageBytes), &cut);
      static_cast<DecodedSamples&>(s) = DecodeImageFilter(f, bytes, height, dict);
    }
    FitToGeometry(s);
    return s;
  });
}

ImageSamples DecodeImageStream(CosObj stream, int32_t components) {
  return PDFLGuard([&] {
    QPDFObjectHandle h = CosHandle(stream);
    if (!h.isInitialized() || !h.isStream()) ASRaise(kCosErrBadType, "image is not a stream");
    return DecodeImageData(CosStreamDict(stream), ReadStreamData(h, false), components);
  });
}
