// How the writer calls become the book's HTML.
#include <clocale>
#include <cstdlib>

#include "DecimalCommaLocale.h"
#include "MobiTestSupport.h"

namespace {

using mobi_test::Body;

// Body replays the script without its Close, so what is compared is the stream as it stands before
// links are resolved and the end tags are added. Sizes in the scripts are half-points measured
// against 24, which is 12 points: size=21 gives 21 / 24 = 87.5%, size=48 gives 200.0%. A format
// that names no size still yields 100.0%, while size=0 writes no span at all.
TEST(MobiWriterMarkup, ParagraphsAndRuns) {
  // Several rows pin exact character handling. A tab, a lone surrogate and U+FFFF each become one
  // space, while U+1F600 becomes the single reference 128512 although it takes two UTF-16 units.
  // With allCaps, é stays 233 (its capital would be 201) and the ampersand's entity stays in small
  // letters, so capitals must not be applied to finished markup.
  const struct {
    const char* what;
    // A script without an Open of its own gets one with flags 0 from Parse. Only rows that test
    // the flags need to begin with Open.
    const char* script;
    // The complete text after the 40-byte head, compared byte for byte, so a stray space or a tag
    // out of order fails the row.
    const char* body;
  } cases[] = {
      {"a bold 12-point run", "BeginParagraph {}\nSetCharFormat {bold=1}\nWriteText \"Hi\"\nEndParagraph 0",
       "<p><b><span style=\"font-size: 100.0%;\">Hi</span></b></p>"},
      {"an empty paragraph", "BeginParagraph {}\nEndParagraph 0", "<p>&nbsp;</p>"},
      {"every style in its order, closed in reverse",
       "BeginParagraph {}\nSetCharFormat {size=21 bold=1 italic=1 underline=1 strikeout=1 subscript=1 superscript=1}\n"
       "WriteText \"x\"\nEndParagraph 0",
       "<p><b><i><u><strike><sub><sup><span style=\"font-size: 87.5%;\">x</span></sup></sub></strike></u></i></b></p>"},
      {"a flag other than 1 is no style; size 0 no span",
       "BeginParagraph {}\nSetCharFormat {size=0 bold=2}\nWriteText \"x\"\nEndParagraph 0", "<p>x</p>"},
      {"runs of one format share its tags",
       "BeginParagraph {}\nSetCharFormat {size=48}\nWriteText \"a\"\nSetCharFormat {size=48}\nWriteText \"b\"\n"
       "EndParagraph 0",
       "<p><span style=\"font-size: 200.0%;\">ab</span></p>"},
      {"a changed format closes the last block",
       "BeginParagraph {}\nSetCharFormat {size=24}\nWriteText \"a\"\nSetCharFormat {size=24 italic=1}\n"
       "WriteText \"b\"\nWriteText \"c\"\nEndParagraph 0",
       "<p><span style=\"font-size: 100.0%;\">a</span><i><span style=\"font-size: 100.0%;\">b</span></i>"
       "<i><span style=\"font-size: 100.0%;\">c</span></i></p>"},
      {"a paragraph begun on an open one closes it",
       "BeginParagraph {}\nSetCharFormat {size=0}\nWriteText \"a\"\nBeginParagraph {}\nWriteText \"b\"\n"
       "EndParagraph 0",
       "<p>a</p><p>b</p>"},
      {"markup characters, controls, non-ASCII and a surrogate pair",
       "BeginParagraph {}\nSetCharFormat {size=0}\nWriteText \"<a & \\\"b\\\">\\tcaf\\u00e9 \\u{1F600}\\ud800!\\uffff\"\n"
       "EndParagraph 0",
       "<p>&lt;a &amp; &quot;b&quot;&gt; caf&#233; &#128512; ! </p>"},
      {"capitals leave references alone",
       "BeginParagraph {}\nSetCharFormat {size=0 allCaps=1}\nWriteText \"caf\\u00e9 & x\"\nEndParagraph 0",
       "<p>CAF&#233; &amp; X</p>"},
      {"small capitals keep the page's capitals and small letters",
       "BeginParagraph {}\nSetCharFormat {size=0 smallCaps=1}\nWriteText \"Knuth & AB\"\nWriteText \"c\"\nEndParagraph 0",
       "<p>Knuth &amp; ABc</p>"},
      {"tables",
       "BeginTable 0 0\nBeginRow\nBeginCell\nBeginParagraph {}\nSetCharFormat {size=0}\nWriteText \"c\"\n"
       "EndParagraph 0\nEndCell {}\nEndRow 300 1\nEndTable",
       "<table border=\"1\" cellspacing=\"0\"><tr><td><p>c</p></td></tr></table>"},
      {"pages leave no trace; drawings and text boxes neither",
       "BeginPage 12240 15840 1417 1417 720 1417\nBeginPath\nMoveTo 0 0\nLineTo 9 9\nPaintPath 0 -\n"
       "WriteTextShape 0 0 9 9 {} 0 0 \"shape\" -\nBeginTextBox {}\nEndTextBox\nEndPage 1",
       ""},
  };
  // Each row gets a new MobiWriter, so no format, open paragraph or picture count carries over
  // from the row before. If the book did not open, the stream is shorter than the head and substr
  // in Body throws, which ends the test instead of moving on to the next row.
  for (const auto& c : cases) EXPECT_EQ(Body(c.script), c.body) << c.what;
}

// Page links show ten zeros here because their digits are filled in only at Close. The zeros hold
// the place at a fixed width, so filling them in does not move any later text.
TEST(MobiWriterMarkup, Links) {
  // The first two rows call EndParagraph with no paragraph open: that ends the run's tags but
  // writes no closing paragraph tag. In the web link the order of escaping shows: the ampersand
  // becomes an entity, while the two UTF-8 bytes of é and the quote become %C3%A9%22.
  const struct {
    const char* what;
    const char* script;
    const char* body;
  } cases[] = {
      {"a web link: ampersands as entities, non-ASCII and quotes percent-encoded",
       "SetCharFormat {size=0 link=\"http://a.example/?x=1&y=\\xc3\\xa9\\\"\"}\nWriteText \"w\"\nEndParagraph 0",
       "<a href=\"http://a.example/?x=1&amp;y=%C3%A9%22\">w</a>"},
      {"a page of the book", "SetCharFormat {size=0 link=\"bkm://bkmpage3\"}\nWriteText \"p\"\nEndParagraph 0",
       "<a filepos=0000000000>p</a>"},
      {"a bookmark that is not a page gets no anchor", "SetCharFormat {size=0 link=\"bkm://other\"}\nWriteText \"q\"",
       "q"},
      {"the anchor sits inside the styles and outside the size",
       "SetCharFormat {size=24 bold=1 link=\"http://b/\"}\nWriteText \"r\"\nSetCharFormat {size=0}\nWriteText \"s\"",
       "<b><a href=\"http://b/\"><span style=\"font-size: 100.0%;\">r</span></a></b>s"},
      {"with no links set, no anchors",
       "Open \"x\" 4\nSetCharFormat {size=0 link=\"bkm://bkmpage0\"}\nWriteText \"t\"\n"
       "SetCharFormat {size=0 link=\"http://c/\"}\nWriteText \"u\"",
       "tu"},
      {"plain text: no markup for runs at all",
       "Open \"x\" 8\nBeginParagraph {}\nSetCharFormat {size=30 bold=1 link=\"http://c/\"}\nWriteText \"v\"\n"
       "EndParagraph 0",
       "<p>v</p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.script), c.body) << c.what;
}

// Sizes come from the rectangle, not from the picture's data, which is why a single byte FF will
// do as a picture. At scale 2 one em is 480 twips: 2400 wide gives 5.000em, 2000 gives 4.167em and
// 1200 high gives 2.500em.
TEST(MobiWriterMarkup, PicturesByRecordIndexAlignedByTheirThirdOfThePage) {
  // The usable heights 15342 - 500 - 500 = 14342 and, in landscape, 12240 - 1000 - 1682 = 9558
  // both lead to scale 2. So does the last row, where the margins use up the whole height of 200.
  // Its picture starts at left=0 yet aligns right, so the left edge alone does not decide the
  // third: its centre, 120, lies beyond the page width of 100.
  const struct {
    const char* what;
    // In the row of thirds, four pictures are inserted but the indexes run only to 00003: the one
    // without bytes takes no number, which keeps the indexes in step with the picture records.
    const char* script;
    // A paragraph holding only a picture leaves no paragraph tags, whereas a truly empty one
    // becomes a non-breaking space. The row ending in "e" stops inside open tags because nothing
    // after that run closes it.
    const char* body;
  } cases[] = {
      {"before any page: no alignment, scale 2",
       "InsertImage {left=0 top=0 right=2400 bottom=1200 format=1 data=hex:FFD8FFD9} -",
       "<div><img recindex=\"00001\" alt=\"\"  height=\"2.500em\" width=\"5.000em\"  /></div>"},
      {"left, middle and right thirds; a picture without bytes is dropped",
       "BeginPage 12000 15342 0 500 0 500\n"
       "InsertImage {left=0 top=0 right=2400 bottom=1200 format=1 data=hex:FFD8FFD9} -\n"
       "InsertImage {left=3000 top=0 right=5000 bottom=1200 format=1} -\n"
       "InsertImage {left=5000 top=0 right=7000 bottom=1200 format=1 data=hex:FFD8FFD9} -\n"
       "InsertImage {left=9000 top=0 right=11000 bottom=1200 format=1 data=hex:FFD8FFD9} \"http://x/\"",
       "<div><img recindex=\"00001\" alt=\"\"  height=\"2.500em\" width=\"5.000em\"  /></div>"
       "<div align=\"center\"><img recindex=\"00002\" alt=\"\"  height=\"2.500em\" width=\"4.167em\"  /></div>"
       "<div align=\"right\"><a href=\"http://x/\"><img recindex=\"00003\" alt=\"\"  height=\"2.500em\" "
       "width=\"4.167em\"  /></a></div>"},
      {"landscape pages have the shorter reference height",
       "BeginPage 15840 12240 0 1000 0 1682\nInsertImage {left=0 top=0 right=100 bottom=4779 format=1 data=hex:FF} "
       "\"bkm://bkmpage0\"",
       "<div><a filepos=0000000000><img recindex=\"00001\" alt=\"\"  height=\"9.956em\" width=\"0.208em\"  />"
       "</a></div>"},
      {"no pictures set", "Open \"x\" 2\nInsertImage {left=0 top=0 right=10 bottom=10 format=1 data=hex:FF} -", ""},
      // A block inside a paragraph or an inline element is not HTML: the words around the picture
      // end their elements before it and open new ones after it.
      {"a picture among a paragraph's words",
       "BeginParagraph {}\nSetCharFormat {size=0 bold=1}\nWriteText \"a\"\n"
       "InsertImage {left=0 top=0 right=2400 bottom=1200 format=1 data=hex:FF} -\nWriteText \"b\"\nEndParagraph 0",
       "<p><b>a</b></p><div><img recindex=\"00001\" alt=\"\"  height=\"2.500em\" width=\"5.000em\"  /></div>"
       "<p><b>b</b></p>"},
      {"a picture before a paragraph's words, after them, and alone",
       "BeginParagraph {}\nInsertImage {left=0 top=0 right=2400 bottom=1200 format=1 data=hex:FF} -\n"
       "SetCharFormat {size=0}\nWriteText \"c\"\nInsertImage {left=0 top=0 right=2400 bottom=1200 format=1 "
       "data=hex:FF} -\nBeginParagraph {}\nInsertImage {left=0 top=0 right=2400 bottom=1200 format=1 data=hex:FF} -\n"
       "EndParagraph 0\nBeginParagraph {}\nEndParagraph 0",
       "<div><img recindex=\"00001\" alt=\"\"  height=\"2.500em\" width=\"5.000em\"  /></div><p>c</p>"
       "<div><img recindex=\"00002\" alt=\"\"  height=\"2.500em\" width=\"5.000em\"  /></div>"
       "<div><img recindex=\"00003\" alt=\"\"  height=\"2.500em\" width=\"5.000em\"  /></div><p>&nbsp;</p>"},
      {"a run outside paragraphs ends before a picture",
       "SetCharFormat {size=24 italic=1}\nWriteText \"d\"\n"
       "InsertImage {left=0 top=0 right=2400 bottom=1200 format=1 data=hex:FF} -\nWriteText \"e\"",
       "<i><span style=\"font-size: 100.0%;\">d</span></i><div><img recindex=\"00001\" alt=\"\"  height=\"2.500em\" "
       "width=\"5.000em\"  /></div><i><span style=\"font-size: 100.0%;\">e"},
      {"a page without usable height keeps pictures finite",
       "BeginPage 100 200 0 100 0 100\nInsertImage {left=0 top=0 right=240 bottom=480 format=1 data=hex:FF} -",
       "<div align=\"right\"><img recindex=\"00001\" alt=\"\"  height=\"1.000em\" width=\"0.500em\"  /></div>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.script), c.body) << c.what;
}

TEST(MobiWriterMarkup, PagesStartWhereTheTextStood) {
  MobiWriter w;
  ASSERT_TRUE(w.Open(mobi_test::Path16(mobi_test::TempDir() / "pages.mobi").c_str(), 0));
  // Open writes the head at once, before any page begins. A first page therefore starts at offset
  // 40, the value that links to page 0 receive.
  EXPECT_EQ(w.TextStream().size(), 40u);  // the six head tags
  w.BeginPage(12240, 15840, 0, 0, 0, 0);
  w.EndPage(true);
  // A book whose only page holds no text must still close successfully.
  EXPECT_TRUE(w.Close());
}

TEST(MobiWriterMarkup, NumbersDoNotDependOnTheLocale) {
  // Both kinds of formatted fraction are covered: the font size in percent and the picture's size
  // in em.
  const char* script =
      "SetCharFormat {size=21}\nWriteText \"x\"\nInsertImage {left=0 top=0 right=2400 bottom=1200 format=1 "
      "data=hex:FF} -";
  // Taken before the locale changes, so that it can serve as the reference.
  const std::string inC = Body(script);
  const bool comma = testsupport::UseDecimalCommaLocale(mobi_test::TempDir());
  const std::string inGerman = Body(script);
  // The locale belongs to the whole process and GTEST_SKIP returns from the test, so it has to be
  // put back before the skip, or later tests would run with the decimal comma.
  std::setlocale(LC_ALL, "C");
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma could be made";
  EXPECT_EQ(inGerman, inC);
  // Equality alone would also hold if both results were wrong in the same way, so the decimal
  // point itself is checked: 21 / 24 is 87.5%.
  EXPECT_NE(inC.find("87.5%"), std::string::npos) << inC;
}

}  // namespace
