// Choosing an installed font for a requested logical font: the weights of each mismatch, the
// face substitutions and base names, the tie-breaks, and the installed fixture fonts as entries.
#include <gtest/gtest.h>

#include "CFontEnumerator.h"
#include "SystemFonts.h"

namespace {

SystemFontEntry Entry(const char* face, int weight, bool italic, uint8_t pitchAndFamily, uint32_t codePages = 1) {
  SystemFontEntry e;
  e.font.face = face;
  e.font.weight = weight;
  e.font.italic = italic;
  e.font.pitchAndFamily = pitchAndFamily;
  e.hasMatch = true;
  e.matchCodePages = codePages;
  return e;
}

LogicalFont Request(const char* face, int weight, bool italic = false, uint8_t pitchAndFamily = 0, int charset = 1) {
  LogicalFont r;
  r.face = face;
  r.weight = weight;
  r.italic = italic;
  r.pitchAndFamily = pitchAndFamily;
  r.charset = charset;
  return r;
}

const uint8_t kSans = kLogicalVariablePitch | kLogicalFamilySwiss;
const uint8_t kSerif = kLogicalVariablePitch | kLogicalFamilyRoman;
const uint8_t kMono = kLogicalFixedPitch | kLogicalFamilyModern;
constexpr uint32_t kLatin = 1u << 0, kCyrillic = 1u << 2;

std::vector<SystemFontEntry> Fixture() {
  return {Entry("Arial", 400, false, kSans, kLatin | kCyrillic),
          Entry("Arial", 700, false, kSans, kLatin | kCyrillic),
          Entry("Times New Roman", 400, false, kSerif, kLatin | kCyrillic),
          Entry("Times New Roman", 400, true, kSerif, kLatin | kCyrillic),
          Entry("Courier New", 400, false, kMono, kLatin),
          Entry("Latin Only", 400, false, kSerif, kLatin),
          Entry("Other Serif", 400, false, kSerif, kLatin | kCyrillic)};
}

TEST(SystemFontChoice, RequestsFindTheirFaces) {
  struct Case {
    const char* name;
    LogicalFont request;
    const char* face;
    int weight;
    bool italic;
  } cases[] = {
      {"Helvetica bold is Arial bold", Request("Helvetica", 700), "Arial", 700, false},
      {"Times italic is Times New Roman italic", Request("Times", 400, true), "Times New Roman", 400, true},
      {"Courier is Courier New", Request("Courier", 400), "Courier New", 400, false},
      {"Arial Bold at 700 names Arial", Request("Arial Bold", 700), "Arial", 700, false},
      {"an unknown fixed-pitch face gets the fixed-pitch one", Request("Nothing", 400, false, kLogicalFixedPitch),
       "Courier New", 400, false},
      {"equal roman faces: Times New Roman wins", Request("Unknown", 400, false, kSerif), "Times New Roman", 400,
       false},
      {"Cyrillic never goes to a face without it", Request("Latin Only", 400, false, 0, 204), "Arial", 400, false},
      {"the face asked for wins over family", Request("Latin Only", 400, false, kSerif), "Latin Only", 400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SystemFontEntry> entries = Fixture();
    const int chosen = ChooseSystemFont(entries, c.request);
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(entries[chosen].font.face, c.face);
    EXPECT_EQ(entries[chosen].font.weight, c.weight);
    EXPECT_EQ(entries[chosen].font.italic, c.italic);
  }
  std::vector<SystemFontEntry> none;
  EXPECT_EQ(ChooseSystemFont(none, Request("Arial", 400)), -1);
}

TEST(SystemFontChoice, WeightsOfEachMismatch) {
  const SystemFontEntry arial = Entry("Arial", 400, false, kSans, kLatin);
  SystemFontEntry underlined = arial;
  underlined.font.underline = true;
  underlined.font.strikeOut = true;
  SystemFontEntry noFamily = Entry("Plain", 400, false, kLogicalVariablePitch, kLatin);
  struct Case {
    const char* name;
    SystemFontEntry entry;
    LogicalFont request;
    int32_t score;
  } cases[] = {
      {"same", arial, Request("arial", 400), 0},
      {"other code pages", arial, Request("Arial", 400, false, 0, 204), 65000},
      {"fixed pitch asked", arial, Request("Arial", 400, false, kLogicalFixedPitch), 15000},
      {"other face", arial, Request("Verdana", 400), 10000},
      {"other family", arial, Request("Arial", 400, false, kLogicalFamilyRoman), 9000},
      {"no family at all", noFamily, Request("Plain", 400, false, kLogicalFamilyRoman), 17000},
      {"variable pitch asked of a fixed face", Entry("Mono", 400, false, kMono), Request("Mono", 400, false, kLogicalVariablePitch), 350},
      {"italic and weight", arial, Request("Arial", 700, true), 4 + 30 * 3},
      {"weight truncated to tens", arial, Request("Arial", 419), 3},
      {"any weight", arial, Request("Arial", 0), 0},
      {"underline and strike-out", underlined, Request("Arial", 400), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScoreSystemFont(c.entry, c.request, CodePageBitsOfCharset(c.request.charset), BaseFaceName(c.request)),
              c.score);
  }
  EXPECT_EQ(BaseFaceName(Request("Arial Bold", 700)), "Arial");
  EXPECT_EQ(BaseFaceName(Request("Arial Bold", 400)), "");
  EXPECT_EQ(BaseFaceName(Request("Arial Italic", 400, true)), "Arial");
  EXPECT_EQ(BaseFaceName(Request("Arial BoldItalic", 700, true)), "Arial");
  EXPECT_EQ(CodePageBitsOfCharset(1), 0u);
  EXPECT_EQ(CodePageBitsOfCharset(0), 1u);
}

TEST(SystemFontChoice, InstalledFontsAsEntries) {
  std::vector<SystemFontEntry> entries = ListSystemFonts(CFontEnumerator::Instance());
  ASSERT_EQ(entries.size(), CFontEnumerator::Instance().GetCount());
  const int bold = ChooseSystemFont(entries, Request("Helvetica", 700));
  ASSERT_GE(bold, 0);
  EXPECT_EQ(entries[bold].font.face, "Arial");
  EXPECT_EQ(entries[bold].font.weight, 700);
  EXPECT_NE(entries[bold].path.find("sans-bold.ttf"), std::string::npos) << entries[bold].path;
  // Liberation Mono's PANOSE says monospaced: it serves a fixed-pitch request.
  const int mono = ChooseSystemFont(entries, Request("Unknown", 400, false, kLogicalFixedPitch));
  ASSERT_GE(mono, 0);
  EXPECT_EQ(entries[mono].font.pitchAndFamily & 0x03, kLogicalFixedPitch);
}

}  // namespace
