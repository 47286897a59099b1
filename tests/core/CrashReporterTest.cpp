#include "CrashReporter.h"

#include <gtest/gtest.h>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct CrashResult {
  // Stays -1 if no status was obtained. A normal exit gives 0 to 255, and death by a signal gives
  // 1000 plus its number, for example 1011 for signal 11, so the two cannot be confused.
  int exitCode = -1;
  std::string senderArguments;  // what the sender printed, one argument a line
  std::string report;           // ERRORLOG.TXT as UTF-8 (ASCII part)
  bool reportHasBom = false;
};

std::string ReadUtf16Ascii(const fs::path& file, bool* bom) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::string text;
  *bom = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xFE;
  // Each character takes two bytes, low byte first, so 41 00 becomes A. A character with a nonzero
  // high byte becomes a question mark, and an odd byte at the end is ignored.
  for (size_t i = *bom ? 2 : 0; i + 1 < bytes.size(); i += 2)
    text.push_back(bytes[i + 1] == 0 ? bytes[i] : '?');
  return text;
}

class CrashReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("crash-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    sender_ = dir_ / "sender.sh";
    // The script prints each argument on its own line, so both the number and the order of the
    // arguments can be compared as one string.
    std::ofstream(sender_) << "#!/bin/sh\nprintf '%s\\n' \"$@\"\n";
    fs::permissions(sender_, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs crash() in a child process with the reporter installed; its standard output (which the
  // sender inherits) comes back through a pipe, read to its end, so the sender's output is
  // complete when this returns.
  CrashResult RunChild(const std::function<void()>& crash, bool traced = false) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(out[0]);
      // Standard output is redirected before the crash, so that a sender started by the handler
      // inherits the pipe.
      dup2(out[1], STDOUT_FILENO);
      close(out[1]);
      setenv("XDG_DATA_HOME", dir_.c_str(), 1);
      SetCrashReportSender(sender_.c_str());
      SetCrashReportLogPath((dir_ / "app.log").c_str());
      AddCrashReportFile((dir_ / "ocr.log").c_str());
      // Makes the test process the tracer, as a debugger would be. It comes before the handler is
      // installed and before the crash, so the handler runs with a tracer attached.
      if (traced) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
      InstallCrashHandler();
      crash();
      // Reached only if crash() returns. Code 0 then fails the expected 255, and _exit skips the
      // exit handlers and stream flushing copied from the parent.
      _exit(0);
    }
    // The parent's copy of the write end must be closed, otherwise the read loop below would never
    // see the end of the pipe.
    close(out[1]);
    CrashResult result;
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, 0) < 0) break;
      if (WIFSTOPPED(status)) {  // we are the tracer: pass each signal on
        // A traced child stops before a signal is delivered. Continuing it with the same signal
        // number lets the signal reach the handler; passing 0 would swallow it.
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(WSTOPSIG(status))));
        continue;
      }
      if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) result.exitCode = 1000 + WTERMSIG(status);
      break;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) result.senderArguments.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    // The report folder carries the name of the test executable, the same name that the sender
    // receives as its first argument.
    const fs::path report = dir_ / "core_tests" / "ERRORLOG.TXT";
    if (fs::exists(report)) result.report = ReadUtf16Ascii(report, &result.reportHasBom);
    return result;
  }

  void ExpectCompleteReport(const CrashResult& r) {
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_TRUE(r.reportHasBom);
    for (const char* part : {"core_tests caused ", "Exception handler called in ", "Error occurred at ",
                             "processor(s)", "MBytes physical memory.", "\nContext:\n", "RIP:    0x", "RSP:    0x",
                             "Bytes at the instruction pointer:", "\nModules:\nModule 1\n", "Image Base: 0x",
                             "File Size:  ", "\n\nStack:\n0x"})
      EXPECT_NE(r.report.find(part), std::string::npos) << part << "\n" << r.report.substr(0, 2000);
    EXPECT_NE(r.report.find("libc.so"), std::string::npos);
    const std::string end = "\n===== [end of " + (dir_ / "core_tests" / "ERRORLOG.TXT").string() + "] =====\n";
    // Checked first because the subtraction below would wrap around for a shorter report. The end
    // marker has to be the very last text, which shows that the report was written to its end.
    ASSERT_GE(r.report.size(), end.size());
    EXPECT_EQ(r.report.substr(r.report.size() - end.size()), end);
  }

  fs::path dir_, sender_;
};

