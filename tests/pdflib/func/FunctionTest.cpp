#include "PdfFunction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ASError.h"

namespace {

double Eval1(const PdfFunctionPtr& f, double x, int output = 0) {
  double out[kMaxFunctionOutputs];
  f->Evaluate(&x, out);
  return out[output];
}

bool Raises(const std::function<void()>& body) { return PDFLTry(body) != kASErrNone; }

TEST(ExponentialFunction, Values) {
  auto linear = MakeExponentialFunction({0, 1}, {}, {0}, {1}, 1);
  EXPECT_DOUBLE_EQ(Eval1(linear, 0.25), 0.25);
  EXPECT_DOUBLE_EQ(Eval1(linear, 2), 1);  // clipped to the domain
  EXPECT_DOUBLE_EQ(Eval1(MakeExponentialFunction({0, 1}, {}, {0}, {}, 1), 0.25), 0.25);
  auto square = MakeExponentialFunction({0, 1}, {0, 0.5, 0, 1}, {1, 0}, {0, 1}, 2);
  EXPECT_EQ(square->OutputCount(), 2);
  EXPECT_DOUBLE_EQ(Eval1(square, 0.5, 0), 0.5);  // 0.75 clipped to the range
  EXPECT_DOUBLE_EQ(Eval1(square, 0.5, 1), 0.25);
  // Outside what x^N allows: the value at x = 0.
  EXPECT_DOUBLE_EQ(Eval1(MakeExponentialFunction({-1, 1}, {}, {0.5}, {1}, 0.5), -1), 0.5);
  EXPECT_DOUBLE_EQ(Eval1(MakeExponentialFunction({0, 1}, {}, {0.5}, {1}, -1), 0), 0.5);
  EXPECT_TRUE(Raises([] { MakeExponentialFunction({0, 1}, {}, {0, 0}, {1}, 1); }));
  EXPECT_TRUE(Raises([] { MakeExponentialFunction({0, 1, 0, 1}, {}, {0}, {1}, 1); }));
  EXPECT_TRUE(Raises([] { MakeExponentialFunction({1, 0}, {}, {0}, {1}, 1); }));
  EXPECT_TRUE(Raises([] { MakeExponentialFunction({0, 1}, {}, {0}, {1}, NAN); }));
}

TEST(StitchingFunction, ChoosesBySubdomain) {
  auto up = MakeExponentialFunction({0, 1}, {}, {0}, {1}, 1);
  auto constant = MakeExponentialFunction({0, 1}, {}, {5}, {5}, 1);
  auto f = MakeStitchingFunction({0, 1}, {}, {up, constant, up}, {0.5, 0.75}, {0, 1, 0, 1, 1, 0});
  EXPECT_DOUBLE_EQ(Eval1(f, 0.25), 0.5);
  EXPECT_DOUBLE_EQ(Eval1(f, 0.5), 5);   // a bound belongs to the function after it
  EXPECT_DOUBLE_EQ(Eval1(f, 0.875), 0.5);
  EXPECT_DOUBLE_EQ(Eval1(f, 1), 0);     // the domain's end belongs to the last function
  EXPECT_DOUBLE_EQ(Eval1(f, 7), 0);
  auto two = MakeExponentialFunction({0, 1}, {}, {0, 0}, {1, 1}, 1);
  EXPECT_TRUE(Raises([&] { MakeStitchingFunction({0, 1}, {}, {up, two}, {0.5}, {0, 1, 0, 1}); }));
  EXPECT_TRUE(Raises([&] { MakeStitchingFunction({0, 1}, {}, {up, up}, {0.7, 0.5}, {0, 1, 0, 1}); }));
  EXPECT_TRUE(Raises([&] { MakeStitchingFunction({0, 1}, {}, {up, up}, {0.5}, {0, 1}); }));
  EXPECT_TRUE(Raises([&] { MakeStitchingFunction({0, 1}, {}, {}, {}, {}); }));
  EXPECT_TRUE(Raises([&] { MakeStitchingFunction({0, 1}, {}, {up, nullptr}, {0.5}, {0, 1, 0, 1}); }));
}

SampledFunctionSpec Spec(std::vector<int> size, int bits, std::string samples, int outputs = 1) {
  SampledFunctionSpec s;
  for (size_t i = 0; i < size.size(); ++i) s.domain.insert(s.domain.end(), {0, 1});
  for (int i = 0; i < outputs; ++i) s.range.insert(s.range.end(), {0, 1});
  s.size = std::move(size);
  s.bitsPerSample = bits;
  s.samples = std::move(samples);
  return s;
}

TEST(SampledFunction, InterpolatesBetweenSamples) {
  auto ramp = MakeSampledFunction(Spec({2}, 8, std::string("\x00\xFF", 2)));
  EXPECT_DOUBLE_EQ(Eval1(ramp, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(Eval1(ramp, 1), 1);
  // Two inputs: corners 0, 1, 2, 3 (first input varies fastest); the middle is their mean.
  SampledFunctionSpec grid = Spec({2, 2}, 8, std::string("\x00\x01\x02\x03", 4));
  grid.range = {0, 255};
  auto bilinear = MakeSampledFunction(grid);
  double in[2] = {0.5, 0.5}, out[1];
  bilinear->Evaluate(in, out);
  EXPECT_DOUBLE_EQ(out[0], 1.5);
  in[0] = 1;
  in[1] = 0;
  bilinear->Evaluate(in, out);
  EXPECT_DOUBLE_EQ(out[0], 1);
  // Encode reverses the table.
  SampledFunctionSpec reversed = Spec({2}, 8, std::string("\x00\xFF", 2));
  reversed.encode = {1, 0};
  EXPECT_DOUBLE_EQ(Eval1(MakeSampledFunction(reversed), 0), 1);
}

TEST(SampledFunction, EverySampleWidth) {
  struct Case {
    int bits;
    std::string samples;  // two samples: 0 and the largest value, then padding
  } cases[] = {
      {1, std::string("\x40", 1)},       {2, std::string("\x30", 1)},     {4, std::string("\x0F", 1)},
      {8, std::string("\x00\xFF", 2)},   {12, std::string("\x00\x0F\xFF", 3)},
      {16, std::string("\x00\x00\xFF\xFF", 4)}, {24, std::string("\x00\x00\x00\xFF\xFF\xFF", 6)},
      {32, std::string("\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 8)},
  };
  for (const Case& c : cases) {
    auto f = MakeSampledFunction(Spec({2}, c.bits, c.samples));
    EXPECT_DOUBLE_EQ(Eval1(f, 0), 0) << c.bits;
    EXPECT_DOUBLE_EQ(Eval1(f, 1), 1) << c.bits;
  }
}

TEST(SampledFunction, RefusesWhatTheDataCannotHold) {
  EXPECT_TRUE(Raises([] { MakeSampledFunction(Spec({4}, 8, std::string("\x00\xFF", 2))); }));
  EXPECT_TRUE(Raises([] { MakeSampledFunction(Spec({100000, 100000}, 8, "")); }));
  EXPECT_TRUE(Raises([] { MakeSampledFunction(Spec({2}, 7, std::string("\x00\xFF", 2))); }));
  EXPECT_TRUE(Raises([] { MakeSampledFunction(Spec({0}, 8, "")); }));
  EXPECT_TRUE(Raises([] {
    SampledFunctionSpec s = Spec({2}, 8, std::string("\x00\xFF", 2));
    s.size = {2, 2};
    MakeSampledFunction(s);
  }));
  EXPECT_TRUE(Raises([] {
    SampledFunctionSpec s = Spec({2}, 8, std::string("\x00\xFF", 2));
    s.range.clear();
    MakeSampledFunction(s);
  }));
}

TEST(PostScriptFunction, Programs) {
  struct Case {
    const char* program;
    double input;
    double output;
  } cases[] = {
      {"{ 2 mul }", 0.25, 0.5},
      {"{ 1 exch sub }", 0.25, 0.75},
      {"{ 0.5 gt { 1 } { 0 } ifelse }", 0.75, 1},
      {"{ dup 0.5 lt { pop 0.125 } if }", 0.25, 0.125},
      {"{ pop 7 2 idiv 10 div }", 0, 0.3},
      {"{ pop -7 2 mod 10 div neg }", 0, 0.1},
      {"{ pop 1 3 bitshift 16 div }", 0, 0.5},
      {"{ pop -8 -2 bitshift neg 4 div }", 0, 0.5},
      {"{ pop 1 2 3 3 1 roll pop pop 10 div }", 0, 0.3},
      {"{ pop 1 2 3 2 index 10 div 4 1 roll pop pop pop }", 0, 0.1},
      {"{ 30 exch pop sin }", 0.9, 0.5},
      {"{ pop true false xor { 0.25 } { 0.75 } ifelse }", 0, 0.25},
      {"{ pop 1 1 atan 90 div }", 0, 0.5},
      {"{ % a comment\n 3 mul 1 2 copy pop pop }", 0.1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    auto f = MakePostScriptFunction({0, 1}, {0, 1}, c.program);
    EXPECT_NEAR(Eval1(f, c.input), c.output, 1e-12);
  }
}

TEST(PostScriptFunction, BadProgramsRaise) {
  // Wrong as written: refused when built.
  for (const char* program : {"", "2 mul", "{ 2 mul", "{ foo }", "{ { 1 } }", "{ { 1 } { 2 } if }", "{ 1x }",
                              "{ 0x10 }", "{ inf }"}) {
    EXPECT_TRUE(Raises([&] { MakePostScriptFunction({0, 1}, {0, 1}, program); })) << program;
  }
  std::string deep = "{ ";
  for (int i = 0; i < 100; ++i) deep += "true { ";
  deep += "1";
  for (int i = 0; i < 100; ++i) deep += " } if";
  EXPECT_TRUE(Raises([&] { MakePostScriptFunction({0, 1}, {0, 1}, deep + " }"); }));
  // Wrong as they run: raised by Evaluate.
  std::string overflow = "{";
  for (int i = 0; i < 101; ++i) overflow += " 1";
  for (const std::string& program : {std::string("{ pop pop }"), std::string("{ 0 div }"), std::string("{ 1.5 2 idiv }"),
                                     std::string("{ true }"), std::string("{ neg sqrt }"), std::string("{ pop 0 ln }"),
                                     std::string("{ 5 index }"), std::string("{ 3 1 roll }"), overflow + " }"}) {
    auto f = MakePostScriptFunction({0, 1}, {0, 1}, program);
    EXPECT_TRUE(Raises([&] { Eval1(f, 0.5); })) << program;
  }
}

}  // namespace
