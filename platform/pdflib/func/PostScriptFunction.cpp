// Type 4: a PostScript calculator program.
#include "ASError.h"
#include "PdfFunction.h"
#include "PostScriptCalculator.h"

namespace {

class PostScriptFunction : public PdfFunction {
 public:
  PostScriptFunction(std::vector<double> domain, std::vector<double> range, const std::string& program)
      : PdfFunction(std::move(domain), range, int(range.size() / 2)), calculator_(program) {
    if (range.empty()) ASRaise(kPDErrBadFile, "calculator function without Range");
  }

 protected:
  void Compute(const double* in, double* out) const override { calculator_.Run(in, InputCount(), out, OutputCount()); }

 private:
  PostScriptCalculator calculator_;
};

}  // namespace

PdfFunctionPtr MakePostScriptFunction(std::vector<double> domain, std::vector<double> range, const std::string& program) {
  return std::make_shared<PostScriptFunction>(std::move(domain), std::move(range), program);
}
