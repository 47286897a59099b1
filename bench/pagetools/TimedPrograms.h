#pragma once
// Each side of a page-tools benchmark step runs as a fresh program under /usr/bin/time (ours is the
// benchmark itself again, started with --step), so that every CPU time and memory peak is that
// program's own: a forked child, or a program started from the benchmark, would count the
// benchmark's memory too.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace timed {

struct Measure {
  double cpuSeconds = 0;  // user + system
  double wallSeconds = 0;
  double peakMegabytes = 0;
  bool ok = false;
};

// Where /usr/bin/time writes its figures; set once by the benchmark.
inline std::string g_timeReport;
inline int g_failures = 0;

// Runs argv under /usr/bin/time; its output goes nowhere. The program's figures, not the bench's:
// time is small, and the program it starts begins from time's memory, not ours.
inline Measure Run(const std::vector<std::string>& argv) {
  std::vector<std::string> full{"/usr/bin/time", "-f", "%U %S %e %M", "-o", g_timeReport};
  full.insert(full.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (const std::string& a : full) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::fflush(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  Measure m;
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return m;
  std::ifstream report(g_timeReport);
  double user = 0, system = 0, kilobytes = 0;
  if (!(report >> user >> system >> m.wallSeconds >> kilobytes)) return m;
  m.cpuSeconds = user + system;
  m.peakMegabytes = kilobytes / 1024.0;
  m.ok = true;
  return m;
}

// Our side of a step: this program again, told which step to run.
inline Measure Ours(std::vector<std::string> step) {
  static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  step.insert(step.begin(), {self, "--step"});
  return Run(step);
}

// The better of two runs (the first may fill the page cache).
inline Measure Best(const std::function<Measure()>& run, const std::function<void()>& prepare) {
  Measure best;
  for (int i = 0; i < 2; ++i) {
    prepare();
    Measure m = run();
    if (!m.ok) return m;
    if (!best.ok || m.cpuSeconds < best.cpuSeconds) best = m;
  }
  return best;
}

inline void Report(const char* what, const Measure& ours, const Measure& peer) {
  if (!ours.ok || !peer.ok) {
    std::printf("%-34s FAILED (ours %s, peer %s)\n", what, ours.ok ? "ok" : "failed", peer.ok ? "ok" : "failed");
    ++g_failures;
    return;
  }
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("%-34s ours cpu %7.2f s wall %7.2f s %7.1f MB | peer cpu %7.2f s wall %7.2f s %7.1f MB | "
              "ratio cpu %5.2f wall %5.2f\n",
              what, ours.cpuSeconds, ours.wallSeconds, ours.peakMegabytes, peer.cpuSeconds, peer.wallSeconds,
              peer.peakMegabytes, ratio(ours.cpuSeconds, peer.cpuSeconds), ratio(ours.wallSeconds, peer.wallSeconds));
  std::fflush(stdout);
}

inline void PrintLoad() {
  if (std::ifstream load("/proc/loadavg"); load) {
    std::string one, five;
    load >> one >> five;
    std::printf("load average %s %s\n", one.c_str(), five.c_str());
  }
}

}  // namespace timed
