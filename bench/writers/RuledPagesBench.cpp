// Pages that once took the layout far longer than their size asks, converted in every format
// beside pdftotext (and mutool's text output) in one run: one-page drawings of 1,000, 5,000 and
// 20,000 ruling lines (graph paper, underlined words, form boxes) made by reportlab and by
// Ghostscript, and pages shaped like slow real ones (a form, a bar chart with a label on every
// bar, a 352-page book), all made by tests/support/make_ruled_pages.py. Each side runs as a fresh
// process and is timed by its CPU time. Prints, for each page, the peers' times, ours in each
// format with the ratio to pdftotext, and whether the page is within max(3 s, 20x pdftotext) in
// every format; the rows of one kind over its sizes give the curve.
//
// RuledPagesBench [quick]   (quick: the 1,000 and 5,000-rule pages and a 40-page book only)
// RuledPagesBench --convert txt|rtf|doc|xls|epub|mobi|html in.pdf out: one conversion of ours.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ConversionTiming.h"

namespace {

using bench::Best;
using bench::RunTimed;
using bench::Timing;

const char* const kFormats[] = {"txt", "rtf", "doc", "xls", "epub", "mobi", "html"};
const std::string kMaker = std::string(VOZIVO_SOURCE_DIR) + "/tests/support/make_ruled_pages.py";

struct Page {
  std::string name;
  std::string arguments;  // to the maker after the kind
  std::string kind;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--convert") == 0) return bench::ConvertOnce(argv[2], argv[3], argv[4]);
  const bool quick = argc > 1 && std::strcmp(argv[1], "quick") == 0;

  std::vector<Page> pages;
  for (const char* kind : {"grid", "underlines", "formboxes"})
    for (int rules : {1000, 5000, 20000})
      for (const char* maker : {"reportlab", "ghostscript"})
        if (!quick || rules < 20000)
          pages.push_back({std::string(kind) + "-" + std::to_string(rules) + "-" + maker,
                           "--rules " + std::to_string(rules) + " --maker " + maker, kind});
  for (const char* maker : {"reportlab", "ghostscript"}) {
    pages.push_back({std::string("form-") + maker, std::string("--maker ") + maker, "form"});
    for (int rules : {1000, 5000, 20000})
      if (!quick || rules < 20000)
        pages.push_back({"chart-" + std::to_string(rules) + "-" + maker,
                         "--rules " + std::to_string(rules) + " --maker " + maker, "chart"});
  }
  pages.push_back({quick ? "book-40" : "book-352", quick ? "--pages 40" : "--pages 352", "book"});

  const std::string dir = bench::WorkFolder("ruledpagesbench");
  const std::string ours = std::filesystem::canonical("/proc/self/exe").string() + " --convert ";
  const bool mutool = RunTimed("command -v mutool").ok;
  std::printf("CPU seconds; ratio: ours / pdftotext; ok: within max(3 s, 20x pdftotext) in every format\n");
  std::printf("%-26s %9s %9s", "page", "pdftotext", "mutool");
  for (const char* f : kFormats) std::printf(" %14s", f);
  std::printf("  ok\n");
  bool allOk = true, first = true;
  for (const Page& page : pages) {
    const std::string pdf = dir + "/" + page.name + ".pdf";
    if (!RunTimed("/usr/bin/python3 " + kMaker + " " + page.kind + " " + pdf + " " + page.arguments).ok) {
      std::fprintf(stderr, "%s: the maker made no PDF\n", page.name.c_str());
      return 1;
    }
    if (first) RunTimed(ours + "doc " + pdf + " " + dir + "/first.doc");  // fills the font store
    first = false;
    const Timing peer = Best(3, "pdftotext " + pdf + " " + dir + "/peer.txt", dir + "/peer.txt");
    const Timing mu = mutool ? Best(3, "mutool draw -q -F txt -o " + dir + "/mu.txt " + pdf, dir + "/mu.txt") : Timing{};
    std::printf("%-26s %9.3f %9s", page.name.c_str(), peer.cpu, mutool ? std::to_string(mu.cpu).substr(0, 5).c_str() : "-");
    bool ok = peer.ok;
    for (const char* f : kFormats) {
      const std::string out = dir + "/ours." + f;
      const Timing t = Best(1, ours + f + " " + pdf + " " + out, out);
      const bool within = t.ok && t.cpu <= std::max(3.0, 20 * peer.cpu);
      ok = ok && within;
      std::printf(" %6.2f %6.1fx%s", t.cpu, t.cpu / peer.cpu, t.ok ? "" : "!");
      std::fflush(stdout);
    }
    std::printf("  %s\n", ok ? "yes" : "NO");
    allOk = allOk && ok;
    std::filesystem::remove(pdf);
  }
  std::filesystem::remove_all(dir);
  return allOk ? 0 : 1;
}
