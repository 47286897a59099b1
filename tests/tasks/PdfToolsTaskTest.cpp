/*
 * Runs each PDF tool as a task on a worker thread and checks the pages written, the success flag
 * and the number of password requests. The worker's calls to TestMainWindow become messages that
 * it waits for while the test thread runs the event loop, so dialogs open on the user-interface
 * thread. The finish message ends that loop, after which the test reads the job's results and the
 * output files. Page markers tell which source page each output page came from.
 */
#include "PdfToolsTask.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "../support/PdfFixtures.h"
#include "PasswordCache.h"
#include "PasswordCallbackClass.h"
#include "PdfLibraryScope.h"
#include "ThreadMessages.h"
#include "UiAnswers.h"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// The main window as far as a run sees it: every Receiver call becomes a message to the
// user-interface thread; the notification and the finished call wait for it.
class TestMainWindow : public Receiver {
 public:
  // The worker stays blocked until the lambda returns, so the answer from AskPassword is in place
  // before it goes on. The counter is changed on the user-interface thread alone and needs no
  // lock.
  int OnNotify(int code, Sender* sender) override {
    return static_cast<int>(channel_->SendMessage([this, code, sender] {
      ++notifications;
      if (auto* request = dynamic_cast<PasswordCallbackClass*>(sender)) request->AskPassword();
      return intptr_t{code};
    }));
  }
  // The result is read while the worker still waits in SendMessage. Exit then ends the loop that
  // Run is in; without this call Run would never return.
  void OnTaskFinished(Sender* task) override {
    channel_->SendMessage([this, task] {
      finished.push_back(dynamic_cast<PdfToolsTask*>(task)->Succeeded());
      loop_.Exit();
      return intptr_t{0};
    });
  }
  // Starts the task's worker thread and serves it until the run has finished.
  void Run(const PdfToolsTask& task) {
    BeginPdfToolsTask(task);
    loop_.Run();
  }
  // Takes a pointer so that a derived task keeps its own DoToolWork. The thread is detached: Run
  // returns on the finish message, which can be shortly before the thread itself ends.
  void Run(PdfToolsTask* heapTask) {
    std::thread(PdfToolsTaskThreadProc, heapTask).detach();
    loop_.Run();
  }

  int notifications = 0;
  // One entry per run, in order. Neither this list nor the counter is reset by Run, so a test with
  // several runs compares the running totals or clears the list itself.
  std::vector<bool> finished;

 private:
  std::shared_ptr<win::MessageChannel> channel_ = win::MessageChannel::Create();
  wxGUIEventLoop loop_;
};

class PdfToolsTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tools-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
    ClearPasswordCache();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes an input file and returns its path in UTF-8. With an empty password the encryption
  // options stay at their defaults.
  std::string Pdf(const std::string& name, int pages, const std::string& password = "") {
    PdfOptions options;
    options.pages = pages;
    if (!password.empty()) {
      options.revision = 4;
      options.userPassword = password;
      options.ownerPassword = "owner";
    }
    WritePdf((dir_ / name).string(), options);
    return (dir_ / name).string();
  }
  static std::u16string U(const std::string& s) { return utf8to16(s); }
  std::string Out(const std::string& name) const { return (dir_ / "out" / name).string(); }

  PdfLibraryScope scope_;
  fs::path dir_;
  TestMainWindow window_;
};

TEST_F(PdfToolsTaskTest, ThreeRefusedPasswordsGiveFourRequestsTheLastAnErrorAndAFailedRun) {
  PdfToolsDeleteJob job;
  job.m_inputFile = U(Pdf("locked.pdf", 3, "secret"));
  job.m_pageRanges = u"1";
  job.m_outputFile = U(Out("deleted.pdf"));
  // Each wrong answer leads to a new request. Requests one to three open a dialog, the fourth only
  // reports the failure, which makes four notifications but three prompts.
  UiAnswers user({"a", "b", "c"});
  window_.Run(PdfToolsTask(&window_, &job));
  EXPECT_EQ(window_.notifications, 4);
  EXPECT_EQ(user.prompts.size(), 3u);
  EXPECT_EQ(user.boxes, (std::vector<std::string>{"Could not open file locked.pdf"}));  // the "ERROR" call
  EXPECT_EQ(window_.finished, (std::vector<bool>{false}));
  EXPECT_FALSE(Exists(Out("deleted.pdf")));
}

