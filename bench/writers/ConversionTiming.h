#pragma once
// What the conversion benchmarks share: a text PDF made by reportlab, a command timed as a fresh
// process (wall clock and the CPU time of the process and its children), the best of several runs,
// and one conversion of ours in this process (the timed child; also handy under a profiler).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "PDFDocument.h"
#include "TextEncoding.h"

namespace bench {

struct Timing {
  double wall = 1e9;
  double cpu = 1e9;
  bool ok = true;
};

inline double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Runs a shell command (messages silenced) and waits for it.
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

// The least disturbed of several runs, by wall clock and by CPU time separately; ok when every run
// succeeded and left a non-empty output.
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

// A PDF of running text: a heading and 48 lines in two standard fonts on every page.
inline bool MakeTextPdf(const std::string& path, int pages) {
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

// format: rtf, doc or txt. The exit status of the conversion.
inline int ConvertOnce(const char* format, const char* input, const char* output) {
  PDFDocument doc;
  if (!doc.Open(win::Utf8ToUtf16(input).c_str(), nullptr)) return 1;
  const PageRange all{1, doc.GetPageCount()};
  const std::u16string out = win::Utf8ToUtf16(output);
  bool ok = false;
  if (std::strcmp(format, "doc") == 0) {
    ok = doc.ConvertToDoc(out.c_str(), 1, &all);
  } else if (std::strcmp(format, "txt") == 0) {
    ok = doc.ConvertToText(out.c_str(), 1, &all);
  } else {
    ok = doc.ConvertToRtf(out.c_str(), 1, &all);
  }
  return ok ? 0 : 1;
}

// A folder of the benchmark's own under the temporary folder.
inline std::string WorkFolder(const char* name) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace bench
