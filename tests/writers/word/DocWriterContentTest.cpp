// Paragraphs, runs, fields and tables as they stand in the written file.
#include <gtest/gtest.h>

#include "WordTestUtil.h"

using doctest::FindSprm;
using doctest::PropertyRun;
using namespace wordtest;

namespace {

int32_t SprmValue(const PropertyRun* run, uint16_t opcode) {
  if (run == nullptr) return INT32_MIN;
  const doctest::Sprm* s = FindSprm(run->sprms, opcode);
  return s ? s->Int() : INT32_MIN;
}

}  // namespace

TEST(DocWriterContent, FramesArePlacedOneTwipInAndNeverAtZero) {
  struct Case {
    int32_t left, top, dxaAbs, dyaAbs;
  } cases[] = {{-20, 0, 1, 1}, {1440, 2000, 1441, 2001}, {0, -50, 1, 1}};
  for (const Case& c : cases) {
    WrittenDoc d([&](DocWriter& w) {
      MSWordCharFormat f = Format();
      w.SetCharFormat(&f);
      MSWordParaFormat p = Frame(c.left, c.top);
      ASSERT_TRUE(w.BeginParagraph(&p));
      w.WriteText(u"frame");
      w.EndParagraph(false);
    });
    ASSERT_TRUE(d.ok());
    const PropertyRun* para = d.doc().ParagraphAt(d.doc().Find(u"frame"));
    EXPECT_EQ(SprmValue(para, 0x8418), c.dxaAbs) << c.left;
    EXPECT_EQ(SprmValue(para, 0x8419), c.dyaAbs) << c.top;
    EXPECT_EQ(SprmValue(para, 0x261B), 0x90);
  }
}

TEST(DocWriterContent, ParagraphsOffThePageOrTurnedOtherwiseAreRefused) {
  WrittenDoc d([](DocWriter& w) {
    struct Case {
      MSWordParaFormat p;
      bool accepted;
    } cases[] = {
        {Frame(-500, 100, -10, 400), false},  // left of the page
        {Frame(100, -900, 500, -10), false},  // above it
        {Frame(20000, 100, 21000, 400), false},  // right of it
        {Frame(100, 100, 500, 400), true},
    };
    for (const Case& c : cases) EXPECT_EQ(w.BeginParagraph(&c.p), c.accepted) << c.p.left;
    w.EndParagraph(false);
    MSWordParaFormat turned = Frame(100, 100);
    turned.textDirection = 3;
    EXPECT_FALSE(w.BeginParagraph(&turned));
    turned.textDirection = 2;
    EXPECT_TRUE(w.BeginParagraph(&turned));
    w.EndParagraph(false);
  });
  EXPECT_TRUE(d.ok());
}

TEST(DocWriterContent, FlowingParagraphsGetIndentsSpacingAndAlignment) {
  struct Case {
    int32_t lineSpacing, base;
    std::vector<uint8_t> dyaLine;
  } cases[] = {
      {360, 0, {0x98, 0xFE, 0, 0}},  // exact: -360
      {2, 1, {0xE0, 0x01, 1, 0}},    // a multiple: twice single spacing, 480
      {360, 1, {0xFF, 0x7F, 1, 0}},  // 360 x 240 does not fit 16 bits: held at 32,767
  };
  for (const Case& c : cases) {
    WrittenDoc d([&](DocWriter& w) {
      w.BeginFlowRegion(1440, 1440, 10800, 14400);
      MSWordCharFormat f = Format();
      w.SetCharFormat(&f);
      MSWordParaFormat p = Frame(1440, 1440);
      p.leftIndent = 200;
      p.firstLineIndent = -100;
      p.spaceBefore = 120;
      p.alignment = 3;
      p.lineSpacing = c.lineSpacing;
      p.lineSpacingBase = c.base;
      ASSERT_TRUE(w.BeginParagraph(&p));
      w.WriteText(u"flowing");
      w.EndParagraph(false);
      w.EndFlowRegion();
    });
    ASSERT_TRUE(d.ok());
    const PropertyRun* para = d.doc().ParagraphAt(d.doc().Find(u"flowing"));
    ASSERT_NE(para, nullptr);
    EXPECT_EQ(FindSprm(para->sprms, 0x6412)->operand, c.dyaLine) << c.lineSpacing;
    EXPECT_EQ(SprmValue(para, 0x845E), 200);
    EXPECT_EQ(SprmValue(para, 0x8460), -100);
    EXPECT_EQ(SprmValue(para, 0xA413), 120);
    EXPECT_EQ(SprmValue(para, 0x2461), 3);
    EXPECT_EQ(SprmValue(para, 0x8418), INT32_MIN);  // not a frame
  }
}

