/*
 * Drives the three security dialogs (passwords, permissions, encrypt) as a user would, by ticking,
 * choosing, typing and pressing OK, and checks what they refuse and what they store. MakeDialog
 * builds a dialog by Kind and OpenDialog opens it through the fixture. Answers to the save
 * question are put in m_saveAnswers before OnOK; afterwards the tests read the recorded m_messages
 * and m_saveProposals, the last field error and the dialog's m_job. The bare numbers in the tables
 * and lists are control ids, apart from the level rows.
 */
#include <memory>

#include "DialogTestSupport.h"
#include "PdfToolsSecurityDialog.h"

namespace {

// Compared word for word, while the other expected texts are loaded by number with LoadMessage.
const std::u16string kMismatch =
    u"The passwords you typed do not match. Please retype the new password in both boxes.";

// Lets a table row name its dialog without building it, so each row gets a fresh one.
enum class Kind { Passwords, Permissions, Encrypt };

// Each Kind needs its own line here: without one the pointer would still be null when the level is
// set.
std::unique_ptr<CPdfToolsSecurityDialog> MakeDialog(Kind kind) {
  std::unique_ptr<CPdfToolsSecurityDialog> dialog;
  if (kind == Kind::Passwords) dialog = std::make_unique<CPdfToolsPasswords>();
  if (kind == Kind::Permissions) dialog = std::make_unique<CPdfToolsPermissions>();
  if (kind == Kind::Encrypt) dialog = std::make_unique<CPdfToolsEncrypt>();
  dialog->m_job.m_encryptionLevel = 0;  // as the main dialog's commands preset it
  return dialog;
}

class SecurityDialogs : public DialogTest {
 protected:
  // The caller owns the dialog, so m_job can still be read after OnOK has closed it.
  std::unique_ptr<CPdfToolsSecurityDialog> OpenDialog(Kind kind) {
    auto dialog = MakeDialog(kind);
    Open(*dialog);
    return dialog;
  }
};

TEST_F(SecurityDialogs, FieldErrorsNameTheFieldAndKeepTheDialogOpen) {
  std::u16string pdf = MakePdf("report.pdf", 2);
  std::u16string text = MakeFile("notes.txt", "x");
  struct Case {
    const char* what;
    Kind kind;
    bool open, permissions;  // password boxes ticked
    std::u16string password, confirm, permissionsPassword, permissionsConfirm, input;
    int level;               // row chosen after ticking (-1: leave)
    bool restriction;        // "Printing" forbidden
    std::u16string message;  // expected box
    int field;
  };
  // Faults in the open password are reported at field 105, in the permissions password at 111 and
  // in the input at 210. The third row has two faults at once, an empty password and the
  // confirmation "x", and expects the mismatch, which fixes the order of the two checks. The input
  // rows have matching passwords, so only the file can be refused; no file, a text file and a
  // folder all give message 63.
  const Case cases[] = {
      {"open passwords differ", Kind::Passwords, true, false, u"a", u"b", u"", u"", pdf, -1, false, kMismatch, 105},
      {"permissions passwords differ", Kind::Passwords, false, true, u"", u"", u"a", u"ab", pdf, -1, false, kMismatch,
       111},
      {"mismatch is reported before empty", Kind::Passwords, true, false, u"", u"x", u"", u"", pdf, -1, false,
       kMismatch, 105},
      {"open password empty", Kind::Passwords, true, false, u"", u"", u"", u"", pdf, -1, false, LoadMessage(67), 105},
      {"permissions password empty", Kind::Permissions, false, true, u"", u"", u"", u"", pdf, -1, false,
       LoadMessage(69), 111},
      {"encrypt: open password empty", Kind::Encrypt, true, false, u"", u"", u"", u"", pdf, -1, false,
       LoadMessage(67), 105},
      {"input missing", Kind::Passwords, true, false, u"pw", u"pw", u"", u"", u"", -1, false, LoadMessage(63), 210},
      {"input not a pdf", Kind::Permissions, false, true, u"", u"", u"o", u"o", text, -1, false, LoadMessage(63), 210},
      {"input is a folder", Kind::Encrypt, true, false, u"p", u"p", u"", u"", U(m_dir.string()), -1, false,
       LoadMessage(63), 210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture is shared by all rows, and each row must end with exactly one message.
    m_messages.clear();
    auto dialog = OpenDialog(c.kind);
    // Boxes come first: ticking one enables its password fields and can change the level by
    // itself, so a level chosen earlier might not last.
    if (c.open) Click(*dialog, IDC_OPEN_PASSWORD_CHECK);
    if (c.permissions) Click(*dialog, IDC_PERMISSIONS_CHECK);
    if (c.restriction) Click(*dialog, IDC_NO_PRINTING);
    if (c.level >= 0) Choose(*dialog, IDC_ENCRYPTION_LEVEL, c.level);
    if (c.open) {
      SetText(*dialog, IDC_OPEN_PASSWORD, c.password);
      SetText(*dialog, IDC_OPEN_CONFIRM, c.confirm);
    }
    if (c.permissions) {
      SetText(*dialog, IDC_PERMISSIONS_PASSWORD, c.permissionsPassword);
      SetText(*dialog, IDC_PERMISSIONS_CONFIRM, c.permissionsConfirm);
    }
    SetText(*dialog, IDC_INPUT_EDIT, c.input);
    // An answer is ready although no row should need it: a dialog that wrongly accepted its fields
    // could then finish, and the checks below would catch it.
    m_saveAnswers = {Path("out.pdf")};
    dialog->OnOK();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], c.message);
    EXPECT_EQ(dialog->GetLastFieldErrorId(), c.field);
    EXPECT_FALSE(Closed(*dialog));
    // No proposal means OnOK stopped before it asked where to save.
    EXPECT_TRUE(m_saveProposals.empty());
  }
}

