#include "MakeRegionFromBitmap.h"

#include <gtest/gtest.h>

namespace {
const wxColour kKey(255, 0, 255);

// Builds a picture from rows of characters: 'k' is the key colour, anything else another colour.
wxImage Picture(const std::vector<std::string>& rows, bool withAlpha = false) {
  wxImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  if (withAlpha) image.InitAlpha();
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      const char c = rows[y][x];
      if (c == 'k') image.SetRGB(x, y, 255, 0, 255);
      else if (c == 'n') image.SetRGB(x, y, 254, 0, 255);  // one step from the key: inside
      else image.SetRGB(x, y, 10, 20, 30);
      if (withAlpha) image.SetAlpha(x, y, static_cast<unsigned char>((x * 37 + y * 11) % 256));
    }
  return image;
}

void ExpectRegionMatches(const wxRegion& region, const std::vector<std::string>& rows) {
  for (int y = 0; y < static_cast<int>(rows.size()); ++y)
    for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
      EXPECT_EQ(region.Contains(x, y) == wxInRegion, rows[y][x] != 'k') << "pixel " << x << "," << y;
}
}  // namespace

TEST(MakeRegionFromBitmap, HoldsExactlyThePixelsThatAreNotTheKeyColour) {
  const std::vector<std::vector<std::string>> cases = {
      {"kkxxkk", "kxxxxk", "xxxxxx", "xkxxkx"},  // rounded corners and holes
      {"xkxkxk", "kxkxkx"},                      // runs of one pixel
      {"xxxxxx", "xxxxxx"},                      // nothing cut
      {"knnnnk", "nkkkkn"},                      // colours next to the key are inside
  };
  for (const auto& rows : cases) {
    SCOPED_TRACE(rows[0]);
    ExpectRegionMatches(MakeRegionFromBitmap(Picture(rows), kKey), rows);
    ExpectRegionMatches(MakeRegionFromBitmap(Picture(rows, true), kKey), rows);  // alpha does not count
  }
}

TEST(MakeRegionFromBitmap, AllKeyColourGivesAnEmptyRegion) {
  EXPECT_TRUE(MakeRegionFromBitmap(Picture({"kkk", "kkk"}), kKey).IsEmpty());
  EXPECT_TRUE(MakeRegionFromBitmap(wxBitmap(), kKey).IsEmpty());
}

TEST(MakeRegionFromBitmap, RunsReachingTheRightEdgeCloseAtTheWidth) {
  const wxRegion region = MakeRegionFromBitmap(Picture({"kkxx"}), kKey);
  EXPECT_EQ(region.GetBox(), wxRect(2, 0, 2, 1));
}
