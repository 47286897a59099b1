#include "PdeFixtures.h"

#include <gtest/gtest.h>

using namespace pde;

namespace {

std::string FontResources(const std::string& font) { return "<< /Font << /F1 " + font + " >> >>"; }

struct Origin {
  double x, y;
};

std::vector<Origin> Origins(PDEText text) {
  std::vector<Origin> out;
  for (int32_t i = 0; i < PDETextGetNumChars(text); ++i) {
    ASFixedMatrix m;
    PDETextGetTextMatrix(text, kPDETextChar, i, &m);
    out.push_back({FixedToDouble(m.h), FixedToDouble(m.v)});
  }
  return out;
}

void ExpectOrigins(PDEText text, const std::vector<Origin>& expected) {
  const std::vector<Origin> got = Origins(text);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 0.001) << "character " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 0.001) << "character " << i;
  }
}

}  // namespace

TEST(PDEText, EveryCharacterHasItsOwnMatrixAndAdvance) {
  PageContent page({"BT /F1 10 Tf 100 700 Td (AB) Tj 2 Tc (A) Tj 0 Tc 3 Tw (A A) Tj 0 Tw 50 Tz (A) Tj 100 Tz\n"
                     "5 Ts (A) Tj 0 Ts [(A) -1000 (B)] TJ 12 TL T* (W) Tj (A) ' 1 2 (A) \" ET",
                     FontResources(kWidthFont)});
  ASSERT_EQ(page.Count(), 1);
  const PDEText text = page.At(0);
  ASSERT_EQ(PDEObjectGetType(text), kPDEText);
  EXPECT_EQ(PDETextGetNumRuns(text), 9);  // one per show operator
  ExpectOrigins(text, {{100, 700}, {105, 700}, {110, 700}, {117, 700}, {122, 700}, {127.5, 700}, {132.5, 705 - 5},
                       {135, 705}, {140, 700}, {155, 700}, {100, 688}, {100, 676}, {100, 664}});
  ASFixedMatrix m;
  PDETextGetTextMatrix(text, kPDETextChar, 6, &m);  // 50 Tz: horizontal scale in the matrix
  EXPECT_EQ(m.a, Int16ToFixed(5));
  EXPECT_EQ(m.d, Int16ToFixed(10));
  PDETextGetTextMatrix(text, kPDETextRun, 5, &m);  // a run's matrix is its first glyph's
  EXPECT_NEAR(FixedToDouble(m.h), 140, 0.001);

  PDETextState state;
  PDETextGetState(text, kPDETextRun, 1, &state, sizeof state);
  EXPECT_EQ(state.charSpacing, Int16ToFixed(2));
  EXPECT_EQ(state.fontSize, Int16ToFixed(10));
  PDETextGetState(text, kPDETextChar, 6, &state, sizeof state);
  EXPECT_EQ(state.hScale, Int16ToFixed(50));
  PDETextGetState(text, kPDETextRun, 8, &state, sizeof state);  // '"' set both spacings
  EXPECT_EQ(state.wordSpacing, Int16ToFixed(1));
  EXPECT_EQ(state.charSpacing, Int16ToFixed(2));

  // The advance is the glyph's displacement in em, before size and spacing.
  ASFixedPoint advance;
  PDETextGetAdvanceWidth(text, kPDETextChar, 0, &advance);
  EXPECT_EQ(advance.h, fixedHalf);
  PDETextGetAdvanceWidth(text, kPDETextChar, 10, &advance);  // "W"
  EXPECT_EQ(advance.h, fixedOne);
  EXPECT_EQ(PDETextRunGetCharOffset(text, 2), 3);
  EXPECT_EQ(PDETextRunGetNumChars(text, 2), 3);
  uint8_t code[4];
  EXPECT_EQ(PDETextGetText(text, kPDETextChar, 10, code), 1);
  EXPECT_EQ(code[0], 'W');

  // The glyph cell: from the origin to the advance, descent to ascent (defaults without metrics).
  ASFixedQuad q;
  PDETextGetQuad(text, kPDETextChar, 0, &q);
  EXPECT_EQ(q.tl.h, Int16ToFixed(100));
  EXPECT_EQ(q.tr.h, Int16ToFixed(105));
  EXPECT_EQ(q.tl.v, Int16ToFixed(708));
  EXPECT_EQ(q.bl.v, Int16ToFixed(698));
}

