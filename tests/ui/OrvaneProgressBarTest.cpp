/*
 * Draws a progress bar into an off-screen bitmap and compares its pixel columns with the skin
 * pictures it is made of. The fixture builds a frame holding a bar whose tick count is a plain
 * field, so a test moves time by assignment instead of waiting. Known progress is checked by the
 * column where the filled picture gives way to the empty one, open-ended progress by which of
 * eight frames is shown. One test runs on the real clock and timer, and the last calls the taskbar
 * helper without a window.
 */
#include "OrvaneProgressBar.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <memory>

#include "SkinTestSupport.h"

namespace {

// A bar whose clock the test sets.
class ClockedBar : public COrvaneProgressBar {
 public:
  using COrvaneProgressBar::COrvaneProgressBar;
  // The tests write their times as 1000 plus the elapsed milliseconds, so this start value and
  // their literals must change together.
  uint32_t now = 1000;

 protected:
  uint32_t TickCount() const override { return now; }
};

class ProgressBar : public testing::Test {
 protected:
  void SetUp() override {
    UseSourceSkins();
    frame = new wxFrame(nullptr, wxID_ANY, "progress");
    bar = new ClockedBar(frame, 203, wxPoint(0, 0), wxSize(301, 16));
  }
  // Destroying the frame also deletes its child windows, so the bar must not be deleted
  // separately.
  void TearDown() override { frame->Destroy(); }

  // What the bar draws now.
  wxImage Drawn() {
    wxBitmap bitmap(301, 16, 24);
    {
      // The inner scope ends the DC and so releases the bitmap before ConvertToImage reads its
      // pixels.
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxBLACK_BRUSH);
      dc.Clear();
      bar->Draw(dc);
    }
    return bitmap.ConvertToImage();
  }
  // Whether the drawn columns [from, to) are those of skin picture `id`.
  static bool ColumnsFrom(const wxImage& drawn, int id, int from, int to) {
    // Column x is compared with column x of the picture, with no shift or scaling. An empty range,
    // such as [0, 0) for a split of 0, passes without comparing anything.
    const wxImage picture = LoadSkinImage(id);
    for (int x = from; x < to; ++x)
      for (int y = 0; y < 16; ++y)
        if (drawn.GetRed(x, y) != picture.GetRed(x, y) || drawn.GetGreen(x, y) != picture.GetGreen(x, y) ||
            drawn.GetBlue(x, y) != picture.GetBlue(x, y))
          return false;
    return true;
  }

  wxFrame* frame = nullptr;
  ClockedBar* bar = nullptr;
};

}  // namespace

TEST_F(ProgressBar, DeterminateBarSplitsAtDoneOverTotal) {
  struct Case { int done, total; bool ocr; int split, filled; };
  // The split is 301 * done / total rounded down: 1 of 4 gives 75.25, so 75.
  const Case cases[] = {
      {1, 4, false, 75, COrvaneProgressBar::kFilledPicture},
      {1, 4, true, 75, COrvaneProgressBar::kOcrFilledPicture},
      {4, 4, false, 301, COrvaneProgressBar::kFilledPicture},
      {0, 7, false, 0, COrvaneProgressBar::kFilledPicture},
      {9, 4, false, 301, COrvaneProgressBar::kFilledPicture},  // more than done: a full bar
      {3, 0, false, 0, COrvaneProgressBar::kFilledPicture},    // no total: an empty bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.done << "/" << c.total << (c.ocr ? " ocr" : ""));
    bar->SetProgress(c.done, c.total, c.ocr);
    EXPECT_EQ(bar->GetSplit(), c.split);
    const wxImage drawn = Drawn();
    EXPECT_TRUE(ColumnsFrom(drawn, c.filled, 0, c.split));
    EXPECT_TRUE(ColumnsFrom(drawn, COrvaneProgressBar::kEmptyPicture, c.split, 301));
  }
}

TEST_F(ProgressBar, OpenEndedAnimationShowsTheFrameOfTheElapsedTime) {
  bar->StartIndeterminate();
  EXPECT_TRUE(bar->IsAnimating());
  for (uint32_t elapsed : {0u, 40u, 41u, 123u, 300u, 328u, 41u * 8 + 5, 41u * 13}) {
    bar->now = 1000 + elapsed;
    bar->OnAnimationTick();
    // A frame lasts 41 ms and eight make a round: 40 is still frame 0, 123 is frame 3, 328 is back
    // at frame 0, and 41 * 13 is frame 5.
    const int frame = static_cast<int>((elapsed / 41) % 8);
    SCOPED_TRACE(testing::Message() << "elapsed " << elapsed << " frame " << frame);
    EXPECT_EQ(bar->GetSplit(), 0);
    EXPECT_TRUE(ColumnsFrom(Drawn(), COrvaneProgressBar::kFirstFramePicture + frame, 0, 301));
  }
}

TEST_F(ProgressBar, SecondStartKeepsTheAnimationsStartTime) {
  bar->StartIndeterminate();
  bar->now = 1000 + 41 * 2;
  bar->StartIndeterminate();  // must not restart the clock at frame 0
  bar->OnAnimationTick();
  EXPECT_TRUE(ColumnsFrom(Drawn(), COrvaneProgressBar::kFirstFramePicture + 2, 0, 301));
}

TEST_F(ProgressBar, ProgressAndResetStopTheAnimation) {
  bar->StartIndeterminate();
  bar->SetProgress(1, 2, false);
  EXPECT_FALSE(bar->IsAnimating());
  // Half of 301 is 150.5, rounded down.
  EXPECT_EQ(bar->GetSplit(), 150);
  bar->StartIndeterminate();
  bar->Reset();
  EXPECT_FALSE(bar->IsAnimating());
  EXPECT_EQ(bar->GetSplit(), 0);
  EXPECT_TRUE(ColumnsFrom(Drawn(), COrvaneProgressBar::kEmptyPicture, 0, 301));
}

TEST_F(ProgressBar, TimerRunsTheAnimationWhileItIsOn) {
  // Real time: the frame changes by itself once the timer has run past a frame's length.
  auto* live = new COrvaneProgressBar(frame, wxID_ANY, wxPoint(0, 20), wxSize(301, 16));
  frame->Show();
  live->StartIndeterminate();
  wxImage first;
  auto drawn = [&] {
    wxBitmap bitmap(301, 16, 24);
    {
      wxMemoryDC dc(bitmap);
      live->Draw(dc);
    }
    return bitmap.ConvertToImage();
  };
  first = drawn();
  EXPECT_TRUE(PumpUntil([&] {
    const wxImage now = drawn();
    // Three bytes per pixel; one differing byte ends the wait.
    return memcmp(now.GetData(), first.GetData(), 301 * 16 * 3) != 0;
  }));
  live->Reset();
}

TEST(TaskbarProgress, DoesNothingWhereTheDesktopHasNoTaskbarProgress) {
  // GTK desktops offer no taskbar progress: the first call finds none and later calls are skipped.
  Win7TaskbarProgress taskbar;
  taskbar.SetState(nullptr, TBPF_INDETERMINATE);
  taskbar.SetValue(nullptr, 3, 4);
  taskbar.SetValue(nullptr, 5, 0);
  taskbar.SetState(nullptr, TBPF_NOPROGRESS);
  EXPECT_FALSE(taskbar.IsAvailable());
}
