/*
 * Exercises the merge dialog's file list: adding files, moving and removing rows, editing page
 * ranges, and what OnOK accepts and passes on. The fixture opens one dialog per test, and its
 * helpers feed the file chooser, select rows and turn the list into short strings for comparison.
 * Row order, ticks and ranges live in the list control; OnOK turns the ticked rows into two
 * parallel vectors of paths and ranges.
 */
#include <dlfcn.h>

#include "../support/PdfFixtures.h"
#include "DialogTestSupport.h"
#include "PdfToolsMerge.h"

namespace {

class MergeDialog : public DialogTest {
 protected:
  // The base set-up goes first, as it installs the hooks and makes the folder before the dialog
  // exists; TearDown runs the other way round and deletes the dialog while the hooks are still in
  // place.
  void SetUp() override {
    DialogTest::SetUp();
    m_dialog = new CPdfToolsMerge();
    m_dialog->SetInputFolder(&m_inputFolder);
    Open(*m_dialog);
  }
  void TearDown() override {
    delete m_dialog;
    DialogTest::TearDown();
  }
  // Replaces whatever the open queue held by this one answer, so each call adds exactly the given
  // paths.
  void Add(std::vector<std::u16string> paths) {
    m_openAnswers = {paths};
    m_dialog->OnAddFiles();
  }
  // Each row as "name range" with "-" for an unticked row.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    auto* list = m_dialog->m_fileList;
    for (int row = 0; row < list->GetItemCount(); ++row) {
      wxString path, range;
      list->GetFileAndRange(row, path, range);
      // An unticked first row for a.pdf with one page reads "-a.pdf 1-1"; the folder is cut off
      // because it differs from run to run.
      rows.push_back((list->IsRowTicked(row) ? "" : "-") + FromWxName(path) + " " + range.utf8_string());
    }
    return rows;
  }
  static std::string FromWxName(const wxString& path) { return path.AfterLast('/').utf8_string(); }
  // Clears the selection of all rows before setting the wanted ones, so nothing is left from an
  // earlier call, and then refreshes the buttons directly.
  void Select(std::initializer_list<int> rows) {
    auto* list = m_dialog->m_fileList;
    for (int row = 0; row < list->GetItemCount(); ++row) list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    for (int row : rows) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_dialog->UpdateMergeControls();
  }
  // Edits in place through the list's own editor; column 1 holds the range, and ending with true
  // keeps the text.
  void EditRange(int row, const std::u16string& text) {
    auto* list = m_dialog->m_fileList;
    list->BeginEdit(row, 1);
    list->GetEditor()->SetValue(ToWx(text));
    list->EndEdit(true);
  }

  CPdfToolsMerge* m_dialog = nullptr;
};

