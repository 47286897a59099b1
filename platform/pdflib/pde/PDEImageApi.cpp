// Image elements: attributes, colour spaces, masks and decoded samples.
#include "internal/PDEInternal.h"

#include <qpdf/QPDF.hh>

#include <cstring>

namespace {

// More pixels than this are refused before anything of their size is allocated.
constexpr uint64_t kMaxPixels = uint64_t{1} << 27;

PDEImageRec& ImageOf(PDEImage image) { return PDECast<PDEImageRec>(image, kPDEImage); }

// The image's dictionary: the stream's, or the inline image's.
CosObj DictOf(const PDEImageRec& image) {
  return CosObjGetType(image.stream) == CosStream ? CosStreamDict(image.stream) : image.inlineDict;
}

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

Geometry GeometryOf(PDEImageRec& image) {
  const CosObj dict = DictOf(image);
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
  if (g.width <= 0 || g.height <= 0 || g.components <= 0 ||
      (g.bits != 1 && g.bits != 2 && g.bits != 4 && g.bits != 8 && g.bits != 16))
    ASRaise(kPDErrBadFile, "image without a usable size");
  if (static_cast<uint64_t>(g.width) * static_cast<uint64_t>(g.height) > kMaxPixels)
    ASRaise(kASErrLimit, "image too large");
  g.rowBytes = (static_cast<uint64_t>(g.width) * g.components * g.bits + 7) / 8;
  g.bytes = g.rowBytes * static_cast<uint64_t>(g.height);
  if (g.bytes > UINT32_MAX) ASRaise(kASErrLimit, "image too large");
  return g;
}

// A qpdf stream to hang inline image data on while its filters are decoded: one per thread, its
// data and dictionary replaced each time (new streams would pile up in the scratch document).
QPDFObjectHandle ScratchStream(const CosObj& dict, const std::string& data) {
  struct Scratch {
    QPDF q;
    QPDFObjectHandle stream;
    Scratch() {
      q.emptyPDF();
      stream = QPDFObjectHandle::newStream(&q, "");
    }
  };
  thread_local Scratch scratch;
  QPDFObjectHandle d = CosHandle(dict);
  QPDFObjectHandle copy = d.isDictionary() ? d.shallowCopy() : QPDFObjectHandle::newDictionary();
  scratch.stream.replaceStreamData(data, copy.getKey("/Filter"), copy.getKey("/DecodeParms"));
  copy.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data.size())));
  scratch.stream.replaceDict(copy);
  return scratch.stream;
}

std::string DecodedData(PDEImageRec& image) {
  if (CosObjGetType(image.stream) == CosStream) return ReadStreamData(CosHandle(image.stream), true);
  return ReadStreamData(ScratchStream(image.inlineDict, image.inlineData), true);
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
    const CosObj dict = DictOf(i);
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
      const CosObj dict = DictOf(i);
      const CosObj space = CosDictGetKeyString(dict, "ColorSpace");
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
    const std::string data = DecodedData(i);
    if (data.size() < g.bytes) ASRaise(kPDErrBadFile, "image data shorter than its size");
    std::memcpy(buffer, data.data(), g.bytes);
  });
}
