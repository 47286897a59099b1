// Every page tool from the main window to the files it writes: the tool's dialog is opened by its
// button, filled through its controls, run, and the success dialog's files are checked with qpdf
// and pdftotext. Protected inputs make the run ask for their password.
#include <gtest/gtest.h>

#include "../support/PdfFixtures.h"
#include "MainWindowDriver.h"
#include "PdfToolsBaseDialog.h"
#include "PdfToolsDelete.h"
#include "PdfToolsExtract.h"
#include "PdfToolsInsert.h"
#include "PdfToolsMerge.h"
#include "PdfToolsSecurityDialog.h"
#include "PdfToolsSplit.h"

namespace {

using namespace mainwin;
using fixtures::PageMarkers;
using fixtures::QpdfCheckOk;
using fixtures::Seq;
using fixtures::ShowEncryption;

// A macro, because GTEST_SKIP returns from the function it stands in: inside a helper it would end
// only the helper. It goes before any use of RunMainWindow, whose script queues its calls through
// wxTheApp and cannot work while that is null.
#define NEED_TOOLKIT() \
  if (wxTheApp == nullptr) GTEST_SKIP() << "needs a display (run the tests under xvfb-run)"

// Takes UTF-8, as the fixture's paths and names come, and gives the UTF-16 that the edit fields
// and the queued chooser answers want.
std::u16string U(const std::string& text) { return utf8to16(std::string_view(text)); }

// googletest builds a new fixture object for each test, so tests can reuse names such as "a.pdf"
// without meeting each other's files. The folder is a member and so outlives RunMainWindow, which
// lets a test check the written files after the window is gone.
class PageTools : public testing::Test {
 protected:
  // A document whose pages show "MARKER-PAGE-n"; protected with userPassword when one is given.
  std::string MakePdf(const std::string& name, int pages, const std::string& userPassword = "") {
    fixtures::PdfOptions options;
    options.pages = pages;
    // An empty password leaves the options' protection settings untouched. With "bee" the user
    // password is "bee" and the owner password "bee-owner", so the two differ.
    if (!userPassword.empty()) {
      options.revision = 4;
      options.userPassword = userPassword;
      options.ownerPassword = userPassword + "-owner";
    }
    const std::string path = folder_ / name;
    fixtures::WritePdf(path, options);
    return path;
  }
  // Each listed file exists, passes qpdf's check and shows these pages.
  static void ExpectPdf(const std::string& path, const std::vector<int>& pages, const std::string& password = "") {
    SCOPED_TRACE(path);
    std::string report;
    EXPECT_TRUE(QpdfCheckOk(path, password, &report)) << report;
    // Compares the whole list in order, so a missing, extra or moved page fails. The numbers are
    // those the pages had in their source document, not their positions in this file.
    EXPECT_EQ(PageMarkers(path, password), pages);
  }

