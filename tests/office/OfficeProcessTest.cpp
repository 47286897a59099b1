// Starting the office suite's programs: argument vectors, time limits, file URLs, the PDF check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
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

namespace {

// A pipe on which started programs say that they are ready: each writes one byte. The write end is
// inherited by the programs started meanwhile.
class ReadySignal {
 public:
  ReadySignal() {
    if (pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    fcntl(fds_[1], F_SETFD, 0);
  }
  ~ReadySignal() {
    close(fds_[0]);
    CloseWriteEnd();
  }
  std::string WriteEnd() const { return std::to_string(fds_[1]); }
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  // Whether count bytes have come within waitMs (0: only those already there).
  bool Received(int count, int waitMs) {
    while (received_ < count) {
      pollfd entry{fds_[0], POLLIN, 0};
      if (poll(&entry, 1, waitMs) <= 0) return false;
      char byte;
      if (read(fds_[0], &byte, 1) != 1) return false;  // every program holding it ended
      ++received_;
    }
    return true;
  }

 private:
  int fds_[2] = {-1, -1};
  int received_ = 0;
};

}  // namespace

// A program that has to be ended cannot remove its socket files itself: those that the programs of
// its group have bound go with them, whichever way it is ended, also when a socket is bound and not
// yet listening; another program's stays.
TEST(OfficeProcess, EndedProgramGroupLeavesNoSocketFiles) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("sockets-" + std::to_string(getpid()));
  fs::create_directories(folder);
  // A program and its child each bind a socket (and listen on it when asked), then say so.
  const std::string script =
      "import os, socket, sys, time\n"
      "listening, ready = sys.argv[1] == 'listen', int(sys.argv[2])\n"
      "def bound(path):\n"
      "  s = socket.socket(socket.AF_UNIX)\n  s.bind(path)\n"
      "  if listening: s.listen()\n"
      "  return s\n"
      "kept = [bound(sys.argv[3])]\n"
      "if os.fork() == 0:\n  kept.append(bound(sys.argv[4]))\n"
      "os.write(ready, b'.')\n"
      "time.sleep(60)\n";
  int ours = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (folder / "ours.sock").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(ours, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(ours, 1), 0);

  const std::pair<const char*, std::function<void(const std::vector<std::string>&, ReadySignal&)>> endings[] = {
      {"stopped", [](const std::vector<std::string>& arguments, ReadySignal& ready) {
         ProgramRun run = RunProgram("/usr/bin/python3", arguments, 60000, [&] { return ready.Received(2, 0); });
         EXPECT_TRUE(run.stopped);
       }},
      {"ended", [](const std::vector<std::string>& arguments, ReadySignal& ready) {
         ChildProcess program("/usr/bin/python3", arguments);
         ready.CloseWriteEnd();
         EXPECT_TRUE(ready.Received(2, 60000));
         program.EndGroup();
       }},
  };
  for (const char* mode : {"listen", "bind"}) {
    for (const auto& [how, end] : endings) {
      SCOPED_TRACE(std::string(how) + ", " + mode);
      ReadySignal ready;
      end({"-c", script, mode, ready.WriteEnd(), (folder / "parent.sock").string(), (folder / "child.sock").string()},
          ready);
      EXPECT_FALSE(fs::exists(folder / "parent.sock"));
      EXPECT_FALSE(fs::exists(folder / "child.sock"));
      EXPECT_TRUE(fs::exists(folder / "ours.sock"));
    }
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