TEST(DocWriterContent, ControlCharactersAndSoftHyphens) {
  WrittenDoc d([](DocWriter& w) {
    MSWordCharFormat f = Format();
    w.SetCharFormat(&f);
    MSWordParaFormat p = Frame(1440, 1440);
    w.BeginParagraph(&p);
    w.WriteText(u"a\tb");
    w.WriteText(u"\u00AD");
    w.WriteText(u"c\u00ADd");
    w.WriteText(u"");
    w.EndParagraph(false);
  });
  ASSERT_TRUE(d.ok());
  EXPECT_NE(d.doc().Find(u"a b\x1F" u"c\u00AD" u"d\r"), -1);
}

TEST(DocWriterContent, CharacterFormatsBecomeCharacterProperties) {
  WrittenDoc d([](DocWriter& w) {
    MSWordCharFormat f = Format(30, "Liberation Serif");
    f.bold = 1;
    f.italic = 1;
    f.underline = 1;
    f.color = 0x0000FF;
    f.superscript = 1;
    f.horizontalScale = 80;
    f.trailingSpacing = 12;
    Paragraph(w, u"styled", 1440, f);
    Paragraph(w, u"plain", 2000);
  });
  ASSERT_TRUE(d.ok());
  const PropertyRun* styled = d.doc().CharRunAt(d.doc().Find(u"styled"));
  for (auto [opcode, value] : std::vector<std::pair<uint16_t, int32_t>>{
           {0x0835, 0x81}, {0x0836, 0x81}, {0x2A3E, 1}, {0x2A42, 6}, {0x4A43, 30}, {0x2A48, 1},
           {0x085C, 0x81}, {0x4A61, 30}, {0x4A4F, 3}, {0x4852, 80}, {0x8840, 12}, {0x6870, 0xFF}})
    EXPECT_EQ(SprmValue(styled, opcode), value) << std::hex << opcode;
  const PropertyRun* plain = d.doc().CharRunAt(d.doc().Find(u"plain"));
  EXPECT_EQ(SprmValue(plain, 0x0835), INT32_MIN);
  EXPECT_EQ(SprmValue(plain, 0x4A4F), 2);  // Arial, one of the three fonts every file has
  EXPECT_EQ(SprmValue(plain, 0x2A42), 1);  // black
}

TEST(DocWriterContent, LinksBecomeHyperlinkFieldsAndLinksToPagesJumpToBookmarks) {
  WrittenDoc d([](DocWriter& w) {
    MSWordCharFormat f = Format();
    MSWordParaFormat p = Frame(1440, 1440);
    w.BeginParagraph(&p);
    f.link = "http://x.example/";
    w.SetCharFormat(&f);
    w.WriteText(u"one");
    f.link = "HTTP://X.example/";  // the same target in other case: the same field
    w.SetCharFormat(&f);
    w.WriteText(u"two");
    f.link = "bkm://bkmpage2";
    w.SetCharFormat(&f);
    w.WriteText(u"page");
    f.link = nullptr;
    w.SetCharFormat(&f);
    w.WriteText(u"after");
    w.EndParagraph(false);
  });
  ASSERT_TRUE(d.ok());
  EXPECT_NE(d.doc().Find(u"\x13 HYPERLINK \"http://x.example/\" \x14onetwo\x15"), -1) << "one field";
  EXPECT_NE(d.doc().Find(u"\x13 HYPERLINK \\l \"bkmpage2\" \x14page\x15" u"after"), -1);
  auto [cps, chars] = d.doc().Plc(16, 2);
  ASSERT_EQ(chars.size(), 6u);
  std::vector<int> kinds, flags;
  for (const auto& c : chars) {
    kinds.push_back(c[0] & 0x1F);
    flags.push_back(c[1]);
  }
  EXPECT_EQ(kinds, (std::vector<int>{19, 20, 21, 19, 20, 21}));
  EXPECT_EQ(flags, (std::vector<int>{88, 255, 0x8C, 88, 255, 0x8C}));
  EXPECT_EQ(d.doc().Text()[size_t(cps[0])], 19);
  // Every field character carries the special-character property.
  EXPECT_EQ(SprmValue(d.doc().CharRunAt(cps[1]), 0x0855), 1);
}