TEST_F(PdfToolsTaskTest, PasswordGivenOnTheUiThreadOpensTheInputAndACachedOneAsksNothing) {
  PdfToolsDeleteJob job;
  job.m_inputFile = U(Pdf("locked.pdf", 3, "secret"));
  job.m_pageRanges = u"2";
  job.m_outputFile = U(Out("deleted.pdf"));
  // The first two answers go to the run: "wrong" is refused and "secret" opens the file. The third
  // is there for the direct GetDocumentPassword call below, in case that has to ask.
  UiAnswers user({"wrong", "secret", "secret"});
  window_.Run(PdfToolsTask(&window_, &job));
  EXPECT_EQ(window_.notifications, 2);
  EXPECT_EQ(window_.finished, (std::vector<bool>{true}));
  EXPECT_EQ(PageMarkers(Out("deleted.pdf"), "secret"), (std::vector<int>{1, 3}));

  // The preview opened the file with the password: it is cached and the next run asks nothing.
  EXPECT_EQ(GetDocumentPassword(job.m_inputFile.c_str(), nullptr), u"secret");
  CommitDocumentPassword(job.m_inputFile.c_str());
  const size_t asked = user.prompts.size();
  job.m_outputFile = U(Out("again.pdf"));
  window_.Run(PdfToolsTask(&window_, &job));
  // The worker still sends a request when the password is cached, so the count goes from 2 to 3;
  // the cache answers it on the user-interface thread and the number of prompts stays the same.
  EXPECT_EQ(window_.notifications, 3);
  EXPECT_EQ(user.prompts.size(), asked);
  EXPECT_EQ(window_.finished, (std::vector<bool>{true, true}));
}

TEST_F(PdfToolsTaskTest, EachToolDoesItsWork) {
  PdfToolsSplitJob split;
  split.m_inputFile = U(Pdf("a.pdf", 5));
  split.m_outputFolder = U((dir_ / "out").string());
  split.m_splitMode = 0;
  split.m_pageRanges = u"1-2, 4";
  window_.Run(PdfToolsTask(&window_, &split));
  // A single page is named as a range, so "4" gives "4-4", and the list ends every name with a
  // bar, the last one included.
  EXPECT_EQ(utf16to8(split.m_splitFiles), Out("a 1-2.pdf") + "|" + Out("a 4-4.pdf") + "|");
  EXPECT_EQ(PageMarkers(Out("a 1-2.pdf")), (std::vector<int>{1, 2}));
  EXPECT_EQ(PageMarkers(Out("a 4-4.pdf")), (std::vector<int>{4}));

  PdfToolsInsertJob insert;
  insert.m_targetFile = U(Pdf("target.pdf", 3));
  insert.m_sourceFile = U(Pdf("source.pdf", 7));
  insert.m_pageMode = 0;
  insert.m_position = 1;
  insert.m_outputFile = U(Out("inserted.pdf"));
  window_.Run(PdfToolsTask(&window_, &insert));
  // The three target pages come first, then all seven source pages.
  EXPECT_EQ(PageMarkers(Out("inserted.pdf")), (std::vector<int>{1, 2, 3, 1, 2, 3, 4, 5, 6, 7}));

  PdfToolsExtractJob extract;
  extract.m_inputFile = U(Pdf("e.pdf", 4));
  extract.m_rangeMode = 0;
  extract.m_fromPage = 2;
  extract.m_toPage = 3;
  extract.m_outputFile = U(Out("extracted.pdf"));
  window_.Run(PdfToolsTask(&window_, &extract));
  EXPECT_EQ(PageMarkers(Out("extracted.pdf")), (std::vector<int>{2, 3}));

  PdfToolsMergeJob merge;
  merge.m_mergeFiles = {U(Pdf("m1.pdf", 2)), U(Pdf("m2.pdf", 3))};
  // Ranges belong to files by index: page 2 of m1.pdf, then pages 1 to 3 of m2.pdf, giving 2, 1,
  // 2, 3.
  merge.m_mergeRanges = {u"2", u"1-3"};
  merge.m_outputFile = U(Out("merged.pdf"));
  window_.Run(PdfToolsTask(&window_, &merge));
  EXPECT_EQ(PageMarkers(Out("merged.pdf")), (std::vector<int>{2, 1, 2, 3}));
  EXPECT_EQ(window_.finished, (std::vector<bool>{true, true, true, true}));
}

TEST_F(PdfToolsTaskTest, SplitByRangesNeverReplacesAFile) {
  PdfToolsSplitJob split;
  split.m_inputFile = U(Pdf("a.pdf", 5));
  split.m_outputFolder = U((dir_ / "out").string());
  split.m_splitMode = 0;
  split.m_pageRanges = u"1-2, 4";
  // Occupies the name of the second range, so the conflict concerns a later output and not the
  // first.
  WritePdf(Out("a 4-4.pdf"), PdfOptions{});
  const auto before = fs::file_size(Out("a 4-4.pdf"));
  window_.Run(PdfToolsTask(&window_, &split));
  EXPECT_EQ(window_.finished, (std::vector<bool>{false}));
  // The range whose name was free must leave no file either: a split that fails here leaves
  // nothing behind.
  EXPECT_FALSE(fs::exists(Out("a 1-2.pdf")));
  EXPECT_EQ(fs::file_size(Out("a 4-4.pdf")), before);
  EXPECT_TRUE(split.m_splitFiles.empty());
}

