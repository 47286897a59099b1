// The main window itself: its start, the window menu, quitting during a run, one run at a time,
// a failed run, the remembered input folder, and the program's log from start to end.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <atomic>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

#include "../support/PdfFixtures.h"
#include "AboutDlg.h"
#include "HeldRun.h"
#include "MainWindowDriver.h"
#include "PdfLibPreviewCtrlWrapper.h"
#include "PdfToolsMerge.h"
#include "PdfToolsSecurityDialog.h"
#include "PdfToolsSplit.h"
#include "TextEncoding.h"

namespace {

using namespace mainwin;

#define NEED_TOOLKIT() \
  if (wxTheApp == nullptr) GTEST_SKIP() << "needs a display (run the tests under xvfb-run)"

std::u16string U(const std::string& text) { return utf8to16(std::string_view(text)); }

std::string LabelOf(wxWindow* parent, int id) { return Control(parent, id)->GetLabel().utf8_string(); }

TEST(MainWindow, ShowsThePlaceholderAndItsLabelsAndOpensAboutFromTheWindowMenu) {
  NEED_TOOLKIT();
  RunMainWindow([](Script& s) {
    COrvanePdfConverterDlg& main = s.Main();
    s.WaitFor("the placeholder in the preview", [&] {
      return main.GetPreview()->IsShowingPlaceholder() && main.GetPreview()->GetPageCount() > 0;
    });
    s.Call([&] {
      EXPECT_EQ(main.GetTitle(), "Vozivo ZAR Odizu");
      EXPECT_EQ(main.GetMode(), 2);
      EXPECT_EQ(LabelOf(&main, skin::kStatusLine), "Ready.");
      EXPECT_EQ(LabelOf(&main, skin::kZoomLabel), std::to_string(main.GetPreview()->GetZoomPercent()) + "%");
      EXPECT_EQ(LabelOf(&main, skin::kPageLabel), "1/" + std::to_string(main.GetPreview()->GetPageCount()));
      for (int command : COrvanePdfConverterDlg::kToolCommands) EXPECT_TRUE(Control(&main, command)->IsEnabled());
    });
    // Paging and zoom go through the preview and update the labels.
    s.Call([&] { Click(&main, COrvanePdfConverterDlg::kZoomIn); });
    EXPECT_EQ(s.Call([&] { return LabelOf(&main, skin::kZoomLabel); }),
              std::to_string(s.Call([&] { return main.GetPreview()->GetZoomPercent(); })) + "%");
    // Enter does nothing; every id from 320 to 335 of the window menu opens the About box.
    s.Call([&] {
      wxCommandEvent enter(wxEVT_BUTTON, wxID_OK);
      main.ProcessWindowEvent(enter);
    });
    EXPECT_TRUE(s.Call([&] { return main.IsModal(); }));
    for (int id : {320, 327, 335}) {
      s.PostToMain([&main, id] { main.OnSysCommand(id); });
      auto* about = s.WaitForModal<CAboutDlg>("the About box");
      s.Call([&] {
        EXPECT_EQ(about->GetTitle(), "About Vozivo ZAR Odizu");
        EXPECT_EQ(LabelOf(about, CAboutDlg::IDC_VERSION_TEXT), "Vozivo ZAR Odizu 6.3.0.495");
        about->EndModal(wxID_OK);
      });
    }
    // Close ends the window when no run goes, without asking.
    s.ClickMain(COrvanePdfConverterDlg::kClose);
    s.WaitFor("the window to end", [&] { return !main.IsModal(); });
    EXPECT_TRUE(s.Messages().empty());
  });
}

TEST(MainWindow, CancelledToolDialogStartsNoRun) {
  NEED_TOOLKIT();
  RunMainWindow([](Script& s) {
    auto* dialog = s.OpenTool<CPdfToolsMerge>(COrvanePdfConverterDlg::kMergeDocuments);
    s.Post([dialog] { Click(dialog, wxID_CANCEL); });
    s.WaitFor("the dialog to close", [] { return FindModal<CPdfToolsBaseDialog>() == nullptr; });
    EXPECT_FALSE(s.Call([&] { return s.Main().IsTaskRunning(); }));
  });
}

// A run kept waiting at its password prompt: the tool commands are disabled, a second tool does
// not start, and Close asks first; No goes on, Yes ends the window once the run has ended, with
// no result shown.
TEST(MainWindow, QuitDuringARunWaitsForItsEnd) {
  NEED_TOOLKIT();
  fixtures::TempFolder folder;
  fixtures::PdfOptions options;
  options.revision = 4;
  options.userPassword = "wait";
  fixtures::WritePdf(folder / "locked.pdf", options);
  RunMainWindow([&](Script& s) {
    COrvanePdfConverterDlg& main = s.Main();
    s.AnswerPasswords(false);
    auto* dialog = s.OpenTool<CPdfToolsEncrypt>(COrvanePdfConverterDlg::kEncrypt);
    s.Call([&] {
      Type(dialog, IDC_INPUT_EDIT, U(folder / "locked.pdf"));
      SetCheck(dialog, IDC_OPEN_PASSWORD_CHECK, true);
      Choose(dialog, IDC_ENCRYPTION_LEVEL, 2);
      Type(dialog, IDC_OPEN_PASSWORD, u"new");
      Type(dialog, IDC_OPEN_CONFIRM, u"new");
    });
    s.AnswerSave(U(folder / "out.pdf"));
    s.Post([dialog] { Click(dialog, wxID_OK); });
    s.WaitForModal<CDialogPassword>("the worker's password prompt");
    s.Call([&] {
      EXPECT_TRUE(main.IsTaskRunning());
      for (int command : COrvanePdfConverterDlg::kToolCommands) EXPECT_FALSE(Control(&main, command)->IsEnabled());
    });
    s.Call([&] { main.OnToolCommand(COrvanePdfConverterDlg::kMergeDocuments); });
    EXPECT_EQ(s.Call([] { return FindModal<CPdfToolsBaseDialog>(); }), nullptr) << "a second run was offered";

    s.AnswerBox(kIdNo);
    s.Call([&] { main.OnCancel(); });
    EXPECT_EQ(s.Messages(), std::vector<std::u16string>{u"Do you really want to quit?"});
    EXPECT_TRUE(s.Call([&] { return main.IsModal() && !main.IsQuitting(); }));

    s.AnswerBox(kIdYes);
    s.Call([&] { main.OnCancel(); });
    EXPECT_TRUE(s.Call([&] { return main.IsModal() && main.IsQuitting(); })) << "ended before the run";
    s.SetPassword(std::nullopt);  // the prompt is cancelled: the run ends without its input
    s.AnswerPasswords(true);
    s.WaitFor("the window to end after the run", [&] { return !main.IsModal(); });
    EXPECT_EQ(s.Call([] { return FindModal<CSuccessDlg>(); }), nullptr);
    for (const std::u16string& text : s.Messages()) EXPECT_NE(text, u"Failed.");
  });
  EXPECT_FALSE(fixtures::Exists(folder / "out.pdf"));
}

// The quit question held open by the user while the run ends and its result is shown: Yes then
// ends the window (it used to stay open, deaf to every close).
std::atomic<bool> g_quitBoxOpen{false};
std::atomic<bool> g_quitBoxAnswered{false};
int HoldQuitQuestion(const std::u16string& text, long style) {
  if (text != u"Do you really want to quit?") return PresentBox(text, style);
  PresentBox(text, style);
  g_quitBoxOpen = true;
  wxGUIEventLoop loop;
  wxTimer answered;
  answered.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (g_quitBoxAnswered) loop.Exit();
  });
  answered.Start(10);
  loop.Run();
  g_quitBoxOpen = false;
  return kIdYes;
}

