#include "PDFMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "DocumentContext.h"
#include "ObjectStatistics.h"
#include "PDFImage.h"
#include "PDFTextRun.h"

namespace {

// A block of text covering the cells [x0, x1] x [y0, y1] (inclusive), drawn at the given size.
void TextBlock(PDFMap& map, int x0, int y0, int x1, int y1, int sizeTwips = 240) {
  for (int y = y0; y <= y1; ++y) map.MarkText(PDFRect{x0 * 20, y * 20, x1 * 20, y * 20}, sizeTwips, x1 - x0 + 1);
}

std::vector<PDFRect> Regions(PDFMap& map) {
  std::vector<PDFRect> out;
  for (int i = 0; i < map.GetRegionCount(); ++i) {
    PDFRect r;
    EXPECT_TRUE(map.GetRegionRect(i, &r));
    out.push_back(r);
  }
  return out;
}

TEST(PDFMap, GridCoversThePageInPointCells) {
  PDFMap map;
  ASSERT_TRUE(map.Create(12240, 15840));
  EXPECT_EQ(map.GetWidth(), 612);
  EXPECT_EQ(map.GetHeight(), 792);
  ASSERT_TRUE(map.Create(21, 1));
  EXPECT_EQ(map.GetWidth(), 2);
  EXPECT_EQ(map.GetHeight(), 1);
  EXPECT_FALSE(map.Create(0, 100));
  EXPECT_FALSE(map.Create(100, -40));
  EXPECT_FALSE(map.Create(INT32_MAX, INT32_MAX));  // refused, not attempted
  PDFRect r;
  EXPECT_FALSE(map.GetRegionRect(0, &r));
}

TEST(PDFMap, OnlyThinRulesAreMarkedAndOnlyWhereNothingElseIs) {
  struct Case {
    int x, y, w, h;
    bool marked;
  };
  for (const Case& c : {Case{100, 100, 1000, 20, true}, Case{100, 100, 20, 1000, true}, Case{100, 100, 100, 60, false},
                        Case{100, 100, 200, 100, false}, Case{100, 100, 80, 40, true}}) {
    PDFMap map;
    ASSERT_TRUE(map.Create(2000, 2000));
    map.AddRule(c.x, c.y, c.w, c.h);
    EXPECT_EQ(map.GetCell(5, 5) == kMapRule, c.marked) << c.w << " x " << c.h;
  }
  PDFMap map;
  ASSERT_TRUE(map.Create(2000, 2000));
  TextBlock(map, 10, 10, 20, 10);
  map.AddRule(0, 200, 1000, 20);  // runs through the text
  EXPECT_EQ(map.GetRuleConflicts(), 1);
  EXPECT_EQ(map.GetCell(2, 10), kMapEmpty);
  map.AddRule(0, 600, 1000, 20);
  map.AddRule(0, 600, 1000, 20);  // over a rule is fine
  EXPECT_EQ(map.GetRuleConflicts(), 1);
  DocumentContext context;
  map.FindRegions(&context);
  EXPECT_EQ(context.Statistics()[kStatMapRuleConflicts], 1);
}

TEST(PDFMap, GapFollowsTheAverageTextSize) {
  struct Case {
    int sizeTwips;
    int gap;
    int low, high, other;
  };
  for (const Case& c : {Case{240, 6, 0, 0, 0}, Case{80, 2, 0, 0, 1}, Case{600, 12, 0, 1, 1}, Case{20, 2, 1, 0, 1}}) {
    PDFMap map;
    ASSERT_TRUE(map.Create(4000, 4000));
    TextBlock(map, 10, 10, 20, 12, c.sizeTwips);
    DocumentContext context;
    map.FindRegions(&context);
    EXPECT_EQ(map.GetGap(), c.gap) << c.sizeTwips;
    EXPECT_EQ(context.Statistics()[kStatMapGapClampedLow], c.low);
    EXPECT_EQ(context.Statistics()[kStatMapGapClampedHigh], c.high);
    EXPECT_EQ(context.Statistics()[kStatMapGapNotDefault], c.other);
  }
}

TEST(PDFMap, BlocksJoinAcrossGapsNarrowerThanTheTextSpacing) {
  // Two blocks five empty columns apart: one region at gap 6 (12-point text), two at gap 4 (8-point).
  for (auto [size, regions] : {std::pair{240, 1}, {160, 2}}) {
    PDFMap map;
    ASSERT_TRUE(map.Create(12240, 15840));
    TextBlock(map, 10, 10, 19, 14, size);
    TextBlock(map, 25, 10, 34, 14, size);
    map.FindRegions(nullptr);
    const auto found = Regions(map);
    ASSERT_EQ(static_cast<int>(found.size()), regions) << size;
    EXPECT_EQ(found[0].left, 200);
    EXPECT_EQ(found[0].top, 200);
  }
  // Three empty rows keep blocks apart whatever the gap.
  PDFMap map;
  ASSERT_TRUE(map.Create(12240, 15840));
  TextBlock(map, 10, 10, 19, 14, 600);
  TextBlock(map, 10, 18, 19, 22, 600);
  map.FindRegions(nullptr);
  EXPECT_EQ(map.GetRegionCount(), 2);
  // A region looks two rows down: across one empty row it reaches the next block.
  PDFMap close;
  ASSERT_TRUE(close.Create(12240, 15840));
  TextBlock(close, 10, 10, 19, 14);
  TextBlock(close, 10, 16, 19, 22);
  close.FindRegions(nullptr);
  ASSERT_EQ(close.GetRegionCount(), 1);
  PDFRect r;
  close.GetRegionRect(0, &r);
  EXPECT_EQ(r.bottom, 23 * 20);
}

TEST(PDFMap, MarginsAndRegionsMerge) {
  PDFMap map;
  ASSERT_TRUE(map.Create(2000, 2000));
  TextBlock(map, 5, 6, 8, 7);
  map.MarkMargins();
  EXPECT_EQ(map.GetCell(4, 50), kMapMargin);
  EXPECT_EQ(map.GetCell(99, 0), kMapMargin);
  EXPECT_EQ(map.GetCell(6, 5), kMapMargin);  // leading empty rows
  EXPECT_EQ(map.GetCell(6, 8), kMapMargin);  // trailing empty rows
  EXPECT_EQ(map.GetUsedExtent().left, 5);
  EXPECT_EQ(map.GetUsedExtent().right, 8);
  EXPECT_EQ(map.GetUsedExtent().top, 6);
  EXPECT_EQ(map.GetUsedExtent().bottom, 99);
  // Regions inside others go, overlapping ones become their union, one at cell (0, 0) is lost.
  PDFMap merge;
  ASSERT_TRUE(merge.Create(2000, 2000));
  merge.AddRegion(0, 0, 0, 0);
  merge.AddRegion(10, 10, 20, 20);
  merge.AddRegion(12, 12, 15, 15);
  merge.AddRegion(18, 18, 30, 25);
  merge.AddRegion(50, 50, 60, 60);
  merge.AddRegion(60, 50, 70, 60);  // sharing one column only: not an overlap
  merge.FindRegions(nullptr);
  const auto found = Regions(merge);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].left, 200);
  EXPECT_EQ(found[0].right, 620);
  EXPECT_EQ(found[0].bottom, 520);
  EXPECT_EQ(found[1].left, 1000);
  EXPECT_EQ(found[2].left, 1200);
}

