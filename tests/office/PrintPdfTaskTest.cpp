// The Office-to-PDF task: its routes, the printer side's exchange with a scripted printer side, the
// stop before and during a job, a second job while one runs, and the office suite's own export.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "CancelFlag.h"
#include "MessageBox.h"
#include "OfficeError.h"
#include "OfficeSuite.h"
#include "OfficeSuiteLock.h"
#include "PrintPdfTask.h"
#include "PrinterPipes.h"
#include "ScriptedPrinterSide.h"
#include "ShellCommand.h"
#include "UserCancelError.h"

namespace {

namespace fs = std::filesystem;
using printertest::Act;
using printertest::Record;
using printertest::ScriptedPrinterSide;
using printertest::Step;
using Route = PrintPdfTask::Route;

struct RecordingReceiver : Receiver {
  std::vector<std::pair<int, int>> progress;
  std::vector<std::u16string> status;
  bool stopAtFirstPage = false;
  int OnNotify(int, Sender*) override { return 0; }
  void OnProgress(int done, int total, bool) override {
    progress.emplace_back(done, total);
    if (stopAtFirstPage) RaiseCancelFlag();
  }
  void OnStatusText(const char16_t* text) override { status.emplace_back(text); }
};

std::u16string g_boxText;
int AnswerOk(const std::u16string& text, long) {
  g_boxText = text;
  return kIdOk;
}

class PrintPdfTaskTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearCancelFlag();
    SetMessageBoxPresenter(AnswerOk);
    g_boxText.clear();
    std::string pattern = (fs::temp_directory_path() / "print-task-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    name_ = printertest::TestPrinterName(testing::UnitTest::GetInstance()->current_test_info()->name());
    signal_ = u"/vozivo-office-test-" + win::Utf8ToUtf16(std::to_string(getpid()));
  }
  void TearDown() override {
    ClearCancelFlag();
    SetMessageBoxPresenter(nullptr);
    fs::remove_all(folder_);
  }
  // A task on the default-editor route whose editor "opens" at once.
  std::unique_ptr<PrintPdfTask> EditorTask(const char16_t* input = u"notes.zip") {
    auto task = std::make_unique<PrintPdfTask>(input, win::Utf8ToUtf16(Out("out.pdf")).c_str(), &receiver_);
    PrintPdfTaskSetup setup;
    setup.printerName = name_;
    setup.stopSignalName = signal_;
    setup.waitLimitMs = 10000;
    setup.openInEditor = [this](const std::string& path) {
      opened_ = path;
      return editorWorks_;
    };
    task->SetSetup(setup);
    return task;
  }
  std::string Out(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
  std::u16string name_, signal_;
  RecordingReceiver receiver_;
  std::string opened_;
  bool editorWorks_ = true;
};

}  // namespace

TEST(PrintPdfTaskRoutes, ExtensionTablesPickTheRoute) {
  const std::pair<const char16_t*, Route> cases[] = {
      {u"/home/u/REPORT.DOCX", Route::Word},      {u"notes.jpeg.txt", Route::Word},
      {u"page.HTM", Route::Word},                 {u"Budget.xlsm", Route::Excel},
      {u"old.XLS", Route::Excel},                 {u"scan.TIF", Route::Image},
      {u"photo.jfif", Route::Image},              {u"deck.pub", Route::PrintTo},
      {u"slides.PPT", Route::PrintTo},            {u"archive.zip", Route::Editor},
      {u"README", Route::Editor},                 {u"dir.v2/README", Route::Editor},
      {u"deck.pptx", Route::Editor},              {u"report.docx.", Route::Editor},
      {u"", Route::Editor},
  };
  for (auto [path, route] : cases) EXPECT_EQ(PrintPdfTask::ChooseRoute({}, path), route) << win::Utf16ToUtf8(path);
  EXPECT_EQ(PrintPdfTask::ChooseRoute({u"a.png"}, u"report.docx"), Route::ImageList);
}

