/*
 * Plays a scripted printer side against RunPrinterExchange and checks the result, the page reports
 * and the files left in the output folder. The scripted cases share one body fed from a table, and
 * single tests cover stops, unusable outputs, a busy name and the rules for pipe messages. The
 * program's pipes must exist before the ScriptedPrinterSide is built, because its constructor
 * connects to them on the test's own thread. What the script recorded is read after Join, since
 * its thread fills those fields without a lock.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>

#include "PrinterExchange.h"
#include "ReadOnlyFolder.h"
#include "ScriptedPrinterSide.h"
#include "UserCancelError.h"

using namespace printertest;

namespace {

// mkdtemp replaces the six X in place and creates the folder for this user alone, so the pattern
// has to be a writable array and not a pointer to a literal.
std::string PrivateFolder() {
  char folder[] = "/tmp/vozivo-exchange-XXXXXX";
  return mkdtemp(folder) ? folder : "";
}

// A file that cannot be opened reads as empty text, so a comparison with "" cannot tell a missing
// file from an empty one; the tests add FilesIn for that.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts the direct entries, folders included, without going deeper: a receiving folder left
// behind counts as one, whatever it holds.
size_t FilesIn(const std::string& folder) {
  size_t count = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// The cases fill this by position, so a new field belongs at the end with a default. The name is
// also the test's name in gtest, which takes letters, digits and underscores there, and it becomes
// part of the printer name.
struct ExchangeCase {
  const char* name;
  std::vector<Step> steps;
  const char* error;  // nullptr: the job succeeds
  // The page numbers expected from pageProgress, in order; a finishing record adds none.
  std::vector<int> pages;
  bool staleFileBefore = false;
  // How long the program waits for each step; the cases of a silent printer side wait it out.
  int waitLimitMs = 10000;
};

// gtest finds this by argument lookup and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const ExchangeCase& c, std::ostream* out) { *out << c.name; }

// The opening of a job that goes on. The order matters: the go-on byte and the path are two
// messages on one pipe, WritePdf needs the path already read, and Send uses the progress
// connection without checking that it is there.
const std::vector<Step> kGoOn = {{Act::ReadGoOn}, {Act::ReadPath}, {Act::ConnectProgress}};

std::vector<Step> Script(std::vector<Step> tail) {
  std::vector<Step> steps = kGoOn;
  steps.insert(steps.end(), tail.begin(), tail.end());
  return steps;
}

class PrinterExchangeTest : public ::testing::TestWithParam<ExchangeCase> {};

// Runs one script to its end and then checks three things: what the printer side received, what
// the program reported and what is left on disk.
TEST_P(PrinterExchangeTest, EndsAsTheScriptDemands) {
  const ExchangeCase& c = GetParam();
  std::string folder = PrivateFolder();
  std::u16string output = Utf8ToUtf16(folder + "/out.pdf");
  const std::string stale = "%PDF-1.4\nold\n%%EOF\n";
  // The temporary stream is closed at the end of the statement, so the old content is on disk
  // before the exchange starts.
  if (c.staleFileBefore) std::ofstream(Utf16ToUtf8(output)) << stale;
  std::u16string name = TestPrinterName(c.name);
  PrinterPipes pipes(name);
  PrinterExchangeHooks hooks;
  std::vector<int> pages;
  hooks.pageProgress = [&](int page, int count) { pages.push_back(page); };
  hooks.waitLimitMs = c.waitLimitMs;
  hooks.stopSignalName = name + u" stop";
  // Connects to Preprocess before it returns; without the pipes opened above it would wait up to a
  // minute for them.
  ScriptedPrinterSide side(name, hooks.stopSignalName, c.steps);
  std::optional<std::string> error;
  bool done = false;
  try {
    // Failures arrive as exceptions. The message is kept so that the pipes can be closed and the
    // script joined before anything is checked.
    done = RunPrinterExchange(pipes, output, hooks);
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  pipes.Close();
  // After the join the script's thread is over, so goOn and pathMessage can be read without a
  // lock.
  side.Join();
  EXPECT_EQ(side.goOn, std::vector<uint8_t>{1});
  // The printer side writes in a private folder beside the output; the output is replaced only
  // when the job has succeeded, and nothing else is left in the folder either way.
  const std::filesystem::path received = Utf16ToUtf8(side.ReceivedPath());
  EXPECT_EQ(received.parent_path().parent_path(), folder);
  // rfind from position 0 matches at the start alone, which makes this a "starts with" test. For
  // /tmp/x/out.pdf the received path is /tmp/x/.out.pdf.<suffix>/out.pdf, and the suffix is left
  // open.
  EXPECT_EQ(received.parent_path().filename().string().rfind(".out.pdf.", 0), 0u) << received;
  EXPECT_EQ(received.filename(), "out.pdf");
  if (c.error) {
    // Has to end the test here, because the next line dereferences the error.
    ASSERT_TRUE(error.has_value()) << "the job succeeded";
    EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    EXPECT_EQ(FileText(Utf16ToUtf8(output)), c.staleFileBefore ? stale : "");
    // The old file may remain as the one entry; the receiving folder must be gone even though the
    // job failed.
    EXPECT_EQ(FilesIn(folder), c.staleFileBefore ? 1u : 0u);
  } else {
    // The message is evaluated when the expectation fails, which is exactly when the error holds a
    // value, so an empty optional is not dereferenced.
    EXPECT_FALSE(error.has_value()) << *error;
    EXPECT_TRUE(done);
    EXPECT_EQ(FileText(Utf16ToUtf8(output)).rfind("%PDF-1.4", 0), 0u);
    EXPECT_EQ(FilesIn(folder), 1u);
  }
  EXPECT_EQ(pages, c.pages);
  std::filesystem::remove_all(folder);
}

// Record takes finished, page, count and padding. In padding_does_not_finish the padding bytes 1
// to 3 are 0xFF while byte 0 is 0, so the record still means page 1 of 2. Messages of 8 and of 16
// bytes are both damaged records. The cases in which the printer side falls silent lower the limit
// to 2000 ms, as they have to wait it out. The lambda at the end names the tests after their
// cases.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PrinterExchangeTest,
    ::testing::Values(
        ExchangeCase{"finished_byte_alone",
                     Script({{Act::Send, Record(1, 7, 9, 0xAB)}, {Act::WritePdf}, {Act::ConnectPrinterClient}}),
                     nullptr, {}},
        ExchangeCase{"padding_does_not_finish",
                     Script({{Act::Send, Record(0, 1, 2, 0xFF)}, {Act::Send, Record(0, 2, 2, 0x01)},
                             {Act::WritePdf}, {Act::Send, Record(1, 0, 0)}, {Act::ConnectPrinterClient}}),
                     nullptr, {1, 2}},
        ExchangeCase{"peer_closes_mid_progress", Script({{Act::Send, Record(0, 1, 3)}, {Act::CloseProgress}}),
                     "ended the job before it finished", {1}},
        ExchangeCase{"short_record", Script({{Act::Send, {0, 0, 0, 0, 1, 0, 0, 0}}}), "damaged progress record", {}},
        ExchangeCase{"oversize_record", Script({{Act::Send, std::vector<uint8_t>(16, 0)}}),
                     "damaged progress record", {}},
        ExchangeCase{"finished_without_pdf", Script({{Act::Send, Record(1, 0, 0)}, {Act::ConnectPrinterClient}}),
                     "did not write a complete PDF", {}},
        ExchangeCase{"stale_pdf_left_alone",
                     Script({{Act::Send, Record(1, 0, 0)}, {Act::ConnectPrinterClient}}),
                     "did not write a complete PDF", {}, true},
        ExchangeCase{"silent_after_progress", Script({{Act::Send, Record(0, 1, 1)}}), "did not report progress in time",
                     {1}, false, 2000},
        ExchangeCase{"never_connects_printer_client", Script({{Act::WritePdf}, {Act::Send, Record(1, 0, 0)}}),
                     "did not finish in time", {}, true, 2000},
        ExchangeCase{"fails_after_writing_keeps_the_old_file",
                     Script({{Act::Send, Record(0, 1, 2)}, {Act::WritePdf}, {Act::CloseProgress}}),
                     "ended the job before it finished", {1}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Twelve UTF-16 units and the terminating zero make 13 units, so 26 bytes. The low byte comes
// first: 'D' and then 0, with the terminator in bytes 24 and 25.
TEST(PrinterExchange, PathOfTwelveCharactersIsOneMessageOf26Bytes) {
  std::u16string name = TestPrinterName("twelve");
  NamedPipeServer server(name);
  server.SetWait({2000, {}});
  NamedPipeClient client(name, {2000, {}});
  ASSERT_TRUE(server.Connect());
  EXPECT_EQ(server.WriteString(u"D:\\Out\\a.pdf"), 26);
  std::vector<uint8_t> message = ReadMessage(client);
  ASSERT_EQ(message.size(), 26u);
  EXPECT_EQ(message[0], 'D');
  EXPECT_EQ(message[1], 0);
  EXPECT_EQ(message[24], 0);
  EXPECT_EQ(message[25], 0);
}

// The path has 5 + 5000 + 4 = 5009 characters, more than the 4096 bytes Linux takes. No printer
// side is started, and the short limit keeps the test brief should the exchange wait for one. FAIL
// returns from the test instead of throwing, so the catch cannot swallow it.
TEST(PrinterExchange, PathsTooLongForTheSystemAreRefusedNotCut) {
  std::u16string name = TestPrinterName("long_path");
  PrinterPipes pipes(name);
  PrinterExchangeHooks hooks;
  hooks.stopSignalName = name + u" stop";
  hooks.waitLimitMs = 500;
  std::u16string path = u"/tmp/" + std::u16string(5000, u'x') + u".pdf";
  try {
    RunPrinterExchange(pipes, path, hooks);
    FAIL() << "a path longer than the system takes was sent";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The output path is not usable");
  }
}

// The stop is requested from the first question on. The exchange then returns false, whereas a
// stop during progress throws user_cancel_error.
TEST(PrinterExchange, StopBeforeGoOnSendsOneZeroByteAndNothingMore) {
  std::u16string name = TestPrinterName("stop_before");
  PrinterPipes pipes(name);
  PrinterExchangeHooks hooks;
  hooks.stopSignalName = name + u" stop";
  hooks.stopRequested = [] { return true; };
  // The printer side has connected already: it is served the stop.
  ScriptedPrinterSide side(name, name + u" stop", {{Act::ReadGoOn}, {Act::ReadEnd}});
  std::string folder = PrivateFolder();
  EXPECT_FALSE(RunPrinterExchange(pipes, Utf8ToUtf16(folder + "/out.pdf"), hooks));
  side.Join();
  // No receiving folder may be left in the output folder either.
  EXPECT_EQ(FilesIn(folder), 0u);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(side.goOn, std::vector<uint8_t>{0});
  EXPECT_TRUE(side.preprocessEnded);
  // Progress is never served: its name is free again.
  NamedPipeClient late(PrinterPipeName(name, PIPE_ROLE_PROGRESS), PipeWait{200, {}});
  EXPECT_FALSE(late.IsValid());
}

// The first page report requests the stop. The script goes on sending a record about every 10 ms,
// at most 200 times, until a write fails, and then gives the stop signal that the program waits
// for.
TEST(PrinterExchange, StopDuringProgressWaitsForTheStopSignalThenThrowsStop) {
  std::string folder = PrivateFolder();
  std::u16string name = TestPrinterName("stop_during");
  PrinterPipes pipes(name);
  std::atomic<bool> stop{false};
  PrinterExchangeHooks hooks;
  hooks.waitLimitMs = 5000;
  // Longer than the 8 seconds checked below, so a wait that ran out instead of being released by
  // the signal would fail the test.
  hooks.stopSignalLimitMs = 10000;
  hooks.stopSignalName = name + u" stop";
  hooks.stopRequested = [&] { return stop.load(); };
  hooks.pageProgress = [&](int, int) { stop = true; };
  ScriptedPrinterSide side(name, hooks.stopSignalName,
                           Script({{Act::Send, Record(0, 1, 3)}, {Act::SendUntilRefusedThenSignal}}));
  auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(RunPrinterExchange(pipes, Utf8ToUtf16(folder + "/out.pdf"), hooks), user_cancel_error);
  side.Join();
  EXPECT_TRUE(side.progressRefused);
  // Released by the signal, not by the limit.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
  std::filesystem::remove_all(folder);
}

// A stop requested at the last page still counts: although the printer side writes a complete PDF
// and finishes, the exchange throws and the old file stays.
TEST(PrinterExchange, StopAfterTheLastRecordKeepsTheOldFile) {
  std::string folder = PrivateFolder();
  const std::string output = folder + "/out.pdf";
  std::ofstream(output) << "the user's file";
  std::u16string name = TestPrinterName("stop_after_last");
  PrinterPipes pipes(name);
  std::atomic<bool> stop{false};
  PrinterExchangeHooks hooks;
  hooks.waitLimitMs = 5000;
  hooks.stopSignalName = name + u" stop";
  hooks.stopRequested = [&] { return stop.load(); };
  // Page 1 of 2 sets this to false and page 2 sets it to true.
  hooks.pageProgress = [&](int page, int) { stop = page == 2; };
  // All records were sent before the program read the first: the printer side never learns of the
  // stop and finishes; its "Printer Client" connection ends the program's wait.
  ScriptedPrinterSide side(name, hooks.stopSignalName,
                           Script({{Act::Send, Record(0, 1, 2)}, {Act::Send, Record(0, 2, 2)}, {Act::WritePdf},
                                   {Act::Send, Record(1, 2, 2)}, {Act::ConnectPrinterClient}}));
  EXPECT_THROW(RunPrinterExchange(pipes, Utf8ToUtf16(output), hooks), user_cancel_error);
  side.Join();
  EXPECT_EQ(FileText(output), "the user's file");
  EXPECT_EQ(FilesIn(folder), 1u);
  std::filesystem::remove_all(folder);
}

// No printer side is started, so the output has to be refused before the exchange waits for one;
// otherwise the message would be a different one. The messages are compared by their beginning.
TEST(PrinterExchange, OutputFolderThatIsMissingOrReadOnlyIsNamed) {
  std::u16string name = TestPrinterName("output_folder");
  PrinterPipes pipes(name);
  PrinterExchangeHooks hooks;
  hooks.stopSignalName = name + u" stop";
  hooks.waitLimitMs = 500;
  std::string folder = PrivateFolder();
  {
  // The inner block ends this object's life before the folder is removed: its destructor unmounts
  // the file system or gives back write permission, without which remove_all could fail.
  ReadOnlyFolder readOnly(folder + "/locked");
  ASSERT_TRUE(readOnly.Ready()) << "no read-only folder can be made here";
  struct Case {
    std::string output;
    const char* error;
  } cases[] = {{folder + "/missing/out.pdf", "The output folder does not exist: "},
               {folder, "The output path is a folder: "},
               {readOnly.Path() + "/out.pdf", "The PDF file cannot be written in "}};
  for (const Case& c : cases) {
    try {
      RunPrinterExchange(pipes, Utf8ToUtf16(c.output), hooks);
      // Unlike FAIL this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << c.output;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
  }
  std::filesystem::remove_all(folder);
}

// The first object holds the name while it lives; the second must fail in its constructor, before
// any job starts.
TEST(PrinterExchange, SecondJobAtTheSameTimeGetsAClearError) {
  std::u16string name = TestPrinterName("busy");
  PrinterPipes first(name);
  try {
    PrinterPipes second(name);
    FAIL() << "two jobs share the printer side";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The virtual printer is busy with another job");
  }
}

// Three messages wait in the pipe before the first read. Three bytes are no whole number of UTF-16
// units, and the second message has no zero unit; both are refused. In the third the text ends at
// the zero, so the 'z' behind it is dropped. A refused message is used up, and the next read
// starts at the following one.
TEST(NamedPipe, UnterminatedOrOddStringsAreRefused) {
  std::u16string name = TestPrinterName("strings");
  NamedPipeServer server(name);
  server.SetWait({2000, {}});
  NamedPipeClient client(name, {2000, {}});
  ASSERT_TRUE(server.Connect());
  const uint8_t odd[] = {'a', 0, 0};
  const uint8_t unterminated[] = {'a', 0, 'b', 0};
  const uint8_t good[] = {'a', 0, 0, 0, 'z', 0};
  client.Write(odd, sizeof odd);
  client.Write(unterminated, sizeof unterminated);
  client.Write(good, sizeof good);
  EXPECT_FALSE(server.ReadString().has_value());
  EXPECT_FALSE(server.ReadString().has_value());
  EXPECT_EQ(server.ReadString(), std::optional<std::u16string>(u"a"));
}

}  // namespace

namespace {

// A connection from another user must not end the server's wait: Connect drops it and goes on
// until its 1000 ms are over. The same server then still accepts a client of its own user.
TEST(NamedPipe, ClientsOfAnotherUserAreSentAwayAndTheWaitGoesOn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to start a process of another user";
  std::u16string name = TestPrinterName("stranger");
  NamedPipeServer server(name);
  server.SetWait({1000, {}});
  pid_t child = fork();
  if (child == 0) {
    // The group goes first, because a process that has given up the superuser's id may no longer
    // change its group.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    NamedPipeClient stranger(name, {2000, {}});
    uint8_t byte = 1;
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // program. Status 0 means that the stranger connected and wrote its byte, 1 that it could not
    // and 2 that changing the user failed.
    _exit(stranger.IsValid() && stranger.Write(&byte, 1) == 1 ? 0 : 1);
  }
  int status = 0;
  // The child has ended before Connect is called, so its connection is already waiting when the
  // server looks for clients.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(server.Connect());
  EXPECT_EQ(server.LastStatus(), PipeStatus::TimedOut);
  NamedPipeClient own(name, {1000, {}});
  EXPECT_TRUE(server.Connect());
}

}  // namespace