TEST(PDFMap, UsedColumnsOfScatteredContentAreTheOuterNonEmptyColumns) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    PDFMap map;
    ASSERT_TRUE(map.Create(20 * (1 + random() % 60), 20 * (1 + random() % 60)));
    const int blocks = static_cast<int>(random() % 4);
    for (int b = 0; b < blocks; ++b) {
      const int x = static_cast<int>(random() % map.GetWidth());
      const int y = static_cast<int>(random() % map.GetHeight());
      map.FillCells(x, y, x + static_cast<int>(random() % 3), y, kMapContent);
    }
    int first = -1, last = -1, top = -1, bottom = -1;  // column by column, row by row
    for (int x = 0; x < map.GetWidth(); ++x) {
      for (int y = 0; y < map.GetHeight(); ++y) {
        if (map.GetCell(x, y) == kMapEmpty) continue;
        if (first < 0) first = x;
        last = x;
        top = top < 0 ? y : std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    map.MarkMargins();
    if (first < 0) {
      EXPECT_EQ(map.GetCell(0, 0), kMapMargin);
      continue;
    }
    EXPECT_EQ(map.GetUsedExtent().left, first) << round;
    EXPECT_EQ(map.GetUsedExtent().right, last) << round;
    EXPECT_EQ(map.GetUsedExtent().top, top) << round;
    for (int x = first; x <= last; ++x) {
      if (top > 0) {
        EXPECT_EQ(map.GetCell(x, top - 1), kMapMargin);
      }
      if (bottom + 1 < map.GetHeight()) {
        EXPECT_EQ(map.GetCell(x, bottom + 1), kMapMargin);
      }
    }
    for (int y = 0; y < map.GetHeight(); ++y) {
      if (first > 0) {
        EXPECT_EQ(map.GetCell(first - 1, y), kMapMargin);
      }
      if (last + 1 < map.GetWidth()) {
        EXPECT_EQ(map.GetCell(last + 1, y), kMapMargin);
      }
    }
  }
}

