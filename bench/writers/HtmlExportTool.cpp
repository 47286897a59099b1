// Converts a PDF into HTML, one file per page (out.html, out1.html, ...), for the comparison
// script beside it (html_vs_pdftoppm.py). Prints the time taken.
//
//   build/bench/HtmlExportTool input.pdf output-folder/out.html
#include <chrono>
#include <cstdio>

#include "PDFDocument.h"
#include "TextEncoding.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s input.pdf output.html\n", argv[0]);
    return 2;
  }
  PDFDocument doc;
  if (!doc.Open(win::Utf8ToUtf16(argv[1]).c_str(), nullptr)) {
    std::fprintf(stderr, "cannot open %s: %s\n", argv[1], doc.GetLastError().c_str());
    return 1;
  }
  const PageRange all{1, doc.GetPageCount()};
  const auto start = std::chrono::steady_clock::now();
  if (!doc.ConvertToHtml(win::Utf8ToUtf16(argv[2]).c_str(), 1, &all, 1, false)) {
    std::fprintf(stderr, "conversion failed: %s\n", doc.GetLastError().c_str());
    return 1;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%d pages in %.3f s\n", doc.GetPageCount(), elapsed.count());
  return 0;
}
