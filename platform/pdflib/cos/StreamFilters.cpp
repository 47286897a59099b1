#include "internal/StreamFilters.h"

#include "internal/CosInternal.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Keeps at most `wanted` bytes and then stops the decoding.
class Collector : public Pipeline {
 public:
  struct Enough {};
  explicit Collector(size_t wanted) : Pipeline("decoded data", nullptr), wanted_(wanted) {}
  void write(unsigned char const* data, size_t len) override {
    const size_t take = std::min(len, wanted_ - bytes_.size());
    bytes_.append(reinterpret_cast<const char*>(data), take);
    if (bytes_.size() == wanted_) throw Enough{};
  }
  void finish() override {}
  std::string Take() { return std::move(bytes_); }
  bool Full() const { return bytes_.size() == wanted_; }

 private:
  size_t wanted_;
  std::string bytes_;
};

// A document of its own for decoding bytes that belong to no stream; each stream made there is
// dropped again after use, so the document does not grow.
QPDF& Scratch() {
  thread_local std::unique_ptr<QPDF> scratch;
  if (!scratch) {
    scratch = std::make_unique<QPDF>();
    scratch->emptyPDF();
    scratch->setSuppressWarnings(true);
  }
  return *scratch;
}

class ScratchStream {
 public:
  ScratchStream(std::string_view data, const std::vector<StreamFilter>& filters)
      : stream_(QPDFObjectHandle::newStream(&Scratch(), std::string(data))) {
    QPDFObjectHandle names = QPDFObjectHandle::newArray(), parms = QPDFObjectHandle::newArray();
    for (const StreamFilter& f : filters) {
      names.appendItem(QPDFObjectHandle::newName("/" + f.name));
      parms.appendItem(ParmsCopy(f.parms));
    }
    stream_.getDict().replaceKey("/Filter", names);
    stream_.getDict().replaceKey("/DecodeParms", parms);
  }
  ~ScratchStream() { Scratch().replaceObject(stream_.getObjGen(), QPDFObjectHandle::newNull()); }
  ScratchStream(const ScratchStream&) = delete;
  ScratchStream& operator=(const ScratchStream&) = delete;
  QPDFObjectHandle& get() { return stream_; }

 private:
  // The numbers qpdf reads, as direct objects (the original belongs to another document).
  static QPDFObjectHandle ParmsCopy(QPDFObjectHandle parms) {
    if (!parms.isDictionary()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
    for (const char* key : {"/Predictor", "/Colors", "/BitsPerComponent", "/Columns", "/EarlyChange"}) {
      QPDFObjectHandle v = parms.getKey(key);
      if (v.isInteger()) copy.replaceKey(key, QPDFObjectHandle::newInteger(v.getIntValue()));
      if (v.isReal()) copy.replaceKey(key, QPDFObjectHandle::newInteger(std::llround(v.getNumericValue())));
    }
    return copy;
  }

  QPDFObjectHandle stream_;
};

// Filters through qpdf; what they decode before an error is kept.
std::string DecodeWithQpdf(std::string_view encoded, const std::vector<StreamFilter>& filters, size_t wanted,
                           StreamDamage* damage) {
  ScratchStream scratch(encoded, filters);
  // qpdf hands out the raw data of a stream it cannot filter (a predictor it does not know): ask first.
  bool filterable = false;
  scratch.get().pipeStreamData(nullptr, &filterable, 0, qpdf_dl_specialized, true, false);
  if (!filterable) ASRaise(kPDErrUnsupported, "filters or parameters that cannot be decoded");
  Collector out(wanted);
  bool ok = false;
  try {
    bool filtered = false;
    ok = scratch.get().pipeStreamData(&out, &filtered, 0, qpdf_dl_specialized, true, false);
  } catch (const Collector::Enough&) {
    ok = true;
  } catch (...) {
  }
  if (!ok && !out.Full()) damage->any = damage->cut = true;
  return out.Take();
}

// Raw deflate data from skip on, as far as it goes. zlib hands out what it inflated before it met
// damage (qpdf's pipeline keeps that in its buffer and loses it). A window of zeros stands before the
// data, so that a damaged distance reaching back before the start costs a few bytes, not the rest.
std::string InflateFrom(std::string_view in, size_t skip, size_t wanted, bool* complete) {
  std::string out;
  *complete = false;
  if (in.size() < skip) return out;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) throw std::bad_alloc();
  static const std::string zeros(32768, '\0');
  inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + skip));
  z.avail_in = static_cast<uInt>(std::min<size_t>(in.size() - skip, UINT32_MAX));
  unsigned char buffer[16384];
  int status = Z_OK;
  while (out.size() < wanted) {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
    // Damage (Z_DATA_ERROR), or the data ended before its end (Z_BUF_ERROR, or all input used).
    if (status != Z_OK || (z.avail_in == 0 && z.avail_out != 0)) break;
  }
  inflateEnd(&z);
  if (status == Z_MEM_ERROR) throw std::bad_alloc();
  *complete = status == Z_STREAM_END || out.size() >= wanted;
  if (out.size() > wanted) out.resize(wanted);
  return out;
}

