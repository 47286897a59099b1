// pdfdump file.pdf [first-page [last-page]]: the content elements of the pages (1-based), one per
// line, in page coordinates; the document's warnings at the end.
#include "ElementPrinter.h"
#include "PDDoc.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pdfdump file.pdf [first-page [last-page]]\n");
    return 2;
  }
  const std::string path = argv[1];
  PDDoc doc = nullptr;
  std::string detail;
  if (PDFLTry([&] {
        ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
        doc = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
      }, &detail) != kASErrNone) {
    std::fprintf(stderr, "pdfdump: %s\n", detail.c_str());
    return 1;
  }
  const int32_t pages = PDDocGetNumPages(doc);
  const int first = argc > 2 ? std::atoi(argv[2]) : 1;
  const int last = argc > 3 ? std::atoi(argv[3]) : (argc > 2 ? first : pages);
  ElementPrinter printer(stdout);
  int status = 0;
  for (int p = std::max(first, 1); p <= std::min(last, pages); ++p) {
    if (PDFLTry([&] {
          PDPage page = PDDocAcquirePage(doc, p - 1);
          ASFixedRect box;
          PDPageGetMediaBox(page, &box);
          std::printf("page %d %.3f %.3f %.3f %.3f\n", p, FixedToDouble(box.left), FixedToDouble(box.bottom),
                      FixedToDouble(box.right), FixedToDouble(box.top));
          PDEContent content = PDPageAcquirePDEContent(page, 0);
          printer.PrintContent(content, DumpMatrix(), 1);
          PDPageReleasePDEContent(page, 0);
          PDPageRelease(page);
        }, &detail) != kASErrNone) {
      std::printf("page %d error %s\n", p, detail.c_str());
      status = 1;
    }
  }
  for (const std::string& w : PDDocTakeWarnings(doc)) std::printf("warning %s\n", w.c_str());
  PDDocClose(doc);
  return status;
}
