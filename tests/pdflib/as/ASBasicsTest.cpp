#include "ASError.h"
#include "ASFixed.h"
#include "ASText.h"
#include "PDFLInit.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFExc.hh>

#include <cmath>
#include <cstring>
#include <stdexcept>

TEST(ErrorFrame, TranslatesEveryKindOfErrorIntoACode) {
  std::string detail;
  EXPECT_EQ(PDFLTry([] {}), kASErrNone);
  EXPECT_EQ(PDFLTry([] { ASRaise(kASErrSameFile, "x.pdf"); }, &detail), kASErrSameFile);
  EXPECT_NE(detail.find("x.pdf"), std::string::npos);
  EXPECT_EQ(PDFLTry([] { throw QPDFExc(qpdf_e_password, "f.pdf", "", 0, "invalid password"); }), kPDErrNeedPassword);
  EXPECT_EQ(PDFLTry([] { throw QPDFExc(qpdf_e_damaged_pdf, "f.pdf", "", 0, "bad xref"); }), kPDErrBadFile);
  EXPECT_EQ(PDFLTry([] { throw std::bad_alloc(); }), kASErrNoMemory);
  EXPECT_EQ(PDFLTry([] { throw 42; }), kASErrGeneral);
  // Guard turns foreign errors into the layer's exception.
  try {
    PDFLGuard([] { throw QPDFExc(qpdf_e_unsupported, "f.pdf", "", 0, "odd"); });
    FAIL();
  } catch (const PDFLException& e) {
    EXPECT_EQ(e.code(), kPDErrUnsupported);
  }
}

TEST(ErrorFrame, ErrorStringFitsTheBuffer) {
  char buffer[256];
  EXPECT_STREQ(ASGetErrorString(kPDErrNeedPassword, buffer, sizeof buffer),
               "The document is encrypted; a valid password is needed to open it.");
  char small[8];
  ASGetErrorString(kPDErrBadFile, small, sizeof small);
  EXPECT_EQ(std::strlen(small), 7u);
  EXPECT_EQ(std::string(small), "The fil");
}

TEST(FixedPoint, ArithmeticRoundsAndSaturates) {
  EXPECT_EQ(ASFixedMul(Int16ToFixed(3), fixedHalf), 0x18000);
  EXPECT_EQ(ASFixedMul(-1, fixedHalf), -1);  // -0.5 ulp rounds away from zero
  EXPECT_EQ(ASFixedMul(Int16ToFixed(30000), Int16ToFixed(30000)), fixedPositiveInfinity);
  EXPECT_EQ(ASFixedDiv(fixedOne, Int16ToFixed(3)), 0x5555);
  EXPECT_EQ(ASFixedDiv(Int16ToFixed(2), Int16ToFixed(3)), 0xAAAB);
  EXPECT_EQ(ASFixedDiv(fixedOne, 0), fixedPositiveInfinity);
  EXPECT_EQ(ASFixedDiv(-fixedOne, 0), fixedNegativeInfinity);
  EXPECT_EQ(DoubleToFixed(1.99999999), 0x1FFFF);  // truncated
  EXPECT_EQ(DoubleToFixed(-2.5), -0x28000);
  EXPECT_EQ(DoubleToFixed(1e12), fixedPositiveInfinity);
  EXPECT_DOUBLE_EQ(FixedToDouble(0x18000), 1.5);
}