// A level or forbidden actions without the password that enforces them would give a file that
// anybody opens with every right; such a choice is refused.
TEST_F(SecurityDialogs, ProtectionWithoutItsPasswordIsRefused) {
  std::u16string pdf = MakePdf("report.pdf", 1);
  struct Case {
    const char* what;
    Kind kind;
    bool tickOpen;
    bool tickPrinting;  // forbid printing, then untick the permissions box again
    int level;
    int field;
  };
  // Field 294 is expected where a chosen level lacks its password, 117 where forbidden actions do.
  // In the fourth row the open password is complete and matches, yet the dialog refuses, because
  // that password does not enforce restrictions.
  const Case cases[] = {
      {"encrypt: level without open password", Kind::Encrypt, false, false, 2, 294},
      {"permissions: level without permissions password", Kind::Permissions, false, false, 3, 294},
      {"passwords: level without any password", Kind::Passwords, false, false, 1, 294},
      {"passwords: restrictions with the open password only", Kind::Passwords, true, true, -1, 117},
      {"permissions: restrictions without password and level none", Kind::Permissions, false, true, -1, 117},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_messages.clear();
    auto dialog = OpenDialog(c.kind);
    // The box must be ticked to reach "Printing". Unticking it afterwards leaves the restriction
    // set without its password, which is the state to be refused even at level None.
    if (c.tickPrinting) {
      Click(*dialog, IDC_PERMISSIONS_CHECK);
      Click(*dialog, IDC_NO_PRINTING);
      Untick(*dialog, IDC_PERMISSIONS_CHECK);
    }
    if (c.tickOpen) {
      Click(*dialog, IDC_OPEN_PASSWORD_CHECK);
      SetText(*dialog, IDC_OPEN_PASSWORD, u"pw");
      SetText(*dialog, IDC_OPEN_CONFIRM, u"pw");
    }
    // Chosen after the boxes, since unticking the last one would set the level back to None.
    if (c.level >= 0) Choose(*dialog, IDC_ENCRYPTION_LEVEL, c.level);
    SetText(*dialog, IDC_INPUT_EDIT, pdf);
    m_saveAnswers = {Path("out.pdf")};
    dialog->OnOK();
    ASSERT_EQ(m_messages.size(), 1u);
    // Only the word "password" is required of the text; the field id below tells the two kinds of
    // refusal apart.
    EXPECT_NE(m_messages[0].find(u"password"), std::u16string::npos);
    EXPECT_EQ(dialog->GetLastFieldErrorId(), c.field);
    EXPECT_FALSE(Closed(*dialog));
  }
}

