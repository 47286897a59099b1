// Colours of every colour-space family against what poppler's pdftoppm paints for the same filled
// rectangle: one page of rectangles, rendered once, each compared at its centre.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ColorFixtures.h"
#include "PDEContent.h"
#include "PDFColorTransformCollection.h"
#include "PDFGraphicState.h"

namespace {

struct Swatch {
  const char* name;
  std::string space;   // PDF syntax, may refer to streams as {name}
  const char* values;  // operands of scn
  // poppler draws Lab by formula without adapting the white point, as our evaluator does when the
  // document has no colour engine; with one, Lab goes through the engine (compared with Little CMS
  // below).
  bool byFormula = false;
};

struct Image {
  int width = 0;
  int height = 0;
  std::string pixels;  // RGB
};

Image ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Image image;
  in >> magic >> image.width >> image.height >> maxValue;
  in.get();
  image.pixels.assign(std::istreambuf_iterator<char>(in), {});
  return image;
}

TEST(ColorOracle, SwatchesMatchPoppler) {
  const std::string rgbRange = "/Range [0 1 0 1 0 1]";
  const std::vector<Swatch> swatches = {
      {"gray", "/DeviceGray", "0.3"},
      {"rgb", "/DeviceRGB", "0.2 0.6 0.9"},
      {"cmyk white", "/DeviceCMYK", "0 0 0 0"},
      {"indexed", "[/Indexed /DeviceRGB 2 <FF0000 20A0E0 102030>]", "1"},
      {"lab", "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>]", "50 20 -30", true},
      {"lab light", "[/Lab << /WhitePoint [0.9505 1 1.089] >>]", "85 -10 40", true},
      {"separation type 2",
       "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.1 0.5 0.3] /N 1 >>]", "0.6"},
      {"separation type 3",
       "[/Separation /Spot /DeviceRGB << /FunctionType 3 /Domain [0 1] /Bounds [0.4] /Encode [0 1 0 1] /Functions ["
       "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1 >> "
       "<< /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 2 >>] >>]",
       "0.7"},
      {"devicen type 2",
       "[/DeviceN [/A /B] /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [0.9] /C1 [0.2] /N 1.5 >>]", "0.5 0.9"},
      {"icc rgb", "[/ICCBased {srgb}]", "0.2 0.6 0.9"},
      {"icc gray", "[/ICCBased {gray}]", "0.4"},
      {"separation type 0", "[/Separation /Spot /DeviceRGB {sampled}]", "0.25"},
      {"devicen type 4", "[/DeviceN [/A /B] /DeviceRGB {calculator}]", "0.3 0.8"},
      {"calrgb", "[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] /Matrix [0.4124 0.2126 0.0193 0.3576 "
                 "0.7152 0.1192 0.1805 0.0722 0.9505] >>]", "0.2 0.6 0.9"},
  };
  const std::map<std::string, colour::StreamSpec> streams = {
      {"srgb", {"<< /N 3 >>", colour::IccProfile("rgb")}},
      {"gray", {"<< /N 1 >>", colour::IccProfile("gray")}},
      // Two samples per output: tint 0 gives white, tint 1 a dark teal; in between linear.
      {"sampled", {"<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8 >>",
                   std::string("\xff\xff\xff\x10\x60\x50", 6)}},
      {"calculator", {"<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>",
                      "{ 2 copy mul 3 1 roll add 2 div 1 exch sub exch 0.5 }"}},
  };
  std::ostringstream content;
  std::map<std::string, std::string> spaces;
  const int rowHeight = 20;
  const int pageHeight = rowHeight * static_cast<int>(swatches.size());
  for (size_t i = 0; i < swatches.size(); ++i) {
    const std::string name = "CS" + std::to_string(i);
    spaces[name] = swatches[i].space;
    content << "/" << name << " cs " << swatches[i].values << " scn 0 " << pageHeight - rowHeight * (i + 1)
            << " 200 " << rowHeight << " re f\n";
  }
  colour::Document doc(spaces, streams, content.str());
  // The fixture's page is 612 x 792 points; rows run down from its top.
  const std::string pdf = doc.folder() / "colour.pdf";
  const std::string prefix = doc.folder() / "render";
  const std::string command = "pdftoppm -r 36 -aa no -aaVector no -singlefile '" + pdf + "' '" + prefix + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Image image = ReadPpm(prefix + ".ppm");
  ASSERT_GT(image.width, 0);

  PDFColorTransformCollection transforms;
  PDEContent elements = PDPageAcquirePDEContent(doc.page(), 0);
  ASSERT_EQ(PDEContentGetNumElems(elements), static_cast<int32_t>(swatches.size()));
  for (size_t i = 0; i < swatches.size(); ++i) {
    SCOPED_TRACE(swatches[i].name);
    PDEGraphicState pde;
    ASSERT_TRUE(PDEElementHasGState(PDEContentGetElem(elements, static_cast<int32_t>(i)), &pde, sizeof pde));
    PDFGraphicState gs;
    gs.SetFromPDE(&pde, swatches[i].byFormula ? nullptr : &transforms);
    ASSERT_NE(gs.GetFillRGB(), -1);
    // Centre of row i, counted from the page's top (792 points) at 0.5 pixel per point.
    const int y = static_cast<int>((792 - pageHeight + rowHeight * i + rowHeight / 2) * 0.5);
    const size_t at = (static_cast<size_t>(y) * image.width + 50) * 3;
    for (int channel = 0; channel < 3; ++channel) {
      const int expected = static_cast<unsigned char>(image.pixels[at + channel]);
      const int ours = gs.GetFillRGB() >> (8 * channel) & 0xFF;
      EXPECT_NEAR(ours, expected, 3) << "channel " << channel;
    }
  }
  PDPageReleasePDEContent(doc.page(), 0);
}

}  // namespace
