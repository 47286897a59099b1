#pragma once
// Timing whole processes for the conversion benchmarks: ours and the peer each run as a fresh
// process, timed by wall clock and by the CPU time of the process and its children; and the
// 100-page text PDF that reportlab draws for them.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace bench {

constexpr int kPages = 100;

struct Timing {
  double wall = 1e9;
  double cpu = 1e9;
  bool ok = true;
};

inline double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Runs a shell command (messages silenced) and waits for it; its wall and CPU time (user and system,
// its children included).
inline Timing RunTimed(const std::string& command) {
  Timing t;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return Timing{1e9, 1e9, false};
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", (command + " >/dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return Timing{1e9, 1e9, false};
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return t;
}

// The least disturbed of several runs, by wall clock and by CPU time separately.
inline Timing Best(int runs, const std::string& command, const std::string& output) {
  Timing best;
  for (int i = 0; i < runs; ++i) {
    std::filesystem::remove(output);
    const Timing t = RunTimed(command);
    best.wall = std::min(best.wall, t.wall);
    best.cpu = std::min(best.cpu, t.cpu);
    best.ok = best.ok && t.ok && std::filesystem::exists(output) && std::filesystem::file_size(output) > 0;
  }
  return best;
}

// A text PDF of pages pages: a heading and 48 lines in two standard fonts on each.
inline bool MakePdf(const std::string& path, int pages = kPages) {
  const std::string script =
      "from reportlab.lib.pagesizes import A4\n"
      "from reportlab.pdfgen import canvas\n"
      "import sys\n"
      "c = canvas.Canvas(sys.argv[1], pagesize=A4)\n"
      "for page in range(" + std::to_string(pages) + "):\n"
      "    c.setFont('Helvetica-Bold', 16)\n"
      "    c.drawString(72, 780, 'Chapter %d' % (page + 1))\n"
      "    c.setFont('Times-Roman', 11)\n"
      "    for line in range(48):\n"
      "        c.drawString(72, 750 - 14 * line, 'Line %d of page %d: the quick brown fox jumps over the lazy dog "
      "and the writer keeps count.' % (line + 1, page + 1))\n"
      "    c.showPage()\n"
      "c.save()\n";
  const std::string file = path + ".py";
  if (FILE* f = std::fopen(file.c_str(), "w")) {
    std::fputs(script.c_str(), f);
    std::fclose(f);
  }
  return RunTimed("/usr/bin/python3 " + file + " " + path).ok;
}

}  // namespace bench
