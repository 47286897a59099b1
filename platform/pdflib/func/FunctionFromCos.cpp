// Reading function objects into evaluators, each indirect function once per document.
#include <algorithm>
#include <cmath>
#include <exception>
#include <list>
#include <map>
#include <mutex>
#include <vector>

#include "cos/internal/CosInternal.h"
#include "ASText.h"
#include "PDFunction.h"
#include "PdfFunction.h"

namespace {

// Stitching functions nest this deep at most.
constexpr int kMaxDepth = 8;
// Functions of an array, side by side.
constexpr int32_t kMaxArrayFunctions = kMaxFunctionOutputs;

[[noreturn]] void Malformed(const char* what) { ASRaise(kPDErrBadFile, std::string("function: ") + what); }

bool IsType(CosObj o, CosType t) { return CosObjGetType(o) == t; }

bool Number(CosObj o, double* v) {
  if (!IsType(o, CosInteger) && !IsType(o, CosFixed)) return false;
  *v = CosFloatValue(o);
  return std::isfinite(*v);
}

// An array of numbers; absent gives an empty list, anything else malformed.
std::vector<double> Numbers(CosObj dict, const char* key, size_t max = 1u << 16) {
  CosObj a = CosDictGetKeyString(dict, key);
  std::vector<double> out;
  if (IsType(a, CosNull)) return out;
  if (!IsType(a, CosArray) || size_t(CosArrayLength(a)) > max) Malformed(key);
  for (int32_t i = 0; i < CosArrayLength(a); ++i) {
    double v;
    if (!Number(CosArrayGet(a, i), &v)) Malformed(key);
    out.push_back(v);
  }
  return out;
}


// Functions of an array evaluated on the same inputs, their outputs one after the other.
class FunctionArray : public PdfFunction {
 public:
  explicit FunctionArray(std::vector<PdfFunctionPtr> parts)
      : PdfFunction(parts.at(0)->DomainValues(), {}, TotalOutputs(parts)), parts_(std::move(parts)) {
    for (const PdfFunctionPtr& p : parts_)
      if (p->InputCount() != InputCount()) Malformed("functions of an array with different inputs");
  }

 protected:
  void Compute(const double* in, double* out) const override {
    for (const PdfFunctionPtr& p : parts_) {
      p->Evaluate(in, out);
      out += p->OutputCount();
    }
  }

 private:
  static int TotalOutputs(const std::vector<PdfFunctionPtr>& parts) {
    int n = 0;
    for (const PdfFunctionPtr& p : parts) n += p->OutputCount();
    return n;
  }
  std::vector<PdfFunctionPtr> parts_;
};

// The functions of a document read so far, by object, and those that could not be read with what
// they raised: a shading's colour or an image's tint is asked for thousands of times, and each
// reading inflates the function's stream. The evaluators are kept within a memory budget; the ones
// used least lately go first.
class FunctionCache {
 public:
  struct Found {
    PdfFunctionPtr function;
    std::exception_ptr failure;
    int height = 0;  // how deep its functions nest below it
  };

  bool Find(QPDFObjGen key, Found* found) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    order_.splice(order_.begin(), order_, it->second.place);
    *found = it->second.found;
    return true;
  }

  void Keep(QPDFObjGen key, Found found, size_t bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    if (bytes > kBudget) return;
    Forget(key);
    while (held_ + bytes > kBudget && !order_.empty()) Forget(order_.back());
    order_.push_front(key);
    entries_[key] = Entry{std::move(found), bytes, order_.begin()};
    held_ += bytes;
  }

 private:
  // Memory the kept evaluators may hold (a sampled function's table is the big part).
  static constexpr size_t kBudget = size_t{128} << 20;
  struct Entry {
    Found found;
    size_t bytes = 0;
    std::list<QPDFObjGen>::iterator place;  // in order_
  };
  void Forget(QPDFObjGen key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    held_ -= it->second.bytes;
    order_.erase(it->second.place);
    entries_.erase(it);
  }
  std::mutex lock_;
  std::map<QPDFObjGen, Entry> entries_;
  std::list<QPDFObjGen> order_;  // the last used first
  size_t held_ = 0;
};

FunctionCache* CacheOf(const QPDFObjectHandle& h) {
  if (!h.isIndirect()) return nullptr;
  std::shared_ptr<CosDocRec> doc = DocOfQpdf(h.getOwningQPDF());
  if (!doc) return nullptr;
  if (!doc->functions) doc->functions = std::make_shared<FunctionCache>();
  return static_cast<FunctionCache*>(doc->functions.get());
}

