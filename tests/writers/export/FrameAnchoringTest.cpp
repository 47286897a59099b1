// Where a frame hung on a line of running text is read: with which paragraph, before or after it.
#include <gtest/gtest.h>

#include "FrameAnchoring.h"

namespace {

// Five paragraphs: p0 one line across the page; p1 two lines; p2 an empty line; p3 two lines of a
// narrower measure; p4 one line. p0's last sentence goes on in p1.
const std::vector<RunningLine> kLines = {
    {0, {1440, 2000, 10000, 2240}, true},  // 0
    {1, {1440, 2400, 10000, 2640}, true},  // 1
    {1, {1440, 2700, 10000, 2940}, true},  // 2
    {2, {1440, 3100, 10000, 3340}, false},  // 3
    {3, {1440, 3500, 6000, 3740}, true},   // 4
    {3, {1440, 3800, 6000, 4040}, true},   // 5
    {4, {1440, 4200, 6000, 4440}, true},   // 6
};
const std::vector<bool> kRunsOn = {true, false, false, false, false};

// A frame's place and kind, the line it hangs on, and the paragraph it should be read with.
struct Case {
  const char* name;
  PDFRect box;
  FrameKind kind;
  size_t hungOn;
  size_t paragraph;
  bool before;
};

TEST(FrameAnchoring, AFrameIsReadWithTheParagraphItStandsBesideOnTheSideItStands) {
  const Case cases[] = {
      {"box above the first paragraph", {3000, 1500, 5000, 1900}, FrameKind::kRegion, 0, 0, true},
      // Its top a hair above the first line of p1, so it hangs on the last line of p0.
      {"box left of a paragraph's first line, a hair higher", {200, 2380, 1400, 2620}, FrameKind::kRegion, 0, 1, true},
      {"box left of a paragraph's second line", {200, 2700, 1400, 2940}, FrameKind::kRegion, 2, 1, true},
      {"box right of one line", {10200, 2700, 11500, 2940}, FrameKind::kRegion, 2, 1, false},
      // A reader finishes the text on the left first, with p4, where it goes on under the column's foot.
      {"column right of several paragraphs", {10200, 2000, 11500, 4000}, FrameKind::kRegion, 0, 4, false},
      {"column left of several paragraphs", {200, 2000, 1300, 4000}, FrameKind::kRegion, 0, 0, true},
      // p0 ends mid-sentence: the box waits for the end of the sentence in p1.
      {"box right of a paragraph ending mid-sentence", {10200, 2000, 11500, 2240}, FrameKind::kRegion, 0, 1, false},
      {"box between the paragraphs of one sentence", {3000, 2250, 5000, 2390}, FrameKind::kRegion, 0, 1, false},
      // Only the empty line is level with it: read with the line it hangs on.
      {"box beside an empty line only", {10200, 3050, 11500, 3390}, FrameKind::kRegion, 3, 2, false},
      {"box level with no line", {3000, 4600, 5000, 5000}, FrameKind::kRegion, 6, 4, false},
      // A table hangs on the line after it, whatever lines it stands level with.
      {"table above the line it hangs on", {1440, 4050, 6000, 4180}, FrameKind::kTable, 6, 4, true},
      {"table right of the line it hangs on", {7000, 3500, 10000, 4040}, FrameKind::kTable, 4, 3, false},
      {"box right of the lines of one paragraph", {7000, 3500, 10000, 4040}, FrameKind::kRegion, 4, 3, false},
      {"table below the line it hangs on", {1440, 4500, 6000, 5000}, FrameKind::kTable, 6, 4, false},
      {"table right of a paragraph ending mid-sentence", {10200, 2000, 11500, 2240}, FrameKind::kTable, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameAnchor anchor = AnchorFrame(kLines, kRunsOn, c.box, c.kind, c.hungOn);
    EXPECT_EQ(anchor.paragraph, c.paragraph);
    EXPECT_EQ(anchor.before, c.before);
  }
}

// A table standing on the page on its own hangs on the first line with text under its foot, as the
// layout hangs one on the line after it, and is read before that line's paragraph; under every line,
// after the last paragraph.
TEST(FrameAnchoring, ATableHungOnNoLineIsReadBeforeTheFirstLineUnderIt) {
  struct Case {
    const char* name;
    PDFRect box;
    size_t line, paragraph;
    bool before;
  };
  const Case cases[] = {
      {"table above every line", {1440, 1500, 10000, 1900}, 0, 0, true},
      {"table between two paragraphs", {1440, 2250, 10000, 2390}, 1, 1, true},
      // The empty line under it stands beside nothing: the table goes with the text after it.
      {"table over an empty line", {1440, 2950, 10000, 3080}, 4, 3, true},
      {"table level with a line, over the next", {7000, 3500, 10000, 3790}, 5, 3, true},
      {"table under every line", {1440, 4600, 6000, 5000}, 6, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t line = LineUnderTable(kLines, c.box);
    EXPECT_EQ(line, c.line);
    for (FrameHolding holding : {FrameHolding::kBetweenParagraphs, FrameHolding::kInParagraph}) {
      const FrameAnchor anchor = AnchorFrame(kLines, {}, c.box, FrameKind::kTable, line, holding);
      EXPECT_EQ(anchor.paragraph, c.paragraph);
      EXPECT_EQ(anchor.before, c.before);
    }
  }
}

// A column right of p0 and p1, shorter than the column on the left, which goes on with p2 under
// its foot; p3 runs across under both, and p4 stands on the left again.
TEST(FrameAnchoring, AColumnIsReadOnceTheColumnOnItsLeftEndsUnderItsFoot) {
  const std::vector<RunningLine> lines = {
      {0, {1440, 2000, 6000, 2240}, true},   // 0
      {0, {1440, 2300, 6000, 2540}, true},   // 1
      {1, {1440, 2700, 6000, 2940}, true},   // 2
      {2, {1440, 3300, 6000, 3540}, true},   // 3
      {3, {1440, 3700, 10000, 3940}, true},  // 4
      {4, {1440, 4100, 6000, 4340}, true},   // 5
  };
  const std::vector<bool> runsOn(5, false);
  struct Case {
    const char* name;
    PDFRect box;
    size_t paragraph;
    bool before;
  };
  const Case cases[] = {
      {"column ending above p2", {6300, 2000, 10000, 3000}, 2, false},
      {"column beside p0 only", {6300, 2000, 10000, 2540}, 0, false},
      {"column ending under p3", {6300, 2000, 10000, 3600}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameAnchor anchor = AnchorFrame(lines, runsOn, c.box, FrameKind::kRegion, 0);
    EXPECT_EQ(anchor.paragraph, c.paragraph);
    EXPECT_EQ(anchor.before, c.before);
  }
}

// Word holds a frame inside a paragraph, where it is read before the paragraph's text: one read
// after a paragraph is held by the next, but after the last, which nothing follows.
TEST(FrameAnchoring, AFrameHeldInsideAParagraphIsReadAfterTheOneBeforeIt) {
  const Case cases[] = {
      {"box above the first paragraph", {3000, 1500, 5000, 1900}, FrameKind::kRegion, 0, 0, true},
      {"box left of a paragraph's second line", {200, 2700, 1400, 2940}, FrameKind::kRegion, 2, 1, true},
      {"box right of one line", {10200, 2700, 11500, 2940}, FrameKind::kRegion, 2, 2, true},
      {"box right of a paragraph ending mid-sentence", {10200, 2000, 11500, 2240}, FrameKind::kRegion, 0, 2, true},
      {"table right of the line it hangs on", {7000, 3500, 10000, 4040}, FrameKind::kTable, 4, 4, true},
      {"column right of several paragraphs, the last among them", {10200, 2000, 11500, 4000}, FrameKind::kRegion, 0,
       4, false},
      {"box level with no line, after the last", {3000, 4600, 5000, 5000}, FrameKind::kRegion, 6, 4, false},
      {"table below the last line", {1440, 4500, 6000, 5000}, FrameKind::kTable, 6, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameAnchor anchor = AnchorFrame(kLines, kRunsOn, c.box, c.kind, c.hungOn, FrameHolding::kInParagraph);
    EXPECT_EQ(anchor.paragraph, c.paragraph);
    EXPECT_EQ(anchor.before, c.before);
  }
}

}  // namespace
