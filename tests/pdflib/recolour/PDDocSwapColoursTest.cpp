// Colours swapped in documents of other programs and in content written here: what readers then see
// (pdfminer's character colours, poppler's pixels) and where the glyphs drawn in a swapped colour
// were said to be, beside pdfminer's boxes of the same characters.
#include "PDDocSwapColours.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "../support/LayerFixtures.h"
#include "../../support/ShellCommand.h"

namespace {

using testsupport::Quote;


constexpr uint32_t kMarker = 0xAB1153;   // 171,17,83
constexpr uint32_t kMarker2 = 0x12AB34;  // 18,171,52
constexpr uint32_t kNavy = 0x000080;
constexpr uint32_t kGreen = 0x008000;

struct OracleChar {
  int page = 0;
  std::string text, fill, stroke;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::vector<OracleChar> CharsOf(const std::string& pdf) {
  std::string out;
  EXPECT_EQ(testsupport::Run("/usr/bin/python3 " + Quote(std::string(ORACLE_DIR) + "/char_boxes.py") + " " + Quote(pdf), &out), 0) << out;
  std::vector<OracleChar> chars;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    OracleChar c;
    std::string page, box;
    std::getline(fields, page, '|');
    std::getline(fields, c.text, '|');
    std::getline(fields, c.fill, '|');
    std::getline(fields, c.stroke, '|');
    std::getline(fields, box);
    c.page = std::stoi(page);
    std::sscanf(box.c_str(), "%lf,%lf,%lf,%lf", &c.x0, &c.y0, &c.x1, &c.y1);
    chars.push_back(c);
  }
  return chars;
}

// The characters of a page in a fill colour ("r,g,b"), in order.
std::string Coloured(const std::vector<OracleChar>& chars, int page, const std::string& fill) {
  std::string text;
  for (const OracleChar& c : chars)
    if (c.page == page && c.fill == fill) text += c.text;
  return text;
}

// Swaps the colours of the file and saves the result beside it; the glyphs drawn in them.
std::vector<PDSwappedGlyph> SwapInFile(const std::string& in, const std::string& out, const std::vector<PDColourSwap>& swaps) {
  layer::DocHolder doc(layer::OpenDoc(in));
  std::vector<PDSwappedGlyph> glyphs = PDDocSwapColours(doc.get(), swaps);
  std::ofstream(out, std::ios::binary) << PDDocSaveToMemory(doc.get());
  return glyphs;
}

double X(ASFixed v) { return FixedToDouble(v); }

// Each character pdfminer puts in the colour on the page has a glyph said to be there, of the
// same horizontal extent and at the same height; none is said to be anywhere else.
void ExpectGlyphsWhereTheCharactersAre(const std::vector<PDSwappedGlyph>& glyphs, const std::vector<OracleChar>& chars,
                                       int page, uint32_t colour, const std::string& fill) {
  std::vector<const PDSwappedGlyph*> drawn;
  for (const PDSwappedGlyph& g : glyphs)
    if (g.page == page && g.colour == colour) drawn.push_back(&g);
  int matched = 0;
  double left = 1e9, right = -1e9;
  for (const OracleChar& c : chars) {
    if (c.page != page || c.fill != fill) continue;
    left = std::min(left, c.x0);
    right = std::max(right, c.x1);
    bool found = false;
    for (const PDSwappedGlyph* g : drawn) {
      const double gx0 = X(g->cell.bl.h), gx1 = X(g->cell.br.h), gy0 = X(g->cell.bl.v), gy1 = X(g->cell.tl.v);
      const double overlap = std::min(gy1, c.y1) - std::max(gy0, c.y0);
      found |= std::abs(gx0 - c.x0) < 0.5 && std::abs(gx1 - c.x1) < 0.5 && overlap > 0.7 * (c.y1 - c.y0);
    }
    EXPECT_TRUE(found) << "no glyph at " << c.text << " (" << c.x0 << ", " << c.y0 << ") on page " << page;
    ++matched;
  }
  EXPECT_GT(matched, 0);
  for (const PDSwappedGlyph* g : drawn) {
    EXPECT_GE(X(g->cell.bl.h), left - 0.5);
    EXPECT_LE(X(g->cell.br.h), right + 0.5);
  }
}

class SwapColours : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(testsupport::Run("/usr/bin/python3 " + Quote(std::string(ORACLE_DIR) + "/make_fixtures.py") + " " + Quote(Dir().path())), 0);
  }
  static fixtures::TempFolder& Dir() {
    static fixtures::TempFolder dir;
    return dir;
  }
};

}  // namespace