TEST(PDEText, TwoByteVerticalAndType3Fonts) {
  const std::string type0 =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Test /Encoding /Identity-H /DescendantFonts [<< /Type /Font"
      " /Subtype /CIDFontType2 /BaseFont /Test /DW 1000 /W [1 [600 700] 10 20 300] >>] >>";
  const std::string vertical = "<< /Type /Font /Subtype /Type0 /BaseFont /Test /Encoding /Identity-V"
                               " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Test >>] >>";
  const std::string type3 = "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 50 70]"
                            " /FirstChar 65 /LastChar 66 /Widths [50 20] /CharProcs << >> /Encoding << >> >>";
  struct Case {
    const char* name;
    std::string font, show;
    std::vector<Origin> origins;
    std::vector<uint32_t> codes;
  } cases[] = {
      {"identity", type0, "<0001 0002 000A 0030> Tj", {{0, 0}, {6, 0}, {13, 0}, {16, 0}}, {0x0001, 0x0002, 0x000A, 0x0030}},
      // Vertical glyphs hang from the pen by their position vector (500, 880 by default).
      {"vertical", vertical, "<00010002> Tj", {{-5, -8.8}, {-5, -18.8}}, {1, 2}},
      {"type 3", type3, "(ABA) Tj", {{0, 0}, {5, 0}, {7, 0}}, {'A', 'B', 'A'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageContent page({"BT /F1 10 Tf " + c.show + " ET", FontResources(c.font)});
    ASSERT_EQ(page.Count(), 1);
    ExpectOrigins(page.At(0), c.origins);
    for (size_t i = 0; i < c.codes.size(); ++i) {
      uint8_t bytes[4];
      const int32_t n = PDETextGetText(page.At(0), kPDETextChar, static_cast<int32_t>(i), bytes);
      uint32_t code = 0;
      for (int32_t k = 0; k < n; ++k) code = code << 8 | bytes[k];
      EXPECT_EQ(code, c.codes[i]);
      EXPECT_EQ(PDETextGetNumBytes(page.At(0), kPDETextChar, static_cast<int32_t>(i)), c.font == type3 ? 1 : 2);
    }
  }
}

TEST(PDEText, MarkedContentSplitsTextObjectsAndRunsCanBeRemoved) {
  PageContent page({"BT /F1 10 Tf (A) Tj /Span <</ActualText (x)>> BDC (B) Tj EMC (C) Tj (DD) Tj ET\n"
                     "/F1 12 Tf (Z) Tj EMC",
                     FontResources(kWidthFont)});
  ASSERT_EQ(page.Count(), 4);
  EXPECT_EQ(PDEObjectGetType(page.At(0)), kPDEText);
  const PDEContainer span = page.At(1);
  ASSERT_EQ(PDEObjectGetType(span), kPDEContainer);
  EXPECT_EQ(CosStringValue(CosDictGetKeyString(PDEContainerGetDict(span), "ActualText")), "x");
  ASSERT_EQ(PDEContentGetNumElems(PDEContainerGetContent(span)), 1);
  // The text after the marked sequence goes on where the text object was.
  const PDEText after = page.At(2);
  ExpectOrigins(after, {{10, 0}, {15, 0}, {20, 0}});
  // Text shown outside a text object is read, with a warning.
  EXPECT_EQ(PDETextGetNumChars(page.At(3)), 1);
  EXPECT_FALSE(page.Warnings().empty());

  PDETextRemove(after, kPDETextRun, 0, 1);
  EXPECT_EQ(PDETextGetNumRuns(after), 1);
  ExpectOrigins(after, {{15, 0}, {20, 0}});
  EXPECT_EQ(PDETextRunGetCharOffset(after, 0), 0);
  EXPECT_EQ(PDFLTry([&] { PDETextRemove(after, kPDETextRun, 0, 2); }), kASErrBadParm);
}

// Damage inside a text array or a hexadecimal string costs only itself: the text is read as pdftotext
// reads it.
TEST(PDEText, DamageInsideTextReadsAsReadersReadIt) {
  const std::string helvetica = FontResources("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const char* const damaged[] = {
      "BT /F1 12 Tf 72 700 Td [(Hello) 0.1 w -250 (World)] TJ ET",          // an operator inside the array
      "BT /F1 12 Tf 72 700 Td [<48656c6c6f> -250 <576f.72 6cx64>] TJ ET",  // stray characters in a string
      "BT /F1 12 Tf 72 700 Td <48656c6c6f20576f726c64 q> Tj ET",            // the same outside an array
  };
  for (const char* content : damaged) {
    SCOPED_TRACE(content);
    fixtures::TempFolder dir;
    const std::string path = dir / "doc.pdf";
    layer::WritePages(path, {layer::PageSpec(content, helvetica)});
    std::string theirs;
    ASSERT_EQ(testsupport::Run("pdftotext -q " + testsupport::Quote(path) + " -", &theirs), 0);
    theirs.erase(std::remove_if(theirs.begin(), theirs.end(), [](char c) { return std::isspace(uint8_t(c)); }),
                 theirs.end());
    ASSERT_EQ(theirs.substr(0, 7), "HelloWo");
    PDDoc doc = layer::OpenDoc(path);
    PDPage page = PDDocAcquirePage(doc, 0);
    PDEContent elements = PDPageAcquirePDEContent(page, 0);
    std::string ours;
    for (int32_t e = 0; e < PDEContentGetNumElems(elements); ++e) {
      const PDEElement text = PDEContentGetElem(elements, e);
      if (PDEObjectGetType(text) != kPDEText) continue;
      for (int32_t i = 0; i < PDETextGetNumChars(text); ++i) {
        uint8_t bytes[4];
        const int32_t n = PDETextGetText(text, kPDETextChar, i, bytes);
        for (int32_t k = 0; k < n; ++k)
          if (bytes[k] > ' ' && bytes[k] < 0x7F) ours += char(bytes[k]);  // what pdftotext shows
      }
    }
    EXPECT_EQ(ours, theirs);
    PDPageReleasePDEContent(page, 0);
    PDPageRelease(page);
    PDDocClose(doc);
  }
}
