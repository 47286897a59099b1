// Opening files that go down the repair paths, beside qpdf --check in the same run, as curves over
// growing files rather than one point:
//  - sound files whose page tree counts one page more than it holds, over growing free entries in
//    their cross-reference section (object numbers spread wide) and over growing megabytes of
//    streams, made four ways by tests/support/make_repair_files.py (written there with a table, with
//    a stream and object streams; reportlab's and Ghostscript's pages renumbered); each must open
//    with its pages within max(1 s, 10x qpdf --check), and a few convert to text beside pdftotext;
//    the same with every page's header damaged, which qpdf --check refuses; a page tree whose node
//    lost every other page to damage, the pages naming it as their parent;
//  - files no repair can root, of growing numbers of objects that call themselves object streams
//    but carry none, made three ways: refused in time that grows as the file does.
//
// Each side of each step runs as a fresh program (TimedPrograms.h); the better of two runs of each.
//
//   build/bench/RepairBench [pages]   (default 20)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Messages.h"
#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "TimedPrograms.h"

using namespace fixtures;
using namespace timed;

namespace {

const std::string kMaker = std::string(VOZIVO_SOURCE_DIR) + "/tests/support/make_repair_files.py";

// ---- our steps, each run in a program of its own ----

int RunStep(int argc, char** argv) {
  const std::string step = argv[2];
  auto arg = [&](int i) { return std::string(i < argc ? argv[i] : ""); };
  PDFDocument doc;
  const bool opened = doc.Open(utf8to16(arg(3)).c_str(), nullptr);
  if (step == "refuse") return opened ? 1 : 0;
  if (!opened || doc.GetPageCount() != std::atoi(arg(4).c_str())) return 1;
  if (step == "open") return 0;
  std::vector<PageRange> all{{1, 0}};
  return step == "text" && doc.ConvertToText(utf8to16(arg(5)).c_str(), 1, all.data()) ? 0 : 1;
}

bool Make(const std::string& kind, const std::string& out, const std::vector<std::string>& options) {
  std::string command = "/usr/bin/python3 " + Quote(kMaker) + " " + kind + " " + Quote(out);
  for (const std::string& o : options) command += " " + o;
  if (std::system(command.c_str()) == 0) return true;
  std::fprintf(stderr, "could not make %s\n", out.c_str());
  ++g_failures;
  return false;
}

// qpdf's check of a file, which it may find sound (exit status 0), damaged (2) or read with warnings
// (3); its output goes nowhere.
Measure QpdfCheck(const std::string& file) {
  return Run({"/bin/sh", "-c", "qpdf --check \"$0\" >/dev/null 2>&1; s=$?; test $s -eq 0 -o $s -eq 2 -o $s -eq 3", file});
}

double Megabytes(const std::string& path) { return std::filesystem::file_size(path) / 1048576.0; }

// One file: our open beside qpdf --check, and whether ours is within the bound.
void TimeOpen(const std::string& what, const std::string& file, int pages) {
  auto nothing = [] {};
  const Measure ours = Best([&] { return Ours({"open", file, std::to_string(pages)}); }, nothing);
  const Measure peer = Best([&] { return QpdfCheck(file); }, nothing);
  char label[96];
  std::snprintf(label, sizeof label, "%s (%.1f MB)", what.c_str(), Megabytes(file));
  Report(label, ours, peer);
  if (ours.ok && peer.ok) {
    const double bound = std::max(1.0, 10 * peer.wallSeconds);
    std::printf("%-34s within max(1 s, 10x qpdf): %s (bound %.2f s)\n", "", ours.wallSeconds <= bound ? "yes" : "NO",
                bound);
    if (ours.wallSeconds > bound) ++g_failures;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::strcmp(argv[1], "--step") == 0) return RunStep(argc, argv);
  const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::string pagesArg = "--pages " + std::to_string(pages);
  TempFolder dir;
  g_timeReport = dir / "time.txt";
  std::printf("fixtures in %s; %d pages each, the page tree counting %d\n", dir.path().c_str(), pages, pages + 1);
  PrintLoad();
  auto nothing = [] {};
  Report("start-up alone", Best([&] { return Ours({"refuse", "/nonexistent"}); }, nothing),
         Best([&] { return Run(std::vector<std::string>{"qpdf", "--version"}); }, nothing));

  const std::string file = dir / "file.pdf";
  auto open = [&](const char* kind, std::vector<std::string> options, const std::string& what, int pagesHeld) {
    if (!Make(kind, file, options)) return;
    TimeOpen(what, file, pagesHeld);
    std::filesystem::remove(file);
  };
  std::printf("\n-- /Count one more, 1 MB of streams, growing free entries\n");
  for (int free : {5000, 25000, 50000, 100000, 250000})
    open("count-python", {pagesArg, "--free " + std::to_string(free), "--megabytes 1"},
         std::to_string(free) + " free entries", pages);

  std::printf("\n-- /Count one more, 50,000 free entries, growing streams\n");
  for (int megabytes : {0, 1, 5, 10, 20})
    open("count-python", {pagesArg, "--free 50000", "--megabytes " + std::to_string(megabytes)},
         std::to_string(megabytes) + " MB of streams", pages);

  std::printf("\n-- /Count one more, 250,000 free entries and 20 MB of streams, four producers\n");
  for (const char* kind : {"count-python", "count-xrefstream", "count-reportlab", "count-ghostscript"})
    open(kind, {pagesArg, "--free 250000", "--megabytes 20"}, kind, pages);

  std::printf("\n-- /Count one more, 20,000 free entries, 1 MB, the header of every page damaged\n");
  for (int damaged : {1000, 5000, 20000})
    open("count-python", {"--pages " + std::to_string(damaged), "--free 20000 --megabytes 1 --damage-page-headers"},
         std::to_string(damaged) + " damaged pages", damaged);

  std::printf("\n-- a page tree that lost every other page, which name it as their parent\n");
  for (int all : {2000, 10000, 40000})
    open("kids-cut", {"--pages " + std::to_string(all)}, std::to_string(all / 2) + " pages hung back", all);

  std::printf("\n-- /Count one more, 50,000 free entries, 5 MB: to plain text beside pdftotext\n");
  for (const char* kind : {"count-python", "count-xrefstream", "count-reportlab", "count-ghostscript"}) {
    if (!Make(kind, file, {pagesArg, "--free 50000", "--megabytes 5"})) continue;
    const std::string out = dir / "out.txt";
    const Measure ours = Best([&] { return Ours({"text", file, std::to_string(pages), out}); }, nothing);
    const Measure peer = Best([&] { return Run({"pdftotext", file, out}); }, nothing);
    Report((std::string(kind) + " to text").c_str(), ours, peer);
    std::filesystem::remove(file);
  }

  std::printf("\n-- no repair can root them: objects that call themselves object streams, refused\n");
  for (const char* kind : {"objstm-bare", "objstm-stream-end", "objstm-no-root"}) {
    double first = 0;
    int firstCount = 0;
    for (int objects : {6000, 20000, 60000, 120000}) {
      if (!Make(kind, file, {"--objects " + std::to_string(objects)})) continue;
      const Measure ours = Best([&] { return Ours({"refuse", file}); }, nothing);
      const Measure peer = Best([&] { return QpdfCheck(file); }, nothing);
      char label[96];
      std::snprintf(label, sizeof label, "%s %d (%.1f MB)", kind, objects, Megabytes(file));
      Report(label, ours, peer);
      if (ours.ok && firstCount == 0) first = ours.cpuSeconds, firstCount = objects;
      if (ours.ok && firstCount && objects != firstCount)
        std::printf("%-34s %.1fx the objects of the first, %.1fx its CPU time\n", "", double(objects) / firstCount,
                    first > 0 ? ours.cpuSeconds / first : 0.0);
      if (ours.ok && objects == 60000 && ours.wallSeconds > 2) {
        std::printf("%-34s NOT within 2 s\n", "");
        ++g_failures;
      }
      std::filesystem::remove(file);
    }
  }
  return g_failures == 0 ? 0 : 1;
}
