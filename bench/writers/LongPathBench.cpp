// Pages that draw one long measured curve (reportlab, 10,000 to 300,000 points; Ghostscript's; one
// clipped to a frame, as plots are to their axes) and maps of many medium paths (Ghostscript, and
// the same map redrawn by cairo), converted into every format, beside
// poppler's pdftotext and MuPDF's mutool reading the same page into text (and pdftoppm drawing it at
// 300 dpi, as our page images are), each side a fresh process.
// Prints the times, ours over pdftotext's and mutool's, and our time per thousand points (flat when
// the work grows with the path's length). Fails when a conversion fails or a 70,000-point page
// takes longer than max(3 s, 20 x pdftotext) in any format.
//
// LongPathBench --convert FORMAT in.pdf out: one conversion of ours in this process (FORMAT: txt,
// rtf, doc, xls, epub, mobi, html, png).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ConversionTiming.h"

namespace {

using bench::RunTimed;
using bench::Timing;

const char* const kFormats[] = {"txt", "rtf", "doc", "xls", "epub", "mobi", "html", "png"};
constexpr int kCheckedPoints = 70000;

int ConvertOnce(const char* format, const char* input, const char* output) {
  if (std::strcmp(format, "html") != 0 && std::strcmp(format, "png") != 0)
    return bench::ConvertOnce(format, input, output);
  PDFDocument doc;
  if (!doc.Open(win::Utf8ToUtf16(input).c_str(), nullptr)) return 1;
  const PageRange all{1, doc.GetPageCount()};
  if (std::strcmp(format, "html") == 0)
    return doc.ConvertToHtml(win::Utf8ToUtf16(output).c_str(), 1, &all, 0, false) ? 0 : 1;
  const std::filesystem::path out(output);
  std::u16string first;
  return doc.SavePagesAsImages(win::Utf8ToUtf16(out.parent_path().string()).c_str(), &first, 2, 1, &all, 0, false,
                               win::Utf8ToUtf16(out.string()).c_str(), false, 0)
             ? 0
             : 1;
}

// The least of runs, by wall clock and by CPU time; ok when every run succeeded.
Timing Best(int runs, const std::string& command) {
  Timing best;
  for (int i = 0; i < runs; ++i) {
    const Timing t = RunTimed(command);
    best.wall = std::min(best.wall, t.wall);
    best.cpu = std::min(best.cpu, t.cpu);
    best.ok = best.ok && t.ok;
  }
  return best;
}

struct Page {
  std::string name;
  std::string kind;  // of tests/support/make_long_paths.py
  int points;
  int paths;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--convert") == 0) return ConvertOnce(argv[2], argv[3], argv[4]);

  const std::string dir = bench::WorkFolder("longpathbench");
  const std::vector<Page> pages = {
      {"curve 10,000", "curve-reportlab", 10000, 1},    {"curve 20,000", "curve-reportlab", 20000, 1},
      {"curve 70,000", "curve-reportlab", 70000, 1},    {"curve 300,000", "curve-reportlab", 300000, 1},
      {"curve gs 70,000", "curve-ghostscript", 70000, 1},
      {"clipped 70,000", "curve-clipped", 70000, 1},    {"clipped 300,000", "curve-clipped", 300000, 1},
      {"map gs 300x400", "map-ghostscript", 400, 300}, {"map cairo 300x400", "map-cairo", 400, 300},
  };
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  bool ok = true;
  std::printf("%-18s %9s %9s %9s", "page (points)", "pdftotext", "mutool", "pdftoppm");
  for (const char* f : kFormats) std::printf(" %8s", f);
  std::printf("  %s\n", "ours/pdftotext, ours/mutool (slowest but png), png/pdftoppm, ms per 1,000 points");

  bench::RunTimed(self + " --convert doc " + dir + "/none.pdf " + dir + "/none.doc");  // fills the font store
  for (size_t i = 0; i < pages.size(); ++i) {
    const Page& p = pages[i];
    const std::string pdf = dir + "/page" + std::to_string(i) + ".pdf";
    if (!RunTimed("/usr/bin/python3 " VOZIVO_SOURCE_DIR "/tests/support/make_long_paths.py " + p.kind + " " + pdf +
                  " --points " + std::to_string(p.points) + " --paths " + std::to_string(p.paths))
             .ok) {
      std::fprintf(stderr, "no PDF for %s\n", p.name.c_str());
      return 1;
    }
    const int runs = p.points * p.paths > 100000 ? 1 : 3;
    if (i == 0) bench::RunTimed(self + " --convert doc " + pdf + " " + dir + "/first.doc");
    const Timing text = Best(runs, "pdftotext " + pdf + " " + dir + "/peer.txt");
    const Timing mutool = Best(runs, "mutool draw -F txt -o " + dir + "/mutool.txt " + pdf);
    const Timing pictures = Best(runs, "pdftoppm -r 300 -png " + pdf + " " + dir + "/peer");
    std::printf("%-18s %8.3fs %8.3fs %8.3fs", p.name.c_str(), text.cpu, mutool.cpu, pictures.cpu);
    double slowest = 0, drawn = 0;
    for (const char* f : kFormats) {
      const std::string out = dir + "/out." + f;
      const Timing t = Best(runs, self + " --convert " + f + " " + pdf + " " + out);
      std::printf(" %7.3fs%s", t.cpu, t.ok ? "" : "!");
      ok = ok && t.ok;
      if (std::strcmp(f, "png") == 0) {
        drawn = t.cpu;
      } else {
        slowest = std::max(slowest, t.cpu);
      }
      if (p.points == kCheckedPoints && t.cpu > std::max(3.0, 20 * text.cpu)) {
        std::printf("(over bound)");
        ok = false;
      }
    }
    std::printf("  %5.1fx %5.1fx %5.2fx %7.3f ms\n", slowest / text.cpu, slowest / mutool.cpu, drawn / pictures.cpu,
                1000 * slowest / (double(p.points) * p.paths / 1000));
    ok = ok && text.ok && mutool.ok && pictures.ok;
  }
  std::printf("CPU seconds, least of the runs; '!' marks a failed conversion\n");
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
