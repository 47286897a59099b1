#pragma once
// Timing helpers the layout benchmarks share: a clock, a page drawn into a PDF by a reportlab
// script, and poppler's pdftotext laying that PDF out as the peer. Both sides are timed in CPU
// seconds (ours: this process; the peer: the child it ran), so that other work on a shared machine
// does not move the ratios.
#include <sys/resource.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double ChildrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  auto seconds = [](const timeval& v) { return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) * 1e-6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

inline double Seconds(const std::function<void()>& work) {
  const double start = ProcessCpuSeconds();
  work();
  return ProcessCpuSeconds() - start;
}

// Runs the reportlab script (it reads argv[1], writes the PDF argv[2]) in folder; the PDF's path,
// or empty when it cannot be made.
inline std::string MakePdfWithScript(const std::filesystem::path& folder, const std::string& script,
                                     const std::filesystem::path& input, const std::filesystem::path& pdf) {
  const auto scriptFile = folder / "make_page.py";
  std::ofstream(scriptFile) << script;
  const std::string command =
      "/usr/bin/python3 '" + scriptFile.string() + "' '" + input.string() + "' '" + pdf.string() + "' 2>/dev/null";
  return std::system(command.c_str()) == 0 ? pdf.string() : std::string();
}

inline double PdfToText(const std::string& pdf) {
  const std::string command = "pdftotext -layout '" + pdf + "' /dev/null 2>/dev/null";
  const double start = ChildrenCpuSeconds();
  std::system(command.c_str());
  return ChildrenCpuSeconds() - start;
}
