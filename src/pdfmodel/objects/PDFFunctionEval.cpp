#include "PDFFunctionEval.h"

#include "PDFFunctionLoader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Stitching functions nest; a file can make one contain itself.
constexpr int kMaxStitchingDepth = 16;

template <typename T, typename Read>
bool ReadNumberArray(CosObj dict, const char* key, T out[], int n, Read read) {
  if (n <= 0 || out == nullptr) return false;
  bool ok = false;
  PDFLTry([&] {
    const CosObj array = CosDictGetKeyString(dict, key);
    if (CosObjGetType(array) != CosArray || CosArrayLength(array) != n) return;
    for (int i = 0; i < n; ++i) out[i] = read(CosArrayGet(array, i));
    ok = true;
  });
  return ok;
}

bool IsNumber(CosObj o) {
  const CosType t = CosObjGetType(o);
  return t == CosInteger || t == CosFixed;
}

float Clip(float v, float lo, float hi) {
  if (std::isnan(v)) return lo;
  return v < lo ? lo : v > hi ? hi : v;
}

// C0 or C1 of an exponential function: absent gives the default for every output.
bool ReadEndColour(CosObj function, const char* key, float out[], int n, float fallback) {
  bool absent = false;
  PDFLTry([&] { absent = CosObjGetType(CosDictGetKeyString(function, key)) == CosNull; });
  if (absent) {
    std::fill(out, out + n, fallback);
    return true;
  }
  return dictgetfloatarray(function, key, out, n);
}

}  // namespace

// One function object with what its evaluation reads of it: its type, domain and range, an
// exponential's ends and exponent, a stitching's bounds and encoding (the functions it stitches
// read as they are first chosen), or the library's evaluator of a sampled or calculator function.
// A function whose entries cannot be read writes nothing, as it did when they were read per call.
struct PDFFunctionEvaluator::Node {
  Node(CosObj f, int n, bool noLibrary, int depth) : function(f), outputs(n), depth(depth) {
    if (depth > kMaxStitchingDepth || n <= 0 || n > kMaxEvaluatedOutputs) return;
    PDFLTry([&] {
      const CosObj t = CosDictGetKeyString(function, "FunctionType");
      if (CosObjGetType(t) == CosInteger) type = CosIntegerValue(t);
    });
    if (type < 0) return;
    if (!dictgetfloatarray(function, "Domain", domain, 2)) domain[0] = 0.0f, domain[1] = 1.0f;
    if (!dictgetfloatarray(function, "Range", range, 2 * n)) {
      for (int i = 0; i < n; ++i) range[2 * i] = 0.0f, range[2 * i + 1] = 1.0f;
    }
    switch (type) {
      case 2: readable = ReadExponential(); break;
      case 3: readable = ReadStitching(); break;
      default:
        if (noLibrary) break;
        PDFLTry([&] { library = LoadPdfFunction(function); });
        readable = true;
        break;
    }
  }

  bool ReadExponential() {
    if (!ReadEndColour(function, "C0", c0, outputs, 0.0f) || !ReadEndColour(function, "C1", c1, outputs, 1.0f))
      return false;
    bool hasExponent = false;
    PDFLTry([&] {
      const CosObj e = CosDictGetKeyString(function, "N");
      if (!IsNumber(e)) return;
      exponent = CosFloatValue(e);
      hasExponent = true;
    });
    return hasExponent;
  }

  bool ReadStitching() {
    int k = 0;
    bool boundsIsArray = false;
    PDFLTry([&] {
      functions = CosDictGetKeyString(function, "Functions");
      boundsIsArray = CosObjGetType(CosDictGetKeyString(function, "Bounds")) == CosArray;
      if (CosObjGetType(functions) == CosArray) k = CosArrayLength(functions);
    });
    if (k <= 0 || !boundsIsArray) return false;
    encode.resize(2 * static_cast<size_t>(k));
    bounds.resize(static_cast<size_t>(k));
    if (!dictgetfloatarray(function, "Encode", encode.data(), 2 * k)) return false;
    if (k > 1 && !dictgetfloatarray(function, "Bounds", bounds.data(), k - 1)) return false;
    parts.resize(static_cast<size_t>(k));
    return true;
  }

