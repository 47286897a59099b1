// Converting a 100-page text PDF (made by reportlab) to MOBI: our whole conversion beside calibre's
// ebook-convert making a MOBI book of the same PDF, each as a fresh process (wall clock and CPU
// time). Prints the times and the ratio. In the same run calibre checks our books: ebook-meta reads
// a book the writer made of its calls (title, author "A & B"), ebook-convert gives its words in
// order, and the test documents converted to MOBI and back to text through calibre keep their
// source text (character similarity).
//
// calibre is not among the project's packages (CI does not run this): install it to run the benchmark.
//
// MobiBench --convert in.pdf out.mobi: one conversion of ours in this process (the timed child).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MobiWriter.h"
#include "PDFDocument.h"
#include "ConversionTiming.h"
#include "TextEncoding.h"

namespace {

namespace fs = std::filesystem;
using bench::Best;
using bench::RunTimed;
using bench::Timing;

const std::string kCalibre = "QT_QPA_PLATFORM=offscreen ";

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A book of five pages written through the writer's calls: more than three text records, two
// pictures, links inside the book and to the web. True when calibre reads its metadata and words.
bool CheckWriterBook(const fs::path& dir) {
  const fs::path jpeg = dir / "picture.jpg";
  RunTimed("convert -size 16x8 xc:red " + jpeg.string());
  std::ifstream in(jpeg, std::ios::binary);
  const std::vector<uint8_t> picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MobiWriter w;
  const fs::path book = dir / "calls.mobi";
  if (!w.Open(win::Utf8ToUtf16(book.string()).c_str(), 0)) return false;
  w.SetTitle(u"Calls and Records");
  w.SetAuthor(u"A & B");
  w.SetApplicationName(u"Vozivo 1.0");
  std::vector<std::string> expected;
  for (int page = 0; page < 5; ++page) {
    w.BeginPage(12240, 15840, 1417, 1417, 720, 1417);
    for (int line = 0; line < 30; ++line) {
      MSWordCharFormat format;
      format.bold = line % 3 == 0;
      const std::string link = line % 7 == 0 ? "bkm://bkmpage" + std::to_string((page + 1) % 5) : "http://example.org/";
      format.link = line % 5 == 0 ? link.c_str() : nullptr;
      w.BeginParagraph(nullptr);
      w.SetCharFormat(&format);
      const std::string text = "Page " + std::to_string(page + 1) + " line " + std::to_string(line + 1) +
                               " caf\xC3\xA9 & more words to fill the records";
      w.WriteText(win::Utf8ToUtf16(text).c_str());
      for (const std::string& word : Words(text)) expected.push_back(word);
      w.EndParagraph(false);
    }
    if (page < 2) {
      MSWordImage image;
      image.left = 1000, image.top = 1000, image.right = 3400, image.bottom = 2200;
      image.format = kPictureJpeg;
      image.data = picture.data();
      image.dataSize = static_cast<int32_t>(picture.size());
      w.InsertImage(&image, nullptr);
    }
    w.EndPage(page == 4);
  }
  if (!w.Succeeded() || !w.Close()) return false;
  const std::string meta = Capture(kCalibre + "ebook-meta " + book.string());
  const bool metaOk = meta.find("Calls and Records") != std::string::npos && meta.find("A && B") != std::string::npos;
  RunTimed(kCalibre + "ebook-convert " + book.string() + " " + (dir / "calls.txt").string());
  std::ifstream text(dir / "calls.txt");
  std::stringstream s;
  s << text.rdbuf();
  const bool wordsOk = Words(s.str()) == expected;
  std::printf("calibre on a book of writer calls: metadata %s, words in order %s\n", metaOk ? "read" : "NOT READ",
              wordsOk ? "equal" : "DIFFERENT");
  if (!metaOk) std::printf("%s", meta.c_str());
  return metaOk && wordsOk;
}

// The test documents to MOBI and back to text through calibre; each must keep 99 % of its text.
bool CheckTestDocuments(const fs::path& dir) {
  const std::string data = VOZIVO_SOURCE_DIR "/tests/data/export";
  std::string names;
  for (const char* name : {"one_column", "columns2", "columns3", "table", "boxes"}) {
    bench::ConvertOnce("mobi", (data + "/" + name + ".pdf").c_str(), (dir / (std::string(name) + ".mobi")).c_str());
    names += std::string(" ") + name;
  }
  const std::string scores = Capture("/usr/bin/python3 " VOZIVO_SOURCE_DIR "/tests/writers/export/mobi_scores.py --calibre " +
                                     data + " " + dir.string() + names);
  std::istringstream in(scores);
  std::string name, kind;
  double score = 0;
  bool ok = true;
  int count = 0;
  while (in >> name >> kind >> score) {
    std::printf("PDF to MOBI to text through calibre: %s %.4f\n", name.c_str(), score);
    ok = ok && score >= 0.99;
    ++count;
  }
  return ok && count == 5;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--convert") == 0) return bench::ConvertOnce("mobi", argv[2], argv[3]);

  const fs::path dir = fs::temp_directory_path() / ("mobibench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string pdf = (dir / "book.pdf").string();
  if (!bench::MakePdf(pdf)) {
    std::fprintf(stderr, "reportlab made no PDF\n");
    return 1;
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  const std::string oursOut = (dir / "ours.mobi").string(), peerOut = (dir / "calibre.mobi").string();
  const Timing ours = Best(3, self + " --convert " + pdf + " " + oursOut, oursOut);
  const Timing peer = Best(2, kCalibre + "ebook-convert " + pdf + " " + peerOut, peerOut);
  std::printf("%d-page PDF to MOBI: ours %.3f s (CPU %.3f s), calibre %.3f s (CPU %.3f s), ratio %.1fx (CPU %.1fx)%s\n",
              bench::kPages, ours.wall, ours.cpu, peer.wall, peer.cpu, peer.wall / ours.wall, peer.cpu / ours.cpu,
              ours.ok && peer.ok ? "" : " (a conversion failed)");
  const bool writerOk = CheckWriterBook(dir);
  const bool documentsOk = CheckTestDocuments(dir);
  fs::remove_all(dir);
  return ours.ok && peer.ok && writerOk && documentsOk ? 0 : 1;
}
