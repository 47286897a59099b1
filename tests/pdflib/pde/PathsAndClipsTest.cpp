#include "PdeFixtures.h"

#include <gtest/gtest.h>

using namespace pde;

namespace {
int32_t F(double v) { return FloatToASFixed(v); }
}  // namespace

TEST(PDEPath, OperationsBecomeWordsAndPaintOperatorsCodes) {
  PageContent page({"10 20 m 30 40 l 1 2 3 4 5 6 c 7 8 9 10 v 11 12 13 14 y h S\n"
                     "0 0 10 10 re f 0 0 10 10 re f* 0 0 5 5 re B 0 0 5 5 re b* 0 0 5 5 re n 1 1 m 2 2 l s"});
  ASSERT_EQ(page.Count(), 6);  // "n" draws nothing: no element
  const std::vector<int32_t> first = {kPDEMoveTo, F(10), F(20), kPDELineTo, F(30), F(40), kPDECurveTo, F(1), F(2),
                                      F(3),       F(4),  F(5),  F(6),       kPDECurveToV, F(7), F(8), F(9), F(10),
                                      kPDECurveToY, F(11), F(12), F(13), F(14), kPDEClosePath};
  EXPECT_EQ(PathWords(page.At(0)), first);
  const int32_t ops[] = {kPDEStroke, kPDEFill, kPDEEOFill, kPDEStroke | kPDEFill, kPDEStroke | kPDEEOFill, kPDEStroke};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(PDEPathGetPaintOp(page.At(i)), ops[i]) << i;
  EXPECT_EQ(PathWords(page.At(1)), (std::vector<int32_t>{kPDERect, 0, 0, F(10), F(10)}));
  // b* and s close the path before painting.
  EXPECT_EQ(PathWords(page.At(4)).back(), kPDEClosePath);
  EXPECT_EQ(PathWords(page.At(5)).back(), kPDEClosePath);
  // Elements are in the content's space, the CTM in their matrix.
  EXPECT_TRUE(ElementMatrix(page.At(0)) == ASFixedMatrix());
  ASSERT_EQ(PDEPathGetData(page.At(1), nullptr, 0), 20u);
  int32_t cut[2] = {7, 7};
  EXPECT_EQ(PDEPathGetData(page.At(1), cut, 4), 20u);  // the size, whatever the buffer took
  EXPECT_EQ(cut[0], kPDERect);
  EXPECT_EQ(cut[1], 7);
}

TEST(PDEClip, ClipsAreSharedUntilTheyChangeAndRestoredWithTheState) {
  PageContent page({"q 0 0 100 100 re W n 1 0 0 1 5 5 cm 0 0 10 10 re f 0 0 20 20 re f\n"
                     "0 0 50 50 re W* n 0 0 1 1 re f Q 0 0 2 2 re f\n"
                     "q /Span BMC 0 0 9 9 re W n EMC 0 0 3 3 re f Q"});
  ASSERT_EQ(page.Count(), 6);  // the marked sequence is a container, empty as it draws nothing
  const PDEClip a = PDEElementGetClip(page.At(0)), b = PDEElementGetClip(page.At(1));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  ASSERT_EQ(PDEClipGetNumElems(a), 1);
  const PDEElement rect = PDEClipGetElem(a, 0);
  EXPECT_EQ(PDEObjectGetType(rect), kPDEPath);
  EXPECT_EQ(PDEPathGetPaintOp(rect), kPDEFill);
  EXPECT_TRUE(ElementMatrix(rect) == ASFixedMatrix());

  const PDEClip nested = PDEElementGetClip(page.At(2));
  ASSERT_NE(nested, a);
  ASSERT_EQ(PDEClipGetNumElems(nested), 2);
  EXPECT_EQ(PDEPathGetPaintOp(PDEClipGetElem(nested, 1)), kPDEEOFill);
  EXPECT_TRUE(ElementMatrix(PDEClipGetElem(nested, 1)) == Matrix(1, 0, 0, 1, 5, 5));
  EXPECT_EQ(PDEElementGetClip(page.At(3)), nullptr);  // Q restored no clip

  // A clip set inside marked content is a container holding the path, with the clip's matrix.
  EXPECT_EQ(PDEContentGetNumElems(PDEContainerGetContent(page.At(4))), 0);
  const PDEClip marked = PDEElementGetClip(page.At(5));
  ASSERT_EQ(PDEClipGetNumElems(marked), 1);
  const PDEElement container = PDEClipGetElem(marked, 0);
  ASSERT_EQ(PDEObjectGetType(container), kPDEContainer);
  EXPECT_STREQ(ASAtomGetString(PDEContainerGetMCTag(container)), "Span");
  EXPECT_EQ(PDEContentGetNumElems(PDEContainerGetContent(container)), 1);
}

