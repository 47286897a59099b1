// Loads every font of a document with many embedded fonts and reads the text of all its pages
// through PDFFont, beside pdffonts (which loads every font) and pdftotext (which reads the text),
// and prints the ratios. Usage: FontsBench [document.pdf] (made by make_many_fonts.py when absent).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "CFontEnumerator.h"
#include "PageTextWalk.h"

namespace {

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Best(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : "/tmp/vozivo-fonts-bench.pdf";
  if (argc <= 1 && std::system(("/usr/bin/python3 " VOZIVO_BENCH_SOURCE "/make_many_fonts.py " + path + " 500").c_str()) != 0)
    return 1;
  const double scan = Seconds([] { CFontEnumerator::Instance().ScanInstalledFonts(); });
  size_t characters = 0;
  int32_t fonts = 0, pages = 0;
  const double ours = Best(3, [&] {
    PageTextWalk walk(path);
    characters = 0;
    walk.Walk([&](const WalkedChar& c) {
      if (c.font == nullptr) return;
      bool unreliable = false;
      characters += c.font->NormalizeText(c.font->GetUnicode(static_cast<int32_t>(c.code), &unreliable), nullptr).size();
      c.font->GetCharWidth(static_cast<int32_t>(c.code));
    });
    fonts = walk.FontCount();
    pages = walk.Pages();
  });
  const double pdffonts = Best(3, [&] { std::system(("pdffonts '" + path + "' > /dev/null 2>&1").c_str()); });
  const double pdftotext = Best(3, [&] { std::system(("pdftotext '" + path + "' /dev/null 2>&1").c_str()); });
  std::printf("installed-font catalogue: %zu faces scanned in %.3f s\n", CFontEnumerator::Instance().GetCount(), scan);
  std::printf("%d pages, %d fonts, %zu characters\n", pages, fonts, characters);
  std::printf("ours (fonts loaded, every character read):  %.3f s\n", ours);
  std::printf("pdffonts (fonts listed):                     %.3f s   ours/pdffonts  = %.2f\n", pdffonts, ours / pdffonts);
  std::printf("pdftotext (text extracted):                  %.3f s   ours/pdftotext = %.2f\n", pdftotext, ours / pdftotext);
  return 0;
}
