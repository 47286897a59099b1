// The Office-to-PDF task: its routes, the printer side's exchange with a scripted printer side, the
// stop before and during a job, a second job while one runs, and the office suite's own export.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <chrono>

#include "CancelFlag.h"
#include "CompoundFileWriter.h"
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

// Tests the conversion task from both ends: a test either runs the task on a second thread and
// plays the printer side to it by script, or runs it directly and looks at the error or the PDF.
// The fixture supplies a folder, a printer name and a stop signal name of the test's own, and a
// receiver that records what the task reports. The cancel flag and the message box presenter are
// shared by the whole program, so they are reset before and after each fixture test. Outcomes are
// read from Succeeded, from the exception, and from what lies at the output path afterwards.
struct RecordingReceiver : Receiver {
  // Filled while Run is at work, which may be on a second thread; tests read it only after waiting
  // for the job, so it has no lock.
  std::vector<std::pair<int, int>> progress;
  std::vector<std::u16string> status;
  bool stopAtFirstPage = false;
  int OnNotify(int, Sender*) override { return 0; }
  void OnProgress(int done, int total, bool) override {
    progress.emplace_back(done, total);
    // The stop is raised from inside the report, so it falls in the middle of a job at a known
    // page, without any timing.
    if (stopAtFirstPage) RaiseCancelFlag();
  }
  void OnStatusText(const char16_t* text) override { status.emplace_back(text); }
};

