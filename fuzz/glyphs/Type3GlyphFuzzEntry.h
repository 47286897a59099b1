#pragma once
// What the Type 3 glyph fuzz target does with one input: a document whose Type 3 font draws its
// glyph "a" with the input as glyph procedure (and its glyph "b" with the input after a "d0"), loaded
// as the page reader loads fonts, so that the procedure is measured, classified, and named by the
// glyph templates when it draws a picture; then every glyph record and text is asked for.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../tests/support/PageFonts.h"
#include "GlyphTemplateBuild.h"

namespace type3_fuzz {

// A file the PDF layer repairs as it opens it (no cross-reference table is written).
inline std::string Document(const std::string& procedure) {
  const auto stream = [](const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  return "%PDF-1.4\n"
         "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
         "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
         "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font << /T3 5 0 R >>"
         " /XObject << /Im1 8 0 R >> >> >> endobj\n"
         "4 0 obj " + stream("BT /T3 12 Tf (ab) Tj ET") + " endobj\n"
         "5 0 obj << /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000]"
         " /FirstChar 97 /LastChar 98 /Widths [500 500] /Encoding << /Differences [97 /a /b] >>"
         " /CharProcs << /a 6 0 R /b 7 0 R >> >> endobj\n"
         "6 0 obj " + stream(procedure) + " endobj\n"
         "7 0 obj " + stream("500 0 d0 " + procedure) + " endobj\n"
         "8 0 obj << /Type /XObject /Subtype /Image /Width 8 /Height 2 /ImageMask true /Length 2 >>\nstream\n\x0F\xF0\nendstream endobj\n"
         "trailer << /Root 1 0 R >>\n%%EOF\n";
}

inline int FuzzType3Glyph(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static const bool database = [] {
    glyphdbuse(std::filesystem::path(VOZIVO_SOURCE_DIR) / "resources" / kGlyphTemplateFileName, &kGlyphTemplateBuild);
    return glyphdbload();
  }();
  (void)database;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("type3-fuzz-" + std::to_string(getpid()) + ".pdf");
  std::ofstream(path, std::ios::binary) << Document(std::string(reinterpret_cast<const char*>(data), size));
  {
    testsupport::OpenDocument doc(path.string());
    if (doc.get() != nullptr) {
      PDFLTry([&] {
        testsupport::PageFonts fonts(doc.get(), 0);
        for (const auto& [name, font] : fonts.ByName()) {
          int32_t box[4];
          font->GetType3Box(&box[0], &box[1], &box[2], &box[3]);
          for (int32_t code = 0; code < 256; ++code) {
            bool unreliable = false;
            font->GetType3Glyph(code);
            font->GetUnicode(code, &unreliable);
          }
        }
      });
    }
  }
  std::filesystem::remove(path);
  return 0;
}

}  // namespace type3_fuzz
