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
#include "ScriptedPrinterSide.h"
#include "UserCancelError.h"

using namespace printertest;

namespace {

std::string PrivateFolder() {
  char folder[] = "/tmp/vozivo-exchange-XXXXXX";
  return mkdtemp(folder) ? folder : "";
}

struct ExchangeCase {
  const char* name;
  std::vector<Step> steps;
  const char* error;  // nullptr: the job succeeds
  std::vector<int> pages;
  bool staleFileBefore = false;
  // How long the program waits for each step; the cases of a silent printer side wait it out.
  int waitLimitMs = 10000;
};

void PrintTo(const ExchangeCase& c, std::ostream* out) { *out << c.name; }

const std::vector<Step> kGoOn = {{Act::ReadGoOn}, {Act::ReadPath}, {Act::ConnectProgress}};

std::vector<Step> Script(std::vector<Step> tail) {
  std::vector<Step> steps = kGoOn;
  steps.insert(steps.end(), tail.begin(), tail.end());
  return steps;
}

class PrinterExchangeTest : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(PrinterExchangeTest, EndsAsTheScriptDemands) {
  const ExchangeCase& c = GetParam();
  std::string folder = PrivateFolder();
  std::u16string output = Utf8ToUtf16(folder + "/out.pdf");
  if (c.staleFileBefore) std::ofstream(Utf16ToUtf8(output)) << "%PDF-1.4\nold\n%%EOF\n";
  std::u16string name = TestPrinterName(c.name);
  PrinterPipes pipes(name);
  PrinterExchangeHooks hooks;
  std::vector<int> pages;
  hooks.pageProgress = [&](int page, int count) { pages.push_back(page); };
  hooks.waitLimitMs = c.waitLimitMs;
  hooks.stopSignalName = name + u" stop";
  ScriptedPrinterSide side(name, hooks.stopSignalName, c.steps);
  std::optional<std::string> error;
  bool done = false;
  try {
    done = RunPrinterExchange(pipes, output, hooks);
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  pipes.Close();
  side.Join();
  EXPECT_EQ(side.goOn, std::vector<uint8_t>{1});
  EXPECT_EQ(side.ReceivedPath(), output);
  if (c.error) {
    ASSERT_TRUE(error.has_value()) << "the job succeeded";
    EXPECT_NE(error->find(c.error), std::string::npos) << *error;
  } else {
    EXPECT_FALSE(error.has_value()) << *error;
    EXPECT_TRUE(done);
  }
  EXPECT_EQ(pages, c.pages);
  std::filesystem::remove_all(folder);
}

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
                     "did not finish in time", {}, false, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterExchange, PathOfTwelveCharactersIsOneMessageOf26Bytes) {
  std::u16string name = TestPrinterName("twelve");
  PrinterPipes pipes(name);
  PrinterExchangeHooks hooks;
  hooks.stopSignalName = name + u" stop";
  hooks.waitLimitMs = 3000;
  ScriptedPrinterSide side(name, name + u" stop", Script({{Act::CloseProgress}}));
  EXPECT_THROW(RunPrinterExchange(pipes, u"D:/Out/a.pdf", hooks), std::runtime_error);
  side.Join();
  ASSERT_EQ(side.pathMessage.size(), 26u);
  EXPECT_EQ(side.pathMessage[0], 'D');
  EXPECT_EQ(side.pathMessage[1], 0);
  EXPECT_EQ(side.pathMessage[24], 0);
  EXPECT_EQ(side.pathMessage[25], 0);
}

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

TEST(PrinterExchange, StopBeforeGoOnSendsOneZeroByteAndNothingMore) {
  std::u16string name = TestPrinterName("stop_before");
  PrinterPipes pipes(name);
  PrinterExchangeHooks hooks;
  hooks.stopSignalName = name + u" stop";
  hooks.stopRequested = [] { return true; };
  // The printer side has connected already: it is served the stop.
  ScriptedPrinterSide side(name, name + u" stop", {{Act::ReadGoOn}, {Act::ReadEnd}});
  EXPECT_FALSE(RunPrinterExchange(pipes, u"/nowhere/out.pdf", hooks));
  side.Join();
  EXPECT_EQ(side.goOn, std::vector<uint8_t>{0});
  EXPECT_TRUE(side.preprocessEnded);
  // Progress is never served: its name is free again.
  NamedPipeClient late(PrinterPipeName(name, PIPE_ROLE_PROGRESS), PipeWait{200, {}});
  EXPECT_FALSE(late.IsValid());
}

TEST(PrinterExchange, StopDuringProgressWaitsForTheStopSignalThenThrowsStop) {
  std::string folder = PrivateFolder();
  std::u16string name = TestPrinterName("stop_during");
  PrinterPipes pipes(name);
  std::atomic<bool> stop{false};
  PrinterExchangeHooks hooks;
  hooks.waitLimitMs = 5000;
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

TEST(NamedPipe, ClientsOfAnotherUserAreSentAwayAndTheWaitGoesOn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to start a process of another user";
  std::u16string name = TestPrinterName("stranger");
  NamedPipeServer server(name);
  server.SetWait({1000, {}});
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    NamedPipeClient stranger(name, {2000, {}});
    uint8_t byte = 1;
    _exit(stranger.IsValid() && stranger.Write(&byte, 1) == 1 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(server.Connect());
  EXPECT_EQ(server.LastStatus(), PipeStatus::TimedOut);
  NamedPipeClient own(name, {1000, {}});
  EXPECT_TRUE(server.Connect());
}

}  // namespace