TEST_F(SwapColours, MarkerTextOfOtherProducersTakesItsColourAndIsFoundOnEveryPageThatDrawsIt) {
  const std::string in = Dir() / "producers.pdf", out = Dir() / "producers-swapped.pdf";
  const std::vector<OracleChar> before = CharsOf(in);
  const std::vector<PDSwappedGlyph> glyphs = SwapInFile(in, out, {{kMarker, kNavy}, {kMarker2, kGreen}});
  const std::vector<OracleChar> after = CharsOf(out);

  EXPECT_EQ(Coloured(after, 0, "0,0,128"), "theharboursite");
  EXPECT_EQ(Coloured(after, 0, "0,0,0"), "Visittoday");
  EXPECT_EQ(Coloured(after, 0, "172,17,83"), "Nearby");  // one step off a marker: not a marker
  // One form drawn on two pages: changed once, its glyphs found on both.
  EXPECT_EQ(Coloured(after, 1, "0,128,0"), "Chapter");
  EXPECT_EQ(Coloured(after, 2, "0,128,0"), "Chapter");
  for (const OracleChar& c : after) EXPECT_TRUE(c.fill != "171,17,83" && c.fill != "18,171,52") << c.text;

  ExpectGlyphsWhereTheCharactersAre(glyphs, before, 0, kMarker, "171,17,83");
  ExpectGlyphsWhereTheCharactersAre(glyphs, before, 1, kMarker2, "18,171,52");
  ExpectGlyphsWhereTheCharactersAre(glyphs, before, 2, kMarker2, "18,171,52");

  // The square filled in the marker is navy as poppler paints it.
  std::string pixel;
  ASSERT_EQ(testsupport::Run("pdftoppm -r 72 -f 1 -l 1 -x 122 -y 242 -W 1 -H 1 " + Quote(out), &pixel), 0);
  ASSERT_GE(pixel.size(), 3u);
  EXPECT_EQ(pixel.substr(pixel.size() - 3), std::string("\x00\x00\x80", 3));
}

TEST_F(SwapColours, ColoursOfACalibratedSpaceAreSwappedInThatSpace) {
  const std::string in = Dir() / "calibrated.pdf", out = Dir() / "calibrated-swapped.pdf";
  const std::vector<OracleChar> before = CharsOf(in);
  const std::vector<PDSwappedGlyph> glyphs = SwapInFile(in, out, {{kMarker, kNavy}});
  const std::vector<OracleChar> after = CharsOf(out);
  EXPECT_EQ(Coloured(after, 0, "0,0,128"), "Calibratedwords");
  EXPECT_EQ(Coloured(after, 0, "17,171,83"), "Devicewords");
  ExpectGlyphsWhereTheCharactersAre(glyphs, before, 0, kMarker, "171,17,83");
}

TEST_F(SwapColours, ContentThatSetsColoursEveryWay) {
  const std::string font = "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  const std::string spaces = "/ColorSpace << /Cal [/CalRGB << /WhitePoint [0.9505 1 1.089] >>]"
                             " /Lab [/Lab << /WhitePoint [0.9505 1 1.089] >>] >>";
  const std::string resources = "<< /Font << " + font + " >> " + spaces + " >>";
  const std::string marker = "0.6706 0.0667 0.3255";
  struct Case {
    const char* name;
    std::string content;
    size_t glyphs;      // said to be drawn in the marker
    const char* fill;   // of the text as pdfminer reads it afterwards
    const char* stroke;
  } cases[] = {
      {"device rgb", "BT /F1 12 Tf " + marker + " rg 72 700 Td (Aa) Tj ET", 2, "0,0,128", "0,0,0"},
      {"calibrated rgb", "BT /F1 12 Tf /Cal cs " + marker + " sc 72 700 Td (Bb) Tj ET", 2, "0,0,128", "0,0,0"},
      {"lab is no rgb", "BT /F1 12 Tf /Lab cs " + marker + " sc 72 700 Td (Cc) Tj ET", 0, "171,17,83", "0,0,0"},
      {"stroked text", "BT /F1 12 Tf 1 Tr 0 g " + marker + " RG 72 700 Td (Dd) Tj ET", 2, "0,0,0", "0,0,128"},
      {"invisible text", "BT /F1 12 Tf 3 Tr " + marker + " rg 72 700 Td (Ee) Tj ET", 0, "0,0,128", "0,0,0"},
      {"too few numbers", "0.6706 0.0667 rg BT /F1 12 Tf 72 700 Td (Ff) Tj ET", 0, "0,0,0", "0,0,0"},
      {"a step off", "BT /F1 12 Tf 0.6745 0.0667 0.3255 rg 72 700 Td (Gg) Tj ET", 0, "172,17,83", "0,0,0"},
  };
  std::vector<layer::PageSpec> pages;
  for (const Case& c : cases) pages.emplace_back(c.content, resources);
  const std::string in = Dir() / "ways.pdf", out = Dir() / "ways-swapped.pdf";
  layer::WritePages(in, pages);
  const std::vector<PDSwappedGlyph> glyphs = SwapInFile(in, out, {{kMarker, kNavy}});
  const std::vector<OracleChar> after = CharsOf(out);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    size_t count = 0;
    for (const PDSwappedGlyph& g : glyphs) count += g.page == int(i) && g.colour == kMarker;
    EXPECT_EQ(count, cases[i].glyphs);
    int seen = 0;
    for (const OracleChar& c : after) {
      if (c.page != int(i)) continue;
      ++seen;
      EXPECT_EQ(c.fill, cases[i].fill) << c.text;
      EXPECT_EQ(c.stroke, cases[i].stroke) << c.text;
    }
    EXPECT_EQ(seen, 2);
  }
}

