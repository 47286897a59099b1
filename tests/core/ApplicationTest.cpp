/*
 * Checks the program's start and end from outside, and several of its support functions from
 * inside the test process. The start-up test launches the real executable with its own data,
 * runtime and configuration folders, watches its named lock from this process until it exits, and
 * then reads the log it left. The library failure tests run in death-test children because the
 * code under test ends its process. The other tests call the help lookup, the conversion error
 * handler and the scope timer directly, with replaceable message box functions standing in for
 * windows.
 */
#include "ApplicationLog.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "AppVersion.h"
#include "Help.h"
#include "KnownFolders.h"
#include "LogTestSupport.h"
#include "MessageBox.h"
#include "Messages.h"
#include "NamedMutex.h"
#include "PDFLInit.h"
#include "PdfLibraryScope.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

using logtest::ReadLogLines;
using logtest::TempFolder;

// regex_match must cover the whole line, so a pattern also fails on extra text before or after it.
bool Matches(const std::string& line, const char* pattern) { return std::regex_match(line, std::regex(pattern)); }

// Starts build/bin/vozivo with its data and runtime folders in a temporary folder; it ends its
// main window by itself after the given delay.
pid_t StartProgram(const TempFolder& folder, int autoCloseMs) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Inherited values of the variables set below are dropped first, because a duplicate name
    // would leave it open which entry the child reads. The other variables, DISPLAY among them,
    // pass through.
    if (entry.rfind("XDG_", 0) != 0 && entry.rfind("VOZIVO_AUTOCLOSE_MS=", 0) != 0) env.push_back(entry);
  }
  env.push_back("XDG_DATA_HOME=" + (folder.path() / "data").string());
  env.push_back("XDG_RUNTIME_DIR=" + (folder.path() / "run").string());
  env.push_back("XDG_CONFIG_HOME=" + (folder.path() / "config").string());
  env.push_back("VOZIVO_AUTOCLOSE_MS=" + std::to_string(autoCloseMs));
  std::vector<char*> envp;
  // The pointers refer to the strings inside env, so env must not grow or change from here until
  // posix_spawn has returned. The list ends with a null pointer, as the call requires.
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string program = std::string(VOZIVO_BIN_DIR) + "/vozivo";
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

TEST(Application, StartWritesTheLogAndHoldsTheSetupMutexWhileRunning) {
  if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run the tests under xvfb-run)";
  TempFolder folder;
  std::filesystem::create_directories(folder.path() / "run");
  // The lock's path depends on this folder, so this process has to use the same one as the child
  // or it would look for a different file.
  setenv("XDG_RUNTIME_DIR", (folder.path() / "run").c_str(), 1);  // where this process looks for the lock

  const pid_t pid = StartProgram(folder, 1500);
  ASSERT_GT(pid, 0);
  bool seenHeld = false;
  int status = 0;
  for (;;) {
    // Once the lock has been seen, the short circuit skips further queries. The program stays open
    // for about 1500 ms and is polled every 5 ms, which leaves many chances to see it held.
    seenHeld = seenHeld || win::IsNamedMutexHeld(kSetupMutexName);
    // With WNOHANG the call returns 0 while the child is running and its pid once it has ended,
    // which also collects its exit status.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    usleep(5000);
  }
  EXPECT_TRUE(seenHeld) << "a second process never saw the running program's lock";
  // The child has been reaped by now, so the lock must be free and its file gone.
  EXPECT_FALSE(win::IsNamedMutexHeld(kSetupMutexName));
  EXPECT_FALSE(std::filesystem::exists(win::NamedMutexPath(kSetupMutexName)));
  unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const auto logFile = folder.path() / "data" / "Vozivo ZAR Odizu" / "Vozivo ZAR Odizu.log";
  ASSERT_TRUE(std::filesystem::exists(logFile));
  bool bom = false;
  const auto lines = ReadLogLines(logFile, &bom);
  EXPECT_TRUE(bom);
  ASSERT_GT(lines.size(), 8u);
  const char* stamp = R"(\d\d:\d\d:\d\d\.\d{3}'\d{3} - )";
  // The first line has no time stamp; the lines checked after it start with one.
  EXPECT_TRUE(Matches(lines[0], R"( --------- Log Started - .* ----------)")) << lines[0];
  EXPECT_TRUE(Matches(lines[1], (std::string(stamp) + "Application: Vozivo ZAR Odizu 6\\.3\\.0\\.495").c_str())) << lines[1];
  EXPECT_TRUE(Matches(lines[2], (std::string(stamp) + "Product Version: 6\\.3\\.0\\.495").c_str())) << lines[2];
  EXPECT_TRUE(Matches(lines[3], (std::string(stamp) + "--- OS Version Info ---").c_str())) << lines[3];
  // The system information blocks come next, then the build line, in this order.
  std::vector<std::string> headers;
  size_t buildLine = 0;
  for (size_t i = 3; i < lines.size(); ++i) {
    // The stamp takes 19 characters: 8 for hh:mm:ss, 4 for the point and milliseconds, 4 for the
    // quote and microseconds, and 3 for the dash with its spaces. Lines that are no longer than
    // that count as empty text.
    const std::string text = lines[i].size() > 19 ? lines[i].substr(19) : "";
    if (text.rfind("--- ", 0) == 0) headers.push_back(text);
    if (text == "BuildWithLineInfo") buildLine = i;
  }
  EXPECT_EQ(headers, (std::vector<std::string>{"--- OS Version Info ---", "--- Processor info ---",
                                                "--- Display info ---", "--- Memory info ---"}));
  // Between the build line and the end only the main window's lines: its layout and its first show.
  ASSERT_GT(buildLine, 0u);
  // The last line is left out because it is the end line, which is matched separately below.
  for (size_t i = buildLine + 1; i + 1 < lines.size(); ++i) {
    const std::string text = lines[i].size() > 19 ? lines[i].substr(19) : "";
    EXPECT_TRUE(text == "\tpdftools" || text == "dialog successfully shown") << lines[i];
  }
  EXPECT_TRUE(Matches(lines.back(), (std::string(stamp) +
                                     R"(End Application: Vozivo ZAR Odizu 6\.3\.0\.495 - \d\d:\d\d:\d\d\.\d{3}'\d{3})")
                                        .c_str()))
      << lines.back();
  const auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("\tNumber of monitors: 1"));
  EXPECT_TRUE(has("\tOperating system: "));
}