  fixtures::TempFolder folder_;
};

TEST_F(PageTools, MergeTwoDocumentsOneOfThemWithSomePages) {
  NEED_TOOLKIT();
  const std::string a = MakePdf("a.pdf", 3), b = MakePdf("b.pdf", 4);
  const std::string out = folder_ / "merged.pdf";
  // Filled on the script's thread and read after RunMainWindow has joined it. If the script
  // throws, RunMainWindow records the failure and returns normally, the list stays empty, and the
  // check below stops the test.
  std::vector<std::string> files;
  RunMainWindow([&](Script& s) {
    auto* dialog = s.OpenTool<CPdfToolsMerge>(COrvanePdfConverterDlg::kMergeDocuments);
    // Queued before the click: the chooser hook takes its answer at once, and an empty queue
    // counts as a cancelled chooser.
    s.AnswerOpen({U(a), U(b)});
    // Call can carry this click because the hook answers the chooser without opening a window.
    s.Call([&] { Click(dialog, IDC_MERGE_ADD); });
    EXPECT_EQ(s.Call([&] { return dialog->m_fileList->GetItemCount(); }), 2);
    // Must be queued before the run starts, since Save As with no queued answer counts as
    // cancelled.
    s.AnswerSave(U(out));
    files = s.RunAndWaitForSuccess(dialog);
    // The chooser's folder is remembered for the next file choice.
    EXPECT_EQ(s.Call([&] { return s.Main().GetInputFolder(); }), U(folder_.path()));
  });
  ASSERT_EQ(files, std::vector<std::string>{out});
  // Three pages of a.pdf, then four of b.pdf; the numbers start again at 1 where the second
  // document begins.
  ExpectPdf(out, {1, 2, 3, 1, 2, 3, 4});
}

// Selects one row of the merge list as a click does: the list reports the change.
void SelectRow(CPdfToolsMerge* dialog, int row) {
  // Touches the list directly, so it has to run on the user-interface thread, inside Call. The row
  // must exist in the list.
  auto* list = dialog->m_fileList;
  // Clears the selected state of every row first, so that exactly one row is selected afterwards.
  // The last argument is the mask: only that state bit changes.
  for (int other = 0; other < list->GetItemCount(); ++other) list->SetItemState(other, 0, wxLIST_STATE_SELECTED);
  list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  dialog->OnListItemChanged(row);
}

// A protected file's password, typed once at Add Files, serves its preview, Move Up and the run;
// after Move Up the preview still shows the selected file.
TEST_F(PageTools, MergeAsksAProtectedFilesPasswordOnceAndMoveUpKeepsItsPreview) {
  NEED_TOOLKIT();
  const std::string a = MakePdf("a.pdf", 2), b = MakePdf("b.pdf", 3, "bee");
  const std::string out = folder_ / "merged.pdf";
  std::vector<std::string> files;
  // Starts at a count that no script can report, so a script that stops early fails the check
  // after the window closes.
  int prompts = -1;
  RunMainWindow([&](Script& s) {
    // Set before Add Files, because the prompt opens during that click. The click runs inside
    // Call, which can return only because the timer on the user-interface thread fills in the
    // password and confirms the dialog.
    s.SetPassword(u"bee");
    auto* dialog = s.OpenTool<CPdfToolsMerge>(COrvanePdfConverterDlg::kMergeDocuments);
    s.AnswerOpen({U(a), U(b)});
    s.Call([&] { Click(dialog, IDC_MERGE_ADD); });
    // A failed ASSERT here returns from the script's lambda only; RunMainWindow then closes the
    // windows and the test goes on after it. Two rows are needed because row 1 is selected next.
    ASSERT_EQ(s.Call([&] { return dialog->m_fileList->GetItemCount(); }), 2);
    EXPECT_EQ(s.PasswordPrompts(), 1);

    s.Call([&] { SelectRow(dialog, 1); });
    EXPECT_TRUE(s.Call([&] { return dialog->GetPreview(0)->IsShowing(ToWx(U(b))); }));
    EXPECT_EQ(s.PasswordPrompts(), 1) << "the preview asked again";
    // Moves the selected b.pdf from row 1 to row 0, so row 0 must now name it.
    s.Call([&] { Click(dialog, IDC_MERGE_UP); });
    s.Call([&] {
      wxString path, range;
      dialog->m_fileList->GetFileAndRange(0, path, range);
      EXPECT_EQ(FromWx(path), U(b));
      EXPECT_TRUE(dialog->GetPreview(0)->IsShowing(ToWx(U(b)))) << "the preview shows another row";
      // The page count tells the documents apart: b.pdf has three pages, a.pdf two.
      EXPECT_EQ(dialog->GetPreview(0)->GetPageCount(), 3);
    });
    EXPECT_EQ(s.PasswordPrompts(), 1) << "Move Up asked again";

    s.AnswerSave(U(out));
    files = s.RunAndWaitForSuccess(dialog);
    prompts = s.PasswordPrompts();
  });
  EXPECT_EQ(prompts, 1) << "the run asked again";
  ASSERT_EQ(files, std::vector<std::string>{out});
  ExpectPdf(out, {1, 2, 3, 1, 2}, "bee");  // the first document's protection is kept
}

TEST_F(PageTools, SplitByRangesIntoAChosenFolder) {
  NEED_TOOLKIT();
  const std::string input = MakePdf("a.pdf", 5);
  std::filesystem::create_directory(folder_ / "out");
  std::vector<std::string> files;
  int prompts = 0;
  RunMainWindow([&](Script& s) {
    s.SetPassword(u"open-a");
    auto* dialog = s.OpenTool<CPdfToolsSplit>(COrvanePdfConverterDlg::kSplitDocuments);
    s.Call([&] {
      Type(dialog, IDC_INPUT_EDIT, U(input));
      Click(dialog, IDC_SPLIT_RANGES);
      // Two ranges give two files; pages 3 and 5 of the input go to neither.
      Type(dialog, IDC_PAGES_EDIT, u"1-2, 4");
      SetCheck(dialog, IDC_SAME_FOLDER, false);
    });
    // Consumed by the Browse click below; with nothing queued the folder chooser would report a
    // cancel.
    s.AnswerFolder(U(folder_ / "out"));
    s.Call([&] { Click(dialog, IDC_FOLDER_BROWSE); });
    files = s.RunAndWaitForSuccess(dialog);
    prompts = s.PasswordPrompts();
  });
  // A password was ready, but the input was made without one, so no prompt may appear. The count
  // is 0 from the start, so it is the file list below that proves the run got to its end.
  EXPECT_EQ(prompts, 0);
  // A single page is named as a range too: "4" becomes "a 4-4.pdf". The outer parentheses keep the
  // macro from splitting its argument at the comma inside the braces.
  ASSERT_EQ(files, (std::vector<std::string>{folder_ / "out/a 1-2.pdf", folder_ / "out/a 4-4.pdf"}));
  ExpectPdf(files[0], {1, 2}, "open-a");
  ExpectPdf(files[1], {4}, "open-a");
}

TEST_F(PageTools, SplitIntoFilesOfTwoPagesBesideTheInput) {
  NEED_TOOLKIT();
  const std::string input = MakePdf("book.pdf", 5);
  std::vector<std::string> files;
  RunMainWindow([&](Script& s) {
    auto* dialog = s.OpenTool<CPdfToolsSplit>(COrvanePdfConverterDlg::kSplitDocuments);
    s.Call([&] {
      Type(dialog, IDC_INPUT_EDIT, U(input));
      Click(dialog, IDC_SPLIT_EVERY);
      // Five pages by two give files of 2, 2 and 1 pages: the last file takes the remainder.
      Type(dialog, IDC_PAGES_PER_FILE, u"2");
    });
    files = s.RunAndWaitForSuccess(dialog);
  });
  // Stops the test here on a wrong count, since the lines below index three files.
  ASSERT_EQ(files.size(), 3u);
  ExpectPdf(files[0], {1, 2});
  ExpectPdf(files[1], {3, 4});
  ExpectPdf(files[2], {5});
  // No folder was chosen in the dialog, so the files must land in the input's own folder.
  for (const std::string& file : files) EXPECT_EQ(std::filesystem::path(file).parent_path(), folder_.path());
}

TEST_F(PageTools, ExtractPagesTwoToThree) {
  NEED_TOOLKIT();
  const std::string input = MakePdf("doc.pdf", 4);
  const std::string out = folder_ / "extracted.pdf";
  std::vector<std::string> files;
  RunMainWindow([&](Script& s) {
    auto* dialog = s.OpenTool<CPdfToolsExtract>(COrvanePdfConverterDlg::kExtractPages);
    s.Call([&] {
      Type(dialog, IDC_INPUT_EDIT, U(input));
      Click(dialog, IDC_EXTRACT_FROM_TO);
      Type(dialog, IDC_EXTRACT_FROM, u"2");
      Type(dialog, IDC_EXTRACT_TO, u"3");
    });
    s.AnswerSave(U(out));
    files = s.RunAndWaitForSuccess(dialog);
  });
  ASSERT_EQ(files, std::vector<std::string>{out});
  // The pages keep their source markers, 2 and 3, which shows that the right ones were taken and
  // not just the right number.
  ExpectPdf(out, {2, 3});
}

TEST_F(PageTools, DeletePages) {
  NEED_TOOLKIT();
  const std::string input = MakePdf("doc.pdf", 5);
  const std::string out = folder_ / "shorter.pdf";
  std::vector<std::string> files;
  int prompts = 0;
  RunMainWindow([&](Script& s) {
    s.SetPassword(u"del");
    auto* dialog = s.OpenTool<CPdfToolsDelete>(COrvanePdfConverterDlg::kDeletePages);
    s.Call([&] {
      Type(dialog, IDC_INPUT_EDIT, U(input));
      // Pages 2 and 4 of five go, which leaves 1, 3 and 5.
      Type(dialog, IDC_DELETE_PAGES, u"2, 4");
    });
    s.AnswerSave(U(out));
    files = s.RunAndWaitForSuccess(dialog);
    prompts = s.PasswordPrompts();
  });
  EXPECT_EQ(prompts, 0);
  ASSERT_EQ(files, std::vector<std::string>{out});
  ExpectPdf(out, {1, 3, 5});
}

TEST_F(PageTools, InsertAllPagesAfterPageOne) {
  NEED_TOOLKIT();
  const std::string source = MakePdf("source.pdf", 4), target = MakePdf("target.pdf", 2);
  const std::string out = folder_ / "combined.pdf";
  std::vector<std::string> files;
  RunMainWindow([&](Script& s) {
    auto* dialog = s.OpenTool<CPdfToolsInsert>(COrvanePdfConverterDlg::kInsertPages);
    s.Call([&] {
      Type(dialog, IDC_INPUT_EDIT, U(source));
      // The target receives the pages; the input edit above names the document they come from.
      Type(dialog, IDC_TARGET_EDIT, U(target));
      Click(dialog, IDC_INSERT_ALL_PAGES);
      Click(dialog, IDC_INSERT_AFTER);
      Type(dialog, IDC_INSERT_AFTER_PAGE, u"1");
    });
    s.AnswerSave(U(out));
    files = s.RunAndWaitForSuccess(dialog);
  });
  ASSERT_EQ(files, std::vector<std::string>{out});
  // The first 1 and the last 2 are the target's pages; the 1, 2, 3, 4 between them are the whole
  // source, put in after the target's page 1.
  ExpectPdf(out, {1, 1, 2, 3, 4, 2});
}

TEST_F(PageTools, PasswordsReplaceTheOldOpenPasswordAndForbidPrinting) {
  NEED_TOOLKIT();
  const std::string input = MakePdf("report.pdf", 2, "old");
  const std::string out = folder_ / "protected.pdf";
  std::vector<std::string> files;
  int prompts = 0;
  RunMainWindow([&](Script& s) {
    s.SetPassword(u"old");
    auto* dialog = s.OpenTool<CPdfToolsPasswords>(COrvanePdfConverterDlg::kPasswords);
    s.Call([&] {
      Type(dialog, IDC_INPUT_EDIT, U(input));
      SetCheck(dialog, IDC_OPEN_PASSWORD_CHECK, true);
      SetCheck(dialog, IDC_PERMISSIONS_CHECK, true);
      // The row of the list decides the revision checked at the end: row 3 is expected to give R =
      // 4 here, and the next two tests expect R = 3 from row 2 and R = 2 from row 1.
      Choose(dialog, IDC_ENCRYPTION_LEVEL, 3);
      Type(dialog, IDC_OPEN_PASSWORD, u"user-1");
      Type(dialog, IDC_OPEN_CONFIRM, u"user-1");
      Type(dialog, IDC_PERMISSIONS_PASSWORD, u"owner-1");
      Type(dialog, IDC_PERMISSIONS_CONFIRM, u"owner-1");
      SetCheck(dialog, IDC_NO_PRINTING, true);
    });
    s.AnswerSave(U(out));
    files = s.RunAndWaitForSuccess(dialog);
    prompts = s.PasswordPrompts();
  });
  // Only a lower bound: the old password has to be asked for, but how often is left open.
  EXPECT_GE(prompts, 1);
  ASSERT_EQ(files, std::vector<std::string>{out});
  ExpectPdf(out, {1, 2}, "user-1");
  // Without a valid password no page text can be read, so an empty marker list means the file
  // stayed closed.
  EXPECT_TRUE(PageMarkers(out).empty()) << "opens without its password";
  EXPECT_TRUE(PageMarkers(out, "old").empty()) << "opens with the old password";
  const std::string encryption = ShowEncryption(out, "owner-1");
  EXPECT_NE(encryption.find("R = 4"), std::string::npos) << encryption;
  EXPECT_NE(encryption.find("print low resolution: not allowed"), std::string::npos) << encryption;
  // Only printing was forbidden, so copying must still be allowed; this catches a run that forbids
  // too much.
  EXPECT_NE(encryption.find("extract for any purpose: allowed"), std::string::npos) << encryption;
}

TEST_F(PageTools, PermissionsForbidCopyingBehindAPermissionsPassword) {
  NEED_TOOLKIT();
  const std::string input = MakePdf("open.pdf", 3);
  const std::string out = folder_ / "nocopy.pdf";
  std::vector<std::string> files;
  RunMainWindow([&](Script& s) {
    auto* dialog = s.OpenTool<CPdfToolsPermissions>(COrvanePdfConverterDlg::kPermissions);
    s.Call([&] {
      Type(dialog, IDC_INPUT_EDIT, U(input));
      SetCheck(dialog, IDC_PERMISSIONS_CHECK, true);
      Choose(dialog, IDC_ENCRYPTION_LEVEL, 2);
      // Only the permissions password is set and the open password's box is left alone, so the
      // result must open without a password and still carry its restrictions.
      Type(dialog, IDC_PERMISSIONS_PASSWORD, u"perm");
      Type(dialog, IDC_PERMISSIONS_CONFIRM, u"perm");
      SetCheck(dialog, IDC_NO_COPYING, true);
    });
    s.AnswerSave(U(out));
    files = s.RunAndWaitForSuccess(dialog);
  });
  ASSERT_EQ(files, std::vector<std::string>{out});
  ExpectPdf(out, {1, 2, 3});  // no open password
  const std::string encryption = ShowEncryption(out, "perm");
  EXPECT_NE(encryption.find("R = 3"), std::string::npos) << encryption;
  EXPECT_NE(encryption.find("extract for any purpose: not allowed"), std::string::npos) << encryption;
  // The counterpart of the check above: forbidding copying must leave printing allowed.
  EXPECT_NE(encryption.find("print high resolution: allowed"), std::string::npos) << encryption;
}

TEST_F(PageTools, EncryptWithAnOpenPassword) {
  NEED_TOOLKIT();
  const std::string input = MakePdf("plain.pdf", 2);
  const std::string out = folder_ / "secret.pdf";
  std::vector<std::string> files;
  RunMainWindow([&](Script& s) {
    auto* dialog = s.OpenTool<CPdfToolsEncrypt>(COrvanePdfConverterDlg::kEncrypt);
    s.Call([&] {
      Type(dialog, IDC_INPUT_EDIT, U(input));
      SetCheck(dialog, IDC_OPEN_PASSWORD_CHECK, true);
      Choose(dialog, IDC_ENCRYPTION_LEVEL, 1);
      Type(dialog, IDC_OPEN_PASSWORD, u"enc");
      Type(dialog, IDC_OPEN_CONFIRM, u"enc");
    });
    s.AnswerSave(U(out));
    files = s.RunAndWaitForSuccess(dialog);
  });
  ASSERT_EQ(files, std::vector<std::string>{out});
  ExpectPdf(out, {1, 2}, "enc");
  // Together with the check above, this shows that the password is both accepted and required.
  EXPECT_TRUE(PageMarkers(out).empty()) << "opens without its password";
  const std::string encryption = ShowEncryption(out, "enc");
  EXPECT_NE(encryption.find("R = 2"), std::string::npos) << encryption;
}

}  // namespace
