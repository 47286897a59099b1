// Stream data, read with the layer's size limit.
#include "internal/CosInternal.h"

#include <qpdf/Pipeline.hh>

#include <atomic>
#include <stdexcept>

namespace {

constexpr size_t kMaxStreamBytes = size_t{256} << 20;
std::atomic<size_t> g_streamLimit{kMaxStreamBytes};

// Collects bytes and refuses more than the limit, so a small compressed stream cannot fill memory.
class LimitedCollector : public Pipeline {
 public:
  explicit LimitedCollector(size_t limit) : Pipeline("limited collector", nullptr), limit_(limit) {}
  void write(unsigned char const* data, size_t len) override {
    if (len > limit_ - bytes_.size()) {
      exceeded_ = true;
      throw std::length_error("stream data too large");
    }
    bytes_.append(reinterpret_cast<const char*>(data), len);
  }
  void finish() override {}
  std::string Take() { return std::move(bytes_); }
  bool Exceeded() const { return exceeded_; }

 private:
  size_t limit_;
  bool exceeded_ = false;
  std::string bytes_;
};

QPDFObjectHandle StreamOf(const CosObj& obj) {
  QPDFObjectHandle h = CosHandle(obj);
  if (!h.isInitialized() || !h.isStream()) ASRaise(kCosErrBadType, "not a stream");
  return h;
}

}  // namespace

size_t MaxStreamBytes() { return g_streamLimit.load(std::memory_order_relaxed); }
void SetMaxStreamBytesForTest(size_t limit) { g_streamLimit = limit ? limit : kMaxStreamBytes; }

std::string ReadStreamData(QPDFObjectHandle stream, bool decode) {
  LimitedCollector out(MaxStreamBytes());
  bool filtered = false;
  bool ok = false;
  try {
    // Failures raise here; qpdf's own warning about them would only repeat it in its words.
    ok = stream.pipeStreamData(&out, &filtered, 0, decode ? qpdf_dl_specialized : qpdf_dl_none, true, false);
  } catch (...) {
    if (!out.Exceeded()) throw;
  }
  if (out.Exceeded()) ASRaise(kASErrLimit, "stream data too large");
  if (!ok) ASRaise(kPDErrBadFile, "stream data cannot be read");
  if (decode && !filtered) {
    // Filters beyond the general ones (images) are decoded elsewhere; an empty filter list is fine.
    QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
    const bool hasFilter = filter.isName() || (filter.isArray() && filter.getArrayNItems() > 0);
    if (hasFilter) ASRaise(kPDErrUnsupported, "stream filter cannot be decoded here");
  }
  return out.Take();
}

CosObj CosStreamDict(CosObj stream) {
  return PDFLGuard([&] { return CosWrap(StreamOf(stream).getDict()); });
}

int32_t CosStreamLength(CosObj stream) {
  return PDFLGuard([&] {
    QPDFObjectHandle length = StreamOf(stream).getDict().getKey("/Length");
    if (length.isInteger() && length.getIntValue() >= 0 && length.getIntValue() <= INT32_MAX)
      return static_cast<int32_t>(length.getIntValue());
    // A missing or wrong /Length was repaired on reading: the bytes themselves count.
    return static_cast<int32_t>(std::min<size_t>(ReadStreamData(StreamOf(stream), false).size(), INT32_MAX));
  });
}

ASStm CosStreamOpenStm(CosObj stream, int32_t mode) {
  return PDFLGuard([&] {
    if (mode != cosOpenRaw && mode != cosOpenFiltered) ASRaise(kASErrBadParm, "stream open mode");
    return ASMemStmOpen(ReadStreamData(StreamOf(stream), mode == cosOpenFiltered));
  });
}