TEST(MainWindow, QuitAnsweredAfterTheRunEndedEndsTheWindow) {
  NEED_TOOLKIT();
  HeldRun run;
  g_quitBoxOpen = false;
  g_quitBoxAnswered = false;
  RunMainWindow([&](Script& s) {
    COrvanePdfConverterDlg& main = s.Main();
    run.Start(s);
    s.Call([] { SetMessageBoxPresenter(&HoldQuitQuestion); });
    s.Post([&main] { main.OnCancel(); });
    s.WaitFor("the quit question", [] { return g_quitBoxOpen.load(); });
    // The run goes on to its end under the open question and shows its result.
    run.Finish(s);
    g_quitBoxAnswered = true;
    s.WaitFor("the window to end", [&] { return !main.IsModal(); });
    s.Call([] { SetMessageBoxPresenter(&PresentBox); });
  });
}

// A split that fails names in its failure message the files it wrote before.
TEST(MainWindow, FailedSplitNamesTheFilesItWrote) {
  NEED_TOOLKIT();
  fixtures::TempFolder folder;
  fixtures::PdfOptions options;
  options.pages = 4;
  fixtures::WritePdf(folder / "a.pdf", options);
  std::filesystem::create_directory(folder / "a 4-4.pdf");  // the second output cannot be written
  RunMainWindow([&](Script& s) {
    auto* dialog = s.OpenTool<CPdfToolsSplit>(COrvanePdfConverterDlg::kSplitDocuments);
    s.Call([&] {
      Type(dialog, IDC_INPUT_EDIT, U(folder / "a.pdf"));
      Click(dialog, IDC_SPLIT_RANGES);
      Type(dialog, IDC_PAGES_EDIT, u"1-2, 4");
    });
    const std::vector<std::u16string> messages = s.RunAndWaitForBox(dialog);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(u"Failed.", 0), 0u) << utf16to8(messages[0]);
    // The message names a written file exactly when it is there (the split may refuse before
    // writing anything).
    const bool written = std::filesystem::is_regular_file(folder / "a 1-2.pdf");
    EXPECT_EQ(messages[0].find(U(folder / "a 1-2.pdf")) != std::u16string::npos, written);
    if (written) {
      EXPECT_TRUE(fixtures::QpdfCheckOk(folder / "a 1-2.pdf"));
    }
    // The folder that took the second name is named as what is in the way.
    EXPECT_NE(messages[0].find(U(folder / "a 4-4.pdf") + u" already exists"), std::u16string::npos)
        << utf16to8(messages[0]);
  });
}

