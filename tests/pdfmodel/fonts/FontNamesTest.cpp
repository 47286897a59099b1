// Font names: cleaning, style words and the split into clean and family names.
#include <gtest/gtest.h>

#include "FontNames.h"

namespace {

struct CleanCase {
  const char* in;
  bool stripMTPS;
  const char* out;
};

TEST(FontNames, CleanFontNameRemovesTagsPrefixesAndSuffixes) {
  const CleanCase cases[] = {
      {"ABCDEF+Arial-BoldItalicMT", true, "Arial-BoldItalic"},
      {"ABCDEF+Arial-BoldItalicMT", false, "Arial-BoldItalicMT"},
      {"XYZABC+ABCDEF+Times", true, "Times"},
      {"Foo+ABCDEF+Times", true, "Times"},             // inner tag: everything through the second '+'
      {"Arial+abc1xy", true, "Arial"},                 // '+' seven from the end, any six characters
      {"pdf-TeX-cmr10", true, "cmr10"},                // one prefix per pass, passes repeat
      {"AdvTT3713a8f7", true, "TT3713a8f7"},
      {"_Helvetica", true, "Helvetica"},
      {"AdobeCorpID-MinionPro", true, "MinionPro"},
      {"KozMinPro-RegularIdentity-H", true, "KozMinPro-Regular"},
      {"MSMincho90pv-RKSJ-H", true, "MSMincho"},
      {"Font+T42", true, "Font"},
      {"Font+3", true, "Font"},
      {"Font-", true, "Font"},
      {"NameOV-ABCDEFTail", true, "NameTail"},
      {"Times~1a*bold", true, "Times"},
      {"ArialPSMT", true, "Arial"},                    // MT then PS in one pass
      {"MT", true, "MT"},                              // too short to strip
      {"ABCDE+Short", true, "ABCDE+Short"},            // five letters are no tag
      {"abcdef+Name", true, "abcdef+Name"},            // small letters are no tag either
      {"", true, ""},
  };
  for (const CleanCase& c : cases) {
    std::string name = c.in;
    cleanfontname(name, c.stripMTPS);
    EXPECT_EQ(name, c.out) << c.in;
  }
}

TEST(FontNames, CleanFontNameBoundsLongNames) {
  std::string name(5000, 'A');
  name += "+Tail";
  cleanfontname(name, true);
  EXPECT_LE(name.size(), kFontNameMax);
}

struct StyleCase {
  const char* in;
  int weight;
  int widthClass;
  bool italic, script, smallCaps;
  const char* left;
};

TEST(FontNames, StyleWordsAppliedInTableOrder) {
  const StyleCase cases[] = {
      {"BoldItalic", 700, 0, true, false, false, ""},
      {"SemiBoldItalic", 600, 0, true, false, false, ""},  // "SemiBold" before "Bold"
      {"BI", 700, 0, true, false, false, ""},
      {"NBI", 700, 3, true, false, false, ""},
      {"B", 700, 0, false, false, false, ""},
      {"O", 0, 0, true, false, false, ""},
      {"R", 0, 0, false, false, false, ""},
      {"CondensedLight", 300, 3, false, false, false, ""},
      {"BlackItalic", 900, 0, true, false, false, ""},
      {"Script", 0, 0, false, true, false, ""},
      {"SmallCaps", 0, 0, false, false, true, ""},
      {"ThCnO", 100, 3, true, false, false, ""},
      {"RegularXyz", 400, 0, false, false, false, "Xyz"},
      {"bold", 0, 0, false, false, false, "bold"},          // case matters
      {"", 0, 0, false, false, false, ""},
  };
  for (const StyleCase& c : cases) {
    std::string text = c.in;
    FontStyleProperties style;
    parsestylewords(text, style);
    EXPECT_EQ(style.weight, c.weight) << c.in;
    EXPECT_EQ(style.widthClass, c.widthClass) << c.in;
    EXPECT_EQ(style.italic, c.italic) << c.in;
    EXPECT_EQ(style.script, c.script) << c.in;
    EXPECT_EQ(style.smallCaps, c.smallCaps) << c.in;
    EXPECT_EQ(text, c.left) << c.in;
  }
}

TEST(FontNames, TrimNameTailAndUpperTag) {
  std::string name = "Arial-_,+";
  trimnametail(name);
  EXPECT_EQ(name, "Arial");
  EXPECT_TRUE(isuppertag("ABCDEF+X", 6));
  EXPECT_FALSE(isuppertag("ABCDeF+X", 6));
  EXPECT_FALSE(isuppertag("ABC", 6));
}

struct ParseCase {
  const char* base;
  const char* clean;
  const char* family;
  int weight;
  int widthClass;
  bool italic, bold, serif, sans, fixed, smallCaps;
};

TEST(FontNames, ParseFontNameSplitsFamilyAndStyle) {
  const ParseCase cases[] = {
      {"ABCDEF+Arial-BoldItalicMT", "Arial-BoldItalic", "Arial", 700, 0, true, false, false, false, false, false},
      {"Foo,Bold", "Foo,Bold", "Foo", 700, 0, false, false, false, false, false, false},
      {"Helvetica BOLD", "Helvetica BOLD", "Helvetica", 700, 0, false, true, false, false, false, false},
      {"MS-Mincho", "MS-Mincho", "MSMincho", 0, 0, false, false, false, false, false, false},
      {"cmr10", "cmr10", "cmr10", 0, 5, false, false, true, false, false, false},
      {"cmbx10", "cmbx10", "cmbx10", 0, 7, false, true, true, false, false, false},
      {"CMTT10", "CMTT10", "CMTT10", 0, 5, false, false, true, false, true, false},
      {"Times-Roman", "Times-Roman", "Times", 0, 0, false, false, false, false, false, false},
      {"TimesNewRomanPS-BoldItalicMT", "TimesNewRomanPS-BoldItalic", "TimesNewRoman", 700, 0, true, false, false, false, false, false},
      {"Minion-SCaps", "Minion-SCaps", "Minion", 0, 0, false, false, false, false, false, true},
      {"Garamond_SemiBold.Italic", "Garamond_SemiBold.Italic", "Garamond", 600, 0, true, false, false, false, false, false},
      {"Helvetica", "Helvetica", "Helvetica", 0, 0, false, false, false, false, false, false},
  };
  for (const ParseCase& c : cases) {
    ParsedFontName p = ParseFontName(c.base, 0, 0);
    EXPECT_EQ(p.cleanName, c.clean) << c.base;
    EXPECT_EQ(p.familyName, c.family) << c.base;
    EXPECT_EQ(p.style.weight, c.weight) << c.base;
    EXPECT_EQ(p.style.widthClass, c.widthClass) << c.base;
    EXPECT_EQ(p.italicByName, c.italic) << c.base;
    EXPECT_EQ(p.boldByName, c.bold) << c.base;
    EXPECT_EQ(p.serifByName, c.serif) << c.base;
    EXPECT_EQ(p.sansByName, c.sans) << c.base;
    EXPECT_EQ(p.fixedPitchByName, c.fixed) << c.base;
    EXPECT_EQ(p.smallCapsByName, c.smallCaps) << c.base;
  }
}

}  // namespace
