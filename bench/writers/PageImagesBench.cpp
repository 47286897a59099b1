// Every page of a 100-page document saved as PNG at 150 dpi through PDFDocument, beside pdftoppm
// doing the same in the same run. Prints each time and the ratio ours / pdftoppm (aim: at most 1).
// The document repeats the export test PDFs (text in columns, a table, boxes and a picture).
//
//   build/bench/PageImagesBench [pages]      (default 100)
#include "PDFDocument.h"
#include "TextEncoding.h"

#include "../../tests/support/PdfFixtures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace fixtures;

namespace {

double Seconds(const std::function<bool()>& body) {
  const auto start = std::chrono::steady_clock::now();
  if (!body()) {
    std::fprintf(stderr, "benchmark step failed\n");
    std::exit(1);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

void Clear(const std::string& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const std::string data = VOZIVO_SOURCE_DIR "/tests/data/export/";
  const char* const sources[] = {"one_column", "columns2", "columns3", "table", "boxes"};
  TempFolder dir;
  std::string inputs;
  for (int i = 0; i < pages; ++i) inputs += " " + Quote(data + sources[i % 5] + ".pdf");
  const std::string pdf = dir / "book.pdf";
  if (Run("qpdf --empty --pages" + inputs + " -- " + Quote(pdf)) != 0) return 1;
  const std::string ours = dir / "ours", peer = dir / "peer";
  std::printf("%d pages as PNG at 150 dpi\n", pages);

  double best = 1e30, peerBest = 1e30;
  for (int run = 0; run < 2; ++run) {
    Clear(ours);
    best = std::min(best, Seconds([&] {
      PDFDocument doc;
      if (!doc.Open(win::Utf8ToUtf16(pdf).c_str(), nullptr)) return false;
      doc.SetImageResolution(150);
      const PageRange all{1, pages};
      std::u16string first;
      return doc.SavePagesAsImages(win::Utf8ToUtf16(ours).c_str(), &first, 2, 1, &all, 0, false, nullptr, false, 0);
    }));
    Clear(peer);
    peerBest = std::min(peerBest, Seconds([&] {
      return Run("pdftoppm -r 150 -png " + Quote(pdf) + " " + Quote(peer + "/page")) == 0;
    }));
  }
  std::printf("%-20s ours %7.3f s   pdftoppm %7.3f s   ratio %.2f\n", "save pages as PNG", best, peerBest,
              best / peerBest);
  return 0;
}
