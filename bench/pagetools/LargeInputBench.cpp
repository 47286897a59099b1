// The page tools on large inputs, each beside the peer tool in the same run: the preview's first page
// of a 1 GB document beside pdftoppm, the odd pages of a 10,000-page document with a bookmark per page
// beside qpdf (into one file and into single files), a merge of 2,000 small files beside qpdf.
//
// Each side of each step runs in a fresh program (TimedPrograms.h). Prints CPU and wall times, their
// ratios (aim: at most 1.2) and memory peaks; the better of two runs of each side.
//
//   build/bench/LargeInputBench [megabytes of the large document] [pages] [files to merge]
//   (defaults 1024 10000 2000)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BigPdf.h"
#include "MergeListedFiles.h"
#include "Messages.h"
#include "PDFDocument.h"
#include "OpenFileLimit.h"
#include "PdfFixtures.h"
#include "RenderDocument.h"
#include "TimedPrograms.h"

using namespace fixtures;
using namespace timed;

namespace {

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

int RunStep(int argc, char** argv) {
  const std::string step = argv[2];
  auto arg = [&](int i) { return std::string(i < argc ? argv[i] : ""); };
  bool ok = false;
  win::RaiseOpenFileLimit();  // as the program does at start
  if (step == "start") ok = true;
  if (step == "preview") ok = PreviewFirstPage(arg(3));
  if (step == "odd") ok = ExtractOddPages(arg(3), arg(4), std::atoi(arg(5).c_str()));
  if (step == "split") ok = SplitOddPages(arg(3), arg(4));
  if (step == "merge") ok = MergeListedFiles(arg(3), arg(4));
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
  PrintLoad();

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
