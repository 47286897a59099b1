// Leaders drawn as rows of small marks (a browser's dotted border, dots drawn one by one) carry a
// line on towards its figure, as far past the last mark as the first stands from the line's end;
// marks of another size, place or number do not.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DrawnLeaders.h"
#include "LayoutKit.h"

namespace {

// A line of type 9 points high, ending at 4000.
constexpr PDFRect kLine{1000, 2000, 4000, 2180};

struct Row {
  int from;           // where the first mark begins
  int count;          // marks
  int width, height;  // of each mark
  int white;          // between marks
  int middle;         // of the marks, down the page
};

struct Case {
  const char* what;
  std::vector<Row> rows;
  int32_t reach;
};

TEST(DrawnLeaders, RowsOfSmallMarksOnTheBaselineCarryTheLineOn) {
  const Case cases[] = {
      {"dots a word space on", {{4040, 40, 15, 15, 15, 2150}}, 4040 + 40 * 30 - 15 + 40},
      {"dashes under the baseline", {{4060, 12, 60, 15, 30, 2190}}, 4060 + 12 * 90 - 30 + 60},
      {"a row that stops at a wide white", {{4040, 5, 15, 15, 15, 2150}, {4500, 5, 15, 15, 15, 2150}}, 4040 + 5 * 30 - 15 + 40},
      {"two dots", {{4040, 2, 15, 15, 15, 2150}}, 4000},
      {"dots over the middle of the line", {{4040, 40, 15, 15, 15, 2040}}, 4000},
      {"dots on the next line's baseline", {{4040, 40, 15, 15, 15, 2330}}, 4000},
      {"dots beginning far from the line's end", {{4400, 40, 15, 15, 15, 2150}}, 4000},
      {"boxes as large as letters", {{4040, 10, 90, 90, 30, 2130}}, 4000},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<PDFObject>> owned;
    std::vector<PDFObject*> objects;
    for (const Row& r : c.rows)
      for (int k = 0; k < r.count; ++k) {
        owned.emplace_back(MakeRect(r.from + k * (r.width + r.white), r.middle - r.height / 2, r.width, r.height, 0));
        objects.push_back(owned.back().get());
      }
    EXPECT_EQ(DrawnLeaders(objects).Reach(kLine), c.reach) << c.what;
  }
}

}  // namespace
