// Converting a 100-page PDF of ruled tables (made by reportlab) to an Excel workbook, beside the
// .doc conversion of the same PDF and poppler's pdftotext reading it. Each runs as a fresh
// process that starts, opens the PDF and writes its file; all are timed the same way (wall clock
// and the CPU time of the process and its children). Prints the times and the ratios; the aim is
// a workbook no slower than the .doc.
//
// XlsConvertBench --convert xls|doc in.pdf out: one conversion of ours in this process (the timed
// child; also handy under a profiler).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "ConversionTiming.h"

#ifndef EXCEL_TEST_TOOLS
#error "EXCEL_TEST_TOOLS names the folder of make_ruled_tables.py"
#endif

namespace {

using bench::Best;
using bench::kPages;
using bench::RunTimed;
using bench::Timing;

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--convert") == 0) return bench::ConvertOnce(argv[2], argv[3], argv[4]);

  const std::string dir = bench::WorkFolder("xlsbench");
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
