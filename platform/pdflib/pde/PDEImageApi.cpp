// Image elements: attributes, colour spaces, masks and decoded samples.
#include "internal/ImageSamples.h"

#include <qpdf/QPDF.hh>

#include <cstring>

namespace {

// More pixels than this are refused before anything of their size is allocated.
constexpr uint64_t kMaxPixels = uint64_t{1} << 27;

PDEImageRec& ImageOf(PDEImage image) { return PDECast<PDEImageRec>(image, kPDEImage); }

bool IsMask(const CosObj& dict) {
  const CosObj mask = CosDictGetKeyString(dict, "ImageMask");
  return CosObjGetType(mask) == CosBoolean && CosBooleanValue(mask);
}

int32_t IntegerOr(const CosObj& dict, const char* key, int32_t fallback) {
  const CosObj v = CosDictGetKeyString(dict, key);
  if (CosObjGetType(v) == CosInteger) return CosIntegerValue(v);
  if (CosObjGetType(v) == CosFixed) return DoubleToInt32(CosFloatValue(v));
  return fallback;
}

struct Geometry {
  int32_t width = 0, height = 0, bits = 0, components = 0;
  uint64_t rowBytes = 0, bytes = 0;
};

bool HasImageFilter(const CosObj& dict) {
  CosObj filter = CosDictGetKeyString(dict, "Filter");
  if (CosObjGetType(filter) == CosArray && CosArrayLength(filter) > 0)
    filter = CosArrayGet(filter, CosArrayLength(filter) - 1);
  if (CosObjGetType(filter) != CosName) return false;
  const std::string name = ASAtomGetString(CosNameValue(filter));
  return name == "DCTDecode" || name == "CCITTFaxDecode" || name == "JBIG2Decode" || name == "JPXDecode";
}

Geometry GeometryOf(PDEImageRec& image) {
  const CosObj dict = ImageDictOf(image);
  Geometry g;
  g.width = IntegerOr(dict, "Width", 0);
  g.height = IntegerOr(dict, "Height", 0);
  const bool mask = IsMask(dict);
  g.bits = mask ? 1 : IntegerOr(dict, "BitsPerComponent", 8);
  if (mask) {
    g.components = 1;
  } else {
    PDEColorSpace space = PDEImageGetColorSpace(&image);
    g.components = space ? PDEColorSpaceGetNumComps(space) : 1;
  }
  if (g.width <= 0 || g.height <= 0) ASRaise(kPDErrBadFile, "image without a usable size");
  if (static_cast<uint64_t>(g.width) * static_cast<uint64_t>(g.height) > kMaxPixels)
    ASRaise(kASErrLimit, "image too large");
  if (HasImageFilter(dict)) {
    // What an image filter decodes is as its data say; the colour space must hold that many components.
    const ImageSamples& samples = SamplesOf(image);
    if (!mask && samples.components != g.components)
      ASRaise(kPDErrBadFile, "image data of another colour space than the image");
    g.bits = samples.bitsPerComponent;
  }
  if (g.components <= 0 || (g.bits != 1 && g.bits != 2 && g.bits != 4 && g.bits != 8 && g.bits != 16))
    ASRaise(kPDErrBadFile, "image without a usable size");
  g.rowBytes = (static_cast<uint64_t>(g.width) * g.components * g.bits + 7) / 8;
  g.bytes = g.rowBytes * static_cast<uint64_t>(g.height);
  if (g.bytes > UINT32_MAX) ASRaise(kASErrLimit, "image too large");
  return g;
}

}  // namespace

CosObj PDEImageGetCosObj(PDEImage image) {
  return PDFLGuard([&] {
    const PDEImageRec& i = ImageOf(image);
    return CosObjGetType(i.stream) == CosStream ? i.stream : i.inlineDict;
  });
}

void PDEImageGetAttrs(PDEImage image, PDEImageAttrs* attrs, uint32_t attrsSize) {
  PDFLGuard([&] {
    if (attrs == nullptr) ASRaise(kASErrBadParm, "null attributes");
    PDEImageRec& i = ImageOf(image);
    const CosObj dict = ImageDictOf(i);
    PDEImageAttrs a;
    const bool mask = IsMask(dict);
    if (CosObjGetType(i.stream) == CosStream) a.flags |= kPDEImageExternal;
    if (mask) a.flags |= kPDEImageIsMask;
    a.width = IntegerOr(dict, "Width", 0);
    a.height = IntegerOr(dict, "Height", 0);
    a.bitsPerComponent = mask ? 1 : IntegerOr(dict, "BitsPerComponent", 8);
    const CosObj decode = CosDictGetKeyString(dict, "Decode");
    if (CosObjGetType(decode) == CosArray) {
      a.flags |= kPDEImageHaveDecode;
      for (int32_t k = 0; k < std::min<int32_t>(CosArrayLength(decode), 8); ++k)
        if (CosNumberIsWithinASFixedRange(CosArrayGet(decode, k))) a.decode[k] = CosFixedValue(CosArrayGet(decode, k));
    }
    const CosObj interpolate = CosDictGetKeyString(dict, "Interpolate");
    if (CosObjGetType(interpolate) == CosBoolean && CosBooleanValue(interpolate)) a.flags |= kPDEImageInterpolate;
    const CosObj maskEntry = CosDictGetKeyString(dict, "Mask");
    if (CosObjGetType(maskEntry) == CosStream) a.flags |= kPDEImageEncodedMask;
    if (CosObjGetType(maskEntry) == CosArray) a.flags |= kPDEImageColorKeyMask;
    const CosObj intent = CosDictGetKeyString(dict, "Intent");
    if (CosObjGetType(intent) == CosName) a.intent = CosNameValue(intent);
    if (!mask) {
      PDEColorSpace space = PDEImageGetColorSpace(image);
      static const ASAtom indexed = ASAtomFromString("Indexed");
      if (space && PDEColorSpaceGetName(space) == indexed) a.flags |= kPDEImageIsIndexed;
    }
    std::memcpy(attrs, &a, std::min<size_t>(attrsSize, sizeof a));
  });
}

