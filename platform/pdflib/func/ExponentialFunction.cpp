// Type 2: C0 + x^N (C1 - C0) for one input.
#include <cmath>

#include "ASError.h"
#include "PdfFunction.h"

namespace {

class ExponentialFunction : public PdfFunction {
 public:
  ExponentialFunction(std::vector<double> domain, std::vector<double> range, std::vector<double> c0,
                      std::vector<double> c1, double n)
      : PdfFunction(std::move(domain), std::move(range), int(c0.empty() ? c1.size() : c0.size())),
        c0_(std::move(c0)),
        c1_(std::move(c1)),
        n_(n) {
    if (InputCount() != 1) ASRaise(kPDErrBadFile, "exponential function with more than one input");
    if (c0_.empty()) c0_.assign(c1_.empty() ? 1 : c1_.size(), 0.0);
    if (c1_.empty()) c1_.assign(c0_.size(), 1.0);
    if (c0_.size() != c1_.size() || !std::isfinite(n_)) ASRaise(kPDErrBadFile, "exponential function: bad C0, C1 or N");
    for (size_t i = 0; i < c0_.size(); ++i)
      if (!std::isfinite(c0_[i]) || !std::isfinite(c1_[i])) ASRaise(kPDErrBadFile, "exponential function: bad C0 or C1");
  }

 protected:
  void Compute(const double* in, double* out) const override {
    // x^N is undefined for negative x and a fractional N, and for x = 0 and a negative N: the
    // result then is C0, as for x = 0.
    double p = std::pow(in[0], n_);
    if (!std::isfinite(p)) p = 0;
    for (size_t i = 0; i < c0_.size(); ++i) out[i] = c0_[i] + p * (c1_[i] - c0_[i]);
  }

 private:
  std::vector<double> c0_, c1_;
  double n_;
};

}  // namespace

PdfFunctionPtr MakeExponentialFunction(std::vector<double> domain, std::vector<double> range, std::vector<double> c0,
                                       std::vector<double> c1, double n) {
  if (c0.empty() && c1.empty()) c0 = {0.0};
  return std::make_shared<ExponentialFunction>(std::move(domain), std::move(range), std::move(c0), std::move(c1), n);
}
