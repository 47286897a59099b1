// Converting a 100-page text PDF (made by reportlab) to EPUB: our whole conversion beside calibre's
// ebook-convert on the same PDF, each as a fresh process, timed the same way (wall clock and CPU time
// of the process and its children). Then calibre reads our books back as text: the 100-page book and
// the test documents of known text, each scored by character similarity with its source.
//
// EpubBench --convert in.pdf out.epub: one conversion of ours in this process (the timed child).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "ConversionTiming.h"

namespace {

using bench::Best;
using bench::kPages;
using bench::RunTimed;
using bench::Timing;

bool WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  std::fputs(text.c_str(), f);
  return std::fclose(f) == 0;
}

bool MakePdf(const std::string& dir) {
  const std::string script =
      "from reportlab.lib.pagesizes import A4\n"
      "from reportlab.pdfgen import canvas\n"
      "import sys\n"
      "c = canvas.Canvas(sys.argv[1] + '/book.pdf', pagesize=A4)\n"
      "words = []\n"
      "for page in range(" + std::to_string(kPages) + "):\n"
      "    c.setFont('Helvetica-Bold', 16)\n"
      "    c.drawString(72, 780, 'Chapter %d' % (page + 1))\n"
      "    words += ['Chapter', str(page + 1)]\n"
      "    c.setFont('Times-Roman', 11)\n"
      "    for line in range(48):\n"
      "        text = 'Line %d of page %d: the quick brown fox jumps over the lazy dog and the writer keeps count.' "
      "% (line + 1, page + 1)\n"
      "        c.drawString(72, 750 - 14 * line, text)\n"
      "        words += text.split()\n"
      "    c.showPage()\n"
      "c.save()\n"
      "open(sys.argv[1] + '/book.words', 'w').write(' '.join(words))\n";
  return WriteText(dir + "/make.py", script) && RunTimed("/usr/bin/python3 " + dir + "/make.py " + dir).ok;
}

// calibre's text of the book scored against the words of its source: the character similarity of
// the two word sequences (difflib), printed.
void ScoreThroughCalibre(const std::string& dir, const std::string& self, const std::string& pdf,
                         const std::string& words, const std::string& name) {
  const std::string epub = dir + "/" + name + ".epub";
  const std::string txt = dir + "/" + name + ".txt";
  if (!RunTimed(self + " --convert " + pdf + " " + epub).ok ||
      !RunTimed("QT_QPA_PLATFORM=offscreen ebook-convert " + epub + " " + txt).ok) {
    std::printf("%s: no book or no text from calibre\n", name.c_str());
    return;
  }
  // Character similarity 2M / (|a| + |b|) with M the longest common subsequence, from GNU diff's
  // edit script over one character a line (difflib is quadratic on books of this size).
  const std::string score =
      "import subprocess, sys\n"
      "a = ' '.join(open(sys.argv[1], encoding='utf-8', errors='replace').read().split())\n"
      "b = ' '.join(open(sys.argv[2], encoding='utf-8').read().split())\n"
      "open(sys.argv[1] + '.chars', 'w').write('\\n'.join(a) + '\\n')\n"
      "open(sys.argv[1] + '.source.chars', 'w').write('\\n'.join(b) + '\\n')\n"
      "out = subprocess.run(['diff', sys.argv[1] + '.chars', sys.argv[1] + '.source.chars'], capture_output=True, "
      "text=True).stdout\n"
      "edits = sum(1 for l in out.splitlines() if l[:1] in '<>' and l[:1] != '')\n"
      "r = 1 - edits / max(1, len(a) + len(b))\n"
      "print('%s: calibre reads our book back as text, character similarity with the source %.4f' % "
      "(sys.argv[3], r))\n";
  WriteText(dir + "/score.py", score);
  std::fflush(stdout);
  std::system(("/usr/bin/python3 " + dir + "/score.py " + txt + " " + words + " " + name).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--convert") == 0) return bench::ConvertOnce("epub", argv[2], argv[3]);

  const std::string dir = bench::WorkFolder("epubbench");
  if (!MakePdf(dir)) {
    std::fprintf(stderr, "reportlab made no PDF\n");
    return 1;
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const Timing ours = Best(3, self + " --convert " + dir + "/book.pdf " + dir + "/ours.epub", dir + "/ours.epub");
  const Timing calibre = Best(2, "cd " + dir + " && HOME=" + dir + " QT_QPA_PLATFORM=offscreen ebook-convert book.pdf calibre.epub",
                              dir + "/calibre.epub");
  std::printf("%d-page PDF to EPUB: ours %.3f s (CPU %.3f s), calibre %.3f s (CPU %.3f s), ratio %.1fx (CPU %.1fx)%s\n",
              kPages, ours.wall, ours.cpu, calibre.wall, calibre.cpu, calibre.wall / ours.wall, calibre.cpu / ours.cpu,
              ours.ok && calibre.ok ? "" : " (a conversion failed)");
  ScoreThroughCalibre(dir, self, dir + "/book.pdf", dir + "/book.words", "book");
  const std::string data = std::string(VOZIVO_SOURCE_DIR) + "/tests/data/export/";
  for (const char* name : {"one_column", "columns2", "columns3", "table", "boxes"})
    ScoreThroughCalibre(dir, self, data + name + ".pdf", data + name + ".words", name);
  std::filesystem::remove_all(dir);
  return ours.ok && calibre.ok ? 0 : 1;
}