// Rounding to fixed: halves away from zero, the largest values saturate, NaN is zero.
TEST(FixedPoint, FloatToFixedRoundsHalvesAwayFromZeroAndSaturates) {
  const double ulp = 1.0 / 65536;
  struct Case {
    double value;
    ASFixed fixed;
  } cases[] = {
      {0.5 * ulp, 1},          {-0.5 * ulp, -1},       {1.5 * ulp, 2},
      {-1.5 * ulp, -2},        {2.5 * ulp, 3},         {0.49999999 * ulp, 0},
      {-0.49999999 * ulp, 0},  {1.0, 0x10000},         {-1.0, -0x10000},
      {32767.99999, 0x7FFFFFFF}, {-32768.0, INT32_MIN}, {1e300, INT32_MAX},
      {-1e300, INT32_MIN},     {std::nan(""), 0},      {0.1, 6554},
      {-0.1, -6554},           {32767.0 + 0.5 * ulp, 0x7FFF0001},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToASFixed(c.value), c.fixed) << c.value;
  // Beside the library's round() across magnitudes and fractions.
  for (double v = -40000.0; v < 40000.0; v += 0.37777) {
    const double scaled = std::round(v * 65536.0);
    const ASFixed expected = scaled >= 2147483647.0 ? INT32_MAX : scaled <= -2147483648.0 ? INT32_MIN : ASFixed(scaled);
    ASSERT_EQ(FloatToASFixed(v), expected) << v;
  }
}

TEST(FixedPoint, MatricesConcatInvertAndTransform) {
  const ASFixedMatrix scale{Int16ToFixed(2), 0, 0, Int16ToFixed(3), 0, 0};
  const ASFixedMatrix move{fixedOne, 0, 0, fixedOne, Int16ToFixed(10), Int16ToFixed(20)};
  ASFixedMatrix m;
  ASFixedMatrixConcat(&m, &move, &scale);  // scale first, then move
  ASFixedPoint p{Int16ToFixed(1), Int16ToFixed(1)};
  ASFixedMatrixTransform(&p, &m, &p);
  EXPECT_EQ(p.h, Int16ToFixed(12));
  EXPECT_EQ(p.v, Int16ToFixed(23));

  ASFixedMatrix inv;
  ASSERT_TRUE(ASFixedMatrixInvert(&inv, &m));
  ASFixedMatrixTransform(&p, &inv, &p);
  EXPECT_NEAR(p.h, Int16ToFixed(1), 16);  // 1/3 is not exact in 16.16
  EXPECT_NEAR(p.v, Int16ToFixed(1), 16);
  const ASFixedMatrix singular{fixedOne, fixedOne, fixedOne, fixedOne, 0, 0};
  EXPECT_FALSE(ASFixedMatrixInvert(&inv, &singular));

  // A quarter turn maps the rectangle onto a normalised one.
  const ASFixedMatrix turn{0, fixedOne, -fixedOne, 0, 0, 0};
  ASFixedRect r{0, Int16ToFixed(20), Int16ToFixed(10), 0};
  ASFixedMatrixTransformRect(&r, &turn, &r);
  EXPECT_EQ(r.left, Int16ToFixed(-20));
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.bottom, 0);
  EXPECT_EQ(r.top, Int16ToFixed(10));
}

TEST(TextAndPaths, PathsFromUtf16AndAtoms) {
  ASPathNameHolder path(u"/tmp/Ünïcode €.pdf");
  EXPECT_EQ(ASPathNameGetUTF8(path.get()), "/tmp/Ünïcode €.pdf");
  EXPECT_EQ(ASAtomFromString("Standard"), ASAtomFromString("Standard"));
  EXPECT_STREQ(ASAtomGetString(ASAtomFromString("DIPathWithASText")), "DIPathWithASText");
  EXPECT_EQ(PDFLTry([] { ASPathNameHolder empty(u""); }), kASErrFileOpen);
  ASText text = ASTextFromUnicode(u"x");
  EXPECT_EQ(PDFLTry([&] { ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Other"), text, nullptr); }),
            kASErrBadParm);
  ASTextDestroy(text);
}

TEST(LibraryInit, NestsAndCanBeMadeToFail) {
  PDFLDataRec data;
  EXPECT_EQ(PDFLInit(&data), 0);
  EXPECT_EQ(PDFLInit(&data), 0);
  PDFLTerm();
  PDFLTerm();
  PDFLSimulateInitFailure(true);
  EXPECT_NE(PDFLInit(&data), 0);
  PDFLSimulateInitFailure(false);
  EXPECT_NE(PDFLInit(nullptr), 0);
}