TEST_F(SecurityDialogs, LevelFollowsThePasswordBoxes) {
  auto dialog = OpenDialog(Kind::Passwords);
  auto level = [&] { return dynamic_cast<wxChoice*>(dialog->FindWindow(IDC_ENCRYPTION_LEVEL))->GetSelection(); };
  // True only if every listed control is enabled, so EXPECT_FALSE on a longer list holds as soon
  // as one is disabled. Asking for a single id, as is done for 105 and 107 at the end, pins down
  // that control.
  auto fieldsEnabled = [&](std::initializer_list<int> ids) {
    bool all = true;
    for (int id : ids) all = all && Enabled(*dialog, id);
    return all;
  };
  EXPECT_EQ(level(), 0);
  EXPECT_FALSE(Enabled(*dialog, IDC_OPEN_PASSWORD));
  EXPECT_FALSE(Enabled(*dialog, IDC_PERMISSIONS_PASSWORD));
  EXPECT_FALSE(Enabled(*dialog, IDC_NO_PRINTING));

  Click(*dialog, IDC_PERMISSIONS_CHECK);
  EXPECT_EQ(level(), 1) << "ticking a box at None brings the last level (first: 40-bit RC4)";
  EXPECT_TRUE(fieldsEnabled({297, 298, 111, 120, 234, 267, 145, 150, 154, 158}));
  EXPECT_FALSE(fieldsEnabled({295, 105}));
  // Level 3 replaces the first default of 1 as the level to remember. Unticking then shows 0, but
  // the remembered 3 is kept and returns with the next tick.
  Choose(*dialog, IDC_ENCRYPTION_LEVEL, 3);
  Untick(*dialog, IDC_PERMISSIONS_CHECK);
  EXPECT_EQ(level(), 0) << "unticking the last box sets None";
  EXPECT_FALSE(fieldsEnabled({111}));
  Click(*dialog, IDC_PERMISSIONS_CHECK);
  EXPECT_EQ(level(), 3) << "the last level used comes back";

  Click(*dialog, IDC_OPEN_PASSWORD_CHECK);
  SetText(*dialog, IDC_OPEN_PASSWORD, u"kept");
  EXPECT_TRUE(fieldsEnabled({295, 296, 105, 107}));
  // The link also works the other way: choosing None unticks both boxes, and with them their
  // fields go grey.
  Choose(*dialog, IDC_ENCRYPTION_LEVEL, 0);
  EXPECT_FALSE(dynamic_cast<wxCheckBox*>(dialog->FindWindow(IDC_OPEN_PASSWORD_CHECK))->GetValue());
  EXPECT_FALSE(dynamic_cast<wxCheckBox*>(dialog->FindWindow(IDC_PERMISSIONS_CHECK))->GetValue());
  EXPECT_FALSE(fieldsEnabled({105}));
  EXPECT_FALSE(fieldsEnabled({107}));
  EXPECT_EQ(Text(*dialog, IDC_OPEN_PASSWORD), "kept") << "texts survive the box being unticked";
}

