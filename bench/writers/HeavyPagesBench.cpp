// Converting one-page files that hold little or no text but are heavy to read: vector drawings of
// thousands of outlines laid out as macOS's Quartz lays them (each its own path and fill; stroked,
// transparent, soft-masked), and pages of large pictures (JPEG, JPX, Flate, CCITT; with soft, stencil
// and colour-key masks), and plots whose curves are thousands of "." characters in a Type 3 font
// (as dvipdfmx sets TeX's dotted plots; alone, or with text around and each plot a form), made by
// tools/heavypages/make_heavy_pages.py, some rewritten by pdftocairo or Ghostscript. Every format beside poppler's pdftotext and pdftoppm at 150 dpi of the same file, in one
// run. Each conversion must end within max(3 s, 20x pdftotext), both sides by CPU time (user and
// system), which a loaded machine disturbs less than the wall clock.
//
// Each side of each step runs as a fresh program under /usr/bin/time (TimedPrograms.h); the better of
// two runs of each (--runs 1 for one). The table at the end gives, per page and format, our CPU time
// over the bound.
//
//   build/bench/HeavyPagesBench [--runs N] [--only TEXT] [--ours PROGRAM] [--cap SECONDS]
//     TEXT: only the page of that name, or else pages whose name holds it; PROGRAM: another build's
//     ConvertBench to time in place of this one (PROGRAM --convert FORMAT in.pdf out), for a table
//     from before a change; SECONDS: a conversion (ours or pdftoppm) is stopped after that much CPU
//     time and shown as more than it (">"), so that one runaway page does not hold up the table
//   build/bench/HeavyPagesBench --step FORMAT in.pdf out   (one conversion of ours; for a profiler)
//   build/bench/HeavyPagesBench --make DIR                 (writes the pages to DIR and stops)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "ConversionTiming.h"
#include "TimedPrograms.h"

using namespace timed;

