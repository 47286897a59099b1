#pragma once
// A CUPS daemon of the test's own: its own configuration, spool and log folders, listening on a
// local socket only, with the virtual printer's queue and backend installed by the project's
// setup script. CUPS_SERVER points this process's printing at it.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include "StopSignal.h"
#include "VirtualPrinterName.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace printertest {

inline int Spawn(const std::vector<std::string>& args, pid_t* child = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  if (child) {
    *child = pid;
    return 0;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CupsDaemon {
 public:
  bool Start(const std::string& backend, const std::string& setupScript) {
    if (!LockPrinter()) return false;
    char pattern[] = "/tmp/vozivo-cups-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    folder_ = pattern;
    for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log", "bin", "bin/backend"})
      std::filesystem::create_directories(folder_ + "/" + sub);
    for (const char* sub : {"filter", "daemon", "notifier", "cgi-bin"})
      std::filesystem::create_symlink(std::string("/usr/lib/cups/") + sub, folder_ + "/bin/" + sub);
    socket_ = folder_ + "/cups.sock";
    std::ofstream(folder_ + "/etc/cups-files.conf")
        << "ServerRoot " << folder_ << "/etc\nRequestRoot " << folder_ << "/spool\nTempDir " << folder_
        << "/tmp\nCacheDir " << folder_ << "/cache\nStateDir " << folder_ << "/state\nServerBin " << folder_
        << "/bin\nDataDir /usr/share/cups\nAccessLog " << folder_ << "/log/access_log\nErrorLog " << folder_
        << "/log/error_log\nPageLog " << folder_ << "/log/page_log\nFileDevice No\nSandboxing Relaxed\n";
    std::ofstream(folder_ + "/etc/cupsd.conf")
        << "Listen " << socket_ << "\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    if (Spawn({"/usr/sbin/cupsd", "-f", "-c", folder_ + "/etc/cupsd.conf", "-s", folder_ + "/etc/cups-files.conf"},
              &pid_) != 0)
      return false;
    if (!WaitForSocket()) return false;
    setenv("CUPS_SERVER", socket_.c_str(), 1);  // for the tools the tests run
    cupsSetServer(socket_.c_str());            // for this process, whatever it used before
    return Spawn({"/bin/sh", setupScript, backend, folder_ + "/bin/backend"}) == 0;
  }

  void Stop() {
    cupsSetServer(nullptr);
    unsetenv("CUPS_SERVER");
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
      pid_ = 0;
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
    if (lock_ >= 0) close(lock_);
    lock_ = -1;
  }

  // The jobs on the queue that have not finished, as lpstat lists them.
  static std::string UnfinishedJobs() {
    std::string out;
    FILE* pipe = popen("lpstat -o DarevaDava_PDF_Printer_demo 2>&1", "r");
    if (!pipe) return "lpstat did not run";
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
    return out;
  }

  std::string ErrorLog() const {
    std::ifstream in(folder_ + "/log/error_log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // The printer's socket names are the machine's: test programs that print take turns.
  bool LockPrinter() {
    const char* path = "/tmp/vozivo-virtual-printer-test.lock";
    lock_ = open(path, O_RDONLY | O_CLOEXEC);  // another user's file in /tmp opens without O_CREAT only
    if (lock_ < 0) lock_ = open(path, O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    // A turn may follow a long case of another program (a table of stops), so the wait runs close
    // to the test's own time limit before it gives up.
    for (int i = 0; lock_ >= 0 && i < 10800; ++i) {
      if (flock(lock_, LOCK_EX | LOCK_NB) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "no turn at the virtual printer within 9 minutes (%s)\n", path);
    return false;
  }

  // Until the daemon takes connections, or it has ended; a slow start on a busy machine is waited
  // out, for two minutes at most.
  bool WaitForSocket() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
      bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      if (up) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        std::fprintf(stderr, "cupsd ended before it took connections:\n%s\n", ErrorLog().c_str());
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "cupsd took no connections within two minutes\n");
    return false;
  }

  std::string folder_, socket_;
  pid_t pid_ = 0;
  int lock_ = -1;
};

// One daemon for all cases of a test suite: Start in SetUpTestSuite, Stop in TearDownTestSuite.
// Without an installed daemon there is none (Installed() is false).
class SuiteCupsDaemon {
 public:
  static void Start() {
    if (access("/usr/sbin/cupsd", X_OK) != 0) return;
    daemon() = new CupsDaemon;
    started() = daemon()->Start(VOZIVO_BIN_DIR "/vozivo-pdf-backend", VOZIVO_TEST_DATA "/../../scripts/setup-printer");
  }
  static void Stop() {
    StopSignal::Remove(PRINTER_STOP_SIGNAL_NAME);
    if (daemon()) daemon()->Stop();
    delete daemon();
    daemon() = nullptr;
  }
  static bool Installed() { return daemon() != nullptr; }
  static bool Started() { return started(); }
  static std::string ErrorLog() { return daemon() ? daemon()->ErrorLog() : ""; }

 private:
  static CupsDaemon*& daemon() {
    static CupsDaemon* instance = nullptr;
    return instance;
  }
  static bool& started() {
    static bool value = false;
    return value;
  }
};

}  // namespace printertest
