// Glyph identification of a document's embedded font programs (rendering every glyph and matching
// it against the glyph templates), timed per glyph, beside pdftotext reading the same document; and
// of one whole font program of a few thousand glyphs.
//   GlyphIdentificationBench [document.pdf] [runs]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../image/ImageMagickTiming.h"
#include "CosObj.h"
#include "GlyphIdentification.h"
#include "GlyphTemplateBuild.h"
#include "PDDoc.h"
#include "PDFFontFile.h"

namespace {

const char* const kWholeProgram = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

struct Program {
  std::vector<uint8_t> bytes;
  int32_t id;
};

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
    const CosObj fonts = CosDictGetKeyString(PDPageGetCosResources(page), "Font");
    std::vector<CosObj> dicts;
    if (CosObjGetType(fonts) == CosDict)
      CosObjEnum(
          fonts, [](CosObj, CosObj value, void* out) { return static_cast<std::vector<CosObj>*>(out)->push_back(value), true; },
          &dicts);
    for (const CosObj& font : dicts) {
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

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : VOZIVO_TEST_DATA "/glyphs/renamed-tt.pdf";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
  PDDoc doc = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
  if (doc == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return 1;
  }
  const std::vector<Program> programs = EmbeddedPrograms(doc);
  PDDocClose(doc);
  // The database the program ships, from the executable's folder of the build.
  glyphdbuse(std::string(VOZIVO_BIN_DIR) + "/" + kGlyphTemplateFileName, &kGlyphTemplateBuild);
  if (!glyphdbload()) {
    std::fprintf(stderr, "no glyph template database in %s\n", VOZIVO_BIN_DIR);
    return 1;
  }

  int64_t glyphs = 0;
  for (const Program& program : programs) {
    PDFFontFile file;
    file.LoadEmbedded(program.bytes, static_cast<int32_t>(program.bytes.size()), program.id, -1, true, 7, "bench");
    glyphs += file.GetGlyphCount();
  }
  const double ours = bench::Best(runs, [&] {
    for (const Program& program : programs) {
      PDFFontFile file;
      file.LoadEmbedded(program.bytes, static_cast<int32_t>(program.bytes.size()), program.id, -1, true, 7, "bench");
    }
  });
  const double peer = bench::Best(runs, [&] { bench::Run("pdftotext '" + path + "' /dev/null"); });
  std::printf("%zu programs, %lld glyphs: identification %.1f us per glyph (%.2f ms per document)\n", programs.size(),
              static_cast<long long>(glyphs), ours * 1e6 / std::max<int64_t>(glyphs, 1), ours * 1e3);
  std::printf("pdftotext reads the whole document in %.2f ms: ratio ours / pdftotext = %.2f\n", peer * 1e3, ours / peer);

  std::ifstream in(kWholeProgram, std::ios::binary);
  const std::vector<uint8_t> whole{std::istreambuf_iterator<char>(in), {}};
  int32_t wholeGlyphs = 0;
  const double wholeTime = bench::Best(std::max(1, runs / 5), [&] {
    PDFFontFile file;
    file.LoadEmbedded(whole, static_cast<int32_t>(whole.size()), 1, -1, true, 7, "bench");
    wholeGlyphs = file.GetGlyphCount();
  });
  std::printf("%s, %d glyphs (at most %d identified): %.1f us per glyph (%.1f ms)\n", kWholeProgram, wholeGlyphs,
              kMaxIdentifiedGlyphs, wholeTime * 1e6 / std::max(1, std::min(wholeGlyphs, kMaxIdentifiedGlyphs)),
              wholeTime * 1e3);
  glyphdbfree();
  return 0;
}