TEST(DocWriterContent, EveryPageHasABookmarkOverItsText) {
  oletest::TempFolder folder;
  std::string path = (folder / "pages.doc").string();
  DocWriter w;
  ASSERT_TRUE(w.Open(U16(path).c_str(), 0));
  for (int page = 0; page < 3; ++page) {
    BeginLetterPage(w);
    Paragraph(w, u"page text", 1440);
    w.EndPage(page == 2);
  }
  ASSERT_TRUE(w.Close());
  EXPECT_TRUE(AntiwordOpens(path));
  doctest::DocFile doc;
  ASSERT_TRUE(doc.Open(path));
  std::vector<uint8_t> names = doc.Table(21);
  ASSERT_GE(names.size(), 6u);
  EXPECT_EQ(ole::GetU16(&names[2]), 3);  // three bookmarks
  EXPECT_EQ(names[6], 8);                // "bkmpage0": 8 characters
  auto [starts, ends] = doc.Plc(22, 4);
  auto [endCps, none] = doc.Plc(23, 0);
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_EQ(starts[1], ends.size() > 0 ? endCps[0] : -1);  // page 2 starts where page 1 ends
  EXPECT_EQ(doc.Text()[size_t(endCps[0] - 1)], 12);       // after the page break
  auto [sectionCps, sections] = doc.Plc(6, 12);
  EXPECT_EQ(sections.size(), 3u);
}

TEST(DocWriterContent, ARowOfTwoCellsWithBordersAndShading) {
  WrittenDoc d([](DocWriter& w) {
    w.BeginTable(1440, 2000);
    w.BeginRow();
    MSWordTableCell cells[2];
    cells[0].left = 0, cells[0].right = 1000, cells[0].shading = 0x00FFFF;
    cells[0].hasTop = 1, cells[0].topWidth = 1, cells[0].topColor = 0;
    cells[1].left = 1000, cells[1].right = 2500, cells[1].rowSpan = 2;
    cells[1].hasTop = 1, cells[1].topWidth = 20, cells[1].topColor = 0x123456;
    for (MSWordTableCell& c : cells) {
      w.BeginCell();
      w.BeginFlowRegion(1440 + c.left, 2000, 1440 + c.right, 2300);
      MSWordCharFormat f = Format();
      w.SetCharFormat(&f);
      MSWordParaFormat p = Frame(1440 + c.left, 2000);
      w.BeginParagraph(&p);
      w.WriteText(c.left == 0 ? u"left" : u"right");
      w.EndParagraph(true);
      w.EndFlowRegion();
      w.EndCell(&c);
    }
    w.EndRow(300, true);
    w.EndTable();
  });
  ASSERT_TRUE(d.ok());
  EXPECT_NE(d.doc().Find(u"left\x07right\x07\x07"), -1);
  const PropertyRun* cell = d.doc().ParagraphAt(d.doc().Find(u"left"));
  EXPECT_EQ(SprmValue(cell, 0x2416), 1);
  EXPECT_EQ(SprmValue(cell, 0x6649), 1);
  const PropertyRun* row = d.doc().ParagraphAt(d.doc().Find(u"right\x07") + 6);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(SprmValue(row, 0x2417), 1);
  EXPECT_EQ(SprmValue(row, 0x9407), -300);
  EXPECT_EQ(SprmValue(row, 0x940E), 1440);
  EXPECT_EQ(SprmValue(row, 0x940F), 2000);
  const std::vector<uint8_t>& def = FindSprm(row->sprms, 0xD608)->operand;
  ASSERT_EQ(def.size(), 2u + 1 + 6 + 40);
  EXPECT_EQ(ole::GetU16(&def[0]), 22 * 2 + 4);
  EXPECT_EQ(def[2], 2);
  EXPECT_EQ(int16_t(ole::GetU16(&def[3])), 0);     // edges 0, 1000, 2500
  EXPECT_EQ(int16_t(ole::GetU16(&def[5])), 1000);
  EXPECT_EQ(int16_t(ole::GetU16(&def[7])), 2500);
  const uint8_t* tc0 = &def[9];
  const uint8_t* tc1 = &def[29];
  EXPECT_EQ(ole::GetU16(tc0), 0x0600);
  EXPECT_EQ(ole::GetU16(tc0 + 2), 1000);
  EXPECT_EQ(tc0[4], 0);  // a 1-twip border is 0 eighths of a point
  EXPECT_EQ(tc0[5], 1);
  EXPECT_EQ(tc0[6], 1);  // black
  EXPECT_EQ(ole::GetU16(tc1), 0x0660);  // starts a vertical merge
  EXPECT_EQ(ole::GetU16(tc1 + 2), 1500);
  EXPECT_EQ(tc1[4], 8);  // 20 twips = 1 point = 8 eighths
  // Shading: one cell shaded yellow, and one top colour that has no exact index.
  EXPECT_EQ(FindSprm(row->sprms, 0xD609)->operand, (std::vector<uint8_t>{4, 7 << 5, 0, 0, 0}));
  const std::vector<uint8_t>& shd = FindSprm(row->sprms, 0xD612)->operand;
  ASSERT_EQ(shd.size(), 21u);
  EXPECT_EQ(ole::GetU32(&shd[5]), 0x00FFFFu);
  EXPECT_EQ(ole::GetU32(&shd[15]), 0xFF000000u);
  const std::vector<uint8_t>& top = FindSprm(row->sprms, 0xD61A)->operand;
  EXPECT_EQ(ole::GetU32(&top[5]), 0x123456u);
  EXPECT_EQ(FindSprm(row->sprms, 0xD61B)->operand[0], 8);  // no left borders: not exact either
}

