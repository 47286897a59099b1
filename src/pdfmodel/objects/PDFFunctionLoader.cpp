#include "PDFFunctionLoader.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kMaxNesting = 16;

std::vector<double> Numbers(CosObj dict, const char* key) {
  std::vector<double> out;
  const CosObj array = CosDictGetKeyString(dict, key);
  if (CosObjGetType(array) == CosNull) return out;
  if (CosObjGetType(array) != CosArray) ASRaise(kPDErrBadFile, std::string("function: ") + key + " is not an array");
  const int32_t n = CosArrayLength(array);
  for (int32_t i = 0; i < n; ++i) out.push_back(CosFloatValue(CosArrayGet(array, i)));
  return out;
}

std::string StreamBytes(CosObj stream) {
  if (CosObjGetType(stream) != CosStream) ASRaise(kPDErrBadFile, "function: no stream");
  std::string bytes;
  ASStm stm = CosStreamOpenStm(stream, cosOpenFiltered);
  char buffer[16384];
  try {
    for (size_t n; (n = ASStmRead(buffer, 1, sizeof buffer, stm)) > 0;) bytes.append(buffer, n);
  } catch (...) {
    ASStmClose(stm);
    throw;
  }
  ASStmClose(stm);
  return bytes;
}

PdfFunctionPtr Load(CosObj function, int depth) {
  if (depth > kMaxNesting) ASRaise(kPDErrBadFile, "function: nested too deep");
  const CosObj type = CosDictGetKeyString(function, "FunctionType");
  const std::vector<double> domain = Numbers(function, "Domain");
  const std::vector<double> range = Numbers(function, "Range");
  switch (CosObjGetType(type) == CosInteger ? CosIntegerValue(type) : -1) {
    case 0: {
      SampledFunctionSpec spec;
      spec.domain = domain;
      spec.range = range;
      for (double s : Numbers(function, "Size")) spec.size.push_back(static_cast<int>(s));
      spec.bitsPerSample = CosIntegerValue(CosDictGetKeyString(function, "BitsPerSample"));
      spec.encode = Numbers(function, "Encode");
      spec.decode = Numbers(function, "Decode");
      spec.samples = StreamBytes(function);
      return MakeSampledFunction(spec);
    }
    case 2: {
      const CosObj n = CosDictGetKeyString(function, "N");
      return MakeExponentialFunction(domain, range, Numbers(function, "C0"), Numbers(function, "C1"), CosFloatValue(n));
    }
    case 3: {
      const CosObj list = CosDictGetKeyString(function, "Functions");
      if (CosObjGetType(list) != CosArray) ASRaise(kPDErrBadFile, "stitching function without Functions");
      std::vector<PdfFunctionPtr> functions;
      for (int32_t i = 0; i < CosArrayLength(list); ++i) functions.push_back(Load(CosArrayGet(list, i), depth + 1));
      return MakeStitchingFunction(domain, range, std::move(functions), Numbers(function, "Bounds"),
                                   Numbers(function, "Encode"));
    }
    case 4:
      return MakePostScriptFunction(domain, range, StreamBytes(function));
    default:
      ASRaise(kPDErrBadFile, "unknown function type");
  }
}

}  // namespace

PdfFunctionPtr LoadPdfFunction(CosObj function) {
  return PDFLGuard([&] { return Load(function, 0); });
}

bool EvaluateLibraryFunction(const PdfFunctionPtr& function, const float inputs[], int inputCount, float outputs[],
                             int outputCount) {
  if (!function || function->InputCount() != inputCount || inputCount > kMaxFunctionInputs) return false;
  double in[kMaxFunctionInputs];
  double out[kMaxFunctionOutputs];
  for (int i = 0; i < inputCount; ++i) in[i] = inputs[i];
  if (PDFLTry([&] { function->Evaluate(in, out); }) != kASErrNone) return false;
  for (int i = 0; i < std::min(outputCount, function->OutputCount()); ++i) outputs[i] = static_cast<float>(out[i]);
  return true;
}
