// Times table detection on whole pages holding 10, 100 and 500 ruled tables between lines of text
// and prints the time per table and the growth of that cost from the smallest page to the largest
// (near-linear means close to 1). Two kinds of page: tables of three rows of three cells with one
// piece per rule, and tables of two rows of two cells drawn the way a word processor draws them
// (corner squares and bars, row by row); a word in each cell. No peer tool detects tables here; beside ours, poppler's pdftotext lays out
// the same page drawn into a PDF by reportlab, in the same run, with the ratio.
//   TableDetectionBench [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "LayoutKit.h"
#include "PDFTable.h"
#include "PeerTiming.h"

namespace {

constexpr int kRows = 3, kColumns = 3, kCellWidth = 1200, kCellHeight = 400, kRule = 15;
constexpr int kTableWidth = kColumns * kCellWidth, kTableHeight = kRows * kCellHeight;
constexpr int kTablesAcross = 3, kGap = 600, kTextBand = 600, kMargin = 1000;
constexpr int kPageWidth = 2 * kMargin + kTablesAcross * kTableWidth + (kTablesAcross - 1) * kGap;

struct Rule {
  int x, y, w, h;
};
struct Word {
  std::u16string text;
  int x, baseline;
};
struct Layout {
  std::vector<Rule> rules;
  std::vector<Word> words;
  int height = 0;
};

std::u16string Numbered(const char16_t* stem, int n) {
  std::u16string text = stem;
  for (char c : std::to_string(n)) text += static_cast<char16_t>(c);
  return text;
}

// A word processor's 2 x 2 table at (x, y): each row's top edge (corner squares, some drawn twice,
// and bars), its vertical bars, and the closing edge; columns 1200 wide, rows 400 tall.
void AddWordTable(Layout& page, int x, int y, int t) {
  constexpr int s = kRule, w = 1200, h = 400;
  auto corner = [&](int cx, int cy) { page.rules.push_back({cx, cy, s, s}); };
  auto bar = [&](int bx, int by) { page.rules.push_back({bx + s, by, w - s, s}); };
  auto vertical = [&](int vx, int vy) { page.rules.push_back({vx, vy + s, s, h - s}); };
  corner(x, y), corner(x, y), bar(x, y), corner(x + w, y), bar(x + w, y), corner(x + 2 * w, y), corner(x + 2 * w, y);
  vertical(x, y), vertical(x + w, y), vertical(x + 2 * w, y);
  corner(x, y + h), bar(x, y + h), corner(x + w, y + h), bar(x + w, y + h), corner(x + 2 * w, y + h);
  vertical(x, y + h), corner(x, y + 2 * h), corner(x, y + 2 * h), bar(x, y + 2 * h), vertical(x + w, y + h);
  corner(x + w, y + 2 * h), bar(x + w, y + 2 * h), vertical(x + 2 * w, y + h), corner(x + 2 * w, y + 2 * h);
  corner(x + 2 * w, y + 2 * h);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) page.words.push_back({Numbered(u"cell", t * 4 + r * 2 + c), x + c * w + 100, y + r * h + 280});
}

// Bands of three tables across the page, a line of text above each band.
Layout SetPage(int tables, bool wordProcessor) {
  Layout page;
  int y = kMargin;
  for (int t = 0; t < tables; ++t) {
    const int across = t % kTablesAcross;
    if (across == 0) {
      for (int x = kMargin, k = 0; x + 1000 < kPageWidth - kMargin; x += 1100, ++k)
        page.words.push_back({Numbered(u"text", t * 10 + k), x, y + 300});
      y += kTextBand;
    }
    const int x0 = kMargin + across * (kTableWidth + kGap);
    if (wordProcessor) {
      AddWordTable(page, x0, y, t);
      if (across == kTablesAcross - 1 || t == tables - 1) y += kTableHeight + kGap;
      continue;
    }
    for (int r = 0; r <= kRows; ++r) page.rules.push_back({x0, y + r * kCellHeight, kTableWidth + kRule, kRule});
    for (int c = 0; c <= kColumns; ++c) page.rules.push_back({x0 + c * kCellWidth, y, kRule, kTableHeight + kRule});
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        page.words.push_back({Numbered(u"cell", t * 9 + r * 3 + c), x0 + c * kCellWidth + 100, y + r * kCellHeight + 280});
    if (across == kTablesAcross - 1 || t == tables - 1) y += kTableHeight + kGap;
  }
  page.height = y + kMargin;
  return page;
}

