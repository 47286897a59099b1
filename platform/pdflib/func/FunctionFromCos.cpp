// Reading function objects into evaluators.
#include <algorithm>
#include <cmath>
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

class Reader {
 public:
  PdfFunctionPtr Read(CosObj f, int depth) {
    if (depth > kMaxDepth) Malformed("nested too deeply");
    for (const CosObj& open : open_)
      if (CosObjEqual(open, f)) Malformed("contains itself");
    open_.push_back(f);
    PdfFunctionPtr result = IsType(f, CosArray) ? ReadArray(f, depth) : ReadDictionary(f, depth);
    open_.pop_back();
    return result;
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
        return MakeSampledFunction(spec);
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
      case 4:
        if (!IsType(f, CosStream)) Malformed("calculator function without a program");
        return MakePostScriptFunction(domain, range, ReadStreamData(CosHandle(f), true));
      default:
        Malformed("unknown FunctionType");
    }
  }

  std::vector<CosObj> open_;
};

// Functions read lately on this thread. Each entry holds its object, so an object that is still
// cached can never be confused with a new one at the same place.
struct CacheEntry {
  CosObj object;
  PDFunction function;
};
constexpr size_t kCacheSize = 16;
thread_local std::vector<CacheEntry> cache;

}  // namespace

PDFunction PDFunctionFromCosObj(CosObj function) {
  return PDFLGuard([&] { return Reader().Read(function, 0); });
}

int32_t PDFunctionGetInputCount(const PDFunction& function) { return function ? function->InputCount() : 0; }
int32_t PDFunctionGetOutputCount(const PDFunction& function) { return function ? function->OutputCount() : 0; }

int32_t PDApplyFunction(CosObj function, const float* inputs, int32_t inputCount, float* outputs, int32_t outputCapacity) {
  PDFunction f;
  for (size_t i = 0; i < cache.size(); ++i) {
    if (CosObjEqual(cache[i].object, function)) {
      f = cache[i].function;
      std::rotate(cache.begin(), cache.begin() + long(i), cache.begin() + long(i) + 1);
      break;
    }
  }
  if (!f) {
    f = PDFunctionFromCosObj(function);
    if (cache.size() == kCacheSize) cache.pop_back();
    cache.insert(cache.begin(), {function, f});
  }
  double in[kMaxFunctionInputs] = {}, out[kMaxFunctionOutputs] = {};
  for (int32_t i = 0; i < std::min<int32_t>(inputCount, f->InputCount()); ++i) in[i] = inputs[i];
  PDFLGuard([&] { f->Evaluate(in, out); });
  for (int32_t i = 0; i < std::min<int32_t>(outputCapacity, f->OutputCount()); ++i) outputs[i] = float(out[i]);
  return f->OutputCount();
}
