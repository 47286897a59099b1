#include "PdfFunction.h"

#include <algorithm>
#include <cmath>

#include "ASError.h"

namespace {

void CheckPairs(const std::vector<double>& values, const char* what, int maxPairs) {
  if (values.size() % 2 != 0 || values.size() / 2 > size_t(maxPairs))
    ASRaise(kPDErrBadFile, std::string("function: bad ") + what);
  for (size_t i = 0; i < values.size(); i += 2)
    if (!std::isfinite(values[i]) || !std::isfinite(values[i + 1]) || values[i] > values[i + 1])
      ASRaise(kPDErrBadFile, std::string("function: bad ") + what);
}

}  // namespace

PdfFunction::PdfFunction(std::vector<double> domain, std::vector<double> range, int outputs)
    : domain_(std::move(domain)), range_(std::move(range)), outputs_(outputs) {
  CheckPairs(domain_, "Domain", kMaxFunctionInputs);
  CheckPairs(range_, "Range", kMaxFunctionOutputs);
  if (domain_.empty()) ASRaise(kPDErrBadFile, "function: no Domain");
  if (outputs_ < 1 || outputs_ > kMaxFunctionOutputs || (!range_.empty() && range_.size() != size_t(2 * outputs_)))
    ASRaise(kPDErrBadFile, "function: bad number of outputs");
}

void PdfFunction::Evaluate(const double* in, double* out) const {
  double clipped[kMaxFunctionInputs];
  for (int i = 0; i < InputCount(); ++i) {
    double x = std::isnan(in[i]) ? domain_[2 * i] : in[i];
    clipped[i] = std::clamp(x, domain_[2 * i], domain_[2 * i + 1]);
  }
  Compute(clipped, out);
  for (int i = 0; i < outputs_; ++i) {
    if (!std::isfinite(out[i])) out[i] = 0;
    if (!range_.empty()) out[i] = std::clamp(out[i], range_[2 * i], range_[2 * i + 1]);
  }
}
