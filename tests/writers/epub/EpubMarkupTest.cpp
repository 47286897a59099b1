// The markup the calls leave in the content file being filled: paragraphs, runs, joins, leaders,
// drop capitals, pictures and tables.
#include <clocale>

#include "EpubTestSupport.h"

namespace {

using epub_test::Markup;

// A portrait page, for the tests that need page breaks or positions. Cases that need neither leave
// BeginPage out, and the writer still has to take their calls.
const char kPage[] = "BeginPage 12240 15840 1417 1417 720 1417\n";
// Opening tag of a paragraph whose values are all defaults. Its last eleven characters are the
// line height and the end of the tag, which the drop capital test cuts off to put 1.000em there,
// so a change to the tag's end must be carried over to that test.
const std::string kLeft = "\n<p style=\"text-align: left; margin-top: 0.000em; margin-bottom: 0.000em; line-height: 0.000em; \">";

struct MarkupCase {
  const char* name;
  // Often stops before EndParagraph, so the expected markup then ends without a closing tag.
  std::string script;
  std::string expected;
  // Bits handed to Open. In the cases below 0x2 leaves out pictures, 0x4 leaves out anchors, 0x8
  // leaves out the spans of character formats and 0x40 leaves out the widening of spaces.
  int flags = 0;
};

// Markup makes a new writer for each case, so style and image numbers start again at 0 and the
// cases can be reordered freely. EXPECT rather than ASSERT lets the rest run after a mismatch, and
// the name tells which case failed.
void ExpectMarkup(const std::vector<MarkupCase>& cases) {
  for (const MarkupCase& c : cases) EXPECT_EQ(Markup(c.script, c.flags), c.expected) << c.name;
}

// Spacing values become em by division by 240: 240 gives 1.000em, 120 gives 0.500em and a line
// spacing of 276 gives 1.150em. A negative space is clamped to 0, alignment 7 writes no text-align
// at all, and a paragraph closed without text gets &nbsp; as its content.
TEST(EpubMarkup, ParagraphTagsCarryAlignmentSpacingAndIndent) {
  ExpectMarkup({
      {"justified with indent", "BeginParagraph {alignment=3 spaceBefore=240 lineSpacing=276 firstLineIndent=200}\n",
       "\n<p style=\"text-align: justify; margin-top: 1.000em; margin-bottom: 0.000em; line-height: 1.150em; "
       "text-indent:6%;\">"},
      {"alignment 7 and a negative space", "BeginParagraph {alignment=7 spaceBefore=-100 spaceAfter=120}\n",
       "\n<p style=\"margin-top: 0.000em; margin-bottom: 0.500em; line-height: 0.000em; \">"},
      {"defaults", "BeginParagraph {}\n", kLeft},
      {"centre and right", "BeginParagraph {alignment=1}\nEndParagraph 0\nBeginParagraph {alignment=2}\n",
       "\n<p style=\"text-align: center; margin-top: 0.000em; margin-bottom: 0.000em; line-height: 0.000em; "
       "\">&nbsp;</p>\n<p style=\"text-align: right; margin-top: 0.000em; margin-bottom: 0.000em; line-height: "
       "0.000em; \">"},
      {"an empty paragraph", "BeginParagraph {}\nEndParagraph 0\n", kLeft + "&nbsp;</p>"},
  });
}

// Spans stay open while the format repeats and are closed innermost first when it changes. Style
// numbers follow first use, so going back to the first format gives style0 again and not style2.
// With size=0 and no face there is no style span, which keeps the decoration and capitals cases
// short. Capitals must not touch the references: "&" has to stay &amp;, and é stays &#233; in
// lower case.
TEST(EpubMarkup, RunsOpenSpansOncePerFormatBlock) {
  const std::string times = "SetCharFormat {size=24 face=\"Times New Roman\"}\n";
  const std::string arial = "SetCharFormat {size=22 face=\"Arial\" bold=1 italic=1}\n";
  ExpectMarkup({
      {"one format, two runs", "BeginParagraph {}\n" + times + "WriteText \"H\"\n" + times + "WriteText \"i\"\nEndParagraph 0\n",
       kLeft + "<span class=\"style0\">H" + "i" + "</span></p>"},
      {"bold italic", "BeginParagraph {}\n" + arial + "WriteText \"x\"\nEndParagraph 0\n",
       kLeft + "<span class=\"bold\"><span class=\"italic\"><span class=\"style0\">x</span></span></span></p>"},
      {"a second format closes the first",
       "BeginParagraph {}\n" + times + "WriteText \"a\"\n" + arial + "WriteText \"b\"\n" + times + "WriteText \"c\"\nEndParagraph 0\n",
       kLeft + "<span class=\"style0\">a" +
           "</span><span class=\"bold\"><span class=\"italic\"><span class=\"style1\">b" +
           "</span></span></span><span class=\"style0\">c</span></p>"},
      {"all kinds of decoration",
       "BeginParagraph {}\nSetCharFormat {size=0 underline=1 strikeout=1 subscript=1 superscript=1}\nWriteText \"u\"\nEndParagraph 0\n",
       kLeft + "<span class=\"uline\"><span class=\"strike\"><sub><sup>u</sup></sub></span></span></p>"},
      {"capitals outside references", "BeginParagraph {}\nSetCharFormat {size=0 allCaps=1}\nWriteText \"ab & \\u00e9c\"\n",
       kLeft + "AB &amp; &#233;C"},
      {"capitals in every run of the block",
       "BeginParagraph {}\nSetCharFormat {size=0 allCaps=1}\nWriteText \"a\"\nWriteText \"b\"\n", kLeft + "AB"},
      {"small capitals keep the page's capitals and small letters",
       "BeginParagraph {}\nSetCharFormat {size=0 smallCaps=1}\nWriteText \"Knuth & AB\"\nWriteText \"c\"\n",
       kLeft + "Knuth &amp; ABc"},
  });
}

TEST(EpubMarkup, LinksBecomeAnchorsUnlessInsideTheBookOrSwitchedOff) {
  // The quotes in the address are escaped twice, once for C++ and once for the script, so the
  // writer receives plain quotes around the 2.
  const std::string web =
      "BeginParagraph {}\nSetCharFormat {size=0 link=\"http://a.example/?b=1&c=\\\"2\\\"\"}\nWriteText \"w\"\nEndParagraph 0\n";
  const std::string page = "BeginParagraph {}\nSetCharFormat {size=0 link=\"bkm://bkmpage3\"}\nWriteText \"p\"\nEndParagraph 0\n";
  ExpectMarkup({
      {"web link", web, kLeft + "<a href=\"http://a.example/?b=1&amp;c=&quot;2&quot;\">w</a></p>"},
      {"page link", page, kLeft + "p</p>"},
      {"spaces and controls in the address",
       "BeginParagraph {}\nSetCharFormat {size=0 link=\"http://a.example/a b\\x01\"}\nWriteText \"s\"\nEndParagraph 0\n",
       kLeft + "<a href=\"http://a.example/a%20b%01\">s</a></p>"},
      {"no links", web, kLeft + "w</p>", 0x4},
      {"plain text", "BeginParagraph {}\nSetCharFormat {size=24 bold=1 face=\"A\"}\nWriteText \"t <\"\nEndParagraph 0\n",
       kLeft + "t &lt;</p>", 0x8},
  });
}

// References are decimal and count code points, not UTF-16 units: U+1F600 arrives as two
// surrogates and must leave as the single &#128512;. Half a pair has no valid reference in XML, so
// it becomes a space, as tabs and line feeds do.
TEST(EpubMarkup, TextIsEscapedOneCharacterReferenceEach) {
  ExpectMarkup({
      {"markup characters", "BeginParagraph {}\nWriteText \"<a & \\\"b\\\">\"\n", kLeft + "&lt;a &amp; &quot;b&quot;&gt;", 0x8},
      {"controls become spaces", "BeginParagraph {}\nWriteText \"a\\tb\\nc\"\n", kLeft + "a b c", 0x8},
      {"beyond ASCII", "BeginParagraph {}\nWriteText \"\\u00e9\\u4E2D\"\n", kLeft + "&#233;&#20013;", 0x8},
      {"outside the BMP", "BeginParagraph {}\nWriteText \"x\\u{1F600}y\"\n", kLeft + "x&#128512;y", 0x8},
      {"unpaired surrogates", "BeginParagraph {}\nWriteText \"\\uD800x\\uDC00\"\n", kLeft + " x ", 0x8},
  });
}

// The spacing is counted in space widths: 1000 over 200 is five, written as four &nbsp; and one
// plain space; 1100 over 200 is 5.5 and comes out as six. At 250 over 200 the single space stays
// as it is. The plain space at the end matters, because a line can break there but not at &nbsp;.
TEST(EpubMarkup, SingleSpacesAreWidenedToTheirTrailingSpacing) {
  auto script = [](int spacing, int width) {
    return "BeginParagraph {}\nSetCharFormat {size=0 trailingSpacing=" + std::to_string(spacing) +
           " spaceWidth=" + std::to_string(width) + "}\nWriteText \" \"\n";
  };
  ExpectMarkup({
      {"1000 over 200", script(1000, 200), kLeft + "&nbsp;&nbsp;&nbsp;&nbsp; "},
      {"1100 over 200", script(1100, 200), kLeft + "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; "},
      {"narrow", script(250, 200), kLeft + " "},
      {"no space fill", script(1000, 200), kLeft + " ", 0x40},
  });
}

// A join needs three things: the first text does not end a sentence, the next page starts in the
// same format, and nothing follows the paragraph on its page. Joined text shares one p element,
// with a plain space between the two spans so that the words do not run together. A change of
// format puts a spacer between the paragraphs, whereas a full stop or a table in between simply
// starts a new one.
TEST(EpubMarkup, ParagraphsCutByAPageBreakAreJoinedOnlyWhereTheyContinue) {
  const std::string body = "SetCharFormat {size=22 face=\"Serif\"}\n";
  const std::string heading = "SetCharFormat {size=32 face=\"Serif\" bold=1}\n";
  // The calls in "between" run after the first paragraph has ended but before EndPage, so they
  // belong to the first page and make its paragraph no longer the last thing there.
  auto twoPages = [&](const std::string& first, const std::string& between, const std::string& secondFormat) {
    return std::string(kPage) + "BeginParagraph {}\n" + body + "WriteText \"" + first + "\"\nEndParagraph 0\n" +
           between + "EndPage 0\n" + kPage + "BeginParagraph {}\n" + secondFormat + "WriteText \"next\"\nEndParagraph 0\n";
  };
  const std::string table = "BeginTable 0 0\nBeginRow\nBeginCell\nBeginParagraph {}\n" + body +
                            "WriteText \"cell\"\nEndParagraph 0\nEndCell {}\nEndRow 300 1\nEndTable\n";
  const std::string spacer = "<p style=\"line-height: 1em; margin-top: 0em; margin-bottom: 0em;\">&nbsp;</p>";
  ExpectMarkup({
      {"joined", twoPages("goes on", "", body), kLeft + "<span class=\"style0\">goes on</span> <span class=\"style0\">next</span></p>"},
      {"after a full stop", twoPages("ends.", "", body),
       kLeft + "<span class=\"style0\">ends.</span></p>" + kLeft + "<span class=\"style0\">next</span></p>"},
      {"a new format gets a spacer", twoPages("goes on", "", heading),
       kLeft + "<span class=\"style0\">goes on</span></p>" + spacer + kLeft +
           "<span class=\"bold\"><span class=\"style1\">next</span></span></p>"},
      {"a table after the paragraph stays", twoPages("goes on", table, body),
       kLeft + "<span class=\"style0\">goes on</span></p><table border=\"1\" cellspacing=\"0\"><tr><td>" + kLeft +
           "<span class=\"style0\">cell</span></p></td></tr></table>" + kLeft + "<span class=\"style0\">next</span></p>"},
  });
}

// A table appears only where the leader is a run of its own between title and number; it replaces
// the paragraph, and the style span is closed in the left cell and opened again in the right one.
// Leaders inside a single run are just cut out, leaving one space: "Contents ...... 5" becomes
// "Contents 5". Four dots are too few to count as a leader and stay as text.
TEST(EpubMarkup, LeaderLinesBecomeTwoCellTables) {
  const std::string f = "SetCharFormat {size=24 face=\"Serif\"}\n";
  const std::string table = "<table border=\"0\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\">\n<tr><td>";
  ExpectMarkup({
      {"three runs", "BeginParagraph {}\n" + f + "WriteText \"Contents\"\n" + f + "WriteText \" ......\"\n" + f +
                         "WriteText \" 5\"\nEndParagraph 0\n",
       table + "<span class=\"style0\">Contents" + " " + "</span>" + "</td>\n<td  align=\"right\">" +
           "<span class=\"style0\">" + "5" + "</span>" + "</td></tr></table>"},
      {"dots inside one run go", "BeginParagraph {}\n" + f + "WriteText \"Contents ...... 5\"\nEndParagraph 0\n",
       kLeft + "<span class=\"style0\">Contents 5</span></p>"},
      {"dashes with spaces", "BeginParagraph {}\n" + f + "WriteText \"A - - - - - 7\"\nEndParagraph 0\n",
       kLeft + "<span class=\"style0\">A 7</span></p>"},
      {"four dots stay", "BeginParagraph {}\n" + f + "WriteText \"Contents\"\n" + f + "WriteText \" ....\"\n" + f +
                             "WriteText \" 5\"\nEndParagraph 0\n",
       kLeft + "<span class=\"style0\">Contents .... 5</span></p>"},
  });
}

// The page is 12240 wide, so its thirds meet at 4080 and 8160, and each test picture lies wholly
// inside one third. A picture closes an open paragraph, and the later EndParagraph then adds
// nothing. The same file inserted twice gets two names, image0 and image1. The landscape page has
// another scale: 4779 / 240 is 19.91, which comes out as 7.775em, a divisor of about 2.56 instead
// of 2.
TEST(EpubMarkup, PicturesAreBlocksPlacedByThirdsAndSizedInEm) {
  auto picture = [](int left, int right) {
    return "InsertImage {left=" + std::to_string(left) + " top=1000 right=" + std::to_string(right) +
           " bottom=2200 format=2 data=file:writers/word/picture.png} -\n";
  };
  // The picture is 2400 by 1200, so at scale 2 the width is 2400 / 240 / 2 = 5.000em and the
  // height 1200 / 240 / 2 = 2.500em.
  const std::string img = "<img alt=\"\" src=\"../Images/image0.png\"  height=\"2.500em\" width=\"5.000em\"  />";
  const std::string page = "BeginPage 12240 15840 0 749 0 749\n";  // usable height 14,342: scale 2
  ExpectMarkup({
      {"left third", page + picture(0, 2400), "\n<div>" + img + "</div>"},
      {"middle third", page + picture(4920, 7320), "\n<div class=\"sgc-1\">" + img + "</div>"},
      {"right third", page + picture(9000, 11400), "\n<div class=\"sgc-2\">" + img + "</div>"},
      {"before any page, scale 2", picture(0, 2400), "\n<div>" + img + "</div>"},
      {"landscape page",
       std::string("BeginPage 15840 12240 0 0 0 0\n") + "InsertImage {left=0 top=0 right=4779 bottom=4779 format=1 "
       "data=file:writers/word/picture.jpg} \"http://x.example/?a&b\"\n",
       "\n<div><a href=\"http://x.example/?a&amp;b\"><img alt=\"\" src=\"../Images/image0.jpeg\"  height=\"7.775em\" "
       "width=\"7.775em\"  /></a></div>"},
      {"no pictures", page + picture(0, 2400), "", 0x2},
      {"not JPEG or PNG", "InsertImage {left=0 top=0 right=100 bottom=100 format=0 data=hex:424D0000} -\n", ""},
      {"two in an open paragraph",
       page + "BeginParagraph {}\nWriteText \"a\"\n" + picture(0, 2400) + picture(0, 2400) + "EndParagraph 0\n",
       kLeft + "a</p>\n<div>" + img + "</div>\n<div>" +
           "<img alt=\"\" src=\"../Images/image1.png\"  height=\"2.500em\" width=\"5.000em\"  />" + "</div>", 0x8},
  });
}

// The box comes after the paragraph it belongs to, so the letter has to be put in front of text
// already written. What decides is how far down the box reaches: from 1900 with a line of 600 it
// ends at 2500, too short for the paragraph starting at 2000, while 700 takes it to 2600, which is
// enough. The letter keeps style1 from its own place in the script, and the box's paragraph stays
// behind empty, without &nbsp;.
TEST(EpubMarkup, OneLetterBoxBecomesTheDropCapitalOfTheParagraphItSpans) {
  auto script = [](int boxLineSpacing) {
    return std::string(kPage) + "BeginParagraph {top=2000 lineSpacing=240}\nSetCharFormat {size=24 face=\"S\"}\n"
           "WriteText \"rop capital\"\nEndParagraph 0\nBeginTextBox {}\nBeginParagraph {top=1900 lineSpacing=" +
           std::to_string(boxLineSpacing) + "}\nSetCharFormat {size=72 face=\"S\"}\nWriteText \"D\"\nEndParagraph 0\nEndTextBox\n";
  };
  // Cut off before the line height, which depends on the box: 600 / 240 is 2.500em and 700 / 240
  // is 2.917em.
  const std::string box = "\n<p style=\"text-align: left; margin-top: 0.000em; margin-bottom: 0.000em; line-height: ";
  ExpectMarkup({
      {"too short to reach", script(600),
       kLeft.substr(0, kLeft.size() - 11) + "1.000em; \"><span class=\"style0\">rop capital</span></p>" + box +
           "2.500em; \"><span class=\"style1\">D</span></p>"},
      {"spans the first lines", script(700),
       kLeft.substr(0, kLeft.size() - 11) + "1.000em; \"><span class=\"dropcap\"><span class=\"style1\">D</span></span>" +
           "<span class=\"style0\">rop capital</span></p>" + box + "2.917em; \"></p>"},
  });
}

// The C library's number formatting takes its decimal point from the locale, and a comma in
// "0,513em" would make the style invalid. The same script is therefore run in both locales and the
// results compared.
TEST(EpubMarkup, NumbersDoNotDependOnTheLocale) {
  // The values are chosen to leave fractions, such as 123 / 240 = 0.5125, since whole numbers
  // would show less of the formatting.
  const std::string script = std::string(kPage) +
                             "BeginParagraph {spaceBefore=123 lineSpacing=277}\nSetCharFormat {size=23 face=\"S\"}\n"
                             "WriteText \"x\"\nInsertImage {left=0 top=0 right=1234 bottom=999 format=2 "
                             "data=file:writers/word/picture.png} -\n";
  // Taken before any setlocale call, while the program is still in the "C" locale it starts with.
  const std::string inC = Markup(script);
  bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  if (!comma) {
    const std::filesystem::path dir = epub_test::TempDir() / "locales";
    std::filesystem::create_directories(dir);
    // Builds the locale in the test's own folder, which needs no system rights. The exit status is
    // not looked at, because the second setlocale shows whether it worked.
    testsupport::Run("localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string());
    // glibc looks for locales in LOCPATH, so this must come before the next setlocale. It stays
    // set for the rest of the process.
    setenv("LOCPATH", dir.c_str(), 1);
    comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  // A locale that loads but has a decimal point would let the comparison pass without testing
  // anything, so the separator itself is checked. The std::string makes this a comparison of text
  // and not of pointers.
  comma = comma && std::localeconv()->decimal_point == std::string(",");
  const std::string inGerman = Markup(script);
  // Restored before the skip and the checks, so that no way out of this test leaves the German
  // locale to later ones.
  std::setlocale(LC_ALL, "C");
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma could be made";
  EXPECT_EQ(inGerman, inC);
  // Equal results could still both be wrong, so one known value is checked too: 0.5125 rounded to
  // three places.
  EXPECT_NE(inC.find("margin-top: 0.513em"), std::string::npos) << inC;
}

}  // namespace
