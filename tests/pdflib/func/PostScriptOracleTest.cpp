// Calculator programs against Ghostscript's PostScript interpreter.
#include <gtest/gtest.h>

#include <cmath>

#include "ASError.h"
#include "../OracleRun.h"
#include "PdfFunction.h"

namespace {

class CalculatorOracle : public ::testing::TestWithParam<int> {};

TEST_P(CalculatorOracle, AgreesWithGhostscript) {
  auto lines = RunOracle("type4_random.py", std::to_string(GetParam()) + " 400");
  ASSERT_EQ(lines.size(), 400u);
  int errors = 0, differences = 0;
  for (const auto& w : lines) {
    size_t inputs = std::stoul(w[0]);
    std::vector<double> in;
    std::vector<double> domain;
    for (size_t i = 0; i < inputs; ++i) {
      in.push_back(std::stod(w[1 + i]));
      domain.insert(domain.end(), {-1000, 1000});
    }
    const std::string& expected = w[1 + inputs];
    std::string program;
    for (size_t i = 2 + inputs; i < w.size(); ++i) program += w[i] + " ";
    double out = 0;
    ASErrorCode err = PDFLTry([&] {
      MakePostScriptFunction(domain, {-1e30, 1e30}, program)->Evaluate(in.data(), &out);
    });
    if (expected == "ERR") {
      ++errors;
      if (err == kASErrNone && ++differences < 5) ADD_FAILURE() << program << " ran, Ghostscript failed";
      continue;
    }
    double want = std::stod(expected);
    if (err != kASErrNone || std::fabs(out - want) > 1e-4 * std::max(1.0, std::fabs(want))) {
      if (++differences < 5) ADD_FAILURE() << program << " gave " << out << " (error " << err << "), Ghostscript " << want;
    }
  }
  EXPECT_EQ(differences, 0);
  EXPECT_GT(errors, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CalculatorOracle, ::testing::Values(1, 2));

}  // namespace