TEST(PDFMap, ANewMapStartsEmptyWhereAnEarlierOneWasFilled) {
  // Maps hand their grid on to the next one made on the thread.
  for (auto [width, height] : {std::pair{2000, 2000}, {400, 400}, {4000, 3000}}) {
    {
      PDFMap used;
      ASSERT_TRUE(used.Create(4000, 4000));
      used.FillCells(0, 0, 199, 199, kMapContent);
      used.FindRegions(nullptr);
    }
    PDFMap map;
    ASSERT_TRUE(map.Create(width, height));
    int filled = 0;
    for (int y = 0; y < map.GetHeight(); ++y)
      for (int x = 0; x < map.GetWidth(); ++x) filled += map.GetCell(x, y) != kMapEmpty;
    EXPECT_EQ(filled, 0) << width;
    EXPECT_EQ(map.GetRegionCount(), 0);
    EXPECT_EQ(map.GetRuleConflicts(), 0);
  }
}

TEST(PDFMap, FillsCountDomainsAndDotBorders) {
  PDFMap map;
  ASSERT_TRUE(map.Create(400, 400));
  map.FillCells(0, 0, 1, 1, kMapEmpty);
  EXPECT_EQ(map.GetCell(1, 1), 1);
  for (int i = 0; i < 300; ++i) map.FillCells(0, 0, 0, 0, kMapEmpty);
  EXPECT_EQ(map.GetCell(0, 0), 255);
  map.FillCells(2, 2, 9, 9, kMapOtherDomain);
  map.FillCells(4, 4, 12, 12, kMapFlowingDomain);  // does not paint over the other domain
  EXPECT_EQ(map.GetCell(6, 6), kMapOtherDomain);
  EXPECT_EQ(map.GetCell(11, 10), kMapFlowingDomain);
  EXPECT_EQ(map.GetCell(4, 5), kMapDot);   // odd row of a side column
  EXPECT_EQ(map.GetCell(4, 6), kMapOtherDomain);
  EXPECT_EQ(map.GetCell(11, 12), kMapDot);  // odd column of an end row
  map.FillCells(-5, -5, 100, 100, kMapFlowingDomain);  // cells outside the grid are skipped
}

TEST(PDFMap, ImageModeMarksCornersOnly) {
  PDFMap map;
  ASSERT_TRUE(map.Create(2000, 2000));
  map.SetImageMode();
  PDFImage image;
  image.Quad()[0] = {100, 100};
  image.Quad()[1] = {500, 100};
  image.Quad()[2] = {500, 300};
  image.Quad()[3] = {100, 300};
  map.AddObject(&image);
  EXPECT_EQ(map.GetCell(5, 5), kMapContent);
  EXPECT_EQ(map.GetCell(25, 15), kMapContent);
  EXPECT_EQ(map.GetCell(10, 10), kMapEmpty);
  map.AddRule(0, 1000, 1000, 20);  // rules are not marked in image mode
  EXPECT_EQ(map.GetCell(1, 50), kMapEmpty);
}

std::unique_ptr<PDFTextRun> MakeRun(const std::u16string& text, int x, int y, int w, int h) {
  auto run = std::make_unique<PDFTextRun>();
  run->text = text;
  run->fontSizeTwips = 240;
  run->Quad()[0] = {x, y};
  run->Quad()[1] = {x + w, y};
  run->Quad()[2] = {x + w, y + h};
  run->Quad()[3] = {x, y + h};
  return run;
}

TEST(PDFMap, TextModeMarksOrdinaryTextOnly) {
  PDFMap map;
  ASSERT_TRUE(map.Create(4000, 4000));
  auto word = MakeRun(u"Word", 200, 200, 400, 200);
  auto space = MakeRun(u" ", 1000, 200, 100, 200);
  auto kept = MakeRun(u" ", 1400, 200, 100, 200);
  kept->isProtected = true;  // uncertain text counts whatever it looks like
  auto huge = MakeRun(u"X", 2000, 200, 400, 200);
  huge->oversized = 1;
  auto turned = MakeRun(u"T", 3000, 3000, 100, 100);
  turned->hasRotatedQuad = true;  // the box of the rotated quad stands for the run
  turned->rotatedQuad[0] = {3500, 3500};
  turned->rotatedQuad[1] = {3600, 3500};
  turned->rotatedQuad[2] = {3600, 3600};
  turned->rotatedQuad[3] = {3500, 3600};
  for (PDFTextRun* r : {word.get(), space.get(), kept.get(), huge.get(), turned.get()}) map.AddObject(r);
  EXPECT_EQ(map.GetCell(10, 10), kMapContent);
  EXPECT_EQ(map.GetCell(30, 15), kMapContent);
  EXPECT_EQ(map.GetCell(52, 12), kMapEmpty);
  EXPECT_EQ(map.GetCell(72, 12), kMapContent);
  EXPECT_EQ(map.GetCell(105, 12), kMapEmpty);
  EXPECT_EQ(map.GetCell(152, 152), kMapEmpty);
  EXPECT_EQ(map.GetCell(177, 177), kMapContent);
  PDFImage image;
  map.AddObject(&image);  // not text: nothing in text mode
  EXPECT_EQ(map.GetCell(0, 0), kMapEmpty);
}

