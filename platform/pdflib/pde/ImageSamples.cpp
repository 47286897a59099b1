#include "internal/ImageSamples.h"

#include "ImageFilters.h"

#include <cstring>

namespace {

QPDFObjectHandle AsArray(QPDFObjectHandle h) {
  if (h.isArray()) return h;
  QPDFObjectHandle array = QPDFObjectHandle::newArray();
  if (!h.isNull()) array.appendItem(h);
  return array;
}

std::string NameOf(QPDFObjectHandle h) { return h.isName() ? h.getName() : std::string(); }

bool IsImageFilter(const std::string& name) {
  return name == "/DCTDecode" || name == "/CCITTFaxDecode" || name == "/JBIG2Decode" || name == "/JPXDecode";
}

int IntegerOf(QPDFObjectHandle dict, const char* key, int fallback) {
  QPDFObjectHandle v = dict.isDictionary() ? dict.getKey(key) : QPDFObjectHandle::newNull();
  return v.isInteger() ? DoubleToInt32(static_cast<double>(v.getIntValue())) : fallback;
}

bool BoolOf(QPDFObjectHandle dict, const char* key, bool fallback) {
  QPDFObjectHandle v = dict.isDictionary() ? dict.getKey(key) : QPDFObjectHandle::newNull();
  return v.isBool() ? v.getBoolValue() : fallback;
}

// A qpdf stream to run filters on: one per thread, its data and dictionary replaced each time (new
// streams would pile up in the scratch document).
QPDFObjectHandle ScratchStream(QPDFObjectHandle dict, const std::string& data) {
  struct Scratch {
    QPDF q;
    QPDFObjectHandle stream;
    Scratch() {
      q.emptyPDF();
      stream = QPDFObjectHandle::newStream(&q, "");
    }
  };
  thread_local Scratch scratch;
  QPDFObjectHandle copy = dict.isDictionary() ? dict.shallowCopy() : QPDFObjectHandle::newDictionary();
  scratch.stream.replaceStreamData(data, copy.getKey("/Filter"), copy.getKey("/DecodeParms"));
  copy.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data.size())));
  scratch.stream.replaceDict(copy);
  return scratch.stream;
}

// The bytes the image filter gets: the encoded data with the filters before it decoded.
std::string BeforeImageFilter(QPDFObjectHandle dict, const std::string& raw, QPDFObjectHandle filters,
                              QPDFObjectHandle parms) {
  if (filters.getArrayNItems() == 1) return raw;
  QPDFObjectHandle head = QPDFObjectHandle::newArray(), headParms = QPDFObjectHandle::newArray();
  for (int i = 0; i + 1 < filters.getArrayNItems(); ++i) {
    head.appendItem(filters.getArrayItem(i));
    headParms.appendItem(parms.getArrayNItems() > i ? parms.getArrayItem(i) : QPDFObjectHandle::newNull());
  }
  QPDFObjectHandle d = dict.shallowCopy();
  d.replaceKey("/Filter", head);
  d.replaceKey("/DecodeParms", headParms);
  return ReadStreamData(ScratchStream(d, raw), true);
}

DecodedSamples DecodeImageFilter(const std::string& filter, const std::string& data, QPDFObjectHandle parms,
                                 int height) {
  if (filter == "/DCTDecode") return DecodeDCT(data, IntegerOf(parms, "/ColorTransform", -1));
  if (filter == "/JPXDecode") return DecodeJPX(data, false);
  if (filter == "/JBIG2Decode") {
    QPDFObjectHandle globals = parms.isDictionary() ? parms.getKey("/JBIG2Globals") : QPDFObjectHandle::newNull();
    return DecodeJBIG2(data, globals.isStream() ? ReadStreamData(globals, true) : std::string());
  }
  CCITTParams p;
  p.k = IntegerOf(parms, "/K", 0);
  p.encodedByteAlign = BoolOf(parms, "/EncodedByteAlign", false);
  p.columns = IntegerOf(parms, "/Columns", 1728);
  p.rows = IntegerOf(parms, "/Rows", 0);
  p.endOfBlock = BoolOf(parms, "/EndOfBlock", true);
  p.blackIs1 = BoolOf(parms, "/BlackIs1", false);
  return DecodeCCITT(data, p, height);
}

