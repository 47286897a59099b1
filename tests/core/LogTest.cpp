/*
 * Checks the log and the message boxes by what comes out of them: lines go in through LogLine or
 * ShowMessageBox and are read back from the file with ReadLogLines, or caught in memory by a hook.
 * The open file, the hook, the time stamps and the box presenter are state of the whole process,
 * so a test that sets one puts it back before the next runs. Boxes never reach a screen here:
 * AnswerBox stands in as the presenter, records text and style, and returns the answer the test
 * chose.
 */
#include "Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <regex>
#include <thread>

#include "KnownFolders.h"
#include "LogTestSupport.h"
#include "MessageBox.h"
#include "Messages.h"
#include "PerformanceCounter.h"

namespace {

using logtest::ReadLogLines;
using logtest::TempFolder;

// Ticks in one microsecond. The 999-tick case below expects zero microseconds, so it holds only
// while this is at least 1000.
constexpr int64_t kMicrosecond = win::kPerformanceFrequency / 1'000'000;

TEST(FormatElapsedTime, SplitsTicksIntoClockFields) {
  // In the third case 3723 seconds give 01:02:03, and the remaining 4005 microseconds split into 4
  // milliseconds and 5 microseconds, hence .004'005.
  const std::pair<int64_t, std::u16string> cases[] = {
      {0, u"00:00:00.000'000"},
      {999, u"00:00:00.000'000"},  // below a microsecond
      {((3600 + 2 * 60 + 3) * 1'000'000LL + 4005) * kMicrosecond, u"01:02:03.004'005"},
      {(59 * 1'000'000LL + 999'999) * kMicrosecond, u"00:00:59.999'999"},
      {25 * 3600 * 1'000'000LL * kMicrosecond, u"25:00:00.000'000"},  // hours do not wrap
      {123LL * 3600 * 1'000'000LL * kMicrosecond, u"123:00:00.000'000"},
  };
  for (const auto& [ticks, text] : cases) EXPECT_EQ(FormatElapsedTime(ticks), text) << ticks;
}

TEST(FormatElapsedTime, RefusesSmallBuffers) {
  char16_t buffer[32];
  std::fill(std::begin(buffer), std::end(buffer), u'x');
  // The text needs just 16 units and a terminator, yet 25 is refused: the least size does not
  // depend on the value being formatted. A refusal returns 0 and leaves the buffer untouched.
  EXPECT_EQ(FormatElapsedTime(buffer, 25, 0), 0);
  EXPECT_EQ(buffer[0], u'x');
  EXPECT_EQ(FormatElapsedTime(buffer, 26, 0), 16);
  EXPECT_EQ(std::u16string(buffer), u"00:00:00.000'000");
}

TEST(Log, FileIsUtf16WithBannerAndStampedLines) {
  TempFolder folder;
  ASSERT_TRUE(OpenLog(folder.u16("a.log").c_str()));
  EXPECT_EQ(GetLogPath(), folder.u16("a.log"));
  LogLine("plain %d", 1);
  SetLogTimestamps(true);
  // The emoji lies outside the basic plane, so it takes a surrogate pair in the UTF-16 file and
  // must come back as the same four UTF-8 bytes.
  LogLine("stamped %s", "\xC3\xA9\xF0\x9F\x98\x80");  // é and an emoji as UTF-8
  SetLogTimestamps(false);
  CloseLog();
  EXPECT_EQ(GetLogPath(), u"");
  EXPECT_EQ(LogLine("after close"), 0);

  bool bom = false;
  const auto lines = ReadLogLines(folder.path() / "a.log", &bom);
  EXPECT_TRUE(bom);
  // The two lines written, between the start and stop banners; the line refused after the close
  // must not be among them.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"( --------- Log Started - \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d ----------)")))
      << lines[0];
  EXPECT_EQ(lines[1], "plain 1");
  // An ordinary string, not a raw one as above: the \x escapes must become the UTF-8 bytes
  // themselves before the regex sees them.
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("\\d\\d:\\d\\d:\\d\\d\\.\\d{3}'\\d{3} - stamped \xC3\xA9\xF0\x9F\x98\x80")))
      << lines[2];
  EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"( --------- Log Stopped - .* ----------)"))) << lines[3];
}

TEST(Log, OverlongLineIsCutButKeepsItsLineBreak) {
  TempFolder folder;
  ASSERT_TRUE(OpenLog(folder.u16("long.log").c_str()));
  const std::string text(20000, 'a');
  // The result counts the characters kept, without the line break.
  EXPECT_EQ(LogLine("%s", text.c_str()), 10239);
  LogLine("next");
  // Read while the log is still open, so each line must have reached the file when LogLine
  // returns; there is no stop banner yet, which makes three lines.
  const auto lines = ReadLogLines(folder.path() / "long.log");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], std::string(10239, 'a'));
  EXPECT_EQ(lines[2], "next");
  CloseLog();
}

