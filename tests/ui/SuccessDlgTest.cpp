/*
 * Checks the dialog that lists converted files and opens the selected one or its folder. A
 * subclass overrides the launch step, so the tests see which path would reach the desktop and
 * decide whether opening succeeds. The order of calls matters: files and the count text go in
 * first, then OnInitDialog fills the controls from them, and only then are list, label and buttons
 * examined.
 */
#include "SuccessDlg.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include "MessageBox.h"
#include "SkinTestSupport.h"

namespace {

// A success dialog that records what it hands to the desktop instead of launching it.
class RecordingSuccessDlg : public CSuccessDlg {
 public:
  std::vector<wxString> launched;
  // Set to false, this plays a desktop that cannot open anything; the target is still recorded.
  bool desktopOpens = true;

 protected:
  bool Launch(const wxString& target) override {
    launched.push_back(target);
    return desktopOpens;
  }
};

// Returns null when the control is missing or is not a list box, so callers can assert on it.
wxListBox* FileList(CSuccessDlg& dialog) {
  return dynamic_cast<wxListBox*>(dialog.FindWindow(CSuccessDlg::kFileListId));
}

}  // namespace

TEST(SuccessDialog, CountTextForOneAndSeveralFiles) {
  EXPECT_EQ(SuccessCountText(1), "1 file converted");
  EXPECT_EQ(SuccessCountText(3), "3 files converted");
  EXPECT_EQ(SuccessCountText(0), "0 files converted");
}

TEST(SuccessDialog, ListsExactlyTheFilesItWasGivenFirstSelected) {
  UseSourceSkins();
  RecordingSuccessDlg dialog;
  const wxString paths[] = {"/tmp/out/annual report_page[1].pdf", "/tmp/out/annual report_page[2].pdf",
                            "/home/u/Docs/merged.pdf"};
  for (const wxString& p : paths) dialog.AddFile(p);
  dialog.m_countText = SuccessCountText(dialog.GetFileCount());
  dialog.OnInitDialog();

  wxListBox* list = FileList(dialog);
  ASSERT_NE(list, nullptr);
  // The list shows bare file names, while the actions below need the full paths. The dialog must
  // therefore map a row back to the path it was given.
  ASSERT_EQ(list->GetCount(), 3u);
  EXPECT_EQ(list->GetString(0), "annual report_page[1].pdf");
  EXPECT_EQ(list->GetString(1), "annual report_page[2].pdf");
  EXPECT_EQ(list->GetString(2), "merged.pdf");
  EXPECT_EQ(list->GetSelection(), 0);
  EXPECT_EQ(dialog.FindWindow(CSuccessDlg::kCountTextId)->GetLabel(), "3 files converted");
  EXPECT_EQ(dialog.GetTitle(), "Vozivo ZAR Odizu");
  EXPECT_TRUE(dialog.FindWindow(CSuccessDlg::kOpenFileId)->IsEnabled());

  // Open File and Open Folder act on the selected row's full path.
  list->SetSelection(1);
  dialog.OpenSelectedFile();
  dialog.OpenSelectedFolder();
  ASSERT_EQ(dialog.launched.size(), 2u);
  EXPECT_EQ(dialog.launched[0], paths[1]);
  // The folder is the path of row 1 without its last part.
  EXPECT_EQ(dialog.launched[1], "/tmp/out");
}

TEST(SuccessDialog, WithoutFilesTheActionsAreDisabled) {
  RecordingSuccessDlg dialog;
  dialog.m_countText = SuccessCountText(0);
  dialog.OnInitDialog();
  EXPECT_EQ(FileList(dialog)->GetCount(), 0u);
  EXPECT_FALSE(dialog.FindWindow(CSuccessDlg::kOpenFileId)->IsEnabled());
  EXPECT_FALSE(dialog.FindWindow(CSuccessDlg::kOpenFolderId)->IsEnabled());
  // The methods are called directly, past the disabled buttons, so they must cope with having no
  // selected row themselves.
  dialog.OpenSelectedFile();
  dialog.OpenSelectedFolder();
  EXPECT_TRUE(dialog.launched.empty());
}

TEST(SuccessDialog, OneFileCountText) {
  RecordingSuccessDlg dialog;
  dialog.AddFile("/tmp/a b/one file.pdf");
  dialog.m_countText = SuccessCountText(dialog.GetFileCount());
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.FindWindow(CSuccessDlg::kCountTextId)->GetLabel(), "1 file converted");
  dialog.OpenSelectedFolder();
  ASSERT_EQ(dialog.launched.size(), 1u);
  EXPECT_EQ(dialog.launched[0], "/tmp/a b");  // spaces reach the desktop as one argument
}

// Outlives the individual test, so it is cleared before use.
std::vector<std::u16string> g_boxes;

// Stands in for a real message box, which would wait for a user: it notes the text and answers OK
// at once.
int RecordBox(const std::u16string& text, long) {
  g_boxes.push_back(text);
  return kIdOk;
}

// Where the desktop has no opener, Open File and Open Folder say so instead of doing nothing.
TEST(SuccessDialog, OpeningThatFailsIsReported) {
  UseSourceSkins();
  RecordingSuccessDlg dialog;
  dialog.AddFile("/tmp/out/merged.pdf");
  dialog.OnInitDialog();
  g_boxes.clear();
  SetMessageBoxPresenter(RecordBox);
  dialog.OpenSelectedFile();
  // A launch that succeeds shows no box, so the two boxes counted later belong to the two failed
  // calls.
  EXPECT_TRUE(g_boxes.empty());
  dialog.desktopOpens = false;
  dialog.OpenSelectedFile();
  dialog.OpenSelectedFolder();
  SetMessageBoxPresenter(nullptr);
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_NE(g_boxes[0].find(u"Could not open \"/tmp/out/merged.pdf\""), std::u16string::npos);
  EXPECT_NE(g_boxes[1].find(u"Could not open \"/tmp/out\""), std::u16string::npos);
}