  void Evaluate(const float inputs[], float out[]) {
    if (!readable) return;
    const float x = Clip(inputs[0], domain[0], domain[1]);
    switch (type) {
      case 2: {
        const double power = std::pow(static_cast<double>(x), exponent);
        for (int i = 0; i < outputs; ++i) {
          const float v = static_cast<float>(c0[i] + power * (c1[i] - c0[i]));
          out[i] = Clip(v, range[2 * i], range[2 * i + 1]);
        }
        break;
      }
      case 3: EvaluateStitching(x, out); break;
      default: EvaluateLibraryFunction(library, inputs, 1, out, outputs); break;
    }
  }

  void EvaluateStitching(float x, float out[]) {
    const int k = static_cast<int>(parts.size());
    float lo = domain[0];
    float hi = domain[1];
    int chosen = -1;
    for (int j = 0; j + 1 < k; ++j) {
      if (lo <= x && x < bounds[j]) {
        chosen = j;
        hi = bounds[j];
        break;
      }
      lo = bounds[j];
    }
    if (chosen < 0) {
      if (!(lo <= x && x <= domain[1])) return;
      chosen = k - 1;
      hi = domain[1];
    }
    const float e0 = encode[2 * chosen];
    const float e1 = encode[2 * chosen + 1];
    // An empty subdomain maps everything onto the start of its encoding.
    const float input = hi == lo ? e0 : e0 + (x - lo) / (hi - lo) * (e1 - e0);
    std::unique_ptr<Node>& part = parts[static_cast<size_t>(chosen)];
    if (!part) {
      CosObj sub;
      PDFLTry([&] { sub = CosArrayGet(functions, chosen); });
      part = std::make_unique<Node>(sub, outputs, false, depth + 1);
    }
    part->Evaluate(&input, out);
  }

  CosObj function;
  int outputs;
  int depth;
  int type = -1;
  bool readable = false;
  float domain[2] = {0.0f, 1.0f};
  float range[2 * kMaxEvaluatedOutputs] = {};
  float c0[kMaxEvaluatedOutputs] = {};
  float c1[kMaxEvaluatedOutputs] = {};
  double exponent = 0;
  CosObj functions;
  std::vector<float> encode, bounds;
  std::vector<std::unique_ptr<Node>> parts;  // read when first chosen: a stitching may contain itself
  PdfFunctionPtr library;
};

PDFFunctionEvaluator::PDFFunctionEvaluator(CosObj function, int outputCount, bool noLibrary)
    : root_(std::make_unique<Node>(function, outputCount, noLibrary, 0)) {}

PDFFunctionEvaluator::~PDFFunctionEvaluator() = default;
PDFFunctionEvaluator::PDFFunctionEvaluator(PDFFunctionEvaluator&&) noexcept = default;

void PDFFunctionEvaluator::Evaluate(const float inputs[], float outputs[]) const {
  if (inputs != nullptr && outputs != nullptr) root_->Evaluate(inputs, outputs);
}

bool dictgetfloatarray(CosObj dict, const char* key, float out[], int n) {
  return ReadNumberArray(dict, key, out, n, [](CosObj o) { return static_cast<float>(CosFloatValue(o)); });
}

bool dictgetfixedarray(CosObj dict, const char* key, ASFixed out[], int n) {
  return ReadNumberArray(dict, key, out, n, [](CosObj o) { return CosFixedValue(o); });
}

void pdffunctioneval(CosObj function, const float inputs[], float outputs[], int outputCount, bool noLibrary) {
  if (inputs == nullptr || outputs == nullptr) return;
  PDFFunctionEvaluator(function, outputCount, noLibrary).Evaluate(inputs, outputs);
}
