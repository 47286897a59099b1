// Glyph identification in font programs, against the tiny template database (Liberation Sans, Sans
// Bold and Serif): programs under meaningless names get the names of their shapes, and the rules
// that keep a name from being taken hold.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GlyphIdentification.h"
#include "GlyphIdentificationCandidates.h"
#include "GlyphTemplateBuild.h"
#include "GlyphTemplateTestSupport.h"
#include "PDFFontFile.h"

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(VOZIVO_TEST_DATA "/glyphs/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class ProgramIdentification : public glyphtest::TinyDatabaseTest {
 protected:
  // An embedded program whose Unicode the document does not vouch for: identification is on.
  void Load(const std::string& name) {
    const std::vector<uint8_t> bytes = Fixture(name);
    ASSERT_FALSE(bytes.empty()) << name;
    ASSERT_TRUE(file_.LoadEmbedded(bytes, static_cast<int32_t>(bytes.size()), 7, -1, true, 7, "test")) << name;
  }
  std::string Name(int32_t gid) const {
    const char* name = file_.GetGlyphName(gid);
    return name ? name : "(none)";
  }

  PDFFontFile file_;
};

const std::vector<std::string> kLetters = {"A", "I", "O", "a", "e", "l", "o", "period"};

}  // namespace

TEST_F(ProgramIdentification, MeaninglessNamesGiveWayToTheShapesAndTheFontIsRecognised) {
  Load("glyph0-letter.ttf");
  for (size_t i = 0; i < kLetters.size(); ++i) EXPECT_EQ(Name(static_cast<int32_t>(i + 1)), kLetters[i]);
  EXPECT_EQ(file_.GetGlyphFontKey(), 0);  // Liberation Sans
  // Glyph 0 looks like an o, but only ever takes ".notdef".
  EXPECT_EQ(Name(0), ".notdef");
}

TEST_F(ProgramIdentification, AnIThatLooksLikeAnLKeepsItsOwnName) {
  Load("l-named-i.ttf");
  EXPECT_EQ(Name(6), "I");  // drawn as l, named I by the program: left alone
  EXPECT_EQ(Name(2), "I");  // drawn as I, named "xa"
  EXPECT_EQ(Name(4), "a");
}

TEST_F(ProgramIdentification, BlanksAreSpacesAndGlyphsPastTheLimitKeepTheirNames) {
  Load("many-glyphs.ttf");
  ASSERT_EQ(file_.GetGlyphCount(), 5000);
  for (size_t i = 0; i < kLetters.size(); ++i) EXPECT_EQ(Name(static_cast<int32_t>(i + 1)), kLetters[i]);
  EXPECT_EQ(Name(100), "space");
  EXPECT_EQ(Name(kMaxIdentifiedGlyphs - 1), "space");
  EXPECT_EQ(Name(4999), "last");  // an o, but past the glyphs that are identified
}

TEST_F(ProgramIdentification, NothingIsNamedWhenIdentificationIsOff) {
  const std::vector<uint8_t> bytes = Fixture("glyph0-letter.ttf");
  ASSERT_TRUE(file_.LoadEmbedded(bytes, static_cast<int32_t>(bytes.size()), 7, -1, false, 7, "test"));
  EXPECT_EQ(Name(1), "x0");
  EXPECT_EQ(file_.GetGlyphFontKey(), -1);
}

TEST(FontVotes, WinnerNeedsThreeVotesAndHalfTheGlyphs) {
  struct Vote {
    GLYPH_FONT_KEY glyphFontKey;
    int32_t votes, differenceSum, exactMatches;
  };
  const struct {
    const char* what;
    std::vector<Vote> votes;
    int32_t attempts;
    GLYPH_FONT_KEY winner;
  } cases[] = {
      {"most votes", {{3, 5, 90, 0}, {7, 6, 200, 0}}, 10, 7},
      {"equal votes: smaller difference sum", {{3, 6, 90, 0}, {7, 6, 20, 0}}, 10, 7},
      {"full tie: the first", {{3, 6, 20, 0}, {7, 6, 20, 0}}, 10, 3},
      {"two votes are too few", {{3, 2, 0, 2}}, 3, -1},
      {"fewer than half of the glyphs", {{3, 4, 0, 4}}, 9, -1},
      {"exactly half", {{3, 4, 0, 4}}, 8, 3},
      {"no votes", {}, 8, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(FontVoteWinner(c.votes, c.attempts), c.winner) << c.what;
}

TEST(FontVotes, VotesAddUpPerFontAndA257thFontIsDropped) {
  struct Vote {
    GLYPH_FONT_KEY glyphFontKey;
    int32_t votes, differenceSum, exactMatches;
  };
  std::vector<Vote> votes;
  AddFontVote(votes, 9, 0);
  AddFontVote(votes, 9, 12);
  ASSERT_EQ(votes.size(), 1u);
  EXPECT_EQ(votes[0].votes, 2);
  EXPECT_EQ(votes[0].differenceSum, 12);
  EXPECT_EQ(votes[0].exactMatches, 1);
  for (GLYPH_FONT_KEY key = 100; key < 355; ++key) AddFontVote(votes, key, 1);
  EXPECT_EQ(votes.size(), 256u);
  AddFontVote(votes, 1000, 0);
  EXPECT_EQ(votes.size(), 256u);
  AddFontVote(votes, 9, 0);
  EXPECT_EQ(votes[0].votes, 3);
}