// Inflates zlib data as far as it goes; its checksum is not checked, as readers ignore it. With a
// damaged two-byte header, the data after it (or the data as raw deflate) is read all the same.
std::string Inflate(std::string_view in, size_t wanted, StreamDamage* damage) {
  bool complete = false;
  const unsigned cmf = in.size() > 0 ? static_cast<unsigned char>(in[0]) : 0;
  const unsigned flg = in.size() > 1 ? static_cast<unsigned char>(in[1]) : 0;
  if (in.size() >= 2 && (cmf & 0x0F) == 8 && (cmf << 8 | flg) % 31 == 0) {
    std::string out = InflateFrom(in, (flg & 0x20) ? 6 : 2, wanted, &complete);
    if (!complete) damage->any = damage->cut = true;
    return out;
  }
  damage->any = true;
  std::string afterHeader = InflateFrom(in, 2, wanted, &complete);
  bool wholeComplete = false;
  std::string whole = InflateFrom(in, 0, wanted, &wholeComplete);
  if (whole.size() > afterHeader.size()) afterHeader.swap(whole), complete = wholeComplete;
  if (!complete) damage->cut = true;
  return afterHeader;
}

bool IsWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }

// ASCII85 as other readers take it: a character out of the alphabet spoils only its group of five
// (qpdf stops there); whitespace is skipped, "~" ends the data.
std::string DecodeAscii85(std::string_view in, size_t wanted, StreamDamage* damage) {
  std::string out;
  uint32_t group[5];
  int n = 0;
  for (size_t i = 0; i < in.size() && out.size() < wanted; ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (IsWhite(c)) continue;
    if (c == '~') break;  // data without its "~>" is read all the same, as readers do
    if (c == 'z' && n == 0) {
      out.append(4, '\0');
      continue;
    }
    if (c < '!' || c > 'u') damage->any = true;
    group[n++] = static_cast<uint32_t>(c) - '!';
    if (n < 5) continue;
    uint32_t value = 0;
    for (uint32_t digit : group) value = value * 85 + digit;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
    n = 0;
  }
  if (n == 1) damage->any = true;
  if (n > 1) {
    // A last group of n digits stands for n - 1 bytes, padded with the largest digit.
    for (int k = n; k < 5; ++k) group[k] = 84;
    uint32_t value = 0;
    for (uint32_t digit : group) value = value * 85 + digit;
    for (int k = 0, shift = 24; k < n - 1; ++k, shift -= 8) out += static_cast<char>(value >> shift);
  }
  if (out.size() > wanted) out.resize(wanted);
  return out;
}

std::string DecodeAsciiHex(std::string_view in, size_t wanted, StreamDamage* damage) {
  std::string out;
  bool stray = false;
  HexToBytes(in, true, wanted, &out, &stray);  // data without its ">" is read all the same
  if (stray) damage->any = true;
  return out;
}

bool HasPredictor(QPDFObjectHandle parms) {
  QPDFObjectHandle p = parms.isDictionary() ? parms.getKey("/Predictor") : QPDFObjectHandle::newNull();
  return p.isNumber() && p.getNumericValue() > 1;
}

std::string Deflate(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(),
                1) != Z_OK)
    throw std::bad_alloc();
  out.resize(size);
  return out;
}


// The stream's bytes as the file holds them (decrypted), as far as they can be read.
std::string RawBytes(QPDFObjectHandle stream) {
  Collector out(MaxStreamBytes());
  try {
    stream.pipeStreamData(&out, nullptr, 0, qpdf_dl_none, true, false);
  } catch (const Collector::Enough&) {
    ASRaise(kASErrLimit, "stream data too large");
  } catch (...) {
  }
  return out.Take();
}

// Each filter in turn, so that what each decodes before damage goes on: flate by zlib itself, the
// ASCII filters as other readers read them, the others by qpdf.
std::string DecodeStepByStep(std::string_view encoded, const std::vector<StreamFilter>& filters, size_t wanted,
                             StreamDamage* damage) {
  std::string data(encoded);
  for (size_t i = 0; i < filters.size() && !data.empty(); ++i) {
    const StreamFilter& f = filters[i];
    // Steps before the last may make more than the last one hands out (hex halves, runs grow).
    const size_t limit = i + 1 == filters.size() ? wanted : MaxStreamBytes();
    if (f.name == "ASCII85Decode") {
      data = DecodeAscii85(data, limit, damage);
    } else if (f.name == "ASCIIHexDecode") {
      data = DecodeAsciiHex(data, limit, damage);
    } else if (f.name != "FlateDecode") {
      data = DecodeWithQpdf(data, {f}, limit, damage);
    } else if (!HasPredictor(f.parms)) {
      data = Inflate(data, limit, damage);
    } else {
      // qpdf applies the predictor to data inflated whole.
      data = DecodeWithQpdf(Deflate(Inflate(data, MaxStreamBytes(), damage)), {f}, limit, damage);
    }
  }
  return data;
}

}  // namespace

