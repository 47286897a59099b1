// Reads every page of two documents made here (500 pages of running text; 100 pages of pictures and
// drawings) with the page reader, the layout included, and, in the same run, extracts the same files
// with pdftotext -bbox and pdfimages -list; prints the times, the ratios (ours / poppler's) and the
// reader's memory after a tenth, half and all of the pages (flat when it does not grow with them).
// Times are CPU seconds (user and system; for poppler's tools those of the child process), which a
// shared, loaded machine disturbs far less than the time on the clock.
// Usage: ReaderBench [text.pdf drawing.pdf]; ReaderBench --objects file.pdf reads the file's pages
// without layout and nothing else (for a profiler).
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DocumentContext.h"
#include "PDDoc.h"
#include "PageReader.h"

namespace {

const char* const kLexicon[] = {"river", "meadow", "lantern", "harbour", "copper", "orchard", "signal", "winter",
                                "ladder", "garden", "voyage", "quarry", "thistle", "marble", "beacon", "willow"};

// Resident memory now, in kilobytes.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Running text: a heading and two columns of fifty lines, each line one show of eight words.
std::string TextContent(int page) {
  std::ostringstream c;
  c << "BT /H 18 Tf 72 760 Td (Chapter " << page + 1 << ") Tj ET\n";
  for (int column = 0; column < 2; ++column) {
    for (int line = 0; line < 50; ++line) {
      c << "BT /T 9 Tf " << 72 + column * 240 << " " << 730 - line * 13 << " Td (";
      for (int w = 0; w < 8; ++w) c << kLexicon[(page * 5 + line * 7 + column * 3 + w) % 16] << (w < 7 ? " " : "");
      c << ") Tj ET\n";
    }
  }
  return c.str();
}

// Pictures and drawings: a grid of photographs, rules, filled boxes, curves and a caption each.
std::string DrawingContent(int page) {
  std::ostringstream c;
  for (int cell = 0; cell < 12; ++cell) {
    const int x = 50 + (cell % 3) * 175, y = 60 + (cell / 3) * 180;
    c << "q 150 0 0 110 " << x << " " << y + 50 << " cm /P" << (cell + page) % 3 << " Do Q\n";
    c << (cell % 4) * 0.25 << " 0.3 0.6 rg " << x << " " << y << " 150 40 re f\n";
    c << "0 0 0 RG 0.7 w " << x << " " << y + 45 << " m " << x + 150 << " " << y + 45 << " l S\n";
    for (int s = 0; s < 15; ++s)
      c << x + s * 10 << " " << y + 5 << " m " << x + s * 10 + 4 << " " << y + 30 << " " << x + s * 10 + 8 << " "
        << y + 10 << " " << x + s * 10 + 9 << " " << y + 35 << " c S\n";
    c << "BT /T 8 Tf " << x << " " << y + 165 << " Td (Plate " << page * 12 + cell + 1 << ") Tj ET\n";
  }
  return c.str();
}

void MakeDocument(const std::string& path, int pages, const std::function<std::string(int)>& content) {
  QPDF q;
  q.emptyPDF();
  QPDFObjectHandle resources = QPDFObjectHandle::parse(
      "<< /Font << /T << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>"
      " /H << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >> >> >>");
  QPDFObjectHandle pictures = QPDFObjectHandle::newDictionary();
  for (int p = 0; p < 3; ++p) {
    std::string pixels;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x)
        pixels += {char(x * 3 + p * 40), char(y * 2 + x), char((x ^ y) + p * 80)};
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&q, pixels);
    image.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width 160 /Height 120"
                                              " /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
    pictures.replaceKey("/P" + std::to_string(p), q.makeIndirectObject(image));
  }
  resources.replaceKey("/XObject", pictures);
  resources = q.makeIndirectObject(resources);
  for (int i = 0; i < pages; ++i) {
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content(i)));
    QPDFPageDocumentHelper(q).addPage(q.makeIndirectObject(page), false);
  }
  QPDFWriter w(q, path.c_str());
  w.setCompressStreams(true);
  w.write();
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double TimeCommand(const std::string& command) {
  const double start = CpuSeconds(RUSAGE_CHILDREN);
  if (std::system((command + " > /dev/null 2>&1").c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return CpuSeconds(RUSAGE_CHILDREN) - start;
}

struct Reading {
  double seconds = 0;
  long memory[3] = {};  // after a tenth, half, all of the pages
  int failed = 0;
};

Reading ReadAllPages(const std::string& path, bool layout) {
  Reading r;
  PDDoc doc = nullptr;
  const double start = CpuSeconds(RUSAGE_SELF);
  PDFLTry([&] {
    ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
    doc = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
  });
  if (doc == nullptr) return r;
  {
    DocumentContext context;
    context.Options().outputType = PDFOUT_DOC;
    PageReader reader(&context);
    reader.SetDocument(doc);
    const int pages = PDDocGetNumPages(doc);
    const PageMargins given{1440, 1440, 1440, 1440};
    for (int p = 0; p < pages; ++p) {
      PageMargins found;
      const bool read = layout ? reader.ReadPage(p, nullptr, nullptr, &given, &found)
                               : reader.ReadPageObjects(p, nullptr, nullptr);
      if (!read) ++r.failed;
      if (p + 1 == pages / 10) r.memory[0] = ResidentKilobytes();
      if (p + 1 == pages / 2) r.memory[1] = ResidentKilobytes();
    }
    r.memory[2] = ResidentKilobytes();
    reader.SetDocument(nullptr);
  }
  PDDocClose(doc);
  r.seconds = CpuSeconds(RUSAGE_SELF) - start;
  return r;
}

void Compare(const char* label, const std::string& path) {
  const double text = TimeCommand("pdftotext -bbox '" + path + "' /dev/null");
  const double images = TimeCommand("pdfimages -list '" + path + "'");
  const Reading objects = ReadAllPages(path, false);
  const Reading laidOut = ReadAllPages(path, true);
  std::printf("%s (%s), CPU seconds\n", label, path.c_str());
  std::printf("  pdftotext -bbox %.3f s, pdfimages -list %.3f s, together %.3f s\n", text, images, text + images);
  std::printf("  reader, objects only: %.3f s  ratio to pdftotext %.2f, to both %.2f  (%d pages failed)\n",
              objects.seconds, objects.seconds / text, objects.seconds / (text + images), objects.failed);
  std::printf("  reader with layout:   %.3f s  ratio to pdftotext %.2f, to both %.2f  (%d pages failed)\n",
              laidOut.seconds, laidOut.seconds / text, laidOut.seconds / (text + images), laidOut.failed);
  std::printf("  resident memory after 1/10, 1/2, all pages: %ld, %ld, %ld kB\n", laidOut.memory[0], laidOut.memory[1],
              laidOut.memory[2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--objects") {
    const Reading r = ReadAllPages(argv[2], false);
    std::printf("objects only: %.3f s (%d pages failed)\n", r.seconds, r.failed);
    return 0;
  }
  std::string text = argc > 2 ? argv[1] : "";
  std::string drawing = argc > 2 ? argv[2] : "";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "reader-bench";
  if (text.empty()) {
    std::filesystem::create_directories(dir);
    text = (dir / "text500.pdf").string();
    drawing = (dir / "drawing100.pdf").string();
    MakeDocument(text, 500, TextContent);
    MakeDocument(drawing, 100, DrawingContent);
  }
  Compare("500 pages of text", text);
  Compare("100 pages of pictures and drawings", drawing);
  return 0;
}