TEST(Log, NoFileNoHookIsSilent) {
  TempFolder folder;
  // The parent folders do not exist and are not created, so the open fails and must leave the log
  // as if it had never been opened.
  EXPECT_FALSE(OpenLog(folder.u16("missing/sub/x.log").c_str()));
  EXPECT_EQ(GetLogPath(), u"");
  EXPECT_EQ(LogLine("nothing"), 0);
  char16_t buffer[8];
  EXPECT_FALSE(CopyLogPath(buffer, 8));
}

TEST(Log, NullPathAppendsSuffixToTheExecutable) {
  ASSERT_TRUE(OpenLog(nullptr));
  const std::u16string expected = win::Utf8ToUtf16(win::GetExecutablePath().string()) + u"_log.txt";
  EXPECT_EQ(GetLogPath(), expected);
  // Room for five characters and the terminator: a path that does not fit is cut, and the copy
  // still succeeds.
  char16_t shortBuffer[6];
  EXPECT_TRUE(CopyLogPath(shortBuffer, 6));
  EXPECT_EQ(std::u16string(shortBuffer), expected.substr(0, 5));
  CloseLog();
  // This log lies beside the executable, outside any TempFolder, so it has to be removed by hand.
  std::filesystem::remove(win::Utf16ToUtf8(expected));
}

struct HookRecord {
  std::vector<std::u16string> lines;
};
// Copies the line, so the record does not depend on the caller's buffer. The data pointer is the
// HookRecord given to SetLogHook, which must outlive the hook; the tests unhook before their
// record goes out of scope.
void RecordHook(const char16_t* line, void* data) { static_cast<HookRecord*>(data)->lines.emplace_back(line); }

TEST(Log, HookSeesEveryLineEvenWithoutAFile) {
  HookRecord record;
  EXPECT_TRUE(SetLogHook(&RecordHook, &record));
  LogLine("one %s", "x");
  LogLine("two");
  SetLogHook(nullptr, nullptr);
  LogLine("three");
  EXPECT_EQ(record.lines, (std::vector<std::u16string>{u"one x", u"two"}));
}

TEST(Log, ConcurrentLinesNeverInterleave) {
  TempFolder folder;
  ASSERT_TRUE(OpenLog(folder.u16("threads.log").c_str()));
  SetLogTimestamps(true);
  constexpr int kThreads = 8, kLines = 400;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Each thread has its own letter and length, from 200 to 459 characters, so a line holding a
      // piece of another fails the pattern or the comparison of its body.
      const std::string body(200 + t * 37, static_cast<char>('A' + t));
      for (int i = 0; i < kLines; ++i) LogLine("T%d #%d %s|", t, i, body.c_str());
    });
  }
  for (auto& thread : threads) thread.join();
  SetLogTimestamps(false);
  CloseLog();

  const auto lines = ReadLogLines(folder.path() / "threads.log");
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines + 2));
  const std::regex shape(R"(\d\d:\d\d:\d\d\.\d{3}'\d{3} - T(\d) #(\d+) ([A-Z]+)\|)");
  std::map<int, int> nextIndex;
  // Skips the banners at both ends. A thread's entry in nextIndex starts at 0 when first looked
  // up.
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, shape)) << lines[i].substr(0, 80);
    const int t = std::stoi(m[1]);
    EXPECT_EQ(m[3].str(), std::string(200 + t * 37, static_cast<char>('A' + t)));
    EXPECT_EQ(std::stoi(m[2]), nextIndex[t]++);  // each thread's lines keep their order
  }
}

TEST(ErrorText, KnownAndUnknownCodes) {
  EXPECT_EQ(GetErrorText(ENOENT), u"No such file or directory");
  // The code in hexadecimal, then its low 16 bits in decimal: 0x5678 is 22136.
  EXPECT_EQ(GetErrorText(0x12345678), u"Unknown error: 12345678 (22136)");
  EXPECT_EQ(GetSystemErrorText(0x12345678), u"");
}

// Message boxes, answered by the test.
std::vector<std::pair<std::u16string, long>> g_boxes;
// SetUp does not reset this, so a test that shows a box sets it first.
int g_answer = kIdOk;
int AnswerBox(const std::u16string& text, long style) {
  g_boxes.emplace_back(text, style);
  return g_answer;
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    SetMessageBoxPresenter(&AnswerBox);
    ASSERT_TRUE(OpenLog(folder.u16("box.log").c_str()));
  }
  // Runs before the folder member is destroyed, so the log is closed by the time its folder is
  // deleted.
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    SetErrorReportProgram(nullptr);
    CloseLog();
  }
  // A report program that writes its arguments to a file, one per line.
  std::filesystem::path WriteReportProgram() {
    const auto program = folder.path() / "report.sh";
    // The stream is a temporary, closed at the end of this statement, so the script is complete
    // before it can be run. Writing to a .tmp name and renaming it keeps a waiting test from
    // reading half the arguments.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (folder.path() / "args.txt").string()
                           << ".tmp' && mv '" << (folder.path() / "args.txt").string() << ".tmp' '"
                           << (folder.path() / "args.txt").string() << "'\n";
    chmod(program.c_str(), 0755);
    return program;
  }
  TempFolder folder;
};

