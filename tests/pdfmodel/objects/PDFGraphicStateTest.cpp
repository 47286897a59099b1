#include "PDFGraphicState.h"

#include <gtest/gtest.h>

#include <vector>

#include "ASText.h"
#include "ColorFixtures.h"
#include "PDEContent.h"

namespace {

int DashStyle(std::vector<double> dashes, double width, int cap = 0, int* count = nullptr) {
  PDFGraphicState gs;
  std::vector<ASFixed> fixed;
  for (double d : dashes) fixed.push_back(DoubleToFixed(d));
  gs.SetDash(0, static_cast<int>(fixed.size()), fixed.data());
  gs.SetLineWidth(DoubleToFixed(width));
  gs.SetLineCap(cap);
  const int style = gs.GetDashStyle();
  if (count != nullptr) *count = gs.GetDashCount();
  return style;
}

TEST(PDFGraphicState, DashPatternsClassifyIntoLineStyles) {
  struct Case {
    std::vector<double> dashes;
    double width;
    int cap;
    int style;
  };
  const Case cases[] = {
      {{}, 1, 0, 0},
      {{3, 1}, 1, 0, 1},
      {{3, 1}, 1, 1, 1},  // round caps: [4 0]
      {{1, 1}, 1, 0, 2},
      {{1, 3}, 1, 0, 5},
      {{4, 3}, 1, 0, 6},
      {{8, 3}, 1, 0, 7},
      {{2}, 1, 0, 6},  // odd: [2 2], ratio 1
      {{0.5, 2}, 1, 0, 5},
      {{5, 1}, 1, 0, 1},
      {{10, 0}, 1, 0, 7},
      {{2, 0}, 1, 0, 2},
      {{3, 1, 1, 1}, 1, 0, 3},
      {{4, 3, 1, 3}, 1, 0, 8},
      {{8, 3, 1, 3}, 1, 0, 9},
      {{4, 3, 1, 3}, 2, 0, 6},  // [2 1.5 0.5 1.5]
      {{3, 1, 3, 2}, 1, 0, 6},
      {{3, 1, 1, 1, 1, 1}, 1, 0, 4},
      {{8, 3, 1, 3, 1, 3}, 1, 0, 10},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 1, 0, 6},
      {{3, 1}, 0, 0, 1},  // hairline: raw 16.16 values, through the ratio rule
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DashStyle(c.dashes, c.width, c.cap), c.style) << ::testing::PrintToString(c.dashes) << " width " << c.width;
  }
}

TEST(PDFGraphicState, RepeatedPairShortensTheStoredPattern) {
  int count = 0;
  EXPECT_EQ(DashStyle({3, 1, 3, 1}, 1, 0, &count), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DashStyle({3, 1, 3, 2}, 1, 0, &count), 6);
  EXPECT_EQ(count, 4);
}

TEST(PDFGraphicState, LongDashArraysAreClamped) {
  std::vector<ASFixed> many(40, 2 * fixedOne);
  PDFGraphicState gs;
  gs.SetDash(fixedOne, static_cast<int>(many.size()), many.data());
  EXPECT_EQ(gs.GetDashCount(), PDFGraphicState::kMaxDashes);
  EXPECT_EQ(gs.GetDashStyle(), 6);  // eleven equal entries, odd: [2 2 ...] repeated
  gs.SetDash(0, -3, many.data());
  EXPECT_EQ(gs.GetDashCount(), 0);
  EXPECT_EQ(gs.GetDashStyle(), 0);
}

TEST(PDFGraphicState, BlendModeNamesAreExact) {
  EXPECT_EQ(PDFGraphicState::BlendModeFromName("Multiply"), 2);
  EXPECT_EQ(PDFGraphicState::BlendModeFromName("Darken"), 5);
  EXPECT_EQ(PDFGraphicState::BlendModeFromName("Color"), 16);
  EXPECT_EQ(PDFGraphicState::BlendModeFromName("Luminosity"), 13);
  EXPECT_EQ(PDFGraphicState::BlendModeFromName("multiply"), 0);
  EXPECT_EQ(PDFGraphicState::BlendModeFromName("Bogus"), 0);
  EXPECT_EQ(PDFGraphicState::BlendModeFromName(nullptr), 0);
}

TEST(PDFGraphicState, ResetGivesTheDefaultsAndEqualityCoversEveryField) {
  PDFGraphicState gs;
  EXPECT_TRUE(gs.IsUnset());
  EXPECT_EQ(gs.GetFillRGB(), -1);
  EXPECT_EQ(gs.GetStrokeRGB(), -1);
  EXPECT_EQ(gs.GetLineWidth(), fixedOne);
  EXPECT_EQ(gs.GetMiterLimit(), 10 * fixedOne);
  EXPECT_EQ(gs.GetFillOpacity(), fixedOne);
  PDFGraphicState other;
  EXPECT_EQ(gs, other);
  other.MarkSet();
  EXPECT_NE(gs, other);
  other = gs;
  other.FillColorRecord().values[6] = 1;
  EXPECT_NE(gs, other);
  other.Reset();
  EXPECT_EQ(gs, other);
}

