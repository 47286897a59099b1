// Times the whole layout pipeline on pages of 100, 1,000 and 10,000 text runs (words set in two
// columns, smaller type on the fuller pages, a heading and an underlined word every hundred runs)
// and prints the CPU time per run at each size and the growth of that cost from the smallest page to
// the largest (near-linear means close to 1). Beside it, poppler's pdftotext lays out the same
// words drawn into a PDF by reportlab, in the same run, with the ratio.
//   LayoutBench [runs] [stages]     (stages: the time of each stage group on the largest pages)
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
#include "LayoutPipeline.h"
#include "PageMargins.h"
#include "PeerTiming.h"

namespace {

struct Word {
  std::u16string text;
  int x, baseline, size;
  bool underlined;
};

// Words of two to eight letters in two columns of a 12240 x 15840 page, type sized so that the
// words fill the columns. Tight columns stand 60 twips apart with the second column's baselines
// half a line lower, so that the page's regions are no single column and have to be split into
// their lines and merged again.
std::vector<Word> SetPage(int runs, bool tight) {
  std::vector<Word> words;
  const int columnWidth = tight ? 5010 : 4680, top = 1800, bottom = 15000;
  const int left[2] = {1080, 1080 + columnWidth + (tight ? 60 : 720)};
  // Words average 5.5 letters: a line of a column holds about columnWidth / (3 size) words.
  int size = 240;
  while (size > 40) {
    const double perLine = columnWidth / (3.0 * size);
    const double lines = 2.0 * (bottom - top) / (1.25 * size);
    if (perLine * lines >= runs * 1.15) break;
    size -= 10;
  }
  words.push_back({u"Heading", left[0], top - size * 2, size * 2, false});
  unsigned seed = 12345;
  int column = 0, x = left[0], baseline = top + size;
  for (int i = 1; i < runs; ++i) {
    seed = seed * 1103515245 + 12345;
    const int letters = 2 + static_cast<int>((seed >> 16) % 7);
    std::u16string text(static_cast<size_t>(letters), u'a');
    for (int k = 0; k < letters; ++k) text[static_cast<size_t>(k)] = static_cast<char16_t>(u'a' + (seed >> (k + 3)) % 26);
    const int width = RunWidth(text, RunOptions{.size = size});
    if (x + width > left[column] + columnWidth) {
      x = left[column];
      baseline += size * 5 / 4;
      if (baseline > bottom) {
        column = (column + 1) % 2;
        x = left[column];
        baseline = top + size + (tight && column == 1 ? size * 5 / 8 : 0);
      }
    }
    words.push_back({text, x, baseline, size, i % 100 == 50});
    x += width + RunWidth(u" ", RunOptions{.size = size});
  }
  return words;
}

void Build(TestPage& page, const std::vector<Word>& words) {
  for (const Word& w : words) {
    page.Add(MakeRun(w.text, w.x, w.baseline, RunOptions{.size = w.size}));
    if (w.underlined) page.Add(MakeRect(w.x, w.baseline + w.size / 20, RunWidth(w.text, RunOptions{.size = w.size}), 10, 0));
  }
}

// With stages set, the time each stage group took, printed.
class StageClock : public PageReaderHooks {
 public:
  explicit StageClock(bool print) : print_(print), last_(std::chrono::steady_clock::now()) {}
  void TraceStage(const char* label) override {
    const auto now = std::chrono::steady_clock::now();
    if (print_) std::printf("    %-26s %9.2f ms\n", label, std::chrono::duration<double>(now - last_).count() * 1e3);
    last_ = now;
  }

 private:
  bool print_;
  std::chrono::steady_clock::time_point last_;
};

double LayOut(const std::vector<Word>& words, bool stages = false) {
  TestPage page(PDFOUT_DOC);
  Build(page, words);
  StageClock reader(stages);
  PageMargins margins{1080, 1080, 1080, 1080};
  LayoutPage p;
  p.root = &page.Root();
  p.context = &page.Context();
  p.width = page.Width();
  p.height = page.Height();
  return Seconds([&] { RunLayoutPipeline(p, reader, &margins); });
}

// The words as a PDF made by reportlab, for pdftotext; empty when it cannot be made.
std::string MakePdf(const std::vector<Word>& words, const std::filesystem::path& folder, int runs) {
  const auto list = folder / ("words" + std::to_string(runs) + ".txt");
  const auto pdf = folder / ("page" + std::to_string(runs) + ".pdf");  // one at a time
  {
    std::ofstream out(list);
    for (const Word& w : words) {
      std::string text;
      for (char16_t c : w.text) text += static_cast<char>(c);
      out << w.x / 20.0 << ' ' << (15840 - w.baseline) / 20.0 << ' ' << w.size / 20.0 << ' ' << text << '\n';
    }
  }
  const std::string script =
      "import sys\nfrom reportlab.pdfgen import canvas\nc = canvas.Canvas(sys.argv[2], pagesize=(612, 792))\n"
      "for line in open(sys.argv[1]):\n  x, y, s, t = line.split()\n  c.setFont('Helvetica', float(s))\n"
      "  c.drawString(float(x), float(y), t)\nc.save()\n";
  return MakePdfWithScript(folder, script, list, pdf);
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  if (argc > 2 && std::string(argv[2]) == "stages") {
    for (bool tight : {false, true}) {
      std::printf("stages of the 10,000-run page, columns %s\n", tight ? "60 twips apart" : "720 twips apart");
      LayOut(SetPage(10000, tight), true);
    }
    return 0;
  }
  const auto folder = std::filesystem::temp_directory_path() / ("layout-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (bool tight : {false, true}) {
  std::printf("%s\n", tight ? "columns 60 twips apart, baselines staggered" : "columns 720 twips apart");
  std::printf("%8s %12s %14s %14s %10s\n", "runs", "ours ms", "ours us/run", "pdftotext ms", "ratio");
  double firstPerRun = 0, lastPerRun = 0;
  for (int runs : {100, 1000, 10000}) {
    const std::vector<Word> words = SetPage(runs, tight);
    double ours = 1e9, peer = 1e9;
    for (int i = 0; i < repeats; ++i) ours = std::min(ours, LayOut(words));
    const std::string pdf = MakePdf(words, folder, runs);
    for (int i = 0; i < repeats && !pdf.empty(); ++i) peer = std::min(peer, PdfToText(pdf));
    const double perRun = ours / static_cast<double>(words.size()) * 1e6;
    if (firstPerRun == 0) firstPerRun = perRun;
    lastPerRun = perRun;
    if (pdf.empty())
      std::printf("%8zu %12.2f %14.2f %14s %10s\n", words.size(), ours * 1e3, perRun, "-", "-");
    else
      std::printf("%8zu %12.2f %14.2f %14.2f %10.2f\n", words.size(), ours * 1e3, perRun, peer * 1e3, ours / peer);
  }
  std::printf("cost per run, 10,000-run page over 100-run page: %.2f\n", lastPerRun / firstPerRun);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