// A split refuses to replace a file; its failure message names the file in the way, for the
// splits by ranges and by single pages alike, and nothing is written.
TEST(MainWindow, SplitStoppedByAnExistingFileNamesIt) {
  NEED_TOOLKIT();
  fixtures::TempFolder folder;
  fixtures::PdfOptions options;
  options.pages = 3;
  fixtures::WritePdf(folder / "a.pdf", options);
  struct Case {
    int mode;
    std::string taken;
    std::vector<std::string> notWritten;
  };
  const Case cases[] = {{IDC_SPLIT_RANGES, "a 3-3.pdf", {"a 1-2.pdf"}},
                        {IDC_SPLIT_ODD, "a_page[3].pdf", {"a_page[1].pdf"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken);
    fixtures::WriteBytes(folder / c.taken, "mine");
    RunMainWindow([&](Script& s) {
      auto* dialog = s.OpenTool<CPdfToolsSplit>(COrvanePdfConverterDlg::kSplitDocuments);
      s.Call([&] {
        Type(dialog, IDC_INPUT_EDIT, U(folder / "a.pdf"));
        Click(dialog, c.mode);
        if (c.mode == IDC_SPLIT_RANGES) Type(dialog, IDC_PAGES_EDIT, u"1-2, 3");
      });
      const std::vector<std::u16string> messages = s.RunAndWaitForBox(dialog);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].rfind(u"Failed.", 0), 0u) << utf16to8(messages[0]);
      EXPECT_NE(messages[0].find(U(folder / c.taken) + u" already exists"), std::u16string::npos)
          << utf16to8(messages[0]);
    });
    EXPECT_EQ(fixtures::ReadBytes(folder / c.taken), "mine");
    for (const std::string& name : c.notWritten) EXPECT_FALSE(fixtures::Exists(folder / name)) << name;
  }
}

TEST(MainWindow, InputFolderIsRememberedInTheSettings) {
  NEED_TOOLKIT();
  fixtures::TempFolder folder;
  {
    COrvanePdfConverterDlg first(nullptr);
    first.GetInputFolder() = U(folder.path());
    ASSERT_TRUE(first.LoadSaveSettings(true));
  }
  COrvanePdfConverterDlg second(nullptr);
  EXPECT_NE(second.GetInputFolder(), U(folder.path()));
  ASSERT_TRUE(second.LoadSaveSettings(false));
  EXPECT_EQ(second.GetInputFolder(), U(folder.path()));
}

// The program as the README starts it: its log holds the start, the window shown, and the end.
TEST(Program, LogsItsStartTheWindowAndItsEnd) {
  NEED_TOOLKIT();
  fixtures::TempFolder home;
  const std::string command = "XDG_DATA_HOME=" + fixtures::Quote(home / "data") +
                              " XDG_CONFIG_HOME=" + fixtures::Quote(home / "config") +
                              " VOZIVO_AUTOCLOSE_MS=3000 " + fixtures::Quote(std::string(VOZIVO_BIN_DIR) + "/vozivo");
  std::string output;
  ASSERT_EQ(fixtures::Run(command, &output), 0) << output;
  const std::string bytes = fixtures::ReadBytes(home / "data/Vozivo ZAR Odizu/Vozivo ZAR Odizu.log");
  ASSERT_FALSE(bytes.empty());
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  if (!text.empty() && text[0] == u'\xFEFF') text.erase(0, 1);
  const std::string log = win::Utf16ToUtf8(text);
  const char* expected[] = {
      "--------- Log Started - ",   "Application: Vozivo ZAR Odizu 6.3.0.495", "Product Version: 6.3.0.495",
      "BuildWithLineInfo",          "\tpdftools",                              "dialog successfully shown",
      "End Application: Vozivo ZAR Odizu 6.3.0.495 - ",
  };
  size_t at = 0;
  for (const char* line : expected) {
    const size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    if (found != std::string::npos) at = found;
  }
}

}  // namespace
