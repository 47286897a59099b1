// Characters from a recognition module: their records, their fonts, baselines snapped into lines,
// overlapping boxes cut back, and the one-character runs made of them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "PDFTextRun.h"
#include "RecognisedText.h"

namespace {

RecognisedCharacter Char(double left, double right, double baseline, double size = 10, char16_t c = u'a') {
  RecognisedCharacter r;
  r.character = c;
  r.size = size;
  r.left = left;
  r.right = right;
  r.top = baseline - 0.1;
  r.bottom = baseline;
  r.baseline = baseline;
  return r;
}

TEST(RecognisedCharacters, RecordsAndFonts) {
  uint8_t record[kRecognisedCharacterRecordSize] = {};
  record[0] = 0x14;  // U+0414
  record[1] = 0x04;
  record[2] = 1;
  record[4] = 1;
  record[8] = 3;
  // Written as 8-byte doubles from offset 16, so the size comes first and right lands at 40. The
  // fifth, 2.2, differs from the 2.15 put at 72, so a baseline read from the wrong place fails.
  const double values[] = {12.5, 1.0, 2.0, 1.25, 2.2};
  for (int i = 0; i < 5; ++i) std::memcpy(record + 16 + 8 * i, &values[i], 8);
  const double baseline = 2.15;
  std::memcpy(record + 72, &baseline, 8);
  RecognisedCharacter c;
  ASSERT_TRUE(ReadRecognisedCharacter(record, sizeof record, &c));
  EXPECT_EQ(c.character, u'\u0414');
  EXPECT_TRUE(c.bold);
  EXPECT_FALSE(c.italic);
  EXPECT_TRUE(c.underline);
  EXPECT_EQ(c.fontKind, 3);
  EXPECT_EQ(c.size, 12.5);
  EXPECT_EQ(c.right, 1.25);
  EXPECT_EQ(c.baseline, 2.15);
  // 40 bytes end just before right, and a short record has to be refused.
  EXPECT_FALSE(ReadRecognisedCharacter(record, 40, &c));

  struct Case {
    int kind;
    const char* face;
    uint8_t pitchAndFamily;
  } kinds[] = {{2, "Arial", 0x22}, {3, "Courier New", 0x01}, {0, "Times New Roman", 0x12}, {7, "Times New Roman", 0x12}};
  for (const Case& k : kinds) {
    RecognisedCharacter r = Char(0, 1, 1, 11);
    r.fontKind = k.kind;
    r.bold = true;
    const LogicalFont f = RecognisedCharacterFont(r);
    EXPECT_EQ(f.face, k.face);
    EXPECT_EQ(f.pitchAndFamily, k.pitchAndFamily);
    // A point is 20 twips, so 11 points give 220; a negative LOGFONT height asks for character
    // height, not cell height.
    EXPECT_EQ(f.height, -220);
    EXPECT_EQ(f.weight, 700);
  }
}

TEST(RecognisedCharacters, BaselinesSnapWithinTheTolerance) {
  struct Case {
    const char* name;
    double size;
    double second;  // the second character's baseline; the first's is 1.0
    double expected;
  } cases[] = {
      {"10 pt: 0.01 inch is beyond 10/1440", 10, 1.01, 1.01},
      {"10 pt: 0.005 inch is within", 10, 1.005, 1.0},
      {"30 pt: the tolerance stops at 0.02 inch", 30, 1.01, 1.0},
      {"30 pt: 0.03 inch is beyond it", 30, 1.03, 1.03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RecognisedCharacter> chars = {Char(0, 0.1, 1.0, c.size), Char(0.2, 0.3, c.second, c.size)};
    // Works in place. At 10 points the tolerance is about 0.0069 inch, so 0.005 snaps to 1.0 and
    // 0.01 stays.
    SnapRecognisedCharacters(chars);
    EXPECT_DOUBLE_EQ(chars[1].baseline, c.expected);
  }
  // A box reaching below the line ends at it; one reaching into the next is cut back to it.
  std::vector<RecognisedCharacter> chars = {Char(0, 0.25, 1.0), Char(0.2, 0.3, 1.0), Char(0.5, 0.6, 1.5)};
  chars[0].bottom = 1.05;
  chars[1].right = 0.55;  // reaches into the third, which is on another line
  SnapRecognisedCharacters(chars);
  EXPECT_DOUBLE_EQ(chars[0].bottom, 1.0);
  // The first box ended at 0.25, past the second's left edge at 0.2 on the same line.
  EXPECT_DOUBLE_EQ(chars[0].right, 0.2);
  EXPECT_TRUE(chars[0].overlapped);
  EXPECT_DOUBLE_EQ(chars[1].right, 0.55);
  EXPECT_FALSE(chars[1].overlapped);
}

TEST(RecognisedCharacters, RunGeometry) {
  const RecognisedCharacter r = Char(1.0, 1.1, 2.0, 10.75, u'Q');
  RecognisedCharacter w = r;
  // Only right differs from r, so the quad corners below show which record, or the separate 1.105,
  // each came from.
  w.right = 1.12;
  std::unique_ptr<PDFTextRun> run(CreateOcrTextRun(nullptr, r, w, 1.105));
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->text, u"Q");
  // 21.5 half-points are cut to 21, at 10 twips each, while fontSize keeps the full 10.75 in 16.16
  // fixed point.
  EXPECT_EQ(run->fontSizeTwips, 210);  // 10.75 pt: 21 half-points
  EXPECT_EQ(run->fontSize, int32_t(10.75 * 65536));
  EXPECT_EQ(run->origin.x, 1440);
  EXPECT_EQ(run->origin.y, 2880);
  EXPECT_TRUE(run->recognised);
  EXPECT_TRUE(run->isProtected);
  EXPECT_TRUE(run->IsFilled());
  EXPECT_EQ(run->rotatedQuad[1].x, 1584);
  EXPECT_EQ(run->rotatedQuad[2].y, 2736);
  EXPECT_EQ(run->Quad()[1].x, 1591);  // the measured right edge
  // 1.12 inch is 1612.8 twips, cut to 1612, so this corner comes from w.
  EXPECT_EQ(run->Quad()[2].x, 1612);
}

}  // namespace
