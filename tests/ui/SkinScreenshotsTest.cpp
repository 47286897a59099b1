// Pictures of the skinned window, the progress bar and the success dialog for the eye
// (scripts/screenshots/skin.sh); skipped unless VOZIVO_SCREENSHOT_DIR names the folder to write to.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <string>

#include "DialogWithBackground.h"
#include "OrvaneProgressBar.h"
#include "PngButton.h"
#include "SkinTestSupport.h"
#include "SuccessDlg.h"

namespace {

class SkinScreenshots : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so Shoot can rely on the variable
    // being set.
    if (!std::getenv("VOZIVO_SCREENSHOT_DIR")) GTEST_SKIP() << "VOZIVO_SCREENSHOT_DIR not set";
    UseSourceSkins();
  }
  // ImageMagick reads the display itself, whatever the toolkit has drawn into.
  void Shoot(wxWindow& window, const std::string& name, int margin = 0) {
    // At least 150 ms (30 rounds of 5 ms) for the window to show its latest state, as changes made
    // just before the call may still wait to be painted.
    PumpEvents(30);
    // The margin is added on every side: with 6, a window at (40, 40) is cropped from (34, 34) and
    // comes out 12 pixels wider and higher.
    const wxRect rect = window.GetScreenRect().Inflate(margin);
    // The prefix keeps these files apart from the page-tools pictures when both go to one folder.
    const std::string path = std::string(std::getenv("VOZIVO_SCREENSHOT_DIR")) + "/skin-" + name + ".png";
    const std::string command = "import -window root -crop " + std::to_string(rect.width) + "x" +
                                std::to_string(rect.height) + "+" + std::to_string(rect.x) + "+" +
                                std::to_string(rect.y) + " +repage '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
};

}  // namespace

TEST_F(SkinScreenshots, MainWindowModes) {
  // A dark desktop behind, so that the window's cut corners show.
  auto* desk = new wxFrame(nullptr, wxID_ANY, "desk", wxPoint(0, 0), wxSize(900, 600), wxBORDER_NONE);
  desk->SetBackgroundColour(wxColour(60, 60, 60));
  // Shown before the dialog so that the dialog opens on top of it. It reaches from (0, 0) well
  // past the dialog's position, so the margin in the picture is dark too.
  desk->Show();
  auto* dialog = new CDialogWithBackground(nullptr, wxID_ANY, "Vozivo ZAR Odizu");
  // The test supplies the preview, the scroll bars and the progress bar itself, under the ids from
  // `skin`. The labels set further down are only looked up, so the dialog must already have them.
  auto* preview = new wxWindow(dialog, skin::kPreview);
  preview->SetBackgroundColour(*wxWHITE);
  new wxScrollBar(dialog, skin::kHorizontalScrollBar, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
  new wxScrollBar(dialog, skin::kVerticalScrollBar, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
  auto* bar = new COrvaneProgressBar(dialog, skin::kStatusPicture);
  dialog->Move(40, 40);
  dialog->Show();
  dialog->FindWindow(skin::kPageLabel)->SetLabel("1/12");
  dialog->FindWindow(skin::kZoomLabel)->SetLabel("100%");
  dialog->FindWindow(skin::kStatusLine)->SetLabel("Converting file \"annual report.pdf\"...");
  bar->SetProgress(2, 5, false);
  dialog->SetMode(0);
  Shoot(*dialog, "mode0", 6);
  // The same window goes through all three modes, so each picture also shows what switching leaves
  // behind. The text and progress set here for mode 1 stay for mode 2.
  dialog->SetMode(1);
  dialog->FindWindow(skin::kStatusLine)->SetLabel("Ready.");
  bar->SetProgress(5, 5, true);
  Shoot(*dialog, "mode1", 6);
  dialog->SetMode(2);
  Shoot(*dialog, "mode2", 6);
  dialog->Destroy();
  desk->Destroy();
}

TEST_F(SkinScreenshots, ProgressBar) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "progress", wxPoint(20, 20), wxSize(341, 150), wxBORDER_NONE);
  frame->SetBackgroundColour(wxColour(0xED, 0xF1, 0xF6));
  COrvaneProgressBar* bars[4];
  // The bars sit at y = 20, 50, 80 and 110, all within the frame's height of 150.
  for (int i = 0; i < 4; ++i) bars[i] = new COrvaneProgressBar(frame, wxID_ANY, wxPoint(20, 20 + i * 30));
  frame->Show();
  // One state for each bar, so a single picture compares them: reset, a quarter, three quarters
  // with the last argument true, and indeterminate.
  bars[0]->Reset();
  bars[1]->SetProgress(1, 4, false);
  bars[2]->SetProgress(3, 4, true);
  bars[3]->StartIndeterminate();
  Shoot(*frame, "progress");
  frame->Destroy();
}

TEST_F(SkinScreenshots, SuccessDialog) {
  auto* dialog = new CSuccessDlg();
  for (const char* name : {"annual report_page[1-4].pdf", "annual report_page[5-8].pdf",
                           "annual report_page[9-12].pdf"})
    dialog->AddFile(wxString("/home/user/Documents/") + name);
  // Worked out after the loop, because it depends on how many files have been added, here three,
  // and before Show so that the dialog opens with it.
  dialog->m_countText = SuccessCountText(dialog->GetFileCount());
  dialog->Move(30, 30);
  dialog->Show();
  Shoot(*dialog, "success");
  // Top-level windows are ended with Destroy, which lets the toolkit finish their pending events
  // before freeing them.
  dialog->Destroy();
}