TEST_F(SecurityDialogs, OkHandsTheTaskItsParameters) {
  std::u16string pdf = MakePdf("report.pdf", 3);
  {
    auto dialog = OpenDialog(Kind::Passwords);
    Click(*dialog, IDC_OPEN_PASSWORD_CHECK);
    Click(*dialog, IDC_PERMISSIONS_CHECK);
    Choose(*dialog, IDC_ENCRYPTION_LEVEL, 3);
    SetText(*dialog, IDC_OPEN_PASSWORD, u"user");
    SetText(*dialog, IDC_OPEN_CONFIRM, u"user");
    SetText(*dialog, IDC_PERMISSIONS_PASSWORD, u"owner");
    SetText(*dialog, IDC_PERMISSIONS_CONFIRM, u"owner");
    Click(*dialog, IDC_NO_PRINTING);
    Click(*dialog, IDC_NO_ASSEMBLY);
    SetText(*dialog, IDC_INPUT_EDIT, pdf);
    m_saveAnswers = {Path("protected.pdf")};
    dialog->OnOK();
    EXPECT_TRUE(m_messages.empty());
    ASSERT_TRUE(Closed(*dialog));
    // The proposal is made from the input's name, report.pdf giving report-password.pdf in the
    // same folder. The answer, protected.pdf, is what must end up in m_outputFile.
    EXPECT_EQ(m_saveProposals.at(0), Path("report-password.pdf"));
    // The run finds its tool by the record's type.
    auto* job = dynamic_cast<PdfToolsPasswordsJob*>(static_cast<PdfToolsJob*>(dynamic_cast<CPdfToolsPasswords*>(dialog.get())));
    ASSERT_NE(job, nullptr);
    // Equal addresses show that the job and the dialog's m_job are one record, not two copies that
    // could drift apart.
    EXPECT_EQ(&job->m_openPassword, &dialog->m_job.m_openPassword);
    // The same record must not pass as an encrypt job, or a choice by type could pick the wrong
    // tool.
    EXPECT_EQ(dynamic_cast<PdfToolsEncryptJob*>(static_cast<PdfToolsJob*>(job)), nullptr);
    EXPECT_EQ(dialog->m_job.m_inputFile, pdf);
    EXPECT_EQ(dialog->m_job.m_outputFile, Path("protected.pdf"));
    EXPECT_EQ(dialog->m_job.m_encryptionLevel, 3);
    EXPECT_EQ(dialog->m_job.m_requireOpenPassword, 1);
    EXPECT_EQ(dialog->m_job.m_requirePermissionsPassword, 1);
    EXPECT_EQ(dialog->m_job.m_openPassword, u"user");
    EXPECT_EQ(dialog->m_job.m_permissionsPassword, u"owner");
    EXPECT_EQ(dialog->m_job.m_noPrinting, 1);
    EXPECT_EQ(dialog->m_job.m_noAssembly, 1);
    // One sum covers the four actions that were not ticked, so a flag stored under the wrong name
    // shows up here.
    EXPECT_EQ(dialog->m_job.m_noModify + dialog->m_job.m_noCopying + dialog->m_job.m_noCommenting + dialog->m_job.m_noFormFill, 0);
  }
  {
    auto dialog = OpenDialog(Kind::Encrypt);
    Click(*dialog, IDC_OPEN_PASSWORD_CHECK);
    Choose(*dialog, IDC_ENCRYPTION_LEVEL, 2);
    // The "ü" checks that a letter outside ASCII survives the way through the text control into
    // the UTF-16 member.
    SetText(*dialog, IDC_OPEN_PASSWORD, u"ü-secret");
    SetText(*dialog, IDC_OPEN_CONFIRM, u"ü-secret");
    SetText(*dialog, IDC_INPUT_EDIT, pdf);
    m_saveAnswers = {Path("enc.pdf")};
    dialog->OnOK();
    ASSERT_TRUE(Closed(*dialog));
    EXPECT_EQ(dialog->m_job.m_encryptionLevel, 2);
    EXPECT_EQ(dialog->m_job.m_openPassword, u"ü-secret");
    EXPECT_EQ(dialog->m_job.m_outputFile, Path("enc.pdf"));
  }
  {
    // Without protection the permissions dialog needs only an existing PDF input.
    auto dialog = OpenDialog(Kind::Permissions);
    SetText(*dialog, IDC_INPUT_EDIT, pdf);
    m_saveAnswers = {Path("copy.pdf")};
    dialog->OnOK();
    EXPECT_TRUE(Closed(*dialog));
    // The level is still the preset 0 and nothing is forbidden, so no password is asked for. With
    // level 3 the same dialog refuses, as the table above shows.
    EXPECT_EQ(dialog->m_job.m_encryptionLevel, 0);
  }
}

}  // namespace