TEST(PDFGraphicState, FilledFromAContentElement) {
  colour::Document doc(colour::Spaces{{"Sep", "[/Separation /Spot /DeviceRGB << /FunctionType 2 /C0 [1 1 1] /C1 [0 0 1] /N 1 >>]"}},
                       {}, "q 0.5 g 1 0 0 RG [3 1] 0 d 2 w 1 J 7 M /GS0 gs 0 0 100 100 re B Q "
                           "q /Sep cs 1 scn 0 0 50 50 re f Q",
                       "<< /GS0 << /ca 0.5 /CA 0.25 /BM /Multiply /op true >> >>");
  PDEContent content = PDPageAcquirePDEContent(doc.page(), 0);
  ASSERT_EQ(PDEContentGetNumElems(content), 2);
  PDEGraphicState pde;
  ASSERT_TRUE(PDEElementHasGState(PDEContentGetElem(content, 0), &pde, sizeof pde));
  PDFGraphicState gs;
  gs.SetFromPDE(&pde, nullptr);
  EXPECT_FALSE(gs.IsUnset());
  EXPECT_EQ(gs.GetFillRGB(), 0x7F7F7F);
  EXPECT_EQ(gs.GetFillFamily(), 1);
  EXPECT_EQ(gs.GetStrokeRGB(), 0x0000FF);
  EXPECT_EQ(gs.GetStrokeFamily(), 2);
  EXPECT_EQ(gs.GetLineWidth(), 2 * fixedOne);
  EXPECT_EQ(gs.GetLineCap(), 1);
  EXPECT_EQ(gs.GetMiterLimit(), 7 * fixedOne);
  EXPECT_EQ(gs.GetDashCount(), 2);
  EXPECT_EQ(gs.GetBlendMode(), 2);
  EXPECT_EQ(gs.GetFillOpacity(), fixedHalf);
  EXPECT_EQ(gs.GetStrokeOpacity(), 0x4000);
  EXPECT_EQ(gs.GetFillOverprint(), 1);
  ASSERT_TRUE(PDEElementHasGState(PDEContentGetElem(content, 1), &pde, sizeof pde));
  PDFGraphicState spot;
  spot.SetFromPDE(&pde, nullptr);
  EXPECT_EQ(spot.GetFillRGB(), 0xFF0000);
  EXPECT_EQ(spot.GetFillFamily(), 10);
  EXPECT_EQ(spot.GetBlendMode(), 0);
  EXPECT_NE(gs, spot);
  PDPageReleasePDEContent(doc.page(), 0);
}

}  // namespace

// The older enumeration's state: device colours converted, any other space leaving the RGB value
// the state had, the line and dash values copied, no transparency.
TEST(PDFGraphicState, FilledFromTheOlderEnumerationsState) {
  struct Case {
    const char* space;
    std::vector<double> values;
    int32_t rgb;
    int32_t family;
  };
  const Case cases[] = {
      {"DeviceGray", {0.5}, 0x7F7F7F, 1},
      {"DeviceRGB", {1, 0, 0}, 0x0000FF, 2},
      {"DeviceCMYK", {0, 0, 0, 1}, 0x000000, 3},
      {"Pattern", {1}, 0x123456, 0},  // not resolved: the earlier value stays
      {"", {}, 0x123456, 0},
  };
  for (const Case& c : cases) {
    PDGraphicState pgs;
    pgs.fillColor.space = ASAtomFromString(c.space);
    for (size_t i = 0; i < c.values.size(); ++i) pgs.fillColor.value[i] = DoubleToFixed(c.values[i]);
    pgs.strokeColor = pgs.fillColor;
    pgs.lineWidth = 3 * fixedOne;
    pgs.lineCap = 2;
    pgs.lineJoin = 1;
    pgs.miterLimit = 4 * fixedOne;
    pgs.flatness = fixedHalf;
    pgs.dashCount = 2;
    pgs.dashes[0] = 9 * fixedOne;
    pgs.dashes[1] = 3 * fixedOne;
    PDFGraphicState gs;
    gs.SetFillColor(0x123456, 5);
    gs.SetStrokeColor(0x123456, 5);
    gs.SetBlendMode(2);
    gs.SetFillOpacity(fixedHalf);
    gs.SetFromPDGraphicState(&pgs, nullptr);
    EXPECT_FALSE(gs.IsUnset()) << c.space;
    EXPECT_EQ(gs.GetFillRGB(), c.rgb) << c.space;
    EXPECT_EQ(gs.GetFillFamily(), c.family) << c.space;
    EXPECT_EQ(gs.GetStrokeRGB(), c.rgb) << c.space;
    EXPECT_EQ(gs.GetStrokeFamily(), c.family) << c.space;
    EXPECT_EQ(gs.GetLineWidth(), 3 * fixedOne);
    EXPECT_EQ(gs.GetLineCap(), 2);
    EXPECT_EQ(gs.GetLineJoin(), 1);
    EXPECT_EQ(gs.GetMiterLimit(), 4 * fixedOne);
    EXPECT_EQ(gs.GetFlatness(), fixedHalf);
    EXPECT_EQ(gs.GetDashCount(), 2);
    EXPECT_EQ(gs.GetDashes()[0], 9 * fixedOne);
    EXPECT_EQ(gs.GetBlendMode(), 0);
    EXPECT_EQ(gs.GetFillOpacity(), fixedOne);
  }
  // More dash entries than the older state holds are not read.
  PDGraphicState pgs;
  pgs.dashCount = 40;
  PDFGraphicState gs;
  gs.SetFromPDGraphicState(&pgs, nullptr);
  EXPECT_EQ(gs.GetDashCount(), kPDMaxDashes);
}
