// Starting the office suite's programs: argument vectors, time limits, file URLs, the PDF check.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "ChildProcess.h"
#include "FileUrl.h"
#include "OfficeSuite.h"
#include "PdfSignature.h"

TEST(OfficeProcess, ProgramOverItsTimeLimitIsEnded) {
  auto start = std::chrono::steady_clock::now();
  ProgramRun run = RunProgram("/bin/sleep", {"20"}, 300);
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Arguments reach the program as they are, with no shell between.
  run = RunProgram("/bin/echo", {"$HOME; rm -rf x", "-n"}, 5000);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "$HOME; rm -rf x -n\n");
  EXPECT_EQ(RunProgram("/nonexistent/program", {}, 1000).exitCode, -1);
}

TEST(OfficeProcess, ProgramsGetTheirEnvironmentEntries) {
  ProgramRun run = RunProgram("/usr/bin/env", {}, 5000, {}, {"TMPDIR=/private/tmp", "VOZIVO_PROBE=1"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("\nTMPDIR=/private/tmp\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("TMPDIR="), run.output.rfind("TMPDIR=")) << run.output;  // replaced, not added twice
  EXPECT_NE(run.output.find("VOZIVO_PROBE=1\n"), std::string::npos) << run.output;
}

// A program that has to be ended cannot remove its socket files itself: those that the programs of
// its group listen on go with them, whichever way it is ended; another program's stays.
TEST(OfficeProcess, EndedProgramGroupLeavesNoSocketFiles) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("sockets-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string script =
      "import os, socket, sys, time\n"
      "def listen(path):\n"
      "  s = socket.socket(socket.AF_UNIX)\n  s.bind(path)\n  s.listen()\n  return s\n"
      "kept = [listen(sys.argv[1])]\n"
      "if os.fork() == 0:\n  kept.append(listen(sys.argv[2]))\n"
      "time.sleep(60)\n";
  const std::vector<std::string> arguments = {"-c", script, (folder / "parent.sock").string(),
                                              (folder / "child.sock").string()};
  auto bothListen = [&] { return fs::exists(folder / "parent.sock") && fs::exists(folder / "child.sock"); };
  int ours = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (folder / "ours.sock").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(ours, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(ours, 1), 0);

  const std::pair<const char*, std::function<void()>> endings[] = {
      {"stopped", [&] {
         ProgramRun run = RunProgram("/usr/bin/python3", arguments, 60000, bothListen);
         EXPECT_TRUE(run.stopped);
       }},
      {"ended", [&] {
         ChildProcess program("/usr/bin/python3", arguments);
         for (int i = 0; i < 3000 && !bothListen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
         EXPECT_TRUE(bothListen());
         program.EndGroup();
       }},
  };
  for (const auto& [how, end] : endings) {
    SCOPED_TRACE(how);
    end();
    EXPECT_FALSE(fs::exists(folder / "parent.sock"));
    EXPECT_FALSE(fs::exists(folder / "child.sock"));
    EXPECT_TRUE(fs::exists(folder / "ours.sock"));
  }
  close(ours);
  fs::remove_all(folder);
}

TEST(OfficeProcess, FileUrlsQuoteEverythingButPlainCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/a b.doc", "file:///tmp/a%20b.doc"},
      {"/tmp/#1%;?.doc", "file:///tmp/%231%25%3B%3F.doc"},
      {"/tmp/ü.doc", "file:///tmp/%C3%BC.doc"},
      {"/tmp/./x/../macro:y.doc", "file:///tmp/macro%3Ay.doc"},
  };
  for (auto [path, url] : cases) EXPECT_EQ(FileUrl(path), url);
  EXPECT_EQ(FileUrl("rel.doc"), FileUrl((std::filesystem::current_path() / "rel.doc").string()));
}

TEST(OfficeProcess, PdfSignatureNeedsTheFourBytes) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("pdfsig-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::pair<const char*, bool> cases[] = {{"%PDF-1.7\n", true}, {"%PD", false}, {"", false}, {"PK\3\4", false}};
  for (auto [bytes, pdf] : cases) {
    std::ofstream(folder / "f", std::ios::binary) << bytes;
    EXPECT_EQ(FileBeginsWithPdfSignature((folder / "f").string()), pdf) << bytes;
  }
  EXPECT_FALSE(FileBeginsWithPdfSignature((folder / "missing").string()));
  std::filesystem::remove_all(folder);
}

TEST(OfficeProcess, SuiteIsFoundAmongTheUsualPlaces) {
  std::vector<std::string> candidates = OfficeProgramCandidates();
  ASSERT_FALSE(candidates.empty());
  std::string found = FindOfficeProgram();
  if (!found.empty()) EXPECT_NE(std::find(candidates.begin(), candidates.end(), found), candidates.end());
}
