// The page tools on large inputs, each beside the peer tool in the same run: the preview's first page
// of a 1 GB document beside pdftoppm, the odd pages of a 10,000-page document with a bookmark per page
// beside qpdf (into one file and into single files), a merge of 2,000 small files beside qpdf. Each
// step runs in a process of its own, so its memory peak is its own. Prints times, ratios (aim: at
// most 1.2) and memory peaks.
//
//   build/bench/LargeInputBench [megabytes of the large document] [pages] [files to merge]
//   (defaults 1024 10000 2000)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BigPdf.h"
#include "Messages.h"
#include "PDDoc.h"
#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "RenderDocument.h"

extern char** environ;

using namespace fixtures;

namespace {

struct Measure {
  double seconds = 0;
  double peakMegabytes = 0;
  bool ok = false;
};

Measure Finish(pid_t pid, std::chrono::steady_clock::time_point start) {
  Measure m;
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m.peakMegabytes = usage.ru_maxrss / 1024.0;
  }
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return m;
}

// Our step, in a child process.
Measure Ours(const std::function<bool()>& body) {
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  return Finish(pid, start);
}

// The peer's command, without a shell; its output goes nowhere.
Measure Peer(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return Finish(pid, start);
}

// The better of two runs of each (the first may fill the page cache).
Measure Best(const std::function<Measure()>& run, const std::function<void()>& prepare) {
  Measure best;
  for (int i = 0; i < 2; ++i) {
    prepare();
    Measure m = run();
    if (!m.ok) return m;
    if (!best.ok || m.seconds < best.seconds) best = m;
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
  std::printf("%-34s ours %8.3f s %7.1f MB   peer %8.3f s %7.1f MB   ratio %5.2f\n", what, ours.seconds,
              ours.peakMegabytes, peer.seconds, peer.peakMegabytes, ours.seconds / peer.seconds);
  std::fflush(stdout);
}

void Clear(const std::string& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
}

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

}  // namespace

int main(int argc, char** argv) {
  const int64_t megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1024;
  const int pages = argc > 2 ? std::max(2, std::atoi(argv[2])) : 10000;
  const int files = argc > 3 ? std::max(2, std::atoi(argv[3])) : 2000;
  TempFolder dir;
  std::printf("fixtures in %s\n", dir.path().c_str());

  // The preview of a large document.
  const std::string big = dir / "big.pdf";
  if (!WriteBigPdf(big, megabytes << 20, BigFill::stream)) {
    std::fprintf(stderr, "cannot write %s\n", big.c_str());
    return 1;
  }
  auto nothing = [] {};
  Measure ours = Best([&] { return Ours([&] { return PreviewFirstPage(big); }); }, nothing);
  Measure peer = Best([&] { return Peer({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", big, dir / "page"}); }, nothing);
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
  ours = Best(
      [&] {
        return Ours([&] {
          PDFDocument doc;
          std::vector<PageRange> odd;
          for (int p = 1; p <= pages; p += 2) odd.push_back({p, p});
          return doc.Open(utf8to16(book).c_str(), nullptr) &&
                 doc.ExtractPages(utf8to16(out).c_str(), static_cast<int>(odd.size()), odd.data());
        });
      },
      removeOut);
  peer = Best([&] { return Peer({"qpdf", book, "--pages", ".", "1-z:odd", "--", out}); }, removeOut);
  std::snprintf(what, sizeof what, "odd pages of %d into one file", pages);
  Report(what, ours, peer);

  const std::string split = dir / "split";
  auto clearSplit = [&] { Clear(split); };
  ours = Best(
      [&] {
        return Ours([&] {
          PDFDocument doc;
          std::u16string names;
          return doc.Open(utf8to16(book).c_str(), nullptr) && doc.SplitOddPages(utf8to16(split).c_str(), &names);
        });
      },
      clearSplit);
  peer = Best([&] { return Peer({"qpdf", book, "--pages", ".", "1-z:odd", "--", "--split-pages", split + "/p-%d.pdf"}); },
              clearSplit);
  std::snprintf(what, sizeof what, "odd pages of %d, one file each", pages);
  Report(what, ours, peer);
  std::filesystem::remove_all(split);
  std::filesystem::remove(book);

  // Many small files merged.
  const std::string inputs = dir / "inputs";
  std::filesystem::create_directories(inputs);
  std::vector<std::string> paths;
  std::vector<std::u16string> paths16;
  for (int i = 0; i < files; ++i) {
    PdfOptions small;
    small.pages = i % 3 + 1;
    paths.push_back(inputs + "/in" + std::to_string(i) + ".pdf");
    WritePdf(paths.back(), small);
    paths16.push_back(utf8to16(paths.back()));
  }
  ours = Best(
      [&] {
        return Ours([&] {
          std::vector<PageRange> all(files);
          std::vector<MergeItem> items;
          for (int i = 0; i < files; ++i) {
            all[i] = {1, i % 3 + 1};
            items.push_back({paths16[i].c_str(), 1, &all[i]});
          }
          PDFDocument merger;
          return merger.MergeFiles(utf8to16(out).c_str(), items.data(), files);
        });
      },
      removeOut);
  std::vector<std::string> command{"qpdf", "--empty", "--pages"};
  command.insert(command.end(), paths.begin(), paths.end());
  command.insert(command.end(), {"--", out});
  peer = Best([&] { return Peer(command); }, removeOut);
  std::snprintf(what, sizeof what, "merge of %d small files", files);
  Report(what, ours, peer);
  return g_failures == 0 ? 0 : 1;
}