// One call mixes good and bad files: each bad one gives its own message, in order, and does not
// stop those after it. The same path given twice makes two rows.
TEST_F(MergeDialog, AddFilesGivesWholeDocumentRangesAndReportsFilesThatDoNotOpen) {
  std::u16string a = MakePdf("a.pdf", 3), b = MakePdf("b.pdf", 12);
  std::u16string damaged = MakeFile("damaged.pdf", "%PDF-1.4 nothing else");
  std::u16string text = MakeFile("notes.pdf", "Shopping list\nmilk\n");
  std::string whole = fixtures::ReadBytes(utf16to8(b));
  // Keeps the first third of the bytes, which cuts off the end of the file, where a PDF has its
  // cross-reference data.
  std::u16string truncated = MakeFile("truncated.pdf", whole.substr(0, whole.size() / 3));
  std::u16string empty = MakeFile("empty.pdf", "");
  Add({a, damaged, b, text, truncated, empty, a});
  // A file cut short keeps the pages whose objects survive (four, and the one the cut ran into).
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a.pdf 1-3", "b.pdf 1-12", "truncated.pdf 1-5", "a.pdf 1-3"}));
  // Starts with the quote that closes the file name, so that the name can be put in front of it.
  const std::u16string broken = u"\": it is damaged and could not be repaired.";
  EXPECT_EQ(m_messages, (std::vector<std::u16string>{u"Cannot open file \"damaged.pdf" + broken,
                                                     u"Cannot open file \"notes.pdf\": it is not a PDF document.",
                                                     u"Cannot open file \"empty.pdf\": the file is empty."}));
  EXPECT_EQ(m_inputFolder, U(m_dir.string()));
  m_openAnswers.clear();
  m_dialog->OnAddFiles();  // cancelled
  EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(MergeDialog, MovingBlocksKeepsTheirOrderAndTicks) {
  std::vector<std::u16string> files;
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"}) files.push_back(MakePdf(name, 1));
  Add(files);
  // The missing tick marks row a.pdf, so the moves below show that a tick travels with its file.
  m_dialog->m_fileList->TickRow(0, false);
  EXPECT_FALSE(Enabled(*m_dialog, IDC_MERGE_REMOVE));
  EXPECT_FALSE(Enabled(*m_dialog, IDC_MERGE_UP));
  EXPECT_FALSE(Enabled(*m_dialog, IDC_MERGE_DOWN));

  // Rows b and c move up past a as one block: a, b, c, d becomes b, c, a, d.
  Select({1, 2});
  EXPECT_TRUE(Enabled(*m_dialog, IDC_MERGE_UP));
  EXPECT_TRUE(Enabled(*m_dialog, IDC_MERGE_DOWN));
  m_dialog->OnMoveUp();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"b.pdf 1-1", "c.pdf 1-1", "-a.pdf 1-1", "d.pdf 1-1"}));
  EXPECT_FALSE(Enabled(*m_dialog, IDC_MERGE_UP)) << "the block is at the top";
  m_dialog->OnMoveUp();  // nothing happens with row 0 selected
  EXPECT_EQ(Rows()[0], "b.pdf 1-1");

  Select({0, 1});
  // Two steps take the block from rows 0 and 1 to rows 2 and 3, the bottom, where the third call
  // further down must change nothing.
  m_dialog->OnMoveDown();
  m_dialog->OnMoveDown();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"-a.pdf 1-1", "d.pdf 1-1", "b.pdf 1-1", "c.pdf 1-1"}));
  EXPECT_FALSE(Enabled(*m_dialog, IDC_MERGE_DOWN));
  m_dialog->OnMoveDown();
  EXPECT_EQ(Rows()[3], "c.pdf 1-1");

  // Rows that are not neighbours: removing the first must not shift which row goes second.
  Select({0, 3});
  m_dialog->OnRemoveFiles();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"d.pdf 1-1", "b.pdf 1-1"}));
  EXPECT_FALSE(Enabled(*m_dialog, IDC_MERGE_REMOVE));
}

// Enter in the range editor, as the native text field reports it: the edit is kept and the
// dialog's default button (the merge) is not pressed.
TEST_F(MergeDialog, EnterInTheRangeEditorConfirmsTheEditOnly) {
  using EmitFn = void (*)(void*, const char*, ...);
  // Looks the GLib function up among the libraries already loaded, so the test needs no GTK
  // headers.
  auto emit = reinterpret_cast<EmitFn>(dlsym(RTLD_DEFAULT, "g_signal_emit_by_name"));
  ASSERT_NE(emit, nullptr);
  std::u16string a = MakePdf("a.pdf", 3), b = MakePdf("b.pdf", 5);
  Add({a, b});
  m_dialog->Show();
  auto* list = m_dialog->m_fileList;
  list->BeginEdit(1, 1);
  list->GetEditor()->SetValue("2-3");
  // An answer is ready in case the merge starts by mistake; the recorded proposals would then not
  // be empty.
  m_saveAnswers = {Path("out.pdf")};
  // "activate" is the signal a GTK entry sends when Enter is pressed.
  emit(list->GetEditor()->GetHandle(), "activate");
  // Lets events queued by the signal run before the state is checked.
  wxYield();
  EXPECT_FALSE(list->GetEditor()->IsShown());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a.pdf 1-3", "b.pdf 2-3"}));
  EXPECT_TRUE(m_saveProposals.empty()) << "the merge was started";
  EXPECT_FALSE(Closed(*m_dialog));
  m_dialog->Hide();
}

