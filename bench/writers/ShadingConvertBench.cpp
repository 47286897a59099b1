// Converting one-page files whose page paints smooth shadings through functions (sampled, exponential,
// stitching, calculator; shadings of every type), made three ways by tests/support/make_shading_files.py
// in several sizes (few or many shadings, small or large sample tables), into every format beside
// poppler's pdftotext and MuPDF's text output of the same file, in one run; and a page that places
// one picture hundreds of times (reportlab), the other resource a page reuses at a cost. Each
// conversion must end within max(3 s, 20x pdftotext).
//
// Each side of each step runs as a fresh program under /usr/bin/time (TimedPrograms.h); the better of
// two runs of each.
//
//   build/bench/ShadingConvertBench
//   build/bench/ShadingConvertBench --step FORMAT in.pdf out   (one conversion of ours; for a profiler)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "ConversionTiming.h"
#include "TimedPrograms.h"

using namespace timed;

namespace {

const std::string kMaker = std::string(VOZIVO_SOURCE_DIR) + "/tests/support/make_shading_files.py";
const char* const kFormats[] = {"rtf", "doc", "xls", "epub", "mobi", "html", "txt"};

struct Fixture {
  const char* kind;
  int shadings;
  int samples;
};

// Few and many shadings, small and large tables; reportlab's gradients stop at 256 colours.
const Fixture kFixtures[] = {
    {"python", 10, 256},       {"python", 200, 4096},      {"python", 30, 1000000},
    {"ghostscript", 10, 256},  {"ghostscript", 200, 4096}, {"ghostscript", 60, 65536},
    {"reportlab", 10, 16},     {"reportlab", 200, 256},
};

// One 400 x 300 picture placed 500 times on a page, by reportlab (which stores it once).
bool MakeReusedPicture(const std::string& out) {
  const std::string script = out + ".py";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs("import io, sys, zlib, struct\n"
               "from reportlab.pdfgen import canvas\n"
               "from reportlab.lib.utils import ImageReader\n"
               "w, h = 400, 300\n"
               "raw = b''.join(b'\\0' + bytes((x * 7 + y * 3 + c * 50) % 256 for x in range(w) for c in range(3))"
               " for y in range(h))\n"
               "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
               "png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))"
               " + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')\n"
               "picture = ImageReader(io.BytesIO(png))\n"
               "c = canvas.Canvas(sys.argv[1], pagesize=(612, 792))\n"
               "for i in range(500):\n"
               "    c.drawImage(picture, 20 + (i % 20) * 29, 40 + (i // 20) * 28, 26, 20)\n"
               "c.save()\n",
               f);
    std::fclose(f);
  }
  return std::system(("/usr/bin/python3 '" + script + "' '" + out + "'").c_str()) == 0;
}

bool Make(const Fixture& f, const std::string& out) {
  const std::string command = "/usr/bin/python3 '" + kMaker + "' " + f.kind + " '" + out + "' --shadings " +
                              std::to_string(f.shadings) + " --samples " + std::to_string(f.samples);
  if (std::system(command.c_str()) == 0) return true;
  std::fprintf(stderr, "could not make %s\n", out.c_str());
  ++g_failures;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--step") == 0) return bench::ConvertOnce(argv[2], argv[3], argv[4]);
  const std::string dir = bench::WorkFolder("shadingbench");
  g_timeReport = dir + "/time.txt";
  PrintLoad();
  auto nothing = [] {};
  const std::string pdf = dir + "/page.pdf";
  const std::string text = dir + "/peer.txt";
  for (size_t i = 0; i <= std::size(kFixtures); ++i) {
    if (i == std::size(kFixtures)) {
      if (!MakeReusedPicture(pdf)) {
        std::fprintf(stderr, "reportlab made no PDF\n");
        ++g_failures;
        break;
      }
      std::printf("\n-- reportlab: one picture placed 500 times\n");
    } else {
      const Fixture& f = kFixtures[i];
      if (!Make(f, pdf)) continue;
      std::printf("\n-- %s: %d shadings, %d samples (%.1f MB)\n", f.kind, f.shadings, f.samples,
                  std::filesystem::file_size(pdf) / 1048576.0);
    }
    const Measure poppler = Best([&] { return Run({"pdftotext", pdf, text}); }, nothing);
    const Measure mupdf = Best([&] { return Run({"mutool", "draw", "-F", "txt", "-o", text, pdf}); }, nothing);
    Report("mutool draw -F txt (peer: pdftotext)", mupdf, poppler);
    for (const char* format : kFormats) {
      const std::string out = dir + "/out." + format;
      const Measure ours = Best([&] { return Ours({format, pdf, out}); }, [&] { std::filesystem::remove(out); });
      Report((std::string("ours to ") + format + " (peer: pdftotext)").c_str(), ours, poppler);
      if (!ours.ok || !poppler.ok) continue;
      const double bound = std::max(3.0, 20 * poppler.wallSeconds);
      if (ours.wallSeconds > bound) {
        std::printf("%-34s NOT within max(3 s, 20x pdftotext) = %.2f s\n", "", bound);
        ++g_failures;
      }
    }
  }
  std::filesystem::remove_all(dir);
  std::printf("\n%s\n", g_failures == 0 ? "every conversion within its bound" : "some conversions failed or were slow");
  return g_failures == 0 ? 0 : 1;
}