TEST(PDEClip, TextClipAppliesAfterTheTextObject) {
  PageContent page({"BT 7 Tr /F1 10 Tf 10 10 Td (AB) Tj ET 0 0 4 4 re f",
                     std::string("<< /Font << /F1 ") + kWidthFont + " >> >>"});
  ASSERT_EQ(page.Count(), 2);
  EXPECT_EQ(PDEElementGetClip(page.At(0)), nullptr);  // the text is drawn before its clip applies
  const PDEClip clip = PDEElementGetClip(page.At(1));
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(PDEClipGetNumElems(clip), 1);
  const PDEElement text = PDEClipGetElem(clip, 0);
  ASSERT_EQ(PDEObjectGetType(text), kPDEText);
  EXPECT_EQ(PDETextGetNumChars(text), 2);
}

TEST(PDEContent, DamagedContentKeepsWhatCanBeReadAndWarns) {
  const char* damaged =
      "0 0 5 5 re f\n"
      "/Foo xyz 1 2 m 3 l 4 5 l S\n"          // an unknown operator, a line with one number
      "] >> ) 0 0 1 1 re f\n"                  // stray closing delimiters
      "Q Q Q q 1 0 0 1 cm 0 0 1 1 re f\n"      // Q without q, cm with too few numbers
      "[1 [2 [3 [4 [5 [6 [7 [8 [9 [10 [11 [12 [13 [14 [15 [16 [17 [18 [19 [20] 0 d\n"
      "0 0 2 2 re f EMC ET";
  PageContent page{layer::PageSpec(damaged)};
  EXPECT_EQ(page.Count(), 5);
  const std::vector<int32_t> line = PathWords(page.At(1));
  EXPECT_EQ(line, (std::vector<int32_t>{kPDEMoveTo, F(1), F(2), kPDELineTo, F(4), F(5)}));
  EXPECT_FALSE(page.Warnings().empty());
}

TEST(PDEContent, SizesFromTheStreamAreBounded) {
  // 200000 operands before one operator, 2000 nested q, a dash of 20 entries.
  std::string many;
  for (int i = 0; i < 200000; ++i) many += "1 ";
  std::string deep;
  for (int i = 0; i < 2000; ++i) deep += "q ";
  for (int i = 0; i < 2000; ++i) deep += "Q ";
  PageContent page(layer::PageSpec(many + "0 0 5 5 re f " + deep + "[1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20] 0 d 0 0 1 1 re S"));
  ASSERT_EQ(page.Count(), 2);
  PDEGraphicState gs;
  ASSERT_TRUE(PDEElementHasGState(page.At(1), &gs, sizeof gs));
  EXPECT_EQ(gs.dash.dashLen, kPDEMaxDashes);
  EXPECT_EQ(gs.dash.dashes[10], Int16ToFixed(11));
  bool cut = false;
  for (const std::string& w : page.Warnings()) cut |= w.find("dash") != std::string::npos;
  EXPECT_TRUE(cut);
}
