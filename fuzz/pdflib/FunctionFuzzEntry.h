#pragma once
// What the calculator-function fuzz target does with one input; the tests replay its corpus.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ASError.h"
#include "PdfFunction.h"

// The first byte picks the number of inputs and outputs; the rest is the program.
inline int FuzzType4(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  int inputs = 1 + data[0] % 4, outputs = 1 + (data[0] / 4) % 4;
  std::string program(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<double> domain, range;
  for (int i = 0; i < inputs; ++i) domain.insert(domain.end(), {-10, 10});
  for (int i = 0; i < outputs; ++i) range.insert(range.end(), {-1e9, 1e9});
  PdfFunctionPtr f;
  if (PDFLTry([&] { f = MakePostScriptFunction(domain, range, program); }) != kASErrNone) return 0;
  for (double x : {-20.0, -1.0, 0.0, 0.5, 3.0}) {
    double in[4] = {x, x / 2, -x, 1}, out[4];
    PDFLTry([&] { f->Evaluate(in, out); });
  }
  return 0;
}
