#pragma once
// Glyph template databases written by the tests themselves, template by template, so that a test
// can place an exact bitmap, advance, font and name; and a capture of the engine's log lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineLogCapture.h"
#include "GlyphTemplateBuild.h"
#include "GlyphTemplateRender.h"

namespace tiny {
// The build of the tiny database the tests' build makes from the fixture fonts.
extern const GlyphTemplateBuild kGlyphTemplateBuild;
}

namespace glyphtest {

// The tiny database (Liberation Sans, Sans Bold and Serif, a few glyphs each) serves the look-ups
// while this lives.
struct UseTinyDatabase {
  UseTinyDatabase() { glyphdbuse(TINY_GLYPH_DATABASE, &tiny::kGlyphTemplateBuild); }
  ~UseTinyDatabase() { glyphdbuse({}, nullptr); }
  UseTinyDatabase(const UseTinyDatabase&) = delete;
  UseTinyDatabase& operator=(const UseTinyDatabase&) = delete;
};

class TinyDatabaseTest : public testing::Test {
 private:
  UseTinyDatabase database_;
};

// A bitmap drawn as text rows: '#' ink, anything else blank.
inline std::vector<uint8_t> Bits(const std::vector<std::string>& rows) {
  const size_t width = rows.empty() ? 0 : rows[0].size();
  const size_t rowBytes = static_cast<size_t>(GlyphBitmapRowBytes(static_cast<int32_t>(width)));
  std::vector<uint8_t> bits(rowBytes * rows.size(), 0);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == '#') bits[r * rowBytes + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
  return bits;
}

struct CraftedTemplate {
  int left = 0, top = 0;
  std::vector<std::string> rows;  // the bitmap; its width is the length of the first row
  int advance = 0;
  int code = 0;
  int fontKey = 0;
  std::string name;
  int bitmapOffset = -1;  // -1: where the writer puts the bitmap
};

inline const std::vector<GLYPH_FONT_DESC>& CraftedFonts() {
  static const std::vector<GLYPH_FONT_DESC> fonts = [] {
    std::vector<GLYPH_FONT_DESC> list;
    list.push_back({400, 0, "Crafted Sans", "Crafted Sans", "CraftedSans", "Regular", {2, 11, 6, 4, 2, 2, 2, 2, 2, 4}});
    list.push_back({700, 0, "", "Crafted Bold Family", "CraftedSans-Bold", "Bold", {}});
    list.push_back({400, -12, "", "Crafted Italic Family", "", "Italic", {}});
    for (int i = 3; i < 8; ++i) list.push_back({400, 0, "", "", "", "", {}});
    return list;
  }();
  return fonts;
}

// Writes the templates in the order given (the caller sorts them by advance) into a file and keeps
// the build that describes it. The glyph-name table holds the templates' names, then `moreNames`.
class CraftedDatabase {
 public:
  explicit CraftedDatabase(const std::vector<CraftedTemplate>& templates, const std::vector<std::string>& moreNames = {}) {
    for (const CraftedTemplate& t : templates) {
      if (std::find(names_.begin(), names_.end(), t.name) == names_.end()) names_.push_back(t.name);
    }
    names_.insert(names_.end(), moreNames.begin(), moreNames.end());
    for (const std::string& name : names_) namePointers_.push_back(name.c_str());
    std::vector<uint8_t> records;
    for (const CraftedTemplate& t : templates) {
      const std::vector<uint8_t> bits = Bits(t.rows);
      const int32_t offset = t.bitmapOffset >= 0 ? t.bitmapOffset : static_cast<int32_t>(bitmaps_.size());
      bitmaps_.insert(bitmaps_.end(), bits.begin(), bits.end());
      const auto nameIndex = std::find(names_.begin(), names_.end(), t.name) - names_.begin();
      const GLYPH_TEMPLATE record{static_cast<int8_t>(t.left),
                                  static_cast<int8_t>(t.top),
                                  static_cast<uint8_t>(t.rows.empty() ? 0 : t.rows[0].size()),
                                  static_cast<uint8_t>(t.rows.size()),
                                  static_cast<int16_t>(t.advance),
                                  static_cast<int16_t>(t.code),
                                  static_cast<int16_t>(t.fontKey),
                                  static_cast<int16_t>(nameIndex),
                                  offset};
      const auto* raw = reinterpret_cast<const uint8_t*>(&record);
      records.insert(records.end(), raw, raw + sizeof record);
    }
    const std::vector<GLYPH_FONT_DESC>& fonts = CraftedFonts();
    build_ = GlyphTemplateBuild{static_cast<uint32_t>(templates.size()),
                                static_cast<uint32_t>(bitmaps_.size()),
                                crc32raw(records.data(), records.size()),
                                crc32raw(bitmaps_.data(), bitmaps_.size()),
                                GlyphTemplateTablesCrc(namePointers_.data(), static_cast<uint32_t>(namePointers_.size()),
                                                       fonts.data(), static_cast<uint32_t>(fonts.size())),
                                namePointers_.data(),
                                static_cast<uint32_t>(namePointers_.size()),
                                fonts.data(),
                                static_cast<uint32_t>(fonts.size())};
    const GlyphTemplateTrailer trailer{kGlyphTemplateVersion, build_.templateCount, static_cast<uint32_t>(records.size()),
                                       build_.bitmapAreaSize, build_.recordAreaCrc, build_.bitmapAreaCrc,
                                       build_.glyphNameCount, build_.fontCount, build_.tablesCrc};
    uint8_t trailerBytes[kGlyphTemplateTrailerSize];
    EncodeGlyphTemplateTrailer(trailer, trailerBytes);
    bytes_ = records;
    bytes_.insert(bytes_.end(), bitmaps_.begin(), bitmaps_.end());
    bytes_.insert(bytes_.end(), trailerBytes, trailerBytes + sizeof trailerBytes);
    path_ = std::filesystem::temp_directory_path() /
            ("crafted-glyphs-" + std::to_string(getpid()) + "-" + std::to_string(Serial()) + ".bin");
    Write(bytes_);
  }
  ~CraftedDatabase() {
    glyphdbuse({}, nullptr);
    std::filesystem::remove(path_);
  }
  CraftedDatabase(const CraftedDatabase&) = delete;
  CraftedDatabase& operator=(const CraftedDatabase&) = delete;