TEST_F(MessageBoxTest, PlainBoxIsLoggedAndShown) {
  g_answer = kIdOk;
  EXPECT_EQ(ShowMessageBox("Could not open %s", "a.pdf"), kIdOk);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].first, u"Could not open a.pdf");
  EXPECT_EQ(g_boxes[0].second, kMbOk);
  const auto lines = ReadLogLines(folder.path() / "box.log");
  EXPECT_EQ(lines.back(), "MessageBox: Could not open a.pdf");
}

TEST_F(MessageBoxTest, ReportQuestionOnItsOwnLineAndNoStartsNothing) {
  const auto program = WriteReportProgram();
  SetErrorReportProgram(win::Utf8ToUtf16(program.string()).c_str());
  g_answer = kIdNo;
  EXPECT_EQ(ShowMessageBox("%s", std::string(2000, 'x').c_str()), kIdNo);
  ASSERT_EQ(g_boxes.size(), 1u);
  const std::u16string question = u"\nDo you want to send an error report?";
  EXPECT_EQ(g_boxes[0].first.size(), 1039u);  // the long text made room for the question
  // The question is 37 units with its line break, so it starts at 1039 - 37 = 1002, and the
  // message is cut to fit before it.
  EXPECT_EQ(g_boxes[0].first.substr(1039 - question.size()), question);
  EXPECT_EQ(g_boxes[0].second, kMbYesNo | kMbIconStop);
  // A program started by mistake would run on its own, so it gets time to leave its file before
  // the absence is checked.
  usleep(200000);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "args.txt"));
}

TEST_F(MessageBoxTest, YesSendsReportAndTheLogStaysOpen) {
  const auto program = WriteReportProgram();
  SetErrorReportProgram(win::Utf8ToUtf16(program.string()).c_str());
  SetLogApplicationName(u"Vozivo ZAR Odizu 6.3.0.495");
  AddLogReportFile(u"/nowhere/OrvaneOCRLog.txt");
  g_answer = kIdYes;
  EXPECT_EQ(ShowMessageBox("Failure"), kIdYes);
  ASSERT_TRUE(logtest::WaitForFile(folder.path() / "args.txt"));
  const std::string args = logtest::ReadBytes(folder.path() / "args.txt");
  // The order the report program relies on: application name, path of the open log, then the added
  // files. The added path is passed on although nothing exists there.
  EXPECT_EQ(args, "Vozivo ZAR Odizu 6.3.0.495\n" + (folder.path() / "box.log").string() +
                      "\n/nowhere/OrvaneOCRLog.txt\n");
  // The run goes on, and so does its log.
  EXPECT_EQ(GetLogPath(), folder.u16("box.log"));
  LogLine("after the report");
  const auto lines = ReadLogLines(folder.path() / "box.log");
  EXPECT_EQ(lines.back(), "after the report");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "--- Memory info ---"), lines.end());
}

TEST_F(MessageBoxTest, SendErrorReportNeedsProgramAndOpenLog) {
  // The log is open here but no program is set; the second call has a program but no open log.
  EXPECT_FALSE(SendErrorReport());
  SetErrorReportProgram(u"/nonexistent/ErrorReport");
  CloseLog();
  EXPECT_FALSE(SendErrorReport());
}

TEST(LogSystemInfo, WritesLinuxFacts) {
  HookRecord record;
  SetLogHook(&RecordHook, &record);
  LogSystemInfo();
  SetLogHook(nullptr, nullptr);
  std::vector<std::string> lines;
  for (const auto& line : record.lines) lines.push_back(win::Utf16ToUtf8(line));
  auto has = [&](const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(lines.front(), "--- OS Version Info ---");
  EXPECT_TRUE(has("\tOperating system: "));
  EXPECT_TRUE(has("\tKernel: Linux "));
  EXPECT_TRUE(has("--- Processor info ---"));
  EXPECT_TRUE(has("\tNumber of processors: "));
  EXPECT_TRUE(has("--- Display info ---"));
  EXPECT_TRUE(has("--- Memory info ---"));
  EXPECT_TRUE(has("\tTotal Physical Memory: "));
  EXPECT_TRUE(has("\tDrive / - "));
  EXPECT_FALSE(has("\tService pack"));
}

}  // namespace
