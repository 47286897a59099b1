// One story: its text, the merging of character runs, paragraph defaults and page sections.
#include <gtest/gtest.h>

#include "CompoundStream.h"
#include "DocFile.h"
#include "DocWriterText.h"
#include "WordFkp.h"

using doctest::FindSprm;
using doctest::ParseSprms;

namespace {

DocWriterRun MakeRun(int32_t start, int32_t end, std::vector<uint8_t> sprms, bool closed = false) {
  DocWriterRun r;
  r.bytes.assign(1 + sprms.size(), 0);
  std::copy(sprms.begin(), sprms.end(), r.bytes.begin() + 1);
  r.startCp = start;
  r.endCp = end;
  r.closed = closed;
  return r;
}

}  // namespace

TEST(DocWriterText, TextIsWrittenAsUtf16AndControlsCanBeReplaced) {
  DocWriterText story;
  std::u16string text(300, u'x');
  ASSERT_TRUE(story.WriteChars(text, false));
  ASSERT_TRUE(story.WriteChars(u"a\tb", true));
  EXPECT_EQ(story.GetCount(), 303);
  EXPECT_EQ(story.Text().substr(300), u"a b");
  ole::CompoundStream stream(u"s");
  ASSERT_TRUE(story.WriteText(stream));
  EXPECT_EQ(stream.Size(), 606u);
}

TEST(DocWriterText, AdjacentOpenRunsWithTheSameBytesMerge) {
  DocWriterText story;
  story.AddCharRun(MakeRun(0, 3, {0x35, 0x08, 0x81}));
  story.AddCharRun(MakeRun(3, 5, {0x35, 0x08, 0x81}));   // merges
  story.AddCharRun(MakeRun(5, 6, {0x35, 0x08, 0x81}, true));  // merges and closes
  story.AddCharRun(MakeRun(6, 8, {0x35, 0x08, 0x81}));   // after a closed run: new
  story.AddCharRun(MakeRun(9, 10, {0x35, 0x08, 0x81}));  // not adjacent: new
  story.AddCharRun(MakeRun(10, 12, {}));                 // other bytes: new
  ASSERT_EQ(story.CharRuns().size(), 4u);
  EXPECT_EQ(story.CharRuns()[0].endCp, 6);
  EXPECT_TRUE(story.CharRuns()[0].closed);
  EXPECT_EQ(story.CharRuns()[0].bytes[0], 3);  // count byte
  EXPECT_EQ(story.CharRuns()[3].bytes, std::vector<uint8_t>{0});
}

TEST(DocWriterText, AParagraphWithoutPropertiesGetsTheDefaults) {
  DocWriterText story;
  story.StartParagraph();
  story.WriteChars(u"abc\r", false);
  story.CloseParagraph();
  ASSERT_EQ(story.ParagraphRuns().size(), 1u);
  const DocWriterRun& p = story.ParagraphRuns()[0];
  EXPECT_EQ(p.startCp, 0);
  EXPECT_EQ(p.endCp, 4);
  auto sprms = ParseSprms(p.bytes.data(), p.bytes.size());
  std::vector<uint16_t> opcodes;
  for (const auto& s : sprms) opcodes.push_back(s.opcode);
  EXPECT_EQ(opcodes, (std::vector<uint16_t>{0x6412, 0xA414, 0x2431, 0x2448, 0x2437, 0x2438}));
  EXPECT_EQ(sprms[0].operand, (std::vector<uint8_t>{240, 0, 1, 0}));
  EXPECT_EQ(story.GetParagraph().startCp, 4);  // the next one starts at once
}

TEST(DocWriterText, SectionsNameThePaperAndItsOrientation) {
  struct Case {
    int32_t width, height;
    int paper;  // -1: none
    bool landscape;
  } cases[] = {{12240, 15840, 1, false}, {16838, 11906, 9, true}, {31680, 31680, -1, false}};
  for (const Case& c : cases) {
    DocWriterText story;
    story.StartSection(c.width, c.height, 100, 200, 300, 400);
    story.CloseSection();
    ASSERT_EQ(story.SectionRuns().size(), 1u);
    const auto& bytes = story.SectionRuns()[0].bytes;
    auto sprms = ParseSprms(bytes.data(), bytes.size());
    const doctest::Sprm* paper = FindSprm(sprms, 0x5026);
    EXPECT_EQ(paper ? paper->Int() : -1, c.paper) << c.width;
    EXPECT_EQ(FindSprm(sprms, 0x301D) != nullptr, c.landscape) << c.width;
    EXPECT_EQ(FindSprm(sprms, 0xB01F)->Int(), c.width);
    EXPECT_EQ(FindSprm(sprms, 0xB020)->Int(), c.height);
    EXPECT_EQ(FindSprm(sprms, 0xB021)->Int(), 100);
    EXPECT_EQ(FindSprm(sprms, 0x9023)->Int(), 200);
    EXPECT_EQ(FindSprm(sprms, 0xB022)->Int(), 300);
    EXPECT_EQ(FindSprm(sprms, 0x9024)->Int(), 400);
  }
}

TEST(WordFkp, ParagraphPropertiesCarryTheirSizeInWordsOrABytePair) {
  std::vector<uint8_t> odd(37, 0x11), even(22, 0x22);
  std::vector<uint8_t> a = PapxBytes(odd), b = PapxBytes(even);
  EXPECT_EQ(a.size(), 40u);
  EXPECT_EQ(a[0], 20);
  EXPECT_EQ(a[1], 0);  // istd
  EXPECT_EQ(a[3], 0x11);
  EXPECT_EQ(b.size(), 26u);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 12);
  EXPECT_EQ(b[4], 0x22);
}