// Each case must end in exactly one message and an open dialog. Fewer than two ticked rows give
// message 358, a range that cannot be used gives message 65; "2-4" fails because a.pdf has three
// pages.
TEST_F(MergeDialog, OkRefusesMergesThatWouldDropOrLoseFiles) {
  std::u16string a = MakePdf("a.pdf", 3), b = MakePdf("b.pdf", 5);
  struct Case {
    const char* what;
    int files;
    int untick;                 // row to untick, -1 none
    int editRow;                // row whose range is edited, -1 none
    std::u16string range;
    std::u16string message;
  };
  const Case cases[] = {
      {"no files", 0, -1, -1, u"", LoadMessage(358)},
      {"one file", 1, -1, -1, u"", LoadMessage(358)},
      {"two rows but one ticked", 2, 1, -1, u"", LoadMessage(358)},
      {"range of letters", 2, -1, 1, u"x", LoadMessage(65)},
      {"empty range", 2, -1, 0, u"", LoadMessage(65)},
      {"range beyond the document", 2, -1, 0, u"2-4", LoadMessage(65)},
      {"page 0", 2, -1, 1, u"0", LoadMessage(65)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one dialog, so rows and messages of the previous case have to go first.
    m_dialog->m_fileList->DeleteAllItems();
    m_messages.clear();
    std::vector<std::u16string> files = {a, b};
    // Keeps the first files of the list: 0, 1 or 2 of them.
    files.resize(c.files);
    if (!files.empty()) Add(files);
    if (c.untick >= 0) m_dialog->m_fileList->TickRow(c.untick, false);
    if (c.editRow >= 0) EditRange(c.editRow, c.range);
    m_saveAnswers = {Path("out.pdf")};
    m_dialog->OnOK();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], c.message);
    EXPECT_FALSE(Closed(*m_dialog));
    if (c.editRow >= 0) {
      // A bad range is reported against the list as a whole, so the selection is what tells the
      // user which row is meant.
      EXPECT_EQ(m_dialog->GetLastFieldErrorId(), IDC_MERGE_LIST);
      EXPECT_TRUE(m_dialog->m_fileList->GetItemState(c.editRow, wxLIST_STATE_SELECTED));
    }
  }
}

TEST_F(MergeDialog, OkHandsTheTaskTheTickedRowsInOrder) {
  std::u16string a = MakePdf("a.pdf", 3), b = MakePdf("b.pdf", 5), c = MakePdf("c.pdf", 2);
  Add({a, b, c});
  m_dialog->m_fileList->TickRow(1, false);
  EditRange(2, u"2, 1");
  EXPECT_EQ(Rows()[2], "c.pdf 2, 1");
  // The first answer is a.pdf, one of the inputs, and is refused with a message; the second is
  // taken.
  m_saveAnswers = {a, Path("merged.pdf")};
  m_dialog->OnOK();
  EXPECT_EQ(m_messages, std::vector<std::u16string>{LoadMessage(73, u"a.pdf")});
  ASSERT_TRUE(Closed(*m_dialog));
  // The unticked b.pdf is missing from both vectors, and equal indexes belong together: c.pdf goes
  // with "2, 1", whose order and spacing are kept.
  EXPECT_EQ(m_dialog->m_mergeFiles, (std::vector<std::u16string>{a, c}));
  EXPECT_EQ(m_dialog->m_mergeRanges, (std::vector<std::u16string>{u"1-3", u"2, 1"}));
  EXPECT_EQ(m_dialog->m_outputFile, Path("merged.pdf"));
}

TEST_F(MergeDialog, PreviewShowsTheMarkedRow) {
  std::u16string a = MakePdf("a.pdf", 3), b = MakePdf("b.pdf", 5);
  Add({a, b});
  Select({1});
  // The handler is called directly with the row, and the preview then shows that row's document,
  // five pages for b.pdf.
  m_dialog->OnListItemChanged(1);
  EXPECT_EQ(m_dialog->GetPreview(0)->GetPageCount(), 5);
  EXPECT_EQ(dynamic_cast<wxStaticText*>(m_dialog->FindWindow(IDC_PREVIEW_PAGE_LABEL))->GetLabel(), "1/5");
  Select({0});
  m_dialog->OnListItemChanged(0);
  EXPECT_EQ(m_dialog->GetPreview(0)->GetPageCount(), 3);
}

}  // namespace