// The library-init failure: the box with string 12, then exit code -1.
int PrintBox(const std::u16string& text, long) {
  // Death tests match their pattern against the child's standard error, so the box text has to be
  // printed there.
  fprintf(stderr, "BOX[%s]\n", utf16to8(text).c_str());
  return kIdOk;
}

TEST(PdfLibraryScopeDeathTest, FailedInitShowsString12AndExits) {
  // This style starts the test binary afresh for the child instead of continuing in a forked copy,
  // which matters because the second case starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetMessageBoxPresenter(&PrintBox);
        PDFLSimulateInitFailure(true);
        PdfLibraryScope scope;
      },
      ::testing::ExitedWithCode(255), R"(BOX\[Could not initialize the PDF library\. Exiting\.\])");
  // The same failure on a worker thread must end the whole process. If the scope returned instead,
  // the join would finish and exit code 0 would fail the check. The expected 255 is the low byte
  // of -1.
  EXPECT_EXIT(
      {
        SetMessageBoxPresenter(&PrintBox);
        PDFLSimulateInitFailure(true);
        std::thread worker([] { PdfLibraryScope scope; });
        worker.join();
        std::_Exit(0);  // not reached
      },
      ::testing::ExitedWithCode(255), R"(BOX\[Could not initialize the PDF library\. Exiting\.\])");
}

TEST(PdfLibraryScope, NestsAndNamesTheResourceFolders) {
  // The outer scope stays alive around the inner one, so the second initialization happens while
  // the library is already in use.
  PdfLibraryScope outer;
  {
    PdfLibraryScope inner;
    EXPECT_EQ(inner.GetFontFolder(), (win::GetExecutableFolder() / "PdfLib" / "Font").string());
    EXPECT_EQ(inner.GetCMapFolder(), (win::GetExecutableFolder() / "PdfLib" / "CMap").string());
  }
}

int g_boxCount = 0;
// The comma expression counts the call and then returns the OK answer.
int CountBox(const std::u16string&, long) { return ++g_boxCount, kIdOk; }

TEST(OnConversionError, OnlyTheFirstReportIsShown) {
  SetMessageBoxPresenter(&CountBox);
  SetConversionErrorHandler(&OnConversionError);
  // A null pointer makes each conversion report an error and return an empty string. The two calls
  // produce two reports, of which one may reach the box.
  EXPECT_EQ(utf16to8(static_cast<const char16_t*>(nullptr)), "");
  EXPECT_EQ(utf8to16(static_cast<const char*>(nullptr)), u"");
  SetConversionErrorHandler(nullptr);
  SetMessageBoxPresenter(nullptr);
  EXPECT_EQ(g_boxCount, 1);
}

TEST(Help, DialogIdsChooseTheTopic) {
  const std::pair<uint32_t, const char*> cases[] = {
      {35, "advanced.htm"}, {37, "advanced.htm"}, {39, "advanced.htm"}, {41, "advanced.htm"},
      {60, "advanced.htm"}, {0x20000 | 60, "advanced.htm"},  // only the low 16 bits count
      {87, "pdfprops.htm"}, {88, "pdfprops.htm"}, {89, "pdfprops.htm"},
      {0, "index.htm"}, {36, "index.htm"}, {90, "index.htm"},
  };
  // The low 16 bits select the page: 0x20000 | 60 keeps 60 and gives advanced.htm, while 36,
  // between two listed ids, falls back to index.htm.
  for (const auto& [data, page] : cases)
    EXPECT_EQ(GetHelpPagePath(data), (win::GetExecutableFolder() / "help" / page).string()) << data;
}

TEST(Help, PagesAreBesideTheProgram) {
  for (const char* page : {"help/index.htm", "help/advanced.htm", "help/pdfprops.htm", "ToPdf.htm", "RightClick.htm"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VOZIVO_BIN_DIR) / page)) << page;
}

TEST(ScopeTimer, LogsNameAndEnd) {
  TempFolder folder;
  ASSERT_TRUE(OpenLog(folder.u16("t.log").c_str()));
  { ScopeTimer timer("Task %d: %s", 7, "merge"); }
  // The timer above ends with its own block, so its end line is written while the log is still
  // open.
  CloseLog();
  const auto lines = ReadLogLines(folder.path() / "t.log");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "Task 7: merge");
  EXPECT_TRUE(Matches(lines[2], R"(End Task 7: merge - 00:00:00\.\d{3}'\d{3})")) << lines[2];
}

}  // namespace