TEST_F(PrintPdfTaskTest, PrinterSideReportsPagesAndCompletesTheJob) {
  auto task = EditorTask();
  auto job = std::async(std::launch::async, [&] { task->Run(); });
  {
    ScriptedPrinterSide side(name_, signal_,
                             {{Act::ReadGoOn}, {Act::ReadPath}, {Act::ConnectProgress}, {Act::Send, Record(0, 1, 2)},
                              {Act::Send, Record(0, 2, 2)}, {Act::Send, Record(1, 9, 9)}, {Act::WritePdf},
                              {Act::ConnectPrinterClient}});
    side.Join();
    EXPECT_EQ(side.goOn, std::vector<uint8_t>{1});
    EXPECT_EQ(win::Utf16ToUtf8(side.ReceivedPath()), Out("out.pdf"));
  }
  job.get();
  EXPECT_TRUE(task->Succeeded());
  EXPECT_EQ(receiver_.progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(opened_, fs::absolute("notes.zip").string());
  EXPECT_NE(g_boxText.find(u"will open this document in its default editor"), std::u16string::npos);
  EXPECT_NE(g_boxText.find(name_), std::u16string::npos);
}

TEST_F(PrintPdfTaskTest, StopBeforeThePrinterSideConnectsEndsWithoutSuccessOrError) {
  RaiseCancelFlag();
  auto task = EditorTask();
  auto job = std::async(std::launch::async, [&] { task->Run(); });
  // No printer side ever comes: the stop alone ends the wait.
  ASSERT_EQ(job.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_NO_THROW(job.get());
  EXPECT_FALSE(task->Succeeded());
  EXPECT_TRUE(receiver_.progress.empty());
}

TEST_F(PrintPdfTaskTest, StopDuringTheJobWaitsForThePrinterSideThenThrowsStop) {
  receiver_.stopAtFirstPage = true;
  auto task = EditorTask();
  auto job = std::async(std::launch::async, [&] { task->Run(); });
  ScriptedPrinterSide side(name_, signal_,
                           {{Act::ReadGoOn}, {Act::ReadPath}, {Act::ConnectProgress}, {Act::Send, Record(0, 1, 3)},
                            {Act::SendUntilRefusedThenSignal}});
  side.Join();
  EXPECT_THROW(job.get(), user_cancel_error);
  EXPECT_FALSE(task->Succeeded());
}

TEST_F(PrintPdfTaskTest, SecondJobWhileOneRunsIsRefused) {
  PrinterPipes running(name_);
  auto task = EditorTask();
  try {
    task->Run();
    ADD_FAILURE() << "a second job ran";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("busy"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(opened_.empty());
  EXPECT_FALSE(task->Succeeded());
}

TEST_F(PrintPdfTaskTest, RoutesThatCannotStartSayWhy) {
  editorWorks_ = false;
  auto task = EditorTask();
  EXPECT_THROW(
      try { task->Run(); } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Not a supported file type");
        throw;
      },
      std::runtime_error);
  auto printto = EditorTask(u"deck.ppt");
  PrintPdfTaskSetup setup;
  setup.printerName = name_;
  setup.printTo = [](const std::string&, const std::string&) { return false; };
  printto->SetSetup(setup);
  EXPECT_THROW(
      try { printto->Run(); } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unexpected error: could not print file");
        throw;
      },
      std::runtime_error);
  EXPECT_FALSE(printto->Succeeded());
}

TEST_F(PrintPdfTaskTest, OfficeSuiteExportsWordAndExcelWithoutThePrinter) {
  if (FindOfficeProgram().empty()) GTEST_SKIP() << "LibreOffice is not installed";
  OfficeSuiteTurn turn;
  OfficeBatch batch;
  fs::path data = fs::path(VOZIVO_TEST_DATA) / "office";
  for (const char* file : {"twopages.docx", "sheet.xlsx"}) {
    SCOPED_TRACE(file);
    std::string output = Out(std::string(file) + ".pdf");
    // No printer side runs: a task that reached the printer would wait and fail.
    PrintPdfTask task(win::Utf8ToUtf16((data / file).string()).c_str(), win::Utf8ToUtf16(output).c_str(), &receiver_);
    PrintPdfTaskSetup setup;
    setup.printerName = name_;
    setup.waitLimitMs = 2000;
    task.SetSetup(setup);
    task.Run();
    EXPECT_TRUE(task.Succeeded());
    std::string info;
    testsupport::Run("pdfinfo " + testsupport::Quote(output), &info);
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
  }
  // A missing document is an error, and a PDF already at the output path is no success.
  std::string stale = Out("stale.pdf");
  std::ofstream(stale) << "%PDF-1.4 old";
  PrintPdfTask missing(win::Utf8ToUtf16(Out("missing.docx")).c_str(), win::Utf8ToUtf16(stale).c_str(), &receiver_);
  PrintPdfTaskSetup setup;
  setup.printerName = name_;
  missing.SetSetup(setup);
  EXPECT_THROW(missing.Run(), OfficeError);
  EXPECT_FALSE(missing.Succeeded());
  std::stringstream kept;
  kept << std::ifstream(stale).rdbuf();
  EXPECT_EQ(kept.str(), "%PDF-1.4 old");
}