// The working folder of the process for one scope, as a user's program that was started there.
class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
  // The current folder belongs to the whole process. It is restored when the test body ends,
  // before TearDown removes the folder the process was standing in.
  ~CurrentFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// A file named without a folder is split beside it, in the current folder, in every mode.
TEST_F(PdfToolsTaskTest, SplitOfAFileNamedWithoutAFolderWritesBesideIt) {
  Pdf("thousand.pdf", 5);
  CurrentFolder here(dir_);
  // Mode 0 takes page ranges, 1 a fixed number of pages per file, 2 the odd and 3 the even pages.
  // Five pages at two per file give 1-2, 3-4 and a shorter last file, 5-5.
  struct Case {
    int mode;
    const char16_t* ranges;
    int pagesPerFile;
    std::vector<std::pair<std::string, std::vector<int>>> files;  // name and its pages
  } cases[] = {
      {0, u"1-2, 4", 0, {{"thousand 1-2.pdf", {1, 2}}, {"thousand 4-4.pdf", {4}}}},
      {1, u"", 2, {{"thousand_page[1-2].pdf", {1, 2}}, {"thousand_page[3-4].pdf", {3, 4}}, {"thousand_page[5-5].pdf", {5}}}},
      {2, u"", 0, {{"thousand_page[1].pdf", {1}}, {"thousand_page[3].pdf", {3}}, {"thousand_page[5].pdf", {5}}}},
      {3, u"", 0, {{"thousand_page[2].pdf", {2}}, {"thousand_page[4].pdf", {4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    PdfToolsSplitJob split;
    split.m_inputFile = u"thousand.pdf";
    split.m_sameFolder = 1;
    split.m_splitMode = c.mode;
    split.m_pageRanges = c.ranges;
    split.m_pagesPerFile = c.pagesPerFile;
    window_.finished.clear();
    window_.Run(PdfToolsTask(&window_, &split));
    EXPECT_EQ(window_.finished, (std::vector<bool>{true}));
    std::string listed;
    for (const auto& [name, pages] : c.files) {
      // With no folder in the input name, the task lists its files with "./" in front, in the
      // order they are written here.
      listed += "./" + name + "|";
      EXPECT_EQ(PageMarkers((dir_ / name).string()), pages) << name;
      fs::remove(dir_ / name);
    }
    EXPECT_EQ(utf16to8(split.m_splitFiles), listed);
  }
}

TEST_F(PdfToolsTaskTest, SecurityToolsAskForTheOldPasswordAndEncrypt) {
  PdfToolsPasswordsJob job;
  job.m_inputFile = U(Pdf("locked.pdf", 2, "old"));
  job.m_requireOpenPassword = 1;
  job.m_openPassword = u"new";
  job.m_encryptionLevel = 3;
  job.m_outputFile = U(Out("locked-password.pdf"));
  UiAnswers user({"old"});
  window_.Run(PdfToolsTask(&window_, &job));
  EXPECT_EQ(window_.finished, (std::vector<bool>{true}));
  ASSERT_EQ(user.prompts.size(), 1u);
  // This prompt carries the full path, unlike the default one, which shows just the file name.
  EXPECT_EQ(user.prompts[0], utf16to8(job.m_inputFile) +
                                 " already has a password set. To change the password, please enter the old "
                                 "Document Open Password.");
  EXPECT_TRUE(QpdfCheckOk(Out("locked-password.pdf"), "new"));
  EXPECT_FALSE(QpdfCheckOk(Out("locked-password.pdf"), "old"));
}

TEST_F(PdfToolsTaskTest, TheRunFinishesAlsoWhenTheWorkThrowsOrNoToolMatches) {
  // An exception that left the thread function would end the whole process, and a run without its
  // finish call would leave the loop waiting forever. Both runs here must therefore finish and
  // report failure.
  struct ThrowingTask : PdfToolsTask {
    using PdfToolsTask::PdfToolsTask;
    bool DoToolWork(PDFDocument&) override { throw std::runtime_error("broken"); }
  };
  PdfToolsMergeJob job;
  window_.Run(new ThrowingTask(&window_, &job));
  // A plain base job is none of the tool jobs, so no work can be chosen for it.
  PdfToolsJob unknown;
  window_.Run(PdfToolsTask(&window_, &unknown));
  EXPECT_EQ(window_.finished, (std::vector<bool>{false, false}));
}

}  // namespace
