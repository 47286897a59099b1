#include "PDEColorSpace.h"
#include "PdeFixtures.h"

#include <gtest/gtest.h>

using namespace pde;

namespace {

PDEGraphicState StateOf(PDEElement e) {
  PDEGraphicState gs;
  EXPECT_TRUE(PDEElementHasGState(e, &gs, sizeof gs));
  return gs;
}

std::string Family(PDEColorSpace space) { return space ? ASAtomGetString(PDEColorSpaceGetName(space)) : "none"; }

}  // namespace

TEST(PDEGraphicState, ColoursSpacesAndPatterns) {
  layer::PageSpec spec;
  spec.content =
      "0.5 g 1 0 0 RG 0 0 1 1 re B\n"
      "/N9 cs 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 scn 0 0 1 1 re f\n"
      "/Pattern cs /P0 scn 0 0 1 1 re f\n"
      "/ICC cs 0.25 0.5 1 scn /ICC CS 1 1 1 SCN 0 0 1 1 re B\n"
      "0 0 1 0 k 0 0 1 1 re f";
  spec.edit = [](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle icc = QPDFObjectHandle::newStream(&q, "not really a profile");
    icc.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
    QPDFObjectHandle spaces = QPDFObjectHandle::parse(
        "<< /N9 [/DeviceN [/a /b /c /d /e /f /g /h /i] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /N 1 >>] >>");
    spaces.replaceKey("/ICC", QPDFObjectHandle::parse("[/ICCBased]"));
    spaces.getKey("/ICC").appendItem(icc);
    page.getKey("/Resources").replaceKey("/ColorSpace", spaces);
    page.getKey("/Resources").replaceKey("/Pattern", QPDFObjectHandle::parse("<< /P0 << /PatternType 2 /Shading << /ShadingType 2 >> >> >>"));
  };
  PageContent page(spec);
  ASSERT_EQ(page.Count(), 5);
  PDEGraphicState gs = StateOf(page.At(0));
  EXPECT_EQ(Family(gs.fillColorSpec.space), "DeviceGray");
  EXPECT_EQ(gs.fillColorSpec.value.color[0], fixedHalf);
  EXPECT_EQ(Family(gs.strokeColorSpec.space), "DeviceRGB");
  EXPECT_EQ(gs.strokeColorSpec.value.color[0], fixedOne);
  EXPECT_TRUE(gs.wasSetFlags & kPDEFillCValueWasSet);

  // More than 7 components: the colour is an object of its own.
  gs = StateOf(page.At(1));
  EXPECT_EQ(Family(gs.fillColorSpec.space), "DeviceN");
  EXPECT_EQ(PDEColorSpaceGetNumComps(gs.fillColorSpec.space), 9);
  ASSERT_NE(gs.fillColorSpec.value.colorObj, nullptr);
  EXPECT_EQ(PDEObjectGetType(gs.fillColorSpec.value.colorObj), kPDEDeviceNColors);
  EXPECT_EQ(PDEDeviceNColorsGetColorValue(gs.fillColorSpec.value.colorObj, 8), FloatToASFixed(0.9));
  EXPECT_EQ(gs.fillColorSpec.value.color[6], FloatToASFixed(0.7));

  gs = StateOf(page.At(2));
  EXPECT_EQ(Family(gs.fillColorSpec.space), "Pattern");
  ASSERT_NE(gs.fillColorSpec.value.colorObj, nullptr);
  EXPECT_EQ(PDEObjectGetType(gs.fillColorSpec.value.colorObj), kPDEPattern);
  EXPECT_EQ(CosIntegerValue(CosDictGetKeyString(PDEPatternGetCosObj(gs.fillColorSpec.value.colorObj), "PatternType")), 2);

  // One space, one object: fill and stroke in the same ICC space share it.
  gs = StateOf(page.At(3));
  EXPECT_EQ(Family(gs.fillColorSpec.space), "ICCBased");
  EXPECT_EQ(PDEColorSpaceGetNumComps(gs.fillColorSpec.space), 3);
  EXPECT_EQ(gs.fillColorSpec.space, gs.strokeColorSpec.space);
  EXPECT_EQ(StateOf(page.At(0)).strokeColorSpec.space, StateOf(page.At(1)).strokeColorSpec.space);  // DeviceRGB
  gs = StateOf(page.At(4));
  EXPECT_EQ(Family(gs.fillColorSpec.space), "DeviceCMYK");
  EXPECT_EQ(gs.fillColorSpec.value.color[2], fixedOne);
}