// The write must reach the crash handler, not the sanitizer's check for null stores.
[[gnu::noinline, gnu::no_sanitize("undefined")]] void WriteToNull() {
  // Both volatile qualifiers matter: the pointer has to be read at run time and the store has to
  // be carried out, so the compiler cannot foresee the null and drop the write.
  volatile int* volatile p = nullptr;
  *p = 42;
}

TEST_F(CrashReporterTest, NullWriteWritesReportStartsSenderAndExits255) {
  // The log has to exist to be passed on. The start-up file ocr.log is never created here, yet its
  // path is still expected among the arguments.
  std::ofstream(dir_ / "app.log") << "log";
  const CrashResult r = RunChild(WriteToNull);
  ExpectCompleteReport(r);
  EXPECT_NE(r.report.find("caused an Access Violation (signal 11"), std::string::npos);
  EXPECT_NE(r.report.find("in module core_tests at 0x"), std::string::npos);
  EXPECT_NE(r.report.find("Write to location 00000000 caused an access violation.\n"), std::string::npos);
  // The sender gets the application name, then the start-up file, the log and the report.
  EXPECT_EQ(r.senderArguments, "core_tests\n" + (dir_ / "ocr.log").string() + "\n" + (dir_ / "app.log").string() +
                                   "\n" + (dir_ / "core_tests" / "ERRORLOG.TXT").string() + "\n");
}

TEST_F(CrashReporterTest, UncaughtExceptionOnWorkerThreadIsReported) {
  const CrashResult r = RunChild([] {
    // An exception that leaves a thread's function calls std::terminate, so this crash arrives
    // through the terminate handler and not as a memory fault.
    std::thread worker([] { throw std::runtime_error("worker failed"); });
    worker.join();
  });
  ExpectCompleteReport(r);
  EXPECT_NE(r.report.find("caused an Unhandled C++ Exception"), std::string::npos);
  EXPECT_NE(r.report.find("called in the terminate handler (uncaught exception std::runtime_error: worker failed)"),
            std::string::npos);
  // No log file exists, so the sender gets the start-up file and the report only.
  EXPECT_EQ(r.senderArguments,
            "core_tests\n" + (dir_ / "ocr.log").string() + "\n" + (dir_ / "core_tests" / "ERRORLOG.TXT").string() + "\n");
}

TEST_F(CrashReporterTest, WithTracerAttachedReportIsWrittenButNoSenderStarts) {
  const CrashResult r = RunChild(WriteToNull, /*traced=*/true);
  ExpectCompleteReport(r);
  // The missing sender is the only difference from the untraced run; the exit code and the report
  // must be the same.
  EXPECT_EQ(r.senderArguments, "");
}

TEST_F(CrashReporterTest, SecondCrashingThreadWaitsForTheFirstReport) {
  const CrashResult r = RunChild([] {
    // The count of 3 covers both crashing threads and the main thread, so the two are released
    // together and their faults come as close as possible.
    std::latch start(3);
    auto crash = [&] {
      start.arrive_and_wait();
      WriteToNull();
    };
    std::thread a(crash), b(crash);
    start.arrive_and_wait();
    a.join();
    b.join();
  });
  ExpectCompleteReport(r);
  size_t markers = 0;
  // Each finished report ends with one marker, so a second marker would mean that both threads had
  // written one.
  for (size_t at = r.report.find("===== [end of"); at != std::string::npos; at = r.report.find("===== [end of", at + 1))
    ++markers;
  EXPECT_EQ(markers, 1u);
}

TEST_F(CrashReporterTest, AbortAndDivideByZeroAreNamed) {
  struct Case {
    std::function<void()> crash;
    const char* phrase;
  };
  const Case cases[] = {
      {[] { abort(); }, "caused an Abort (signal 6"},
      {[] { raise(SIGFPE); }, "caused an Arithmetic Exception (signal 8"},
  };
  for (const Case& c : cases) {
    const CrashResult r = RunChild(c.crash);
    ExpectCompleteReport(r);
    EXPECT_NE(r.report.find(c.phrase), std::string::npos) << c.phrase;
  }
  // The signal code refines the name. A raised SIGFPE carries no arithmetic cause and gets the
  // general name above, while FPE_INTDIV names the division. These calls need no child process.
  EXPECT_STREQ(GetExceptionName(SIGFPE, FPE_INTDIV), "an Integer Divide by Zero");
  EXPECT_STREQ(GetExceptionName(SIGBUS, BUS_ADRALN), "a Datatype Misalignment");
}

}  // namespace
