#include <gtest/gtest.h>

#include "PaperSize.h"

namespace {

struct PaperCase {
  int32_t width;
  int32_t height;
  int32_t id;
  int32_t landscape;
};

TEST(FindPaperSize, MatchesWithinToleranceThenNearestLarger) {
  const PaperCase cases[] = {
      {11906, 16838, 9, 0},   // A4 a twip or two off
      {16838, 11906, 9, 1},   // A4 sideways: A3 comes first in the table but fits neither way
      {12240, 15840, 1, 0},   // Letter, not the later rows of the same size
      {12270, 15870, 1, 0},   // 30 twips off still matches
      {12300, 15840, 44, 0},  // 60 off Letter: the nearest larger paper, 9x11
      {100, 100, 43, 0},      // tiny page: the Japanese postcard is the cheapest fit
      {24480, 31680, 24, 0},  // C size sheet
      {31680, 24480, 24, 1},
      {24000, 30000, 24, 0},  // only the C size sheet holds it
      {31680, 31680, -1, 0},  // no paper holds it either way
      {-5, -5, 43, 0},
  };
  for (const PaperCase& c : cases) {
    int32_t landscape = 7;
    EXPECT_EQ(find_paper_size(c.width, c.height, &landscape), c.id) << c.width << " x " << c.height;
    EXPECT_EQ(landscape, c.landscape) << c.width << " x " << c.height;
  }
}

TEST(FindPaperSize, SidewaysFitReplacesOnlyAStrictlyCheaperUprightFit) {
  // 15000 x 12000: the best upright fit (12x11, cost 6136) loses to Quarto sideways (cost 782).
  int32_t landscape = 0;
  EXPECT_EQ(find_paper_size(15000, 12000, &landscape), 15);
  EXPECT_EQ(landscape, 1);
  // 8000 x 12000: PRC Envelope #7 upright (cost 2113) beats every sideways fit.
  EXPECT_EQ(find_paper_size(8000, 12000, &landscape), 102);
  EXPECT_EQ(landscape, 0);
}

TEST(FindPaperSize, NullLandscapeIsAllowed) { EXPECT_EQ(find_paper_size(11907, 16839, nullptr), 9); }

}  // namespace
