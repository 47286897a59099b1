// The printer side's pass over a printed Word document of 200 pages (the suite's print of a
// recoloured copy, its pages repeated): colours swapped, glyphs found and links laid over them, read
// from and written to memory. Beside it, in the same run, MuPDF reads, rewrites every content
// stream and writes the same file (mutool clean -s), and qpdf reads and writes it. Prints the times
// and the ratios (ours / peer).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PrintedLinks.h"
#include "ProcessTiming.h"

namespace fs = std::filesystem;

namespace {

int32_t Bgr(uint32_t rgb) { return int32_t((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF)); }

// The records of tests/data/office/recoloured.fodt.
std::vector<HyperlinkColorRecord> Records() {
  struct Link {
    const char* address;
    uint32_t colour, marker;
  } links[] = {{"https://example.org/harbour", 0x000080, 0xAB1153}, {"mailto:office@example.org", 0x000080, 0x3C5A7E},
               {"https://example.org/map", 0xC00000, 0xC92105},     {"https://example.org/map", 0xC00000, 0x0E4DC7},
               {"https://example.org/map", 0x0000FF, 0x63960B},     {"", 0x007000, 0x8C14E6}};
  std::vector<HyperlinkColorRecord> records;
  for (const Link& link : links) {
    HyperlinkColorRecord r;
    r.address = link.address;
    r.textColor = Bgr(link.colour);
    r.markerColor = Bgr(link.marker);
    records.push_back(r);
  }
  records.back().isBookmarkLink = 1;
  records.back().targetMarkerColor = Bgr(0xE9782F);
  return records;
}

}  // namespace

int main() {
  const fs::path source = fs::path(VOZIVO_SOURCE_DIR) / "tests/data/office/recoloured-print.pdf";
  std::string pattern = (fs::temp_directory_path() / "printed-links-bench-XXXXXX").string();
  const fs::path work = mkdtemp(pattern.data());
  const fs::path big = work / "printed.pdf";
  std::string pages;
  for (int i = 0; i < 100; ++i) pages += " " + source.string();
  if (!bench::RunTimed("qpdf --empty --pages" + pages + " -- " + big.string()).ok) {
    std::fprintf(stderr, "qpdf could not make the document\n");
    return 1;
  }
  std::ifstream in(big, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), {});
  const std::vector<HyperlinkColorRecord> records = Records();

  double ours = 1e9;
  RestoredLinks restored;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    restored = RestorePrintedLinks(pdf, records);
    ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const bench::Timing mutool = bench::Best(3, "mutool clean -s " + big.string() + " " + (work / "mutool.pdf").string(),
                                           (work / "mutool.pdf").string());
  const bench::Timing qpdf = bench::Best(3, "qpdf " + big.string() + " " + (work / "qpdf.pdf").string(), (work / "qpdf.pdf").string());
  std::printf("200 printed pages, %d links laid: ours %.3f s; mutool clean -s %.3f s (ratio %.2fx); qpdf %.3f s (ratio %.2fx)\n",
              restored.annotations, ours, mutool.wall, ours / mutool.wall, qpdf.wall, ours / qpdf.wall);
  fs::remove_all(work);
  return mutool.ok && qpdf.ok ? 0 : 1;
}
