#include "PDFFunctionEval.h"

#include "PDFFunctionLoader.h"

#include <algorithm>
#include <cmath>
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

void Evaluate(CosObj function, const float inputs[], float outputs[], int n, bool noLibrary, int depth);

// Sampled and calculator functions: the library's function evaluators take them.
void EvaluateByLibrary(CosObj function, const float inputs[], float outputs[], int n) {
  PdfFunctionPtr loaded;
  PDFLTry([&] { loaded = LoadPdfFunction(function); });
  EvaluateLibraryFunction(loaded, inputs, 1, outputs, n);
}

void EvaluateExponential(CosObj function, float x, const float range[], float outputs[], int n) {
  float c0[kMaxEvaluatedOutputs];
  float c1[kMaxEvaluatedOutputs];
  if (!ReadEndColour(function, "C0", c0, n, 0.0f) || !ReadEndColour(function, "C1", c1, n, 1.0f)) return;
  double exponent = 0;
  bool hasExponent = false;
  PDFLTry([&] {
    const CosObj e = CosDictGetKeyString(function, "N");
    if (!IsNumber(e)) return;
    exponent = CosFloatValue(e);
    hasExponent = true;
  });
  if (!hasExponent) return;
  const double power = std::pow(static_cast<double>(x), exponent);
  for (int i = 0; i < n; ++i) {
    const float v = static_cast<float>(c0[i] + power * (c1[i] - c0[i]));
    outputs[i] = Clip(v, range[2 * i], range[2 * i + 1]);
  }
}

void EvaluateStitching(CosObj function, float x, const float domain[2], float outputs[], int n, int depth) {
  CosObj functions;
  int k = 0;
  bool boundsIsArray = false;
  PDFLTry([&] {
    functions = CosDictGetKeyString(function, "Functions");
    boundsIsArray = CosObjGetType(CosDictGetKeyString(function, "Bounds")) == CosArray;
    if (CosObjGetType(functions) == CosArray) k = CosArrayLength(functions);
  });
  if (k <= 0 || !boundsIsArray) return;
  std::vector<float> encode(2 * static_cast<size_t>(k));
  std::vector<float> bounds(static_cast<size_t>(k));
  if (!dictgetfloatarray(function, "Encode", encode.data(), 2 * k)) return;
  if (k > 1 && !dictgetfloatarray(function, "Bounds", bounds.data(), k - 1)) return;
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
  CosObj sub;
  PDFLTry([&] { sub = CosArrayGet(functions, chosen); });
  Evaluate(sub, &input, outputs, n, false, depth + 1);
}

void Evaluate(CosObj function, const float inputs[], float outputs[], int n, bool noLibrary, int depth) {
  if (depth > kMaxStitchingDepth || n <= 0 || n > kMaxEvaluatedOutputs) return;
  int type = -1;
  PDFLTry([&] {
    const CosObj t = CosDictGetKeyString(function, "FunctionType");
    if (CosObjGetType(t) == CosInteger) type = CosIntegerValue(t);
  });
  if (type < 0) return;
  float domain[2] = {0.0f, 1.0f};
  if (!dictgetfloatarray(function, "Domain", domain, 2)) domain[0] = 0.0f, domain[1] = 1.0f;
  float range[2 * kMaxEvaluatedOutputs];
  if (!dictgetfloatarray(function, "Range", range, 2 * n)) {
    for (int i = 0; i < n; ++i) range[2 * i] = 0.0f, range[2 * i + 1] = 1.0f;
  }
  const float x = Clip(inputs[0], domain[0], domain[1]);
  switch (type) {
    case 2: EvaluateExponential(function, x, range, outputs, n); break;
    case 3: EvaluateStitching(function, x, domain, outputs, n, depth); break;
    default:
      if (!noLibrary) EvaluateByLibrary(function, inputs, outputs, n);
      break;
  }
}

}  // namespace

bool dictgetfloatarray(CosObj dict, const char* key, float out[], int n) {
  return ReadNumberArray(dict, key, out, n, [](CosObj o) { return static_cast<float>(CosFloatValue(o)); });
}

bool dictgetfixedarray(CosObj dict, const char* key, ASFixed out[], int n) {
  return ReadNumberArray(dict, key, out, n, [](CosObj o) { return CosFixedValue(o); });
}

void pdffunctioneval(CosObj function, const float inputs[], float outputs[], int outputCount, bool noLibrary) {
  if (inputs == nullptr || outputs == nullptr) return;
  Evaluate(function, inputs, outputs, outputCount, noLibrary, 0);
}
