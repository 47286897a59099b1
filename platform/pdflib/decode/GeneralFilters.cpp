#include "GeneralFilters.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cmath>
#include <memory>

#include "ASError.h"
#include "ASText.h"

namespace {

// Keeps the first `wanted` bytes and then stops the decoding, so a small compressed stream can never
// make more than the image needs.
class Collector : public Pipeline {
 public:
  struct Enough {};
  explicit Collector(size_t wanted) : Pipeline("image samples", nullptr), wanted_(wanted) {}
  void write(unsigned char const* data, size_t len) override {
    size_t take = std::min(len, wanted_ - bytes_.size());
    bytes_.append(reinterpret_cast<const char*>(data), take);
    if (bytes_.size() == wanted_) throw Enough{};
  }
  void finish() override {}
  std::string& Bytes() { return bytes_; }
  bool Full() const { return bytes_.size() == wanted_; }

 private:
  size_t wanted_;
  std::string bytes_;
};

// The decoding parameters qpdf reads, copied as direct numbers (the original belongs to another
// document).
QPDFObjectHandle ParmsCopy(const CosObj& parms) {
  if (CosObjGetType(parms) != CosDict) return QPDFObjectHandle::newNull();
  QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
  for (const char* key : {"Predictor", "Colors", "BitsPerComponent", "Columns", "EarlyChange"}) {
    CosObj v = CosDictGetKeyString(parms, key);
    if (CosObjGetType(v) == CosInteger) copy.replaceKey(std::string("/") + key, QPDFObjectHandle::newInteger(CosIntegerValue(v)));
    if (CosObjGetType(v) == CosFixed)
      copy.replaceKey(std::string("/") + key, QPDFObjectHandle::newInteger(std::lround(CosFloatValue(v))));
  }
  return copy;
}

QPDF& Scratch() {
  thread_local std::unique_ptr<QPDF> scratch;
  if (!scratch) {
    scratch = std::make_unique<QPDF>();
    scratch->emptyPDF();
    scratch->setSuppressWarnings(true);
  }
  return *scratch;
}

}  // namespace

bool IsGeneralFilter(const std::string& name) {
  return name == "FlateDecode" || name == "LZWDecode" || name == "ASCII85Decode" || name == "ASCIIHexDecode" ||
         name == "RunLengthDecode";
}

std::string DecodeGeneralFilters(std::string_view encoded, const std::vector<FilterStep>& steps, size_t wanted,
                                 bool* truncated) {
  *truncated = false;
  if (wanted == 0) return {};
  if (steps.empty()) {
    *truncated = encoded.size() < wanted;
    return std::string(encoded.substr(0, wanted));
  }
  QPDF& q = Scratch();
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q, std::string(encoded));
  QPDFObjectHandle filters = QPDFObjectHandle::newArray(), parms = QPDFObjectHandle::newArray();
  for (const FilterStep& s : steps) {
    filters.appendItem(QPDFObjectHandle::newName("/" + s.name));
    parms.appendItem(ParmsCopy(s.parms));
  }
  stream.getDict().replaceKey("/Filter", filters);
  stream.getDict().replaceKey("/DecodeParms", parms);
  // qpdf hands out the raw data of a stream it cannot filter (a predictor it does not know): ask first.
  bool filterable = false;
  stream.pipeStreamData(nullptr, &filterable, 0, qpdf_dl_specialized, true, false);
  if (!filterable) ASRaise(kPDErrUnsupported, "image data with filters or parameters that cannot be decoded");
  Collector out(wanted);
  try {
    bool filtered = false;
    stream.pipeStreamData(&out, &filtered, 0, qpdf_dl_specialized, true, false);
  } catch (const Collector::Enough&) {
  } catch (...) {
    // Damaged data: what came out before the damage is kept.
  }
  *truncated = !out.Full();
  return std::move(out.Bytes());
}
