// Merging and splitting a large document through PDFDocument, against the qpdf command line on the
// same files in the same run. Prints each time and the ratio ours / qpdf (aim: at most 1.2).
//
//   build/bench/PageToolsBench [pages]      (default 400)
#include "Messages.h"
#include "PDFDocument.h"

#include "../tests/support/PdfFixtures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace fixtures;

namespace {

// The best of a few runs, in seconds; prepare runs before each (not timed).
double Time(const std::function<void()>& prepare, const std::function<bool()>& body, int runs = 3) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    prepare();
    auto start = std::chrono::steady_clock::now();
    if (!body()) {
      std::fprintf(stderr, "benchmark step failed\n");
      std::exit(1);
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  return best;
}

void Report(const char* what, double ours, double qpdf) {
  std::printf("%-28s ours %7.3f s   qpdf %7.3f s   ratio %.2f\n", what, ours, qpdf, ours / qpdf);
}

void Clear(const std::string& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::max(2, std::atoi(argv[1])) : 400;
  TempFolder dir;
  PdfOptions o;
  o.pages = pages;
  o.links = true;
  o.bookmarks = true;
  WritePdf(dir / "a.pdf", o);
  WritePdf(dir / "b.pdf", o);
  const std::u16string a = utf8to16(dir / "a.pdf"), b = utf8to16(dir / "b.pdf");
  const std::string out = dir / "out.pdf";
  const std::string split = dir / "split";
  std::printf("two documents of %d pages each\n", pages);

  PageRange all{1, pages};
  MergeItem items[] = {{a.c_str(), 1, &all}, {b.c_str(), 1, &all}};
  auto removeOut = [&] { std::filesystem::remove(out); };
  double ours = Time(removeOut, [&] {
    PDFDocument doc;
    return doc.MergeFiles(utf8to16(out).c_str(), items, 2);
  });
  double peer = Time(removeOut, [&] {
    return Run("qpdf --empty --pages " + Quote(dir / "a.pdf") + " " + Quote(dir / "b.pdf") + " -- " + Quote(out)) == 0;
  });
  Report("merge", ours, peer);

  auto clearSplit = [&] { Clear(split); };
  ours = Time(clearSplit, [&] {
    PDFDocument doc;
    std::u16string names;
    return doc.Open(a.c_str(), nullptr) && doc.SplitToSinglePages(utf8to16(split).c_str(), 1, &all, &names);
  });
  peer = Time(clearSplit, [&] {
    return Run("qpdf --split-pages " + Quote(dir / "a.pdf") + " " + Quote(split + "/a_page-%d.pdf")) == 0;
  });
  Report("split into single pages", ours, peer);

  ours = Time(clearSplit, [&] {
    PDFDocument doc;
    std::u16string names;
    return doc.Open(a.c_str(), nullptr) && doc.SplitEveryNPages(utf8to16(split).c_str(), 10, &names);
  });
  peer = Time(clearSplit, [&] {
    return Run("qpdf --split-pages=10 " + Quote(dir / "a.pdf") + " " + Quote(split + "/a_page-%d.pdf")) == 0;
  });
  Report("split every 10 pages", ours, peer);

  auto range = [&](int first, int last) { return PageRange{first, last}; };
  PageRange half = range(1, pages / 2);
  ours = Time(removeOut, [&] {
    PDFDocument doc;
    return doc.Open(a.c_str(), nullptr) && doc.ExtractPages(utf8to16(out).c_str(), 1, &half);
  });
  peer = Time(removeOut, [&] {
    return Run("qpdf " + Quote(dir / "a.pdf") + " --pages . 1-" + std::to_string(pages / 2) + " -- " + Quote(out)) == 0;
  });
  Report("extract half", ours, peer);
  return 0;
}