// A file that cannot be opened reads as empty, so comparing with a text that is not empty also
// proves that the file is there.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts direct entries, folders included, so a temporary folder left behind is noticed as well as
// a file.
size_t FilesIn(const fs::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

std::u16string g_boxText;
// Answers at once in place of a user, so no test waits at a box; only the last text is kept.
int AnswerOk(const std::u16string& text, long) {
  g_boxText = text;
  return kIdOk;
}

class PrintPdfTaskTest : public testing::Test {
 protected:
  void SetUp() override {
    // A stop left raised by an earlier test would end this one's job before it began.
    ClearCancelFlag();
    SetMessageBoxPresenter(AnswerOk);
    g_boxText.clear();
    std::string pattern = (fs::temp_directory_path() / "print-task-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    name_ = printertest::TestPrinterName(testing::UnitTest::GetInstance()->current_test_info()->name());
    // The process number keeps test programs running side by side from receiving each other's stop
    // signal.
    signal_ = u"/vozivo-office-test-" + win::Utf8ToUtf16(std::to_string(getpid()));
  }
  void TearDown() override {
    ClearCancelFlag();
    SetMessageBoxPresenter(nullptr);
    fs::remove_all(folder_);
  }
  // A task on the default-editor route whose editor "opens" at once.
  std::unique_ptr<PrintPdfTask> EditorTask(const std::string& input = "notes.zip") {
    std::ofstream(Out(input)) << "an archive";
    auto task = std::make_unique<PrintPdfTask>(win::Utf8ToUtf16(Out(input)).c_str(), win::Utf8ToUtf16(Out("out.pdf")).c_str(),
                                               &receiver_);
    PrintPdfTaskSetup setup;
    setup.printerName = name_;
    setup.stopSignalName = signal_;
    // Longer than the five seconds the stop test allows, so there the wait cannot have ended by
    // running out.
    setup.waitLimitMs = 10000;
    // Reads editorWorks_ when the task calls it, not when it is set up, and notes the path. The
    // lambda holds the fixture's address, so the task must not outlive the fixture.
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
  // Stays empty until the editor is asked, which is how a test shows that a job was refused
  // earlier.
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
  // Case does not matter and only the last extension counts: "notes.jpeg.txt" goes by txt. A dot
  // in a folder name is no extension, and a name ending in a dot has an empty one, so both fall to
  // the editor.
  for (auto [path, route] : cases) EXPECT_EQ(PrintPdfTask::ChooseRoute({}, path), route) << win::Utf16ToUtf8(path);
  // A list of images wins over whatever the path's extension says.
  EXPECT_EQ(PrintPdfTask::ChooseRoute({u"a.png"}, u"report.docx"), Route::ImageList);
}

TEST_F(PrintPdfTaskTest, PrinterSideReportsPagesAndCompletesTheJob) {
  auto task = EditorTask();
  // Run blocks until the exchange is over, so it needs its own thread. The future is declared
  // after the task and is destroyed first, waiting for that thread, so the task stays alive while
  // it runs.
  auto job = std::async(std::launch::async, [&] { task->Run(); });
  {
    // The steps run in this order: the go-on byte and the path are read before any progress is
    // sent. The records starting with 0 arrive as (1, 2) and (2, 2); the one starting with 1 must
    // not reach the receiver as progress.
    ScriptedPrinterSide side(name_, signal_,
                             {{Act::ReadGoOn}, {Act::ReadPath}, {Act::ConnectProgress}, {Act::Send, Record(0, 1, 2)},
                              {Act::Send, Record(0, 2, 2)}, {Act::Send, Record(1, 9, 9)}, {Act::WritePdf},
                              {Act::ConnectPrinterClient}});
    // The recorded bytes and path are complete only once the script has finished.
    side.Join();
    EXPECT_EQ(side.goOn, std::vector<uint8_t>{1});
    // The printer side writes beside the output; the file is moved there once the job succeeded.
    EXPECT_EQ(fs::path(win::Utf16ToUtf8(side.ReceivedPath())).parent_path().parent_path(), folder_);
  }
  // Passes on anything Run threw, so an error on the job's thread fails the test here.
  job.get();
  EXPECT_TRUE(task->Succeeded());
  EXPECT_EQ(receiver_.progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(ReadAll(Out("out.pdf")).rfind("%PDF-1.4", 0), 0u);
  EXPECT_EQ(opened_, Out("notes.zip"));
  EXPECT_NE(g_boxText.find(u"will open this document in its default editor"), std::u16string::npos);
  EXPECT_NE(g_boxText.find(name_), std::u16string::npos);
}

TEST_F(PrintPdfTaskTest, StopBeforeThePrinterSideConnectsEndsWithoutSuccessOrError) {
  // Raised before the task exists: neither creating it nor starting Run may clear a stop already
  // asked for.
  RaiseCancelFlag();
  auto task = EditorTask();
  auto job = std::async(std::launch::async, [&] { task->Run(); });
  // No printer side ever comes: the stop alone ends the wait.
  ASSERT_EQ(job.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // With no printer side at work the stop ends Run quietly; once a job is under way it is thrown
  // instead, as the next test expects.
  EXPECT_NO_THROW(job.get());
  EXPECT_FALSE(task->Succeeded());
  EXPECT_TRUE(receiver_.progress.empty());
}

TEST_F(PrintPdfTaskTest, StopDuringTheJobWaitsForThePrinterSideThenThrowsStop) {
  receiver_.stopAtFirstPage = true;
  // A file already at the output path shows whether a stopped job touches it.
  std::ofstream(Out("out.pdf")) << "the user's file";
  auto task = EditorTask();
  auto job = std::async(std::launch::async, [&] { task->Run(); });
  // After the first page has raised the stop, the printer side keeps sending until it is refused
  // and only then signals, so Run has to see it through before it throws.
  ScriptedPrinterSide side(name_, signal_,
                           {{Act::ReadGoOn}, {Act::ReadPath}, {Act::ConnectProgress}, {Act::Send, Record(0, 1, 3)},
                            {Act::SendUntilRefusedThenSignal}});
  side.Join();
  EXPECT_THROW(job.get(), user_cancel_error);
  EXPECT_FALSE(task->Succeeded());
  EXPECT_EQ(ReadAll(Out("out.pdf")), "the user's file");
  EXPECT_EQ(FilesIn(folder_), 2u);  // the input and the user's file
}

TEST_F(PrintPdfTaskTest, SecondJobWhileOneRunsIsRefused) {
  // Holding the pipes of the same printer name stands for a job in progress, and must last until
  // Run has been refused.
  PrinterPipes running(name_);
  auto task = EditorTask();
  try {
    task->Run();
    ADD_FAILURE() << "a second job ran";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("busy"), std::string::npos) << error.what();
  }
  // The refusal comes before the document is opened, so no editor is left showing a file that will
  // not be printed.
  EXPECT_TRUE(opened_.empty());
  EXPECT_FALSE(task->Succeeded());
}

TEST_F(PrintPdfTaskTest, RoutesThatCannotStartSayWhy) {
  editorWorks_ = false;
  auto task = EditorTask();
  // The inner handler checks the message and throws again, because EXPECT_THROW checks only the
  // type.
  EXPECT_THROW(
      try { task->Run(); } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Not a supported file type");
        throw;
      },
      std::runtime_error);
  // A publication (a compound file with its "Contents" stream) passes the file check, then cannot
  // be printed.
  auto printto = EditorTask("poster.pub");
  {
    ole::CompoundFileWriter publication;
    ASSERT_TRUE(publication.Create(fs::path(Out("poster.pub"))));
    ASSERT_TRUE(publication.CreateStream(u"Contents")->Write("publication", 11));
    ASSERT_TRUE(publication.Commit()) << publication.ErrorText();
  }
  PrintPdfTaskSetup setup;
  setup.printerName = name_;
  // Stands for a print command that fails. The setup replaces the editor one whole, and the .pub
  // extension sends the task to this function.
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

TEST_F(PrintPdfTaskTest, WhatCannotWorkIsSaidBeforeAnythingStarts) {
  fs::path data = fs::path(VOZIVO_TEST_DATA) / "office";
  std::ofstream(Out("user.pdf")) << "the user's file";
  std::ofstream(Out("empty.docx"));
  std::ofstream(Out("empty.xlsx"));
  std::ofstream(Out("empty.doc"));
  std::ofstream(Out("empty.ppt"));
  std::string noise(3000, '\0');
  // A fixed formula gives the same noise at each run: it begins 13, 151, 38 and repeats after 251
  // bytes, so a failure can be reproduced.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
  std::ofstream(Out("noise.docx"), std::ios::binary) << noise;
  std::ofstream(Out("noise.xlsx"), std::ios::binary) << noise;
  std::ofstream(Out("noise.ppt"), std::ios::binary) << noise;
  std::ofstream(Out("notes.pub")) << "Spring fair\nSaturday, ten o'clock\n";
  // A genuine compound file with the wrong content: the container alone must not pass for a
  // presentation.
  fs::copy_file(data / "twopages.doc", Out("letter.ppt"));
  for (const char* source : {"twopages.docx", "twopages.doc", "sheet.xlsx"}) {
    std::string bytes = ReadAll((data / source).string());
    // The first half still begins like its format, so the task calls it damaged, whereas noise is
    // said to be possibly no such document at all.
    std::ofstream(Out(std::string("cut-") + source), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  // An archive that holds no Office document, and a workbook named as a Word document.
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 -c \"import zipfile; zipfile.ZipFile('" + Out("zip.docx") +
                             "', 'w').writestr('hello.txt', 'hello')\""),
            0);
  fs::copy_file(data / "sheet.xlsx", Out("workbook.docx"));
  const std::string notDeck = "The file is damaged or is not a PowerPoint presentation: ";
  struct Case {
    std::string input, output, error;
  } cases[] = {
      {Out("missing.docx"), Out("user.pdf"), "The file does not exist: " + Out("missing.docx")},
      {Out("missing.png"), Out("user.pdf"), "The file does not exist: " + Out("missing.png")},
      {Out("empty.docx"), Out("user.pdf"), "The document is empty: " + Out("empty.docx")},
      {Out("empty.doc"), Out("user.pdf"), "The document is empty: " + Out("empty.doc")},
      {Out("empty.xlsx"), Out("user.pdf"), "The document is empty: " + Out("empty.xlsx")},
      {Out("empty.ppt"), Out("user.pdf"), "The document is empty: " + Out("empty.ppt")},
      {Out("noise.ppt"), Out("user.pdf"), notDeck + Out("noise.ppt")},
      {Out("letter.ppt"), Out("user.pdf"), notDeck + Out("letter.ppt")},
      {Out("notes.pub"), Out("user.pdf"), "The file is damaged or is not a Publisher publication: " + Out("notes.pub")},
      {Out("noise.docx"), Out("user.pdf"), "The file is damaged or is not a Word document: " + Out("noise.docx")},
      {Out("noise.xlsx"), Out("user.pdf"), "The file is damaged or is not an Excel workbook: " + Out("noise.xlsx")},
      {Out("cut-twopages.docx"), Out("user.pdf"), "The document is damaged: " + Out("cut-twopages.docx")},
      {Out("cut-twopages.doc"), Out("user.pdf"), "The document is damaged: " + Out("cut-twopages.doc")},
      {Out("cut-sheet.xlsx"), Out("user.pdf"), "The document is damaged: " + Out("cut-sheet.xlsx")},
      {Out("zip.docx"), Out("user.pdf"), "The file is damaged or is not a Word document: " + Out("zip.docx")},
      {Out("workbook.docx"), Out("user.pdf"), "The file is damaged or is not a Word document: " + Out("workbook.docx")},
      {(data / "protected.doc").string(), Out("user.pdf"),
       "The document is protected by a password: " + (data / "protected.doc").string()},
      {(data / "protected.xls").string(), Out("user.pdf"),
       "The document is protected by a password: " + (data / "protected.xls").string()},
      {(data / "twopages.docx").string(), Out("no/such/folder/out.pdf"), "The output folder does not exist: " + Out("no/such/folder")},
      {(data / "sheet.xls").string(), folder_.string(), "The output path is a folder: " + folder_.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    PrintPdfTask task(win::Utf8ToUtf16(c.input).c_str(), win::Utf8ToUtf16(c.output).c_str(), &receiver_);
    PrintPdfTaskSetup setup;
    setup.printerName = name_;
    setup.waitLimitMs = 1000;
    task.SetSetup(setup);
    // The clock starts after the task is set up, so only Run itself is measured.
    auto started = std::chrono::steady_clock::now();
    try {
      task.Run();
      ADD_FAILURE() << "converted";
    } catch (const std::runtime_error& error) {
      // The whole message is compared, path included, since it is what the user is told.
      EXPECT_EQ(error.what(), c.error);
    }
    // Said at once: no office suite was started for it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_FALSE(task.Succeeded());
  }
  // One look after the loop is enough: a case that had written to this shared output would have
  // changed it for good.
  EXPECT_EQ(ReadAll(Out("user.pdf")), "the user's file");
}

TEST_F(PrintPdfTaskTest, OfficeSuiteExportsWordWithoutThePrinterAndRefusesWhatItCannotRead) {
  // Fails rather than skips, so a machine without the suite cannot seem to pass.
  if (FindOfficeProgram().empty()) FAIL() << "LibreOffice is not installed";
  // Declared before the batch and so destroyed after it, which keeps the batch inside the turn.
  OfficeSuiteTurn turn;
  OfficeBatch batch;
  fs::path data = fs::path(VOZIVO_TEST_DATA) / "office";
  // Another job holds the printer meanwhile: an export needs none of it.
  PrinterPipes printing(name_);
  for (const char* file : {"twopages.docx", "plain.txt"}) {
    SCOPED_TRACE(file);
    std::string output = Out(std::string(file) + ".pdf");
    PrintPdfTask task(win::Utf8ToUtf16((data / file).string()).c_str(), win::Utf8ToUtf16(output).c_str(), &receiver_);
    PrintPdfTaskSetup setup;
    setup.printerName = name_;
    setup.waitLimitMs = 2000;
    task.SetSetup(setup);
    // An error thrown here is not caught and fails the test, so a busy printer would show at once.
    task.Run();
    EXPECT_TRUE(task.Succeeded());
    std::string info;
    testsupport::Run("pdfinfo " + testsupport::Quote(output), &info);
    // A page count in pdfinfo's output shows that the file is a readable PDF and not merely
    // present.
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
  }
  // Noise with a Word document's name passes the file check but the suite reads it only as plain text.
  std::string noise(3000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
  std::ofstream(Out("noise.doc"), std::ios::binary) << noise;
  std::ofstream(Out("user.pdf")) << "the user's file";
  PrintPdfTask task(win::Utf8ToUtf16(Out("noise.doc")).c_str(), win::Utf8ToUtf16(Out("user.pdf")).c_str(), &receiver_);
  PrintPdfTaskSetup setup;
  setup.printerName = name_;
  task.SetSetup(setup);
  // Only an OfficeError is caught; another kind of exception would fail the test.
  try {
    task.Run();
    ADD_FAILURE() << "noise was converted";
  } catch (const OfficeError& error) {
    EXPECT_EQ(std::string(error.what()), "The file is damaged or is not a Word document: " + Out("noise.doc"));
  }
  EXPECT_FALSE(task.Succeeded());
  // The refused conversion had this file as its output, so its old text shows that nothing was
  // moved over it.
  EXPECT_EQ(ReadAll(Out("user.pdf")), "the user's file");
}
