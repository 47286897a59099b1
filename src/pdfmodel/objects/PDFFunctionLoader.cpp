#include "PDFFunctionLoader.h"

#include <algorithm>

#include "PDFunction.h"

PdfFunctionPtr LoadPdfFunction(CosObj function) { return PDFunctionFromCosObj(function); }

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
