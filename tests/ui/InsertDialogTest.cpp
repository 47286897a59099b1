/*
 * Drives the insert dialog through its real window and checks what OnOK stores or refuses. Each
 * test presets the members, opens the window, types into the fields and then reads control states,
 * recorded messages or the resulting members. Documents are real PDFs with known page counts, so
 * the page limits in the expectations follow from them.
 */
#include "DialogTestSupport.h"
#include "PdfToolsInsert.h"

namespace {

class InsertDialog : public DialogTest {
 protected:
  // As the main dialog's Insert command presets it.
  void Preset(CPdfToolsInsert& dialog) {
    // Set before Open, so that the window starts from these values; the after-page of 1 is what
    // the edit shows later.
    dialog.m_keepOriginal = 1;
    dialog.m_afterPage = 1;
    dialog.m_pageMode = 0;
    dialog.m_position = 0;
  }
};

TEST_F(InsertDialog, PageFieldsFollowTheRadioButtonsAndDocuments) {
  std::u16string source = MakePdf("source.pdf", 7);
  std::u16string target = MakePdf("target.pdf", 3);
  CPdfToolsInsert dialog;
  Preset(dialog);
  Open(dialog);
  EXPECT_TRUE(dialog.m_initialised);
  const int rangeIds[] = {IDC_INSERT_FROM, IDC_INSERT_TO, IDC_INSERT_FROM_SPIN, IDC_INSERT_TO_SPIN};
  // Each enabled control adds 1, so 4 means both edits and both spin buttons are enabled and 0
  // means none is.
  auto rangeEnabled = [&] {
    int enabled = 0;
    for (int id : rangeIds) enabled += Enabled(dialog, id);
    return enabled;
  };
  // The radio button comes before the document on purpose: choosing a range alone must not enable
  // the fields.
  Click(dialog, IDC_INSERT_FROM_PAGE);
  EXPECT_EQ(rangeEnabled(), 0) << "no source yet";
  SetText(dialog, IDC_INPUT_EDIT, source);
  EXPECT_EQ(rangeEnabled(), 4);
  // Loading the source presets the range to the whole document, here 1 to 7.
  EXPECT_EQ(Text(dialog, IDC_INSERT_FROM), "1");
  EXPECT_EQ(Text(dialog, IDC_INSERT_TO), "7");
  Click(dialog, IDC_INSERT_ALL_PAGES);
  EXPECT_EQ(rangeEnabled(), 0);

  Click(dialog, IDC_INSERT_AFTER);
  EXPECT_FALSE(Enabled(dialog, IDC_INSERT_AFTER_PAGE)) << "no target yet";
  SetText(dialog, IDC_TARGET_EDIT, target);
  EXPECT_TRUE(Enabled(dialog, IDC_INSERT_AFTER_PAGE));
  EXPECT_TRUE(Enabled(dialog, IDC_INSERT_AFTER_SPIN));
  EXPECT_EQ(Text(dialog, IDC_INSERT_AFTER_PAGE), "1");
  // Preview 1 belongs to the target, which has three pages.
  EXPECT_EQ(dialog.GetPreview(1)->GetPageCount(), 3);
  Click(dialog, IDC_INSERT_AT_END);
  EXPECT_FALSE(Enabled(dialog, IDC_INSERT_AFTER_PAGE));
}

// Runs OnOK once for each row of a table and expects either one message with the id of the faulty
// field, or a closed dialog whose members hold the input. The source has seven pages and the
// target three, so "to" 8 and "after" 4 are each one page too far.
TEST_F(InsertDialog, OkValidatesEachField) {
  std::u16string source = MakePdf("source.pdf", 7);
  std::u16string target = MakePdf("target.pdf", 3);
  struct Case {
    const char* what;
    std::u16string source, target;
    // 1 selects the page range, 0 leaves the preset of all pages; position 2 likewise selects
    // "after page".
    int pageMode;
    std::u16string from, to;
    int position;
    std::u16string after;
    std::u16string message;  // empty: accepted
    int field;
  };
  const Case cases[] = {
      {"no source", u"", target, 0, u"", u"", 0, u"", LoadMessage(63), 210},
      {"no target", source, u"", 0, u"", u"", 0, u"", LoadMessage(63), 211},
      {"from 3 to 2", source, target, 1, u"3", u"2", 0, u"", LoadMessage(65), 291},
      {"from 0", source, target, 1, u"0", u"2", 0, u"", LoadMessage(65), 291},
      {"to beyond the source", source, target, 1, u"1", u"8", 0, u"", LoadMessage(65), 291},
      {"after page 0", source, target, 0, u"", u"", 2, u"0", LoadMessage(65), 137},
      {"after a page beyond the target", source, target, 0, u"", u"", 2, u"4", LoadMessage(65), 137},
      {"after a page that is no number", source, target, 0, u"", u"", 2, u"-1", u"Please enter a positive whole number.",
       137},
      {"all pages, page edits ignored", source, target, 0, u"9", u"2", 0, u"", u"", 0},
      {"after the target's last page", source, target, 1, u"2", u"7", 2, u"3", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_messages.clear();
    // A new dialog for each case keeps field contents and the return code of one case out of the
    // next.
    CPdfToolsInsert dialog;
    Preset(dialog);
    Open(dialog);
    // Documents go in before the page numbers, because loading one writes page fields and would
    // replace what was typed.
    SetText(dialog, IDC_INPUT_EDIT, c.source);
    SetText(dialog, IDC_TARGET_EDIT, c.target);
    if (c.pageMode == 1) Click(dialog, IDC_INSERT_FROM_PAGE);
    // An empty string in the table means the field is left alone, not that it is cleared.
    if (!c.from.empty()) SetText(dialog, IDC_INSERT_FROM, c.from);
    if (!c.to.empty()) SetText(dialog, IDC_INSERT_TO, c.to);
    if (c.position == 2) Click(dialog, IDC_INSERT_AFTER);
    if (!c.after.empty()) SetText(dialog, IDC_INSERT_AFTER_PAGE, c.after);
    // Queued even for cases that must be refused: if validation let one through, the save would
    // succeed and the dialog would close, which the checks below notice. Assigning also drops an
    // answer the previous case left unused.
    m_saveAnswers = {Path("out.pdf")};
    dialog.OnOK();
    if (c.message.empty()) {
      EXPECT_TRUE(m_messages.empty());
      ASSERT_TRUE(Closed(dialog));
      EXPECT_EQ(dialog.m_sourceFile, source);
      EXPECT_EQ(dialog.m_targetFile, target);
      EXPECT_EQ(dialog.m_pageMode, c.pageMode);
      EXPECT_EQ(dialog.m_position, c.position);
      EXPECT_EQ(dialog.m_outputFile, Path("out.pdf"));
      if (c.position == 2) {
        // The numbers can be fixed because just one accepted case uses position 2: pages 2 to 7
        // after page 3.
        EXPECT_EQ(dialog.m_afterPage, 3u);
        EXPECT_EQ(dialog.m_fromPage, 2u);
        EXPECT_EQ(dialog.m_toPage, 7u);
      }
    } else {
      ASSERT_EQ(m_messages.size(), 1u);
      EXPECT_EQ(m_messages[0], c.message);
      EXPECT_EQ(dialog.GetLastFieldErrorId(), c.field);
      EXPECT_FALSE(Closed(dialog));
    }
  }
}

// The output may be neither document, however its path is written.
TEST_F(InsertDialog, OutputThatIsAnInputIsRefused) {
  std::u16string source = MakePdf("source.pdf", 2);
  std::u16string target = MakePdf("target.pdf", 2);
  // The link has a name and path of its own but leads to the target, so comparing path texts would
  // not find the match.
  std::filesystem::create_symlink(m_dir / "target.pdf", m_dir / "link.pdf");
  CPdfToolsInsert dialog;
  Preset(dialog);
  Open(dialog);
  SetText(dialog, IDC_INPUT_EDIT, source);
  SetText(dialog, IDC_TARGET_EDIT, target);
  std::u16string dotted = U((m_dir / "." / "source.pdf").string());
  // The first two answers are inputs in disguise and each brings a message and a new question; the
  // third is accepted, which makes two messages and three proposals.
  m_saveAnswers = {dotted, Path("link.pdf"), Path("new.pdf")};
  dialog.OnOK();
  ASSERT_EQ(m_messages.size(), 2u);
  EXPECT_EQ(m_messages[0], LoadMessage(73, u"source.pdf"));
  EXPECT_EQ(m_messages[1], LoadMessage(73, u"link.pdf"));
  ASSERT_EQ(m_saveProposals.size(), 3u);
  EXPECT_EQ(m_saveProposals[0], u"");
  EXPECT_EQ(m_saveProposals[1], dotted) << "the refused name is offered again";
  EXPECT_TRUE(Closed(dialog));
  EXPECT_EQ(dialog.m_outputFile, Path("new.pdf"));
}

TEST_F(InsertDialog, CancelledSaveAsKeepsTheDialogOpen) {
  std::u16string source = MakePdf("source.pdf", 2);
  std::u16string target = MakePdf("target.pdf", 2);
  // A starting value that differs from the test folder, so the check after Browse proves that it
  // was replaced.
  m_inputFolder = u"/nowhere";
  CPdfToolsInsert dialog;
  Preset(dialog);
  dialog.SetInputFolder(&m_inputFolder);
  Open(dialog);
  // The outer braces make the queue, the inner ones a single answer with one path.
  m_openAnswers = {{source}};
  dialog.FindWindow(IDC_INPUT_BROWSE)->ProcessWindowEvent(*std::make_unique<wxCommandEvent>(wxEVT_BUTTON, IDC_INPUT_BROWSE));
  EXPECT_EQ(Text(dialog, IDC_INPUT_EDIT), ToWx(source));
  EXPECT_EQ(m_inputFolder, U(m_dir.string())) << "Browse remembers the folder";
  SetText(dialog, IDC_TARGET_EDIT, target);
  dialog.OnOK();
  // No save answer was queued, so the chooser reports a cancel; the one proposal shows that
  // validation had passed and the user was asked once.
  EXPECT_EQ(m_saveProposals.size(), 1u);
  EXPECT_FALSE(Closed(dialog));
  EXPECT_EQ(Text(dialog, IDC_TARGET_EDIT), ToWx(target));
}

}  // namespace