bool IsMaskDict(QPDFObjectHandle dict) {
  QPDFObjectHandle m = dict.getKey("/ImageMask");
  return m.isBool() && m.getBoolValue();
}

}  // namespace

bool JpegStreamOf(PDEImageRec& image, std::string* bytes, int32_t* colorTransform) {
  QPDFObjectHandle dict = CosHandle(ImageDictOf(image));
  if (!dict.isInitialized() || !dict.isDictionary()) return false;
  QPDFObjectHandle filters = AsArray(dict.getKey("/Filter"));
  const int count = filters.getArrayNItems();
  if (count == 0 || NameOf(filters.getArrayItem(count - 1)) != "/DCTDecode") return false;
  const bool stream = CosObjGetType(image.stream) == CosStream;
  const std::string raw = stream ? ReadStreamData(CosHandle(image.stream), false) : image.inlineData;
  QPDFObjectHandle parms = AsArray(dict.getKey("/DecodeParms"));
  *bytes = BeforeImageFilter(dict, raw, filters, parms);
  const QPDFObjectHandle last = parms.getArrayNItems() >= count ? parms.getArrayItem(count - 1) : QPDFObjectHandle::newNull();
  *colorTransform = IntegerOf(last, "/ColorTransform", -1);
  return true;
}

CosObj ImageDictOf(const PDEImageRec& image) {
  return CosObjGetType(image.stream) == CosStream ? CosStreamDict(image.stream) : image.inlineDict;
}

const ImageSamples& SamplesOf(PDEImageRec& image) {
  if (image.samples) return *image.samples;
  QPDFObjectHandle dict = CosHandle(ImageDictOf(image));
  if (!dict.isInitialized() || !dict.isDictionary()) ASRaise(kASErrBadParm, "image without a dictionary");
  const bool stream = CosObjGetType(image.stream) == CosStream;
  QPDFObjectHandle filters = AsArray(dict.getKey("/Filter"));
  const std::string last = filters.getArrayNItems() > 0 ? NameOf(filters.getArrayItem(filters.getArrayNItems() - 1)) : "";
  auto samples = std::make_shared<ImageSamples>();
  samples->width = IntegerOf(dict, "/Width", 0);
  samples->height = IntegerOf(dict, "/Height", 0);
  samples->bitsPerComponent = IsMaskDict(dict) ? 1 : IntegerOf(dict, "/BitsPerComponent", 8);
  if (!IsImageFilter(last)) {
    samples->data = stream ? ReadStreamData(CosHandle(image.stream), true)
                           : ReadStreamData(ScratchStream(dict, image.inlineData), true);
  } else {
    if (samples->width <= 0 || samples->height <= 0) ASRaise(kPDErrBadFile, "image without a usable size");
    CheckImageSize(static_cast<uint64_t>(samples->width), static_cast<uint64_t>(samples->height), 1, 1);
    const std::string raw = stream ? ReadStreamData(CosHandle(image.stream), false) : image.inlineData;
    QPDFObjectHandle parms = dict.getKey("/DecodeParms");
    QPDFObjectHandle lastParms = parms.isArray() ? (parms.getArrayNItems() > 0 ? parms.getArrayItem(parms.getArrayNItems() - 1)
                                                                               : QPDFObjectHandle::newNull())
                                                 : parms;
    const std::string input = BeforeImageFilter(dict, raw, filters, AsArray(parms));
    DecodedSamples decoded = DecodeImageFilter(last, input, lastParms, samples->height);
    // The data decide the geometry of what a filter decodes; the dictionary must agree with it.
    if (decoded.width != samples->width || decoded.height != samples->height)
      ASRaise(kPDErrBadFile, "image data of another size than the image");
    samples->components = decoded.components;
    samples->bitsPerComponent = decoded.bitsPerComponent;
    samples->declaredComponents = decoded.declaredComponents;
    samples->data = std::move(decoded.data);
  }
  image.samples = samples;
  return *samples;
}