TEST(PDFMap, RuleExtensionRunsDownToTheNextRule) {
  PDFMap map;
  ASSERT_TRUE(map.Create(2000, 2000));
  map.AddRule(0, 100, 1000, 20);
  map.AddRule(0, 600, 1000, 20);
  TextBlock(map, 80, 40, 90, 41);
  map.MarkMargins();
  map.ExtendRuleDown(10, 5);
  EXPECT_EQ(map.GetCell(10, 5), kMapDot);
  EXPECT_EQ(map.GetCell(10, 29), kMapDot);
  EXPECT_EQ(map.GetCell(10, 30), kMapRule);
  map.ExtendRuleDown(85, 35);  // text below: no extension
  EXPECT_EQ(map.GetCell(85, 36), kMapEmpty);
}

}  // namespace

// Text marked box by box, many meeting along their rows, stands on the map as the cells of every
// box would each by itself, whatever is asked or marked next: a cell read, a rule over text, a fill
// of other cells, the margins.
TEST(PDFMap, TextMarksStandAsTheirBoxesWhateverComesNext) {
  enum Next { kRead, kRule, kFill, kMargins };
  std::mt19937 random(23);
  for (Next next : {kRead, kRule, kFill, kMargins}) {
    for (int round = 0; round < 50; ++round) {
      PDFMap map;
      ASSERT_TRUE(map.Create(20 * 40, 20 * 30));
      std::vector<std::vector<int>> want(30, std::vector<int>(40, kMapEmpty));
      int x = static_cast<int>(random() % 400) - 40;
      for (int b = 0; b < 12; ++b) {
        const int y = 20 * static_cast<int>(random() % 3) + (b < 6 ? 100 : 350);
        const int w = static_cast<int>(random() % 60);
        const PDFRect box{x, y, x + w, y + 30};
        map.MarkText(box, 240, 1);
        for (int cy = box.top / 20; cy <= (box.bottom + 19) / 20; ++cy)
          for (int cx = std::max(box.left / 20, 0); cx <= std::min((box.right + 19) / 20, 39); ++cx) want[cy][cx] = kMapContent;
        x = random() % 4 == 0 ? static_cast<int>(random() % 700) : x + w + static_cast<int>(random() % 30);
      }
      if (next == kRule) {
        // Through the rows of the first boxes: it meets text wherever a box stands in its column.
        int column = -1;
        for (int cx = 0; cx < 40 && column < 0; ++cx)
          if (want[6][cx] == kMapContent) column = cx;
        if (column < 0) continue;
        map.AddRule(20 * column, 0, 10, 600);
        EXPECT_EQ(map.GetRuleConflicts(), 1) << round;
      }
      if (next == kFill) {
        map.FillCells(0, 0, 39, 29, kMapEmpty);  // every cell counts up by one
        for (auto& row : want)
          for (int& c : row) ++c;
      }
      for (int cy = 0; cy < 30; ++cy)
        for (int cx = 0; cx < 40; ++cx)
          if (next != kMargins) {
            EXPECT_EQ(map.GetCell(cx, cy), want[cy][cx]) << next << " " << round << " at " << cx << ", " << cy;
          }
      if (next == kMargins) {
        map.MarkMargins();
        for (int cy = 0; cy < 30; ++cy)
          for (int cx = 0; cx < 40; ++cx)
            if (want[cy][cx] == kMapContent) EXPECT_EQ(map.GetCell(cx, cy), kMapContent) << round;
        int first = 40;
        for (const auto& row : want)
          for (int cx = 0; cx < 40; ++cx)
            if (row[cx] == kMapContent) first = std::min(first, cx);
        EXPECT_EQ(map.GetUsedExtent().left, first) << round;
      }
    }
  }
}