TEST_F(SwapColours, AFormThatDrawsItselfIsReadOnce) {
  const std::string in = Dir() / "loop.pdf";
  layer::PageSpec page("/Fm Do");
  page.edit = [](QPDF& q, QPDFObjectHandle& pageObject) {
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&q, "BT /F1 12 Tf 0.6706 0.0667 0.3255 rg 72 700 Td (Aa) Tj ET /Fm Do");
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 612 792]"));
    QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    resources.getKey("/XObject").replaceKey("/Fm", form);
    form.getDict().replaceKey("/Resources", resources);
    pageObject.replaceKey("/Resources", resources);
  };
  layer::WritePages(in, {page});
  const std::vector<PDSwappedGlyph> glyphs = SwapInFile(in, Dir() / "loop-swapped.pdf", {{kMarker, kNavy}});
  EXPECT_EQ(glyphs.size(), 2u);
  std::string out;
  EXPECT_EQ(testsupport::Run("qpdf --check " + Quote(Dir() / "loop-swapped.pdf"), &out), 0) << out;
}

namespace {

// A page that draws form 0 of depth forms, where form k draws form k + 1 twice (moved up by rise,
// and right by run) and the last form draws leaf: 2^(depth - 1) times.
layer::PageSpec NestedForms(int depth, const std::string& leaf, double rise, double run) {
  layer::PageSpec page("q 1 0 0 1 72 500 cm /X Do Q");
  page.edit = [=](QPDF& q, QPDFObjectHandle& pageObject) {
    const std::string font = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    QPDFObjectHandle next;
    for (int k = depth - 1; k >= 0; --k) {
      const std::string twice = "q 1 0 0 1 0 " + std::to_string(rise) + " cm /X Do Q q 1 0 0 1 " + std::to_string(run) +
                                " 0 cm /X Do Q";
      QPDFObjectHandle form = QPDFObjectHandle::newStream(&q, k == depth - 1 ? leaf : twice);
      form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
      form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 612 792]"));
      QPDFObjectHandle resources = QPDFObjectHandle::parse(font);
      if (k < depth - 1) resources.replaceKey("/XObject", QPDFObjectHandle::parse("<< >>"));
      if (k < depth - 1) resources.getKey("/XObject").replaceKey("/X", next);
      form.getDict().replaceKey("/Resources", resources);
      next = q.makeIndirectObject(form);
    }
    QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /XObject << >> >>");
    resources.getKey("/XObject").replaceKey("/X", next);
    pageObject.replaceKey("/Resources", resources);
  };
  return page;
}

}  // namespace

