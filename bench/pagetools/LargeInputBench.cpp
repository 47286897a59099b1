// The page tools on large inputs, each beside the peer tool in the same run: the preview's first page
// of a 1 GB document beside pdftoppm, the odd pages of a 10,000-page document with a bookmark per page
// beside qpdf (into one file and into single files), a merge of 2,000 small files beside qpdf.
//
// Each side of each step runs in a fresh program under /usr/bin/time (ours is this program again,
// started with --step), so every memory peak is that program's own: a forked child, or a program
// started from this one, would count the memory of the bench too. Prints CPU and wall times, their
// ratios (aim: at most 1.2) and memory peaks; the better of two runs of each side.
//
//   build/bench/LargeInputBench [megabytes of the large document] [pages] [files to merge]
//   (defaults 1024 10000 2000)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BigPdf.h"
#include "Messages.h"
#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "RenderDocument.h"

extern char** environ;

using namespace fixtures;

namespace {

struct Measure {
  double cpuSeconds = 0;  // user + system
  double wallSeconds = 0;
  double peakMegabytes = 0;
  bool ok = false;
};

std::string g_timeReport;  // where /usr/bin/time writes

// Runs argv under /usr/bin/time; its output goes nowhere. The program's figures, not the bench's:
// time is small, and the program it starts begins from time's memory, not ours.
Measure Run(const std::vector<std::string>& argv) {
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
Measure Ours(std::vector<std::string> step) {
  static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  step.insert(step.begin(), {self, "--step"});
  return Run(step);
}

// The better of two runs (the first may fill the page cache).
Measure Best(const std::function<Measure()>& run, const std::function<void()>& prepare) {
  Measure best;
  for (int i = 0; i < 2; ++i) {
    prepare();
    Measure m = run();
    if (!m.ok) return m;
    if (!best.ok || m.cpuSeconds < best.cpuSeconds) best = m;
  }
  return best;
}

int g_failures = 0;

void Report(const char* what, const Measure& ours, const Measure& peer) {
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

void Clear(const std::string& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
}

// ---- our steps, each run in a program of its own ----

// What the preview does to show page 1: the document opened, page 1's geometry read and the page
// drawn at 72 pixels an inch.
bool PreviewFirstPage(const std::string& path) {
  render::PdfRenderDoc document;
  ASFixedRect crop;
  ASFixedMatrix flipped;
  std::vector<uint8_t> rgb;
  return document.Load(path) == render::PdfRenderDoc::LoadResult::opened && document.PageCount() > 0 &&
         document.GetPageGeometry(0, crop, flipped) &&
         document.RenderSlice(0, 1.0, 0, 0, 200, 200, rgb) == render::DrawResult::ok;
}

bool ExtractOddPages(const std::string& book, const std::string& out, int pages) {
  PDFDocument doc;
  std::vector<PageRange> odd;
  for (int p = 1; p <= pages; p += 2) odd.push_back({p, p});
  return doc.Open(utf8to16(book).c_str(), nullptr) &&
         doc.ExtractPages(utf8to16(out).c_str(), static_cast<int>(odd.size()), odd.data());
}

bool SplitOddPages(const std::string& book, const std::string& folder) {
  PDFDocument doc;
  std::u16string names;
  return doc.Open(utf8to16(book).c_str(), nullptr) && doc.SplitOddPages(utf8to16(folder).c_str(), &names);
}

// The files listed one a line; the i-th has i % 3 + 1 pages, all merged.
bool MergeListed(const std::string& list, const std::string& out) {
  std::ifstream in(list);
  std::vector<std::u16string> paths;
  for (std::string line; std::getline(in, line);) paths.push_back(utf8to16(line));
  const int files = static_cast<int>(paths.size());
  std::vector<PageRange> all(files);
  std::vector<MergeItem> items;
  for (int i = 0; i < files; ++i) {
    all[i] = {1, i % 3 + 1};
    items.push_back({paths[i].c_str(), 1, &all[i]});
  }
  PDFDocument merger;
  return files > 0 && merger.MergeFiles(utf8to16(out).c_str(), items.data(), files);
}

int RunStep(int argc, char** argv) {
  const std::string step = argv[2];
  auto arg = [&](int i) { return std::string(i < argc ? argv[i] : ""); };
  bool ok = false;
  if (step == "start") ok = true;
  if (step == "preview") ok = PreviewFirstPage(arg(3));
  if (step == "odd") ok = ExtractOddPages(arg(3), arg(4), std::atoi(arg(5).c_str()));
  if (step == "split") ok = SplitOddPages(arg(3), arg(4));
  if (step == "merge") ok = MergeListed(arg(3), arg(4));
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--step") == 0) return RunStep(argc, argv);
  const int64_t megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1024;
  const int pages = argc > 2 ? std::max(2, std::atoi(argv[2])) : 10000;
  const int files = argc > 3 ? std::max(2, std::atoi(argv[3])) : 2000;
  TempFolder dir;
  g_timeReport = dir / "time.txt";
  std::printf("fixtures in %s\n", dir.path().c_str());
  if (std::ifstream load("/proc/loadavg"); load) {
    std::string one, five;
    load >> one >> five;
    std::printf("load average %s %s\n", one.c_str(), five.c_str());
  }

  // Starting the programs alone: part of every figure below, most of the preview's.
  auto nothing = [] {};
  Measure ours = Best([&] { return Ours({"start"}); }, nothing);
  Measure peer = Best([&] { return Run(std::vector<std::string>{"pdftoppm", "-v"}); }, nothing);
  Report("start-up alone", ours, peer);

  // The preview of a large document.
  const std::string big = dir / "big.pdf";
  if (!WriteBigPdf(big, megabytes << 20, BigFill::stream)) {
    std::fprintf(stderr, "cannot write %s\n", big.c_str());
    return 1;
  }
  ours = Best([&] { return Ours({"preview", big}); }, nothing);
  peer = Best([&] { return Run({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", big, dir / "page"}); }, nothing);
  char what[96];
  std::snprintf(what, sizeof what, "preview page 1 of %lld MB", static_cast<long long>(megabytes));
  Report(what, ours, peer);
  std::filesystem::remove(big);

  // The odd pages of a long document with a bookmark per page.
  PdfOptions o;
  o.pages = pages;
  o.bookmarks = true;
  const std::string book = dir / "book.pdf";
  WritePdf(book, o);
  const std::string out = dir / "out.pdf";
  auto removeOut = [&] { std::filesystem::remove(out); };
  ours = Best([&] { return Ours({"odd", book, out, std::to_string(pages)}); }, removeOut);
  peer = Best([&] { return Run({"qpdf", book, "--pages", ".", "1-z:odd", "--", out}); }, removeOut);
  std::snprintf(what, sizeof what, "odd pages of %d into one file", pages);
  Report(what, ours, peer);

  const std::string split = dir / "split";
  auto clearSplit = [&] { Clear(split); };
  ours = Best([&] { return Ours({"split", book, split}); }, clearSplit);
  peer = Best([&] { return Run({"qpdf", book, "--pages", ".", "1-z:odd", "--", "--split-pages", split + "/p-%d.pdf"}); },
              clearSplit);
  std::snprintf(what, sizeof what, "odd pages of %d, one file each", pages);
  Report(what, ours, peer);
  std::filesystem::remove_all(split);
  std::filesystem::remove(book);

  // Many small files merged.
  const std::string inputs = dir / "inputs";
  std::filesystem::create_directories(inputs);
  std::vector<std::string> paths;
  const std::string list = dir / "inputs.txt";
  {
    std::ofstream listed(list);
    for (int i = 0; i < files; ++i) {
      PdfOptions small;
      small.pages = i % 3 + 1;
      paths.push_back(inputs + "/in" + std::to_string(i) + ".pdf");
      WritePdf(paths.back(), small);
      listed << paths.back() << '\n';
    }
  }
  ours = Best([&] { return Ours({"merge", list, out}); }, removeOut);
  std::vector<std::string> command{"qpdf", "--empty", "--pages"};
  command.insert(command.end(), paths.begin(), paths.end());
  command.insert(command.end(), {"--", out});
  peer = Best([&] { return Run(command); }, removeOut);
  std::snprintf(what, sizeof what, "merge of %d small files", files);
  Report(what, ours, peer);
  return g_failures == 0 ? 0 : 1;
}