TEST(DocWriterContent, ParagraphsThatFlowOnWriteNoMark) {
  WrittenDoc d([](DocWriter& w) {
    w.BeginFlowRegion(1440, 1440, 10800, 14400);
    MSWordCharFormat f = Format();
    w.SetCharFormat(&f);
    MSWordParaFormat p = Frame(1440, 1440);
    w.BeginParagraph(&p);
    w.WriteText(u"first");
    w.EndParagraph(true);
    w.BeginParagraph(&p);
    w.WriteText(u"second");
    w.EndParagraph(false);
    w.EndFlowRegion();
  });
  ASSERT_TRUE(d.ok());
  EXPECT_NE(d.doc().Find(u"firstsecond\r"), -1);
}

// A shape written after a page's last paragraph is anchored in a paragraph of its own, one point
// high, so that it stays on its page: in the paragraph of the page break a reader carries it over.
// The document's last mark is one point high too, alone in its paragraph (a full page ends no page)
// or with shapes anchored there (the document's last paragraph is their line of one point).
TEST(DocWriterContent, AShapeAfterThePagesLastParagraphHasAOnePointParagraphOfItsOwn) {
  for (const bool lastPage : {false, true}) {
    SCOPED_TRACE(lastPage ? "last page" : "page before another");
    WrittenDoc d([lastPage](DocWriter& w) {
      w.BeginFlowRegion(1440, 1440, 10800, 14400);
      MSWordCharFormat f = Format();
      w.SetCharFormat(&f);
      MSWordParaFormat p = Frame(1440, 1440);
      w.BeginParagraph(&p);
      w.WriteText(u"text");
      w.EndParagraph(false);
      w.EndFlowRegion();
      MSWordTextBox box;
      box.left = 1440, box.top = 2000, box.right = 5000, box.bottom = 9000;
      w.BeginTextBox(&box);
      w.EndTextBox();
      if (lastPage) return;
      w.EndPage(false);
      BeginLetterPage(w);
    });
    ASSERT_TRUE(d.ok());
    const int32_t anchor = d.doc().Find(lastPage ? u"text\r\x08\r" : u"\x08\r\x0c");
    ASSERT_NE(anchor, -1) << "the anchor, then its own paragraph mark";
    const int32_t at = lastPage ? anchor + 5 : anchor;
    std::vector<const doctest::PropertyRun*> onePoint = {d.doc().ParagraphAt(at)};
    if (!lastPage) {
      EXPECT_EQ(d.doc().Find(u"text\r\x08"), anchor - 5);
      onePoint.push_back(d.doc().ParagraphAt(anchor + 3));  // the document's last mark, alone on its page
    }
    for (const doctest::PropertyRun* paragraph : onePoint) {
      ASSERT_NE(paragraph, nullptr);
      ASSERT_NE(FindSprm(paragraph->sprms, 0x6412), nullptr);
      EXPECT_EQ(FindSprm(paragraph->sprms, 0x6412)->operand, (std::vector<uint8_t>{0xEC, 0xFF, 0, 0}));  // 1 pt
    }
  }
}

TEST(DocWriterContent, LinkTargetsCannotBreakTheFieldCode) {
  WrittenDoc d([](DocWriter& w) {
    MSWordCharFormat f = Format();
    f.link = "http://x.example/a\"b\\c";
    MSWordParaFormat p = Frame(1440, 1440);
    w.BeginParagraph(&p);
    w.SetCharFormat(&f);
    w.WriteText(u"odd");
    w.EndParagraph(false);
  });
  ASSERT_TRUE(d.ok());
  EXPECT_NE(d.doc().Find(u" HYPERLINK \"http://x.example/a%22b\\\\c\" \x14odd\x15"), -1);
}
