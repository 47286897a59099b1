// Split, extract and delete: page fields reset from the loaded input, validation, parameters.
#include <dlfcn.h>

#include <wx/spinbutt.h>

#include "DialogTestSupport.h"
#include "PathBuffer.h"
#include "PdfToolsDelete.h"
#include "PdfToolsExtract.h"
#include "PdfToolsSplit.h"

namespace {

class SplitDialog : public DialogTest {
 protected:
  // As the main dialog's Split command presets it.
  void Preset(CPdfToolsSplit& dialog) {
    // The mode is an index into the split choices in the order ranges, every n pages, odd, even.
    // The tests preset these members before Open, so the dialog starts from them.
    dialog.m_splitMode = 0;
    dialog.m_sameFolder = 1;
    dialog.m_pagesPerFile = 1;
    dialog.m_outputFolder = U(m_dir.string());
  }
};

TEST_F(SplitDialog, LoadingAnInputResetsThePageFields) {
  std::u16string pdf = MakePdf("a.pdf", 10);
  CPdfToolsSplit dialog;
  Preset(dialog);
  // Differs from the input's own folder, so the checks below can tell the folder being shown from
  // the one being remembered.
  dialog.m_outputFolder = Path("chosen");
  Open(dialog);
  EXPECT_FALSE(Enabled(dialog, IDC_PAGES_EDIT)) << "no valid input yet";
  SetText(dialog, IDC_INPUT_EDIT, pdf);
  // The destination field shows where the files go.
  EXPECT_EQ(Text(dialog, IDC_FOLDER_EDIT), ToWx(U(m_dir.string())));
  EXPECT_EQ(Text(dialog, IDC_PAGES_EDIT), "1-10");
  EXPECT_EQ(Text(dialog, IDC_PAGES_PER_FILE), "1");
  EXPECT_EQ(dialog.GetPreview(0)->GetPageCount(), 10);
  EXPECT_TRUE(Enabled(dialog, IDC_PAGES_EDIT));
  EXPECT_FALSE(Enabled(dialog, IDC_PAGES_PER_FILE));
  EXPECT_FALSE(Enabled(dialog, IDC_FOLDER_EDIT)) << "same folder ticked";

  Click(dialog, IDC_SPLIT_EVERY);
  EXPECT_FALSE(Enabled(dialog, IDC_PAGES_EDIT));
  EXPECT_TRUE(Enabled(dialog, IDC_PAGES_PER_FILE));
  EXPECT_TRUE(Enabled(dialog, IDC_PAGES_PER_FILE_SPIN));
  Click(dialog, IDC_SPLIT_ODD);
  EXPECT_FALSE(Enabled(dialog, IDC_PAGES_PER_FILE));
  Untick(dialog, IDC_SAME_FOLDER);
  EXPECT_TRUE(Enabled(dialog, IDC_FOLDER_EDIT));
  EXPECT_TRUE(Enabled(dialog, IDC_FOLDER_BROWSE));
  // Unticking brings back the remembered folder, which the input's folder had only covered on
  // screen.
  EXPECT_EQ(Text(dialog, IDC_FOLDER_EDIT), ToWx(Path("chosen")));
  Click(dialog, IDC_SAME_FOLDER);
  EXPECT_EQ(Text(dialog, IDC_FOLDER_EDIT), ToWx(U(m_dir.string())));
  // Ticking the box again changes the displayed text alone; the member still holds the user's
  // choice.
  EXPECT_EQ(dialog.m_outputFolder, Path("chosen"));
}

// The arrows of a spin button work from the toolkit's own value: pressing minus goes through
// the native control, which refuses to go below what it believes is the lowest value.
void PressSpinArrow(wxSpinButton* spin, bool up) {
  using SpinFn = void (*)(void*, int, double);
  // Looks the function up among the libraries already loaded, so no GTK header is needed. The
  // compiler can't check the signature declared above against the real one, so it has to be kept
  // right by hand. The static keeps the result for later calls.
  static auto spinFn = reinterpret_cast<SpinFn>(dlsym(RTLD_DEFAULT, "gtk_spin_button_spin"));
  // A failed ASSERT returns from this helper only; the calling test carries on with its own
  // checks.
  ASSERT_NE(spinFn, nullptr);
  spinFn(spin->GetHandle(), up ? 0 : 1, 1.0);  // step forward, step backward
}

TEST_F(SplitDialog, SpinArrowsStepFromTheNumberShown) {
  std::u16string pdf = MakePdf("a.pdf", 17);
  CPdfToolsSplit dialog;
  Preset(dialog);
  Open(dialog);
  SetText(dialog, IDC_INPUT_EDIT, pdf);
  Click(dialog, IDC_SPLIT_EVERY);
  auto* spin = dynamic_cast<wxSpinButton*>(dialog.FindWindow(IDC_PAGES_PER_FILE_SPIN));
  ASSERT_NE(spin, nullptr);
  struct Case {
    const char16_t* typed;
    bool up;
    const char* expected;
  };
  // The document has 17 pages, so 17 is the upper stop and 1 the lower one: plus at 17 and minus
  // at 1 leave the number as it is.
  const Case cases[] = {{u"10", false, "9"}, {u"11", false, "10"}, {u"17", false, "16"}, {u"17", true, "17"},
                        {u"1", false, "1"},   {u"1", true, "2"},    {u"16", true, "17"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16to8(c.typed) + (c.up ? " plus" : " minus"));
    // The number is entered through the edit field, while the arrow counts from the native
    // control's value. The expected result therefore appears only if the dialog has passed the
    // typed number on: 10 and minus must give 9, whatever the previous case left behind.
    SetText(dialog, IDC_PAGES_PER_FILE, c.typed);
    PressSpinArrow(spin, c.up);
    EXPECT_EQ(Text(dialog, IDC_PAGES_PER_FILE).utf8_string(), c.expected);
  }
  // Two presses in a row keep counting.
  SetText(dialog, IDC_PAGES_PER_FILE, u"5");
  PressSpinArrow(spin, false);
  PressSpinArrow(spin, false);
  EXPECT_EQ(Text(dialog, IDC_PAGES_PER_FILE).utf8_string(), "3");
}

// Runs each bad input through a fresh dialog and expects exactly one message, the matching field
// error where there is one, and a dialog that stays open.
TEST_F(SplitDialog, OkRefusesWhatWouldWriteNoFile) {
  std::u16string pdf = MakePdf("a.pdf", 10);
  std::u16string single = MakePdf("one.pdf", 1);
  struct Case {
    const char* what;
    std::u16string input;
    int mode;
    std::u16string ranges;
    std::u16string pagesPerFile;
    bool sameFolder;
    std::u16string folder;
    std::u16string message;
    int field;  // 0: a plain message box
  };
  // The main input has 10 pages, so 11 pages per file is one too many. In "2-3, 12-14" the valid
  // first part doesn't save the second: the whole text is refused, whereas the delete dialog
  // accepts such a mix.
  const Case cases[] = {
      {"no input", u"", 0, u"1-2", u"1", true, u"", LoadMessage(359), 210},
      {"missing input", Path("gone.pdf"), 0, u"1-2", u"1", true, u"", LoadMessage(359), 210},
      {"destination missing", pdf, 0, u"1-2", u"1", false, Path("nowhere"), LoadMessage(360), 211},
      {"destination is a file", pdf, 0, u"1-2", u"1", false, pdf, LoadMessage(360), 211},
      {"zero pages per file", pdf, 1, u"", u"0", true, u"", LoadMessage(361), 0},
      {"more pages per file than pages", pdf, 1, u"", u"11", true, u"", LoadMessage(361), 0},
      {"range of letters", pdf, 0, u"abc", u"1", true, u"", LoadMessage(65), 288},
      {"empty range", pdf, 0, u"", u"1", true, u"", LoadMessage(65), 288},
      {"range beyond the document", pdf, 0, u"2-3, 12-14", u"1", true, u"", LoadMessage(65), 288},
      {"even pages of a one-page document", single, 3, u"", u"1", true, u"", u"The document has no even pages.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_messages.clear();
    CPdfToolsSplit dialog;
    Preset(dialog);
    Open(dialog);
    SetText(dialog, IDC_INPUT_EDIT, c.input);
    // The case's mode picks the button by position, so this list must keep the order of the mode
    // numbers.
    Click(dialog, std::vector<int>{IDC_SPLIT_RANGES, IDC_SPLIT_EVERY, IDC_SPLIT_ODD, IDC_SPLIT_EVEN}[c.mode]);
    // The page fields are filled in after the input because loading a document resets them, which
    // would wipe out the values under test.
    SetText(dialog, IDC_PAGES_EDIT, c.ranges);
    SetText(dialog, IDC_PAGES_PER_FILE, c.pagesPerFile);
    // Has to come before the folder text is set: unticking puts the remembered folder back into
    // the field and would replace what was typed.
    if (!c.sameFolder) Untick(dialog, IDC_SAME_FOLDER);
    SetText(dialog, IDC_FOLDER_EDIT, c.folder);
    dialog.OnOK();
    // Ends the test here if there is no message, since the next line reads the first element.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], c.message);
    if (c.field) {
      EXPECT_EQ(dialog.GetLastFieldErrorId(), c.field);
    }
    EXPECT_FALSE(Closed(dialog));
  }
}

TEST_F(SplitDialog, OkHandsTheTaskItsParameters) {
  std::u16string pdf = MakePdf("a.pdf", 10);
  // The folder must exist before OK, which refuses a missing destination.
  std::filesystem::create_directory(m_dir / "out");
  CPdfToolsSplit dialog;
  Preset(dialog);
  Open(dialog);
  SetText(dialog, IDC_INPUT_EDIT, pdf);
  Click(dialog, IDC_SPLIT_EVERY);
  SetText(dialog, IDC_PAGES_PER_FILE, u"4");
  Untick(dialog, IDC_SAME_FOLDER);
  // Queues the answer for the folder chooser, so it has to be set before OnBrowseFolder asks for
  // it.
  m_folderAnswers = {Path("out")};
  dialog.OnBrowseFolder();
  EXPECT_EQ(Text(dialog, IDC_FOLDER_EDIT), ToWx(Path("out")));
  dialog.OnOK();
  EXPECT_TRUE(m_messages.empty());
  ASSERT_TRUE(Closed(dialog));
  EXPECT_TRUE(m_saveProposals.empty()) << "the task names the files itself";
  EXPECT_EQ(dialog.m_inputFile, pdf);
  // Mode 1 is the second choice, the one clicked above.
  EXPECT_EQ(dialog.m_splitMode, 1);
  EXPECT_EQ(dialog.m_pagesPerFile, 4);
  EXPECT_EQ(dialog.m_sameFolder, 0);
  EXPECT_EQ(dialog.m_outputFolder, Path("out"));
  EXPECT_TRUE(dialog.m_splitFiles.empty());
}

TEST_F(SplitDialog, TextThatIsNoNumberStopsOk) {
  std::u16string pdf = MakePdf("a.pdf", 10);
  CPdfToolsSplit dialog;
  Preset(dialog);
  Open(dialog);
  SetText(dialog, IDC_INPUT_EDIT, pdf);
  Click(dialog, IDC_SPLIT_EVERY);
  SetText(dialog, IDC_PAGES_PER_FILE, u"4x");
  // Clicking the choice that is already active runs its handler once more, which must leave the
  // unfinished text alone.
  Click(dialog, IDC_SPLIT_EVERY);
  EXPECT_EQ(Text(dialog, IDC_PAGES_PER_FILE), "4x") << "text being typed is not overwritten";
  dialog.OnOK();
  ASSERT_EQ(m_messages.size(), 1u);
  // Text that can't be read as a number is reported at the field itself, unlike 0 or 11 in the
  // test above, which are numbers out of range and get a plain message box.
  EXPECT_EQ(dialog.GetLastFieldErrorId(), IDC_PAGES_PER_FILE);
  EXPECT_FALSE(Closed(dialog));
}

class ExtractDialog : public DialogTest {};

// Takes accepted and refused inputs through one loop: an empty message in the table means that OK
// must close the dialog after a single Save As proposal, otherwise one message must appear and the
// dialog stay open.
TEST_F(ExtractDialog, ValidationAndDefaultOutputName) {
  std::u16string pdf = MakePdf("book.pdf", 10);
  struct Case {
    const char* what;
    std::u16string input;
    int mode;
    std::u16string from, to, ranges;
    std::u16string message;  // empty: accepted
    int field;
    std::u16string proposal;  // the Save As dialog's preset name
  };
  const std::u16string kAll =
      u"There is no point in extracting all the pages from the file.\nIt would be the same as copying the file.";
  // The proposals are the input's path without its extension, followed by a space, the pages and
  // ".pdf".
  const std::u16string base = PathBuffer(pdf).RemoveExtension().ToWString();
  // Pages 1 to 10 of 10 are refused when given as from and to, yet accepted as the range text
  // "1-10". The proposed name uses the ranges in sorted order, so "7, 1-3" becomes "1-3, 7". A bad
  // "to" is reported at the same field as a bad "from".
  const Case cases[] = {
      {"no input", u"", 0, u"1", u"2", u"", LoadMessage(63), 210, u""},
      {"from 0", pdf, 0, u"0", u"2", u"", LoadMessage(65), 129, u""},
      {"to before from", pdf, 0, u"3", u"2", u"", LoadMessage(65), 129, u""},
      {"to beyond the document", pdf, 0, u"2", u"11", u"", LoadMessage(65), 129, u""},
      {"all pages", pdf, 0, u"1", u"10", u"", kAll, 129, u""},
      {"from is no number", pdf, 0, u"x", u"3", u"", u"Please enter a positive whole number.", 129, u""},
      {"range of letters", pdf, 1, u"1", u"10", u"a-b", LoadMessage(65), 288, u""},
      {"range beyond the document", pdf, 1, u"1", u"10", u"9-12", LoadMessage(65), 288, u""},
      {"from 2 to the last page", pdf, 0, u"2", u"10", u"", u"", 0, base + u" 2-10.pdf"},
      {"range text", pdf, 1, u"1", u"10", u"7, 1-3", u"", 0, base + u" 1-3, 7.pdf"},
      {"range text of every page", pdf, 1, u"1", u"10", u"1-10", u"", 0, base + u" 1-10.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_messages.clear();
    // The proposals are collected in the fixture, so without this an accepted case would also
    // count those of earlier cases.
    m_saveProposals.clear();
    CPdfToolsExtract dialog;
    dialog.m_rangeMode = 0;
    Open(dialog);
    SetText(dialog, IDC_INPUT_EDIT, c.input);
    if (c.mode == 1) Click(dialog, IDC_EXTRACT_RANGE);
    SetText(dialog, IDC_EXTRACT_FROM, c.from);
    SetText(dialog, IDC_EXTRACT_TO, c.to);
    // An empty entry leaves the field as loading the input left it.
    if (!c.ranges.empty()) SetText(dialog, IDC_EXTRACT_PAGES, c.ranges);
    // Assigned afresh for each case, so an answer that a refused case didn't use can't pile up.
    m_saveAnswers = {Path("out.pdf")};
    dialog.OnOK();
    if (c.message.empty()) {
      EXPECT_TRUE(m_messages.empty());
      EXPECT_TRUE(Closed(dialog));
      ASSERT_EQ(m_saveProposals.size(), 1u);
      EXPECT_EQ(m_saveProposals[0], c.proposal);
      EXPECT_EQ(dialog.m_outputFile, Path("out.pdf"));
      EXPECT_EQ(dialog.m_rangeMode, c.mode);
    } else {
      ASSERT_EQ(m_messages.size(), 1u);
      EXPECT_EQ(m_messages[0], c.message);
      EXPECT_EQ(dialog.GetLastFieldErrorId(), c.field);
      EXPECT_FALSE(Closed(dialog));
    }
  }
}

TEST_F(ExtractDialog, FieldsFollowTheInputAndTheMode) {
  std::u16string pdf = MakePdf("book.pdf", 10);
  CPdfToolsExtract dialog;
  dialog.m_rangeMode = 0;
  Open(dialog);
  SetText(dialog, IDC_INPUT_EDIT, pdf);
  EXPECT_EQ(Text(dialog, IDC_EXTRACT_FROM), "1");
  EXPECT_EQ(Text(dialog, IDC_EXTRACT_TO), "10");
  EXPECT_EQ(Text(dialog, IDC_EXTRACT_PAGES), "1-10");
  EXPECT_TRUE(Enabled(dialog, IDC_EXTRACT_FROM));
  EXPECT_FALSE(Enabled(dialog, IDC_EXTRACT_PAGES));
  Click(dialog, IDC_EXTRACT_RANGE);
  EXPECT_FALSE(Enabled(dialog, IDC_EXTRACT_TO));
  EXPECT_TRUE(Enabled(dialog, IDC_EXTRACT_PAGES));

  // "Extract this page" adds and removes the page shown.
  SetText(dialog, IDC_EXTRACT_PAGES, u"1-3");
  // The tick box acts on the page the preview shows, so the preview has to be on page 5 before the
  // click.
  dialog.GetPreview(0)->GoToPage(5);
  Click(dialog, IDC_EXTRACT_THIS_PAGE);
  EXPECT_EQ(Text(dialog, IDC_EXTRACT_PAGES), "1-3, 5");
  Untick(dialog, IDC_EXTRACT_THIS_PAGE);
  EXPECT_EQ(Text(dialog, IDC_EXTRACT_PAGES), "1-3");

  // A damaged file named .pdf is cleared; the fields fall back to the placeholder.
  std::u16string damaged = MakeFile("damaged.pdf", "not a pdf");
  SetText(dialog, IDC_INPUT_EDIT, damaged);
  EXPECT_EQ(Text(dialog, IDC_INPUT_EDIT), "");
  EXPECT_FALSE(Enabled(dialog, IDC_EXTRACT_PAGES));
}

class DeleteDialog : public DialogTest {};

TEST_F(DeleteDialog, Validation) {
  std::u16string pdf = MakePdf("doc.pdf", 10);
  // Expected both for the untouched preselection and for ranges that together cover the document.
  const std::u16string kAll =
      u"There is no point in removing all the pages from the PDF.\nIt would be the same as deleting the file.";
  struct Case {
    const char* what;
    std::u16string input;
    std::u16string ranges;  // empty: leave the preselected whole document
    std::u16string message;
  };
  // Pages past the end are ignored as long as something remains: of 10 pages, "1-5, 6-12" covers
  // all ten and is refused as a whole-document delete, "11-20" leaves nothing and is an error, and
  // "2-3, 20" passes on the strength of pages 2 and 3.
  const Case cases[] = {
      {"no input", u"", u"1", LoadMessage(63)},
      {"whole document preselected", pdf, u"", kAll},
      {"all pages and more", pdf, u"1-5, 6-12", kAll},
      {"letters", pdf, u"abc", LoadMessage(65)},
      {"only pages beyond the document", pdf, u"11-20", LoadMessage(65)},
      {"some pages beyond the document", pdf, u"2-3, 20", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_messages.clear();
    CPdfToolsDelete dialog;
    dialog.m_keepOriginal = 1;
    Open(dialog);
    SetText(dialog, IDC_INPUT_EDIT, c.input);
    if (!c.input.empty()) {
      // Loading the 10-page file preselects the whole document; the case with empty ranges keeps
      // this text and so meets the refusal to delete everything.
      EXPECT_EQ(Text(dialog, IDC_DELETE_PAGES), "1-10");
      EXPECT_TRUE(Enabled(dialog, IDC_DELETE_PAGES));
    }
    if (!c.ranges.empty()) SetText(dialog, IDC_DELETE_PAGES, c.ranges);
    m_saveAnswers = {Path("out.pdf")};
    dialog.OnOK();
    if (c.message.empty()) {
      EXPECT_TRUE(m_messages.empty());
      ASSERT_TRUE(Closed(dialog));
      // The text is handed on as typed, so "2-3, 20" still contains the page that doesn't exist,
      // and whoever uses the member has to expect that.
      EXPECT_EQ(dialog.m_pageRanges, c.ranges);
      EXPECT_EQ(dialog.m_inputFile, pdf);
      EXPECT_EQ(dialog.m_outputFile, Path("out.pdf"));
    } else {
      ASSERT_EQ(m_messages.size(), 1u);
      EXPECT_EQ(m_messages[0], c.message);
      EXPECT_FALSE(Closed(dialog));
    }
  }
}

}  // namespace
