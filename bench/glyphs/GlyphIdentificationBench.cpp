// Glyph identification timed per glyph, beside pdftotext reading the same documents:
//  - the embedded subset programs of a document whose glyph names say nothing (every glyph rendered
//    and matched against the glyph templates),
//  - one whole font program of a few thousand glyphs,
//  - a Type 3 font of glyph bitmaps (every picture set on the templates' grid and matched).
//   GlyphIdentificationBench [document.pdf] [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../tests/support/PageFonts.h"
#include "../image/ImageMagickTiming.h"
#include "CosObj.h"
#include "GlyphIdentification.h"
#include "GlyphTemplateBuild.h"
#include "PDDoc.h"
#include "PDFFontFile.h"

namespace {

const char* const kWholeProgram = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
const std::string kType3Document = VOZIVO_TEST_DATA "/glyphs/type3-bitmaps.pdf";

struct Program {
  std::vector<uint8_t> bytes;
  int32_t id;
};

std::vector<CosObj> FontsOfPage(PDPage page) {
  std::vector<CosObj> dicts;
  const CosObj fonts = CosDictGetKeyString(PDPageGetCosResources(page), "Font");
  if (CosObjGetType(fonts) == CosDict)
    CosObjEnum(
        fonts, [](CosObj, CosObj value, void* out) { return static_cast<std::vector<CosObj>*>(out)->push_back(value), true; },
        &dicts);
  return dicts;
}

std::vector<uint8_t> StreamBytes(CosObj stream) {
  std::vector<uint8_t> bytes;
  ASStm stm = CosStreamOpenStm(stream, cosOpenFiltered);
  uint8_t buffer[65536];
  for (size_t n; (n = ASStmRead(buffer, 1, sizeof buffer, stm)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  ASStmClose(stm);
  return bytes;
}

// The embedded programs of the fonts of every page.
std::vector<Program> EmbeddedPrograms(PDDoc doc) {
  std::vector<Program> programs;
  for (int32_t p = 0; p < PDDocGetNumPages(doc); ++p) {
    PDPage page = PDDocAcquirePage(doc, p);
    for (const CosObj& font : FontsOfPage(page)) {
      const CosObj descriptor = CosDictGetKeyString(font, "FontDescriptor");
      if (CosObjGetType(descriptor) != CosDict) continue;
      for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
        const CosObj stream = CosDictGetKeyString(descriptor, key);
        if (CosObjGetType(stream) == CosStream) programs.push_back({StreamBytes(stream), CosObjGetID(stream)});
      }
    }
    PDPageRelease(page);
  }
  return programs;
}

// Loads a program as an embedded one whose names the document does not vouch for; its glyph count.
int32_t Identify(const std::vector<uint8_t>& bytes, int32_t id) {
  PDFFontFile file;
  file.LoadEmbedded(bytes, static_cast<int32_t>(bytes.size()), id, -1, true, 7, "bench");
  return file.GetGlyphCount();
}

double PdftotextSeconds(const std::string& path, int runs) {
  return bench::Best(runs, [&] { bench::Run("pdftotext '" + path + "' /dev/null"); });
}

void BenchSubsetPrograms(const std::string& path, int runs) {
  std::vector<Program> programs;
  {
    testsupport::OpenDocument doc(path);
    if (doc.get() == nullptr) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      return;
    }
    programs = EmbeddedPrograms(doc.get());
  }
  int64_t glyphs = 0;
  for (const Program& program : programs) glyphs += Identify(program.bytes, program.id);
  const double ours = bench::Best(runs, [&] {
    for (const Program& program : programs) Identify(program.bytes, program.id);
  });
  const double peer = PdftotextSeconds(path, runs);
  std::printf("%s: %zu programs, %lld glyphs: %.1f us per glyph, %.2f ms in all; pdftotext %.2f ms; ratio %.2f\n",
              path.c_str(), programs.size(), static_cast<long long>(glyphs), ours * 1e6 / std::max<int64_t>(glyphs, 1),
              ours * 1e3, peer * 1e3, ours / peer);
}

void BenchWholeProgram(int runs) {
  std::ifstream in(kWholeProgram, std::ios::binary);
  const std::vector<uint8_t> whole{std::istreambuf_iterator<char>(in), {}};
  int32_t glyphs = 0;
  const double seconds = bench::Best(std::max(1, runs / 5), [&] { glyphs = Identify(whole, 1); });
  std::printf("%s: %d glyphs (at most %d identified): %.1f us per glyph, %.1f ms in all\n", kWholeProgram, glyphs,
              kMaxIdentifiedGlyphs, seconds * 1e6 / std::max(1, std::min(glyphs, kMaxIdentifiedGlyphs)), seconds * 1e3);
}

// Loads the Type 3 fonts of the first page as the page reader does; the number of glyphs with ink.
int32_t LoadType3Fonts(PDDoc doc) {
  testsupport::PageFonts fonts(doc, 0);
  int32_t named = 0;
  for (const auto& [name, font] : fonts.ByName()) {
    for (int32_t code = 0; code < 256; ++code) {
      const Type3GlyphRecord* glyph = font->GetType3Glyph(code);
      named += glyph != nullptr && !glyph->blank && glyph->right > glyph->left;
    }
  }
  return named;
}

void BenchType3Pictures(int runs) {
  testsupport::OpenDocument doc(kType3Document);
  if (doc.get() == nullptr) return;
  int32_t named = 0;
  const double ours = bench::Best(runs, [&] { named = LoadType3Fonts(doc.get()); });
  const double peer = PdftotextSeconds(kType3Document, runs);
  std::printf("%s: %d glyph pictures: %.1f us per glyph, %.2f ms in all; pdftotext %.2f ms; ratio %.2f\n",
              kType3Document.c_str(), named, ours * 1e6 / std::max(1, named), ours * 1e3, peer * 1e3, ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : VOZIVO_TEST_DATA "/glyphs/renamed-tt.pdf";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  // The database the program ships, from the executable's folder of the build.
  glyphdbuse(std::string(VOZIVO_BIN_DIR) + "/" + kGlyphTemplateFileName, &kGlyphTemplateBuild);
  if (!glyphdbload()) {
    std::fprintf(stderr, "no glyph template database in %s\n", VOZIVO_BIN_DIR);
    return 1;
  }
  BenchSubsetPrograms(path, runs);
  BenchWholeProgram(runs);
  BenchType3Pictures(runs);
  glyphdbfree();
  return 0;
}
