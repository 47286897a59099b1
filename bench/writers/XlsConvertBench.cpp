// Converting a 100-page PDF of ruled tables (made by reportlab) to an Excel workbook, beside the
// .doc conversion of the same PDF and poppler's pdftotext reading it. Each runs as a fresh
// process that starts, opens the PDF and writes its file; all are timed the same way (wall clock
// and the CPU time of the process and its children). Prints the times and the ratios; the aim is
// a workbook no slower than the .doc.
//
// XlsConvertBench --convert xls|doc in.pdf out: one conversion of ours in this process (the timed
// child; also handy under a profiler).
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

#ifndef EXCEL_TEST_TOOLS
#error "EXCEL_TEST_TOOLS names the folder of make_ruled_tables.py"
#endif

namespace {

constexpr int kPages = 100;

struct Timing {
  double wall = 1e9;
  double cpu = 1e9;
  bool ok = true;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

Timing RunTimed(const std::string& command) {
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
Timing Best(int runs, const std::string& command, const std::string& output) {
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

int ConvertOnce(const char* format, const char* input, const char* output) {
  PDFDocument doc;
  if (!doc.Open(win::Utf8ToUtf16(input).c_str(), nullptr)) return 1;
  const PageRange all{1, doc.GetPageCount()};
  const std::u16string out = win::Utf8ToUtf16(output);
  const bool ok = std::strcmp(format, "xls") == 0 ? doc.ConvertToXls(out.c_str(), 1, &all)
                                                  : doc.ConvertToDoc(out.c_str(), 1, &all);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--convert") == 0) return ConvertOnce(argv[2], argv[3], argv[4]);

  const std::string dir =
      (std::filesystem::temp_directory_path() / ("xlsbench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string pdf = dir + "/tables.pdf";
  if (!RunTimed("/usr/bin/python3 " EXCEL_TEST_TOOLS "/make_ruled_tables.py " + pdf + " " + dir + "/truth.tsv " +
                std::to_string(kPages))
           .ok) {
    std::fprintf(stderr, "reportlab made no PDF\n");
    return 1;
  }
  const std::string ours = std::filesystem::canonical("/proc/self/exe").string() + " --convert ";
  const Timing xls = Best(3, ours + "xls " + pdf + " " + dir + "/ours.xls", dir + "/ours.xls");
  const Timing doc = Best(3, ours + "doc " + pdf + " " + dir + "/ours.doc", dir + "/ours.doc");
  const Timing text = Best(3, "pdftotext -layout " + pdf + " " + dir + "/poppler.txt", dir + "/poppler.txt");
  std::printf("%d-page PDF of ruled tables: .xls %.3f s (CPU %.3f s), .doc %.3f s (CPU %.3f s), pdftotext %.3f s "
              "(CPU %.3f s)\n",
              kPages, xls.wall, xls.cpu, doc.wall, doc.cpu, text.wall, text.cpu);
  std::printf(".doc / .xls %.2fx (CPU %.2fx); pdftotext / .xls %.2fx (CPU %.2fx)%s\n", doc.wall / xls.wall,
              doc.cpu / xls.cpu, text.wall / xls.wall, text.cpu / xls.cpu,
              xls.ok && doc.ok && text.ok ? "" : " (a conversion failed)");
  std::filesystem::remove_all(dir);
  return xls.ok && doc.ok && text.ok ? 0 : 1;
}