size_t HexToBytes(std::string_view text, bool strayAsZero, size_t wanted, std::string* out, bool* stray) {
  int high = -1;
  size_t i = 0;
  for (; i < text.size() && text[i] != '>' && out->size() < wanted; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) {
      if (IsWhite(c)) continue;
      *stray = true;
      if (!strayAsZero) continue;
      digit = 0;
    }
    if (high < 0) {
      high = digit;
    } else {
      *out += static_cast<char>(high << 4 | digit);
      high = -1;
    }
  }
  if (high >= 0 && out->size() < wanted) *out += static_cast<char>(high << 4);
  return i;
}

std::vector<StreamFilter> StreamFiltersOf(QPDFObjectHandle dict) {
  std::vector<QPDFObjectHandle> names, parms;
  QPDFObjectHandle f = dict.getKey("/Filter"), p = dict.getKey("/DecodeParms");
  if (f.isArray()) names = f.getArrayAsVector();
  else if (!f.isNull()) names.push_back(f);
  if (p.isArray()) parms = p.getArrayAsVector();
  else if (p.isDictionary()) parms.push_back(p);
  std::vector<StreamFilter> filters;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!names[i].isName()) ASRaise(kPDErrUnsupported, "filter that is not a name");
    filters.push_back({names[i].getName().substr(1), i < parms.size() ? parms[i] : QPDFObjectHandle::newNull()});
  }
  return filters;
}

bool IsGeneralFilter(const std::string& name) {
  return name == "FlateDecode" || name == "LZWDecode" || name == "ASCII85Decode" || name == "ASCIIHexDecode" ||
         name == "RunLengthDecode";
}

std::string DecodeAsFarAsPossible(std::string_view encoded, const std::vector<StreamFilter>& filters, size_t wanted,
                                  StreamDamage* damage) {
  *damage = StreamDamage();
  for (const StreamFilter& f : filters)
    if (!IsGeneralFilter(f.name)) ASRaise(kPDErrUnsupported, "filter " + f.name + " is not a general one");
  if (filters.empty()) return std::string(encoded.substr(0, wanted));
  std::string whole = DecodeWithQpdf(encoded, filters, wanted, damage);
  if (!damage->any) return whole;
  StreamDamage stepDamage;
  std::string stepwise = DecodeStepByStep(encoded, filters, wanted, &stepDamage);
  if (stepwise.size() <= whole.size()) return whole;
  // qpdf met damage that each filter on its own reads through (or over).
  stepDamage.any = true;
  *damage = stepDamage;
  return stepwise;
}

std::string ReadStreamDataAsFarAsPossible(QPDFObjectHandle stream, StreamDamage* damage) {
  *damage = StreamDamage();
  // Flate and the ASCII filters are read here, so that data cut short is told too (qpdf takes flate
  // data that ends early for whole).
  std::vector<StreamFilter> filters;
  try {
    filters = StreamFiltersOf(stream.getDict());
  } catch (const PDFLException&) {
  }
  const bool ours = !filters.empty() && std::all_of(filters.begin(), filters.end(), [](const StreamFilter& f) {
    return f.name == "ASCII85Decode" || f.name == "ASCIIHexDecode" || (f.name == "FlateDecode" && !HasPredictor(f.parms));
  });
  if (ours) {
    std::string data = DecodeStepByStep(RawBytes(stream), filters, MaxStreamBytes(), damage);
    if (data.size() >= MaxStreamBytes()) ASRaise(kASErrLimit, "stream data too large");
    return data;
  }
  try {
    return ReadStreamData(stream, true);
  } catch (...) {
    PDFLException e = pdfl_detail::TranslateCurrentException();
    if (e.code() == kASErrLimit || e.code() == kPDErrUnsupported || e.code() == kASErrNoMemory) throw e;
  }
  filters = StreamFiltersOf(stream.getDict());
  std::string data = DecodeAsFarAsPossible(RawBytes(stream), filters, MaxStreamBytes(), damage);
  if (data.size() >= MaxStreamBytes()) ASRaise(kASErrLimit, "stream data too large");
  damage->any = true;
  return data;
}

std::string DecodeByItsLooks(std::string data, StreamDamage* damage) {
  *damage = StreamDamage();
  const size_t end = data.find_last_not_of(" \t\r\n\f");
  if (end != std::string::npos && end >= 1 && data.compare(end - 1, 2, "~>") == 0 &&
      std::all_of(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(end - 1), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return (u >= '!' && u <= 'u') || u == 'z' || IsWhite(u);
      })) {
    data = DecodeAscii85(data, MaxStreamBytes(), damage);
    damage->any = true;
  }
  const unsigned cmf = data.size() > 1 ? static_cast<unsigned char>(data[0]) : 0;
  const unsigned flg = data.size() > 1 ? static_cast<unsigned char>(data[1]) : 0;
  if (cmf == 0x78 && (cmf << 8 | flg) % 31 == 0) {
    data = Inflate(data, MaxStreamBytes(), damage);
    damage->any = true;
  }
  return data;
}