// Detection on the page's root domain, as the pipeline calls it; the tables found are counted.
double Detect(const Layout& layout, int* found) {
  TestPage page(PDFOUT_DOC, kPageWidth, layout.height);
  for (const Rule& r : layout.rules) page.Add(MakeRect(r.x, r.y, r.w, r.h, 0));
  for (const Word& w : layout.words) page.Add(MakeRun(w.text, w.x, w.baseline));
  page.Prepare();
  page.Root().SetOptions(true, true);
  const double seconds = Seconds([&] { page.Root().DetectTablesAndTextBoxes(); });
  *found = 0;
  for (int i = 0; i < page.Root().GetChildCount(); ++i)
    if (PDFObject* o = page.Root().GetChild(i); o != nullptr && !o->IsDeleted() && o->GetType() == PDFOBJ_TABLE)
      ++*found;
  return seconds;
}

// The page as a PDF made by reportlab, for pdftotext; empty when it cannot be made.
std::string MakePdf(const Layout& layout, const std::filesystem::path& folder, int tables) {
  const auto list = folder / ("page" + std::to_string(tables) + ".txt");
  const auto pdf = folder / ("page" + std::to_string(tables) + ".pdf");  // one at a time
  {
    std::ofstream out(list);
    out << kPageWidth / 20.0 << ' ' << layout.height / 20.0 << '\n';
    for (const Rule& r : layout.rules)
      out << "r " << r.x / 20.0 << ' ' << (layout.height - r.y - r.h) / 20.0 << ' ' << r.w / 20.0 << ' ' << r.h / 20.0
          << '\n';
    for (const Word& w : layout.words) {
      std::string text;
      for (char16_t c : w.text) text += static_cast<char>(c);
      out << "t " << w.x / 20.0 << ' ' << (layout.height - w.baseline) / 20.0 << ' ' << text << '\n';
    }
  }
  const std::string script =
      "import sys\nfrom reportlab.pdfgen import canvas\nlines = open(sys.argv[1]).read().split('\\n')\n"
      "w, h = map(float, lines[0].split())\nc = canvas.Canvas(sys.argv[2], pagesize=(w, h))\n"
      "c.setFont('Helvetica', 12)\nfor line in lines[1:]:\n  f = line.split()\n  if not f: continue\n"
      "  if f[0] == 'r': c.rect(*map(float, f[1:5]), stroke=0, fill=1)\n"
      "  else: c.drawString(float(f[1]), float(f[2]), f[3])\nc.save()\n";
  return MakePdfWithScript(folder, script, list, pdf);
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const auto folder = std::filesystem::temp_directory_path() / ("table-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (bool wordProcessor : {false, true}) {
  std::printf("%s\n", wordProcessor ? "2 x 2 tables drawn as corner squares and bars" : "3 x 3 tables, one piece per rule");
  std::printf("%8s %8s %8s %12s %14s %14s %10s\n", "tables", "found", "pieces", "ours ms", "ours us/table",
              "pdftotext ms", "ratio");
  double firstPerTable = 0, lastPerTable = 0;
  for (int tables : {10, 100, 500}) {
    const Layout layout = SetPage(tables, wordProcessor);
    double ours = 1e9, peer = 1e9;
    int found = 0;
    // Small pages take well under a millisecond: more tries give them a steady best.
    for (int i = 0; i < std::max(repeats, 1000 / tables); ++i) ours = std::min(ours, Detect(layout, &found));
    const std::string pdf = MakePdf(layout, folder, tables);
    for (int i = 0; i < repeats && !pdf.empty(); ++i) peer = std::min(peer, PdfToText(pdf));
    const double perTable = ours / tables * 1e6;
    if (firstPerTable == 0) firstPerTable = perTable;
    lastPerTable = perTable;
    std::printf("%8d %8d %8zu %12.2f %14.1f", tables, found, layout.rules.size(), ours * 1e3, perTable);
    if (pdf.empty())
      std::printf(" %14s %10s\n", "-", "-");
    else
      std::printf(" %14.2f %10.2f\n", peer * 1e3, ours / peer);
  }
  std::printf("cost per table, 500-table page over 10-table page: %.2f\n", lastPerTable / firstPerTable);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