class Reader {
 public:
  // An indirect function is read once per document; one that contains itself is malformed wherever
  // it is met, so functions on the way to it are not kept.
  PdfFunctionPtr Read(CosObj f, int depth) {
    if (depth > kMaxDepth) Malformed("nested too deeply");
    for (const CosObj& open : open_)
      if (CosObjEqual(open, f)) Malformed("contains itself");
    const QPDFObjectHandle h = CosHandle(f);
    FunctionCache* cache = CacheOf(h);
    FunctionCache::Found found;
    if (cache != nullptr && cache->Find(h.getObjGen(), &found)) {
      if (found.failure) std::rethrow_exception(found.failure);
      // A function kept from elsewhere still nests no deeper than one read here would.
      if (depth + found.height > kMaxDepth) Malformed("nested too deeply");
      deepest_ = std::max(deepest_, depth + found.height);
      return found.function;
    }
    const size_t bytesBefore = bytes_;
    const int deepestOutside = deepest_;
    deepest_ = depth;
    open_.push_back(f);
    try {
      found.function = IsType(f, CosArray) ? ReadArray(f, depth) : ReadDictionary(f, depth);
    } catch (...) {
      open_.pop_back();
      // Below the top a failure may be the way in (its depth, a cycle through it), not the object.
      if (cache != nullptr && depth == 0) cache->Keep(h.getObjGen(), {nullptr, std::current_exception()}, 64);
      throw;
    }
    open_.pop_back();
    found.height = deepest_ - depth;
    deepest_ = std::max(deepestOutside, deepest_);
    if (cache != nullptr) cache->Keep(h.getObjGen(), found, 64 + bytes_ - bytesBefore);
    return found.function;
  }

 private:
  PdfFunctionPtr ReadArray(CosObj a, int depth) {
    int32_t n = CosArrayLength(a);
    if (n < 1 || n > kMaxArrayFunctions) Malformed("bad array of functions");
    std::vector<PdfFunctionPtr> parts;
    for (int32_t i = 0; i < n; ++i) parts.push_back(Read(CosArrayGet(a, i), depth + 1));
    return std::make_shared<FunctionArray>(std::move(parts));
  }

  PdfFunctionPtr ReadDictionary(CosObj f, int depth) {
    if (!IsType(f, CosDict) && !IsType(f, CosStream)) Malformed("not a dictionary");
    CosObj type = CosDictGetKeyString(f, "FunctionType");
    if (!IsType(type, CosInteger)) Malformed("no FunctionType");
    std::vector<double> domain = Numbers(f, "Domain"), range = Numbers(f, "Range");
    switch (CosIntegerValue(type)) {
      case 0: {
        if (!IsType(f, CosStream)) Malformed("sampled function without data");
        SampledFunctionSpec spec;
        spec.domain = domain;
        spec.range = range;
        for (double s : Numbers(f, "Size", kMaxFunctionInputs)) spec.size.push_back(s >= 1 && s <= 1e6 ? int(s) : 0);
        CosObj bits = CosDictGetKeyString(f, "BitsPerSample");
        spec.bitsPerSample = IsType(bits, CosInteger) ? CosIntegerValue(bits) : 0;
        spec.encode = Numbers(f, "Encode");
        spec.decode = Numbers(f, "Decode");
        spec.samples = ReadStreamData(CosHandle(f), true);
        PdfFunctionPtr sampled = MakeSampledFunction(spec);
        // At most one four-byte sample per BitsPerSample bits of the data.
        bytes_ += spec.samples.size() * 32 / size_t(spec.bitsPerSample);
        return sampled;
      }
      case 2: {
        double n;
        if (!Number(CosDictGetKeyString(f, "N"), &n)) Malformed("exponential function without N");
        return MakeExponentialFunction(domain, range, Numbers(f, "C0", kMaxFunctionOutputs),
                                       Numbers(f, "C1", kMaxFunctionOutputs), n);
      }
      case 3: {
        CosObj list = CosDictGetKeyString(f, "Functions");
        if (!IsType(list, CosArray) || CosArrayLength(list) < 1 || CosArrayLength(list) > 256)
          Malformed("stitching function without Functions");
        std::vector<PdfFunctionPtr> parts;
        for (int32_t i = 0; i < CosArrayLength(list); ++i) parts.push_back(Read(CosArrayGet(list, i), depth + 1));
        return MakeStitchingFunction(domain, range, std::move(parts), Numbers(f, "Bounds"), Numbers(f, "Encode"));
      }
      case 4: {
        if (!IsType(f, CosStream)) Malformed("calculator function without a program");
        const std::string program = ReadStreamData(CosHandle(f), true);
        bytes_ += program.size();
        return MakePostScriptFunction(domain, range, program);
      }
      default:
        Malformed("unknown FunctionType");
    }
  }

  std::vector<CosObj> open_;
  int deepest_ = 0;   // the deepest function met so far below the one being read
  size_t bytes_ = 0;  // what the sampled tables and programs read so far hold
};

}  // namespace

PDFunction PDFunctionFromCosObj(CosObj function) {
  return PDFLGuard([&] { return Reader().Read(function, 0); });
}

int32_t PDFunctionGetInputCount(const PDFunction& function) { return function ? function->InputCount() : 0; }
int32_t PDFunctionGetOutputCount(const PDFunction& function) { return function ? function->OutputCount() : 0; }

int32_t PDApplyFunction(CosObj function, const float* inputs, int32_t inputCount, float* outputs, int32_t outputCapacity) {
  const PDFunction f = PDFunctionFromCosObj(function);
  double in[kMaxFunctionInputs] = {}, out[kMaxFunctionOutputs] = {};
  for (int32_t i = 0; i < std::min<int32_t>(inputCount, f->InputCount()); ++i) in[i] = inputs[i];
  PDFLGuard([&] { f->Evaluate(in, out); });
  for (int32_t i = 0; i < std::min<int32_t>(outputCapacity, f->OutputCount()); ++i) outputs[i] = float(out[i]);
  return f->OutputCount();
}
