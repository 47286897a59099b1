// Type 3: one-input functions side by side over subdomains.
#include <cmath>

#include "ASError.h"
#include "PdfFunction.h"

namespace {

class StitchingFunction : public PdfFunction {
 public:
  StitchingFunction(std::vector<double> domain, std::vector<double> range, std::vector<PdfFunctionPtr> functions,
                    std::vector<double> bounds, std::vector<double> encode)
      : PdfFunction(std::move(domain), std::move(range), functions.empty() || !functions[0] ? 0 : functions[0]->OutputCount()),
        functions_(std::move(functions)),
        bounds_(std::move(bounds)),
        encode_(std::move(encode)) {
    size_t k = functions_.size();
    if (InputCount() != 1) ASRaise(kPDErrBadFile, "stitching function with more than one input");
    if (bounds_.size() + 1 != k || encode_.size() != 2 * k) ASRaise(kPDErrBadFile, "stitching function: bad Bounds or Encode");
    for (const PdfFunctionPtr& f : functions_)
      if (!f || f->InputCount() != 1 || f->OutputCount() != OutputCount())
        ASRaise(kPDErrBadFile, "stitching function: its functions do not fit together");
    double previous = Domain()[0];
    for (double b : bounds_) {
      if (!std::isfinite(b) || b < previous || b > Domain()[1]) ASRaise(kPDErrBadFile, "stitching function: bad Bounds");
      previous = b;
    }
    for (double e : encode_)
      if (!std::isfinite(e)) ASRaise(kPDErrBadFile, "stitching function: bad Encode");
  }

 protected:
  void Compute(const double* in, double* out) const override {
    double x = in[0];
    size_t k = functions_.size();
    // Subdomain i is [bound i-1, bound i); the last one includes the domain's end.
    size_t i = 0;
    while (i + 1 < k && x >= bounds_[i]) ++i;
    double low = i == 0 ? Domain()[0] : bounds_[i - 1];
    double high = i + 1 < k ? bounds_[i] : Domain()[1];
    double e0 = encode_[2 * i], e1 = encode_[2 * i + 1];
    double t = high == low ? e0 : e0 + (x - low) * (e1 - e0) / (high - low);
    functions_[i]->Evaluate(&t, out);
  }

 private:
  std::vector<PdfFunctionPtr> functions_;
  std::vector<double> bounds_;
  std::vector<double> encode_;
};

}  // namespace

PdfFunctionPtr MakeStitchingFunction(std::vector<double> domain, std::vector<double> range,
                                     std::vector<PdfFunctionPtr> functions, std::vector<double> bounds,
                                     std::vector<double> encode) {
  if (functions.empty()) ASRaise(kPDErrBadFile, "stitching function without functions");
  return std::make_shared<StitchingFunction>(std::move(domain), std::move(range), std::move(functions),
                                             std::move(bounds), std::move(encode));
}