namespace {

const std::string kMaker = std::string(VOZIVO_SOURCE_DIR) + "/tools/heavypages/make_heavy_pages.py";
const char* const kFormats[] = {"rtf", "doc", "xls", "epub", "mobi", "html", "txt"};

struct Page {
  const char* name;
  const char* arguments;  // to the maker, after the kind and the output
};

const Page kPages[] = {
    {"drawing-1k", "drawing --outlines 1000"},
    {"drawing-10k", "drawing --outlines 10000"},
    {"drawing-10k-stroke-alpha-smask", "drawing --outlines 10000 --stroke --alpha --smask"},
    {"drawing-100k", "drawing --outlines 100000 --segments 40"},
    {"drawing-10k-clipped", "drawing --outlines 10000 --clip --stroke --alpha"},
    {"drawing-30k-clipped", "drawing --outlines 30000 --segments 100 --clip --smask"},
    {"drawing-5k-cairo", "drawing --outlines 5000 --stroke --alpha --producer cairo"},
    {"drawing-5k-gs", "drawing --outlines 5000 --stroke --producer gs"},
    {"pictures-1-jpeg", "pictures --pictures 1 --codec jpeg --size 3000"},
    {"pictures-20-jpeg", "pictures --pictures 20 --codec jpeg --size 1200"},
    {"pictures-20-jpeg-smask", "pictures --pictures 20 --codec jpeg --size 1000 --mask smask"},
    {"pictures-8-jpx", "pictures --pictures 8 --codec jpx --size 1200"},
    {"pictures-12-flate-stencil", "pictures --pictures 12 --codec flate --size 1000 --mask stencil"},
    {"pictures-12-ccitt", "pictures --pictures 12 --codec ccitt --size 2000"},
    {"pictures-6-ccitt-key", "pictures --pictures 6 --codec ccitt --size 1600 --mask key"},
    {"pictures-10-jpeg-gs", "pictures --pictures 10 --codec jpeg --size 1200 --mask smask --producer gs"},
    {"dots-1k", "dots --dots 1000 --plots 1"},
    {"dots-5k-text-forms", "dots --dots 5000 --text --forms"},
    {"dots-20k-text", "dots --dots 20000 --text"},
    {"dots-50k", "dots --dots 50000 --plots 6"},
};

bool Make(const Page& page, const std::string& out) {
  const std::string command = "/usr/bin/python3 '" + kMaker + "' " +
                              std::string(page.arguments).insert(std::string(page.arguments).find(' '), " '" + out + "'");
  if (std::system(command.c_str()) == 0) return true;
  std::fprintf(stderr, "could not make %s\n", out.c_str());
  ++g_failures;
  return false;
}

struct Row {
  std::string page;
  double pdftotext = 0;
  double pdftoppm = 0;
  bool pdftoppmCapped = false;
  std::vector<double> overBound;  // per format; negative when the conversion failed
  std::vector<bool> capped;       // per format: stopped at the cap, so overBound is a floor
};

// Whether only names a page exactly: then that page alone is run, not every page its name begins.
bool NamesPage(const std::string& only) {
  return std::any_of(std::begin(kPages), std::end(kPages), [&](const Page& p) { return only == p.name; });
}

bool Chosen(const std::string& only, const char* name) {
  if (only.empty()) return true;
  return NamesPage(only) ? only == name : std::string(name).find(only) != std::string::npos;
}

// argv under a CPU-time cap (none when cap is 0). A capped run that is stopped fails; capped tells.
Measure RunCapped(std::vector<std::string> argv, int cap, bool* capped) {
  if (cap > 0) argv.insert(argv.begin(), {"/usr/bin/prlimit", "--cpu=" + std::to_string(cap)});
  Measure m = Run(argv);
  *capped = cap > 0 && !m.ok;
  if (*capped) m.cpuSeconds = cap;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--step") == 0) return bench::ConvertOnce(argv[2], argv[3], argv[4]);
  int runs = 2;
  int cap = 0;
  std::string only, makeOnly, other;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    if (std::strcmp(argv[i], "--make") == 0) makeOnly = argv[i + 1];
    if (std::strcmp(argv[i], "--ours") == 0) other = argv[i + 1];
    if (std::strcmp(argv[i], "--cap") == 0) cap = std::max(0, std::atoi(argv[i + 1]));
  }
  if (!makeOnly.empty()) {
    std::filesystem::create_directories(makeOnly);
    for (const Page& page : kPages) Make(page, makeOnly + "/" + page.name + ".pdf");
    return g_failures == 0 ? 0 : 1;
  }
  const std::string dir = bench::WorkFolder("heavypagesbench");
  g_timeReport = dir + "/time.txt";
  PrintLoad();
  auto best = [runs](const std::function<Measure()>& run, const std::function<void()>& prepare) {
    if (runs >= 2) return Best(run, prepare);
    prepare();
    return run();
  };
  auto nothing = [] {};
  const std::string pdf = dir + "/page.pdf";
  const std::string text = dir + "/peer.txt";
  std::vector<Row> rows;
  for (const Page& page : kPages) {
    if (!Chosen(only, page.name)) continue;
    if (!Make(page, pdf)) continue;
    std::printf("\n-- %s (%.1f MB)\n", page.name, std::filesystem::file_size(pdf) / 1048576.0);
    Row row;
    row.page = page.name;
    const Measure poppler = best([&] { return Run({"pdftotext", pdf, text}); }, nothing);
    const Measure raster =
        best([&] { return RunCapped({"pdftoppm", "-r", "150", "-png", pdf, dir + "/peer"}, cap, &row.pdftoppmCapped); },
             nothing);
    if (!row.pdftoppmCapped) Report("pdftoppm -r 150 (peer: pdftotext)", raster, poppler);
    row.pdftotext = poppler.cpuSeconds;
    row.pdftoppm = raster.cpuSeconds;
    const double bound = std::max(3.0, 20 * poppler.cpuSeconds);
    for (const char* format : kFormats) {
      const std::string out = dir + "/out." + format;
      static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
      const std::vector<std::string> step = other.empty() ? std::vector<std::string>{self, "--step", format, pdf, out}
                                                          : std::vector<std::string>{other, "--convert", format, pdf, out};
      bool capped = false;
      const Measure ours = best([&] { return RunCapped(step, cap, &capped); }, [&] { std::filesystem::remove(out); });
      row.capped.push_back(capped);
      if (capped) {
        std::printf("%-34s stopped after %d s of CPU time\n", (std::string("ours to ") + format).c_str(), cap);
        row.overBound.push_back(poppler.ok ? cap / bound : -1);
        ++g_failures;
        continue;
      }
      Report((std::string("ours to ") + format + " (peer: pdftotext)").c_str(), ours, poppler);
      row.overBound.push_back(ours.ok && poppler.ok ? ours.cpuSeconds / bound : -1);
      if (ours.ok && poppler.ok && ours.cpuSeconds > bound) {
        std::printf("%-34s NOT within max(3 s, 20x pdftotext) = %.2f s\n", "", bound);
        ++g_failures;
      }
    }
    rows.push_back(row);
  }
  std::filesystem::remove_all(dir);
  std::printf("\nour CPU time over the bound max(3 s, 20x pdftotext); above 1 is too slow\n%-32s %9s %9s",
              "page", "pdftotext", "pdftoppm");
  for (const char* format : kFormats) std::printf(" %6s", format);
  std::printf("\n");
  for (const Row& row : rows) {
    std::printf("%-32s %8.2fs %s%7.2fs", row.page.c_str(), row.pdftotext, row.pdftoppmCapped ? ">" : " ",
                row.pdftoppm);
    for (size_t i = 0; i < row.overBound.size(); ++i) {
      if (row.overBound[i] < 0) std::printf(" %6s", "failed");
      else std::printf(" %s%5.2f", row.capped[i] ? ">" : " ", row.overBound[i]);
    }
    std::printf("\n");
  }
  std::printf("\n%s\n", g_failures == 0 ? "every conversion within its bound" : "some conversions failed or were slow");
  return g_failures == 0 ? 0 : 1;
}