PDEColorSpace PDEImageGetColorSpace(PDEImage image) {
  return PDFLGuard([&]() -> PDEColorSpace {
    PDEImageRec& i = ImageOf(image);
    if (!i.colourSpaceRead) {
      const CosObj dict = ImageDictOf(i);
      CosObj space = CosDictGetKeyString(dict, "ColorSpace");
      if (!IsMask(dict) && CosObjGetType(space) == CosNull && HasImageFilter(dict)) {
        // JPEG 2000 data may carry their colour space themselves.
        const ImageSamples& samples = SamplesOf(i);
        const int n = samples.declaredComponents ? samples.declaredComponents : samples.components;
        const char* family = n == 1 ? "/DeviceGray" : n == 3 ? "/DeviceRGB" : n == 4 ? "/DeviceCMYK" : nullptr;
        if (family) space = CosWrap(QPDFObjectHandle::newName(family));
      }
      if (!IsMask(dict) && CosObjGetType(space) != CosNull) {
        CosDocRec* doc = i.doc.get();
        ContentResources resources(i.resources, nullptr);
        if (doc != nullptr) {
          i.colourSpace = InternColourSpace(*doc, space, &resources);
        } else {
          PDEColorSpace created = PDEColorSpaceCreateFromCosObj(space);
          i.colourSpace = PDERef<PDEObjectRec>::Adopt(created);
        }
      }
      i.colourSpaceRead = true;
    }
    return i.colourSpace.get();
  });
}

bool PDEImageHasSMask(PDEImage image) {
  return PDFLGuard([&] {
    PDEImageRec& i = ImageOf(image);
    return CosObjGetType(i.stream) == CosStream && CosObjGetType(CosDictGetKeyString(i.stream, "SMask")) == CosStream;
  });
}

PDEImage PDEImageGetSMask(PDEImage image) {
  return PDFLGuard([&] {
    PDEImageRec& i = ImageOf(image);
    const CosObj mask = CosObjGetType(i.stream) == CosStream ? CosDictGetKeyString(i.stream, "SMask") : CosObj();
    if (CosObjGetType(mask) != CosStream) ASRaise(kASErrBadParm, "image without a soft mask");
    return PDEImageCreateFromCosObj(mask, &i.matrix);
  });
}

PDEImage PDEImageCreateFromCosObj(CosObj stream, const ASFixedMatrix* matrix) {
  return PDFLGuard([&] {
    QPDFObjectHandle h = CosHandle(stream);
    if (!h.isInitialized() || !h.isStream()) ASRaise(kCosErrBadType, "image is not a stream");
    auto* rec = new PDEImageRec();
    rec->doc = h.getOwningQPDF() ? DocOfQpdf(h.getOwningQPDF()) : nullptr;
    rec->stream = stream;
    if (matrix != nullptr) rec->matrix = *matrix;
    return static_cast<PDEImage>(rec);
  });
}

uint32_t PDEImageGetDataLen(PDEImage image) {
  return PDFLGuard([&] { return static_cast<uint32_t>(GeometryOf(ImageOf(image)).bytes); });
}

void PDEImageGetData(PDEImage image, uint32_t, uint8_t* buffer) {
  PDFLGuard([&] {
    if (buffer == nullptr) ASRaise(kASErrBadParm, "null buffer");
    PDEImageRec& i = ImageOf(image);
    const Geometry g = GeometryOf(i);
    const std::string& data = SamplesOf(i).data;
    if (data.size() < g.bytes) ASRaise(kPDErrBadFile, "image data shorter than its size");
    std::memcpy(buffer, data.data(), g.bytes);
  });
}

bool PDEImageGetJPEGStream(PDEImage image, std::string* bytes, int32_t* colorTransform) {
  return PDFLGuard([&] {
    if (bytes == nullptr || colorTransform == nullptr) ASRaise(kASErrBadParm, "null result");
    return JpegStreamOf(ImageOf(image), bytes, colorTransform);
  });
}
