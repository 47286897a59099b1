#pragma once
// PDF functions (sampled, exponential, stitching, PostScript calculator), built from their values
// once and then evaluated many times. Building checks everything a bad file could get wrong and
// raises PDFLException; evaluation never reads or writes outside the function's own arrays.
#include <memory>
#include <string>
#include <vector>

class PdfFunction {
 public:
  virtual ~PdfFunction() = default;
  int InputCount() const { return int(domain_.size() / 2); }
  int OutputCount() const { return outputs_; }
  const std::vector<double>& DomainValues() const { return domain_; }
  // in: InputCount values (clipped to the domain here); out: OutputCount values, clipped to the
  // range when the function has one. Raises for a calculator program that fails as it runs.
  void Evaluate(const double* in, double* out) const;

 protected:
  PdfFunction(std::vector<double> domain, std::vector<double> range, int outputs);
  virtual void Compute(const double* in, double* out) const = 0;
  const std::vector<double>& Domain() const { return domain_; }

 private:
  std::vector<double> domain_;  // 2 per input
  std::vector<double> range_;   // 2 per output, or empty
  int outputs_;
};

using PdfFunctionPtr = std::shared_ptr<const PdfFunction>;

// Limits that keep a hostile function small and quick.
constexpr int kMaxFunctionInputs = 8;
constexpr int kMaxFunctionOutputs = 32;

struct SampledFunctionSpec {
  std::vector<double> domain;
  std::vector<double> range;
  std::vector<int> size;      // samples per input
  int bitsPerSample = 8;      // 1, 2, 4, 8, 12, 16, 24 or 32
  std::vector<double> encode;  // empty: 0 .. size - 1
  std::vector<double> decode;  // empty: the range
  std::string samples;        // the stream's decoded bytes
};
PdfFunctionPtr MakeSampledFunction(const SampledFunctionSpec& spec);

// C0 and C1 empty: [0] and [1].
PdfFunctionPtr MakeExponentialFunction(std::vector<double> domain, std::vector<double> range, std::vector<double> c0,
                                       std::vector<double> c1, double n);

PdfFunctionPtr MakeStitchingFunction(std::vector<double> domain, std::vector<double> range,
                                     std::vector<PdfFunctionPtr> functions, std::vector<double> bounds,
                                     std::vector<double> encode);

// program: the stream's text, "{ ... }".
PdfFunctionPtr MakePostScriptFunction(std::vector<double> domain, std::vector<double> range, const std::string& program);