TEST_F(SwapColours, FormsDrawnInsideFormsAreReadOnceAndTheirGlyphsFoundAtEveryDrawing) {
  // Eight drawings of the leaf, in a grid, below the marker and then below black.
  const std::string marker = "0.6706 0.0667 0.3255 rg ";
  auto swap = [&](const std::string& name, const std::string& leaf) {
    layer::PageSpec page = NestedForms(4, leaf, 40, 100);
    page.content = marker + "q 1 0 0 1 72 500 cm /X Do Q 0 g q 1 0 0 1 72 100 cm /X Do Q";
    layer::WritePages(Dir() / (name + ".pdf"), {page});
    return SwapInFile(Dir() / (name + ".pdf"), Dir() / (name + "-swapped.pdf"), {{kMarker, kNavy}});
  };
  // The leaf's text in the marker: at all sixteen drawings, where pdfminer finds the characters.
  const std::vector<PDSwappedGlyph> everywhere = swap("nested-marker", "BT /F1 10 Tf " + marker + "0 0 Td (Ab) Tj ET");
  EXPECT_EQ(everywhere.size(), 32u);
  ExpectGlyphsWhereTheCharactersAre(everywhere, CharsOf(Dir() / "nested-marker.pdf"), 0, kMarker, "171,17,83");
  EXPECT_EQ(Coloured(CharsOf(Dir() / "nested-marker-swapped.pdf"), 0, "171,17,83"), "");
  // The leaf's text in its caller's colour (a form is drawn in the state of the operator that draws
  // it): only where it is drawn below the marker, the same places.
  const std::vector<PDSwappedGlyph> inherited = swap("nested-inherited", "BT /F1 10 Tf 0 0 Td (Ab) Tj ET");
  std::vector<std::vector<int32_t>> expected, found;
  for (const PDSwappedGlyph& g : everywhere)
    if (FixedToDouble(g.cell.bl.v) > 300) expected.push_back({g.cell.bl.h, g.cell.bl.v, g.cell.tr.h, g.cell.tr.v});
  for (const PDSwappedGlyph& g : inherited) found.push_back({g.cell.bl.h, g.cell.bl.v, g.cell.tr.h, g.cell.tr.v});
  EXPECT_EQ(found.size(), 16u);
  EXPECT_EQ(found, expected);
}

TEST_F(SwapColours, FormsThirtyTwoDeepAreDoneInTimeAndGlyphsBeyondTheBoundStopTheSwap) {
  // 2^32 drawings of a square in the marker: the form's colour is swapped, once (readers that draw
  // every drawing take for ever: qpdf reads the streams).
  const std::string square = Dir() / "deep-square.pdf", swapped = Dir() / "deep-square-swapped.pdf";
  layer::WritePages(square, {NestedForms(32, "0.6706 0.0667 0.3255 rg 0 0 1 1 re f", 0.5, 0.5)});
  EXPECT_TRUE(SwapInFile(square, swapped, {{kMarker, kNavy}}).empty());
  std::string out;
  EXPECT_EQ(testsupport::Run("qpdf --check " + Quote(swapped), &out), 0) << out;
  ASSERT_EQ(testsupport::Run("qpdf --qdf --object-streams=disable " + Quote(swapped) + " -", &out), 0);
  EXPECT_EQ(out.find("0.6706 0.0667 0.3255 rg"), std::string::npos);
  EXPECT_NE(out.find("0 0 0.502 rg"), std::string::npos);

  // 2^32 drawings of a glyph in the marker are more than any bound; a stop is heard at once.
  const std::string glyph = Dir() / "deep-glyph.pdf";
  layer::WritePages(glyph, {NestedForms(32, "BT /F1 10 Tf 0.6706 0.0667 0.3255 rg 0 0 Td (A) Tj ET", 0.5, 0.5)});
  PDSwapBounds bounded;
  bounded.maxGlyphs = 100000;
  PDSwapBounds stopped;
  stopped.stop = [] { return true; };
  for (const PDSwapBounds* bounds : {&bounded, &stopped}) {
    layer::DocHolder doc(layer::OpenDoc(glyph));
    ASErrorCode code = kASErrNone;
    try {
      PDDocSwapColours(doc.get(), {{kMarker, kNavy}}, *bounds);
    } catch (const PDFLException& e) {
      code = e.code();
    }
    EXPECT_EQ(code, kASErrLimit);
    // The document is as it was.
    const std::string path = Dir() / "deep-glyph-stopped.pdf";
    std::ofstream(path, std::ios::binary) << PDDocSaveToMemory(doc.get());
    std::string text;
    ASSERT_EQ(testsupport::Run("qpdf --qdf --object-streams=disable " + Quote(path) + " -", &text), 0);
    EXPECT_NE(text.find("0.6706 0.0667 0.3255 rg"), std::string::npos);
  }
}
