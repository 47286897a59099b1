// The "Merge Images" question: its texts, the check box exchanged both ways with m_mergeImages, and
// what OK and Cancel leave in it.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <climits>
#include <functional>

#include "PrintImagesSettingsDlg.h"

namespace {

// Returns null when no child has the id or when it is another kind of control. TextsAndControls
// asserts that it is not null; the other tests use the result directly.
wxCheckBox* MergeBox(wxDialog& dialog) {
  return dynamic_cast<wxCheckBox*>(dialog.FindWindow(PrintImagesSettingsDlg::IDC_MERGE_IMAGES));
}

// Shows the dialog modally; inside its loop `user` acts, then presses the button `pressed`.
int ShowAndPress(PrintImagesSettingsDlg& dialog, int pressed, std::function<void()> user) {
  // ShowModal blocks, so the work has to be queued before it: CallAfter holds the lambda back
  // until the dialog's own loop handles pending events. The dialog can be captured by reference
  // because it outlives that loop, while `user` is copied.
  dialog.CallAfter([&dialog, pressed, user] {
    user();
    auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(pressed));
    // With no button to press nothing would end the loop and the test would hang. The result -1
    // equals neither wxID_OK nor wxID_CANCEL, so the caller's check fails too.
    if (!button) {
      ADD_FAILURE() << "no button " << pressed;
      dialog.EndModal(-1);
      return;
    }
    // A button event is a command event, so it travels from the button up to the dialog, where it
    // is handled as a real click would be.
    wxCommandEvent click(wxEVT_BUTTON, pressed);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
  });
  return dialog.ShowModal();
}

}  // namespace

TEST(PrintImagesSettingsDialog, TextsAndControls) {
  PrintImagesSettingsDlg dialog;
  EXPECT_EQ(PrintImagesSettingsDlg::IDD, 1004);
  EXPECT_EQ(dialog.GetTitle(), "Merge Images");
  EXPECT_EQ(dialog.m_mergeImages, 0);
  bool question = false;
  for (wxWindow* child : dialog.GetChildren())
    question |= dynamic_cast<wxStaticText*>(child) && child->GetLabel() == "Do you want to merge all the files in a single PDF?";
  EXPECT_TRUE(question);
  ASSERT_NE(MergeBox(dialog), nullptr);
  EXPECT_EQ(MergeBox(dialog)->GetLabel(), "Create a single multi-page PDF (each image is a page in the PDF)");
  EXPECT_FALSE(MergeBox(dialog)->Is3State());
  for (auto [id, label] : {std::pair{wxID_OK, "OK"}, std::pair{wxID_CANCEL, "Cancel"}}) {
    auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
    ASSERT_NE(button, nullptr) << label;
    // The label may carry a mnemonic mark, so "&OK" has to compare equal to "OK".
    EXPECT_EQ(wxStripMenuCodes(button->GetLabel()), label);
  }
}

TEST(PrintImagesSettingsDialog, CheckBoxExchangesBothWays) {
  // Stored value -> shown ticked; 2 is "indeterminate", which a two-state box shows ticked.
  const std::pair<int, bool> shown[] = {{0, false}, {1, true}, {2, true}, {3, false}, {-1, false}, {INT_MAX, false}};
  for (auto [stored, ticked] : shown) {
    SCOPED_TRACE(stored);
    PrintImagesSettingsDlg dialog;
    // The box starts at the opposite of the expected value, so a transfer that does nothing fails
    // in every row, even for a stored 0.
    MergeBox(dialog)->SetValue(!ticked);
    dialog.m_mergeImages = stored;
    ASSERT_TRUE(dialog.TransferDataToWindow());
    EXPECT_EQ(MergeBox(dialog)->GetValue(), ticked);
  }
  PrintImagesSettingsDlg dialog;
  for (bool ticked : {true, false}) {
    MergeBox(dialog)->SetValue(ticked);
    // 7 is neither possible answer, so the member must really be written for both the ticked and
    // the unticked box.
    dialog.m_mergeImages = 7;
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_mergeImages, ticked ? 1 : 0);
  }
}

TEST(PrintImagesSettingsDialog, OkKeepsTheAnswerAndCancelLeavesTheMemberAlone) {
  {
    PrintImagesSettingsDlg dialog;
    // Starts at the opposite of what is expected, so the check below also fails if the lambda did
    // not run.
    bool shownTicked = true;
    EXPECT_EQ(ShowAndPress(dialog, wxID_OK, [&] {
                shownTicked = MergeBox(dialog)->GetValue();
                MergeBox(dialog)->SetValue(true);
              }),
              wxID_OK);
    EXPECT_FALSE(shownTicked);  // 0 at construction
    EXPECT_EQ(dialog.m_mergeImages, 1);
  }
  {
    PrintImagesSettingsDlg dialog;
    // Set before ShowModal, because the member is copied into the box as the dialog opens.
    dialog.m_mergeImages = 1;
    bool shownTicked = false;
    EXPECT_EQ(ShowAndPress(dialog, wxID_OK, [&] {
                shownTicked = MergeBox(dialog)->GetValue();
                MergeBox(dialog)->SetValue(false);
              }),
              wxID_OK);
    EXPECT_TRUE(shownTicked);
    EXPECT_EQ(dialog.m_mergeImages, 0);
  }
  {
    PrintImagesSettingsDlg dialog;
    // The box is ticked before Cancel, so a member still at 0 shows that the tick was not copied
    // back.
    EXPECT_EQ(ShowAndPress(dialog, wxID_CANCEL, [&] { MergeBox(dialog)->SetValue(true); }), wxID_CANCEL);
    EXPECT_EQ(dialog.m_mergeImages, 0);
  }
}