TEST(PDEGraphicState, ExtGStatesAccumulate) {
  PageContent page({"/G0 gs 0 0 1 1 re f /G1 gs 2 w 0 0 1 1 re f 0 0 1 1 re f",
                     "<< /ExtGState << /G0 << /CA 0.5 /ca 0.25 /OP true /BM [/Multiply /Normal] /LW 3 >>"
                     " /G1 << /op false >> >> >>"});
  ASSERT_EQ(page.Count(), 3);
  PDEGraphicState gs = StateOf(page.At(0));
  ASSERT_NE(gs.extGState, nullptr);
  EXPECT_EQ(PDEExtGStateGetOpacityStroke(gs.extGState), fixedHalf);
  EXPECT_EQ(PDEExtGStateGetOpacityFill(gs.extGState), 0x4000);
  EXPECT_TRUE(PDEExtGStateGetOPFill(gs.extGState));  // op falls back to OP
  EXPECT_STREQ(ASAtomGetString(PDEExtGStateGetBlendMode(gs.extGState)), "Multiply");
  EXPECT_EQ(gs.lineWidth, Int16ToFixed(3));
  gs = StateOf(page.At(1));
  EXPECT_FALSE(PDEExtGStateGetOPFill(gs.extGState));
  EXPECT_TRUE(PDEExtGStateGetOPStroke(gs.extGState));
  EXPECT_EQ(PDEExtGStateGetOpacityFill(gs.extGState), 0x4000);  // still in force
  EXPECT_EQ(gs.lineWidth, Int16ToFixed(2));
  // Elements drawn in one state share its record.
  EXPECT_EQ(StateOf(page.At(1)).extGState, StateOf(page.At(2)).extGState);
}

TEST(PDEColorSpace, IndexedTablesAreChecked) {
  struct Case {
    const char* space;
    bool readable;
  } cases[] = {{"[/Indexed /DeviceRGB 1 <FF000000FF00>]", true},
               {"[/Indexed /DeviceRGB 1 <FF0000>]", false},   // one entry short
               {"[/Indexed /DeviceRGB 300 <FF0000>]", false},  // hival clamped to 255: still short
               {"[/Indexed /DeviceRGB 1 42]", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.space);
    PageContent page({"/I cs 1 sc 0 0 1 1 re f", std::string("<< /ColorSpace << /I ") + c.space + " >> >>"});
    ASSERT_EQ(page.Count(), 1);
    PDEGraphicState gs = StateOf(page.At(0));
    ASSERT_EQ(Family(gs.fillColorSpec.space), "Indexed");
    EXPECT_EQ(PDEColorSpaceGetBaseNumComps(gs.fillColorSpec.space), 3);
    uint8_t table[256 * 3];
    const ASErrorCode error = PDFLTry([&] { PDEColorSpaceGetCTable(gs.fillColorSpec.space, table); });
    EXPECT_EQ(error, c.readable ? kASErrNone : kPDErrBadFile);
    if (c.readable) {
      EXPECT_EQ(table[4], 0xFF);
    }
  }
  PDEColorSpace rgb = PDEColorSpaceCreateFromName(ASAtomFromString("DeviceRGB"));
  EXPECT_EQ(PDEColorSpaceGetNumComps(rgb), 3);
  EXPECT_EQ(PDFLTry([&] { PDEColorSpaceGetHiVal(rgb); }), kASErrBadParm);
  PDERelease(rgb);
  EXPECT_EQ(PDFLTry([&] { PDEColorSpaceCreateFromName(ASAtomFromString("Nonsense")); }), kPDErrBadFile);
}