  const GlyphTemplateBuild& Build() const { return build_; }
  const std::filesystem::path& Path() const { return path_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  // Makes the database the one the look-ups use.
  void Use() const { glyphdbuse(path_, &build_); }
  void Write(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  static int Serial() {
    static int serial = 0;
    return ++serial;
  }
  std::vector<std::string> names_;
  std::vector<const char*> namePointers_;
  std::vector<uint8_t> bitmaps_;
  std::vector<uint8_t> bytes_;
  GlyphTemplateBuild build_{};
  std::filesystem::path path_;
};

// A font file open in FreeType at a size (the templates' 48 pixels per em unless told).
class Face {
 public:
  explicit Face(const std::string& path, FT_F26Dot6 size = kTemplateCharSize) {
    EXPECT_EQ(FT_Init_FreeType(&library_), 0);
    EXPECT_EQ(FT_New_Face(library_, path.c_str(), 0, &face_), 0) << path;
    if (face_ != nullptr) {
      EXPECT_EQ(FT_Set_Char_Size(face_, 0, size, 0, 0), 0);
    }
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  ~Face() {
    if (face_ != nullptr) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  FT_Face get() const { return face_; }
  RenderedGlyph Render(FT_ULong character) const {
    RenderedGlyph glyph;
    EXPECT_TRUE(RenderTemplateGlyph(face_, FT_Get_Char_Index(face_, character), &glyph));
    return glyph;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

using LogCapture = EngineLogCapture;

}  // namespace glyphtest
