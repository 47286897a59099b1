/*
 * Checks when a typed password is kept and when the user is asked again. GetDocumentPassword
 * either takes the answer from the cache or opens a dialog and leaves path and password as a
 * pending pair; CommitDocumentPassword moves that pair into the cache if its path matches.
 * UiAnswers plays the user from a timer while a dialog is modal. The cache outlives a single test,
 * so the fixture clears it before each one.
 */
#include "PasswordCallbackClass.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include <filesystem>

#include "../support/PdfFixtures.h"
#include "DialogPassword.h"
#include "PasswordCache.h"
#include "PdfLibraryScope.h"
#include "UiAnswers.h"

namespace fs = std::filesystem;

namespace {

class PasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("passwords-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ClearPasswordCache();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::u16string Locked(const std::string& name, const std::string& password) {
    fixtures::PdfOptions options;
    options.revision = 4;
    options.userPassword = password;
    options.ownerPassword = "owner";
    fixtures::WritePdf((dir_ / name).string(), options);
    return utf8to16((dir_ / name).string());
  }

  PdfLibraryScope scope_;  // the user-interface thread's library scope
  fs::path dir_;
};

TEST_F(PasswordTest, CachedOnlyAfterCommitCaseSensitiveAndAHitAsksNothing) {
  const std::u16string path = Locked("Report.pdf", "secret");
  const std::u16string upper = Locked("REPORT.pdf", "secret");
  // Two answers serve the first two prompts. The last request, for the upper-case path, finds the
  // queue empty, which UiAnswers treats as Cancel, hence the empty result.
  UiAnswers user({"secret", "secret"});

  EXPECT_EQ(GetDocumentPassword(path.c_str(), nullptr), u"secret");
  EXPECT_EQ(user.prompts, (std::vector<std::string>{"File \"Report.pdf\" is password protected."}));
  EXPECT_EQ(GetPendingPasswordPath(), path);
  CommitDocumentPassword(upper.c_str());  // another path confirms nothing, but empties the pending pair
  EXPECT_EQ(GetPendingPasswordPath(), u"");
  EXPECT_EQ(GetDocumentPassword(path.c_str(), nullptr), u"secret");
  EXPECT_EQ(user.prompts.size(), 2u);  // still not cached: asked again
  // The second prompt has filled the pending pair again, so this commit has something to store.
  CommitDocumentPassword(path.c_str());

  EXPECT_EQ(GetDocumentPassword(path.c_str(), nullptr), u"secret");
  EXPECT_EQ(user.prompts.size(), 2u);  // a hit asks nothing
  EXPECT_EQ(GetDocumentPassword(upper.c_str(), u"Which?"), u"");  // other letter case: asked (and cancelled)
  EXPECT_EQ(user.prompts.back(), "Which?");
}

TEST_F(PasswordTest, CachedPasswordThatNoLongerOpensIsDroppedAndTheUserAskedAgain) {
  const std::u16string path = Locked("a.pdf", "old");
  UiAnswers user({"old", "new"});
  EXPECT_EQ(GetDocumentPassword(path.c_str(), nullptr), u"old");
  CommitDocumentPassword(path.c_str());
  Locked("a.pdf", "new");  // the file was replaced by one with another password
  // The cached "old" has to be tried on the file itself; a lookup by path alone would return it
  // without a prompt.
  EXPECT_EQ(GetDocumentPassword(path.c_str(), nullptr), u"new");
  EXPECT_EQ(user.prompts.size(), 2u);
  CommitDocumentPassword(path.c_str());
  EXPECT_EQ(GetDocumentPassword(path.c_str(), nullptr), u"new");
  EXPECT_EQ(user.prompts.size(), 2u);
}

TEST_F(PasswordTest, UiCallbackAnswersFromTheDialogAndReportsTheFinalFailure) {
  const std::u16string path = Locked("b.pdf", "pw");
  UiAnswers user({"pw", nullptr});
  std::u16string password;
  EXPECT_TRUE(RequestPasswordOnUiThread(&password, path.c_str(), nullptr));
  EXPECT_EQ(password, u"pw");
  password.clear();
  EXPECT_FALSE(RequestPasswordOnUiThread(&password, path.c_str(), nullptr));  // cancelled
  // The text "ERROR" passed in the password argument selects the failure report: a message box
  // with the bare file name instead of a dialog.
  password = u"ERROR";
  EXPECT_FALSE(RequestPasswordOnUiThread(&password, path.c_str(), nullptr));
  EXPECT_EQ(user.boxes, (std::vector<std::string>{"Could not open file b.pdf"}));
  EXPECT_EQ(GetPendingPassword(), u"pw");  // shown failure does not clear the last typed password
  // A worker's request without a receiver fails at once, without a dialog.
  EXPECT_FALSE(RequestPasswordFromWorker(&password, path.c_str(), nullptr));
  EXPECT_EQ(user.prompts.size(), 2u);
}

TEST_F(PasswordTest, DialogRefusesAnEmptyPasswordAndMasksWhatIsTyped) {
  // An empty string is not Cancel here: UiAnswers enters it and presses OK. The dialog stays
  // modal, so the next timer tick notes its prompt a second time and enters "typed".
  UiAnswers user({"", "typed"});
  CDialogPassword dialog(nullptr);
  dialog.m_prompt = u"Enter it";
  auto* edit = static_cast<wxTextCtrl*>(dialog.FindWindow(CDialogPassword::IDC_PASSWORD));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->HasFlag(wxTE_PASSWORD));
  EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  EXPECT_EQ(user.boxes, (std::vector<std::string>{"Please enter a password."}));
  EXPECT_EQ(user.prompts, (std::vector<std::string>{"Enter it", "Enter it"}));  // it stayed open
  EXPECT_EQ(dialog.m_password, u"typed");
}

}  // namespace
