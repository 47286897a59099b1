// Font files read through the block cache: every read gives the file's own bytes, and FreeType
// makes the same faces from the stream as from the path.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FontFileStream.h"
#include "FontTestSupport.h"

namespace {

class TempFile {
 public:
  explicit TempFile(const std::vector<unsigned char>& bytes)
      : path_((std::filesystem::temp_directory_path() / ("fontstream-" + std::to_string(::getpid()))).string()) {
    FILE* f = std::fopen(path_.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const char* Path() const { return path_.c_str(); }

 private:
  std::string path_;
};

std::vector<unsigned char> Expected(const std::vector<unsigned char>& file, unsigned long offset, unsigned long count) {
  if (offset >= file.size()) return {};
  const unsigned long end = std::min<unsigned long>(file.size(), offset + count);
  return std::vector<unsigned char>(file.begin() + offset, file.begin() + end);
}

std::vector<unsigned char> ReadThrough(FontFileStream& stream, unsigned long offset, unsigned long count) {
  std::vector<unsigned char> out(count + 1, 0xEE);
  const unsigned long got = stream.Read(offset, out.data(), count);
  EXPECT_EQ(out[count], 0xEE) << "wrote past the count at " << offset;
  out.resize(std::min<unsigned long>(got, count));
  return out;
}

TEST(FontFileStream, EveryReadGivesTheFilesBytes) {
  // Bigger than the cache (8 blocks of 16 KiB), so blocks are evicted and read again.
  std::vector<unsigned char> bytes(200003);
  std::mt19937 random(7);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
  const TempFile file(bytes);
  FontFileStream stream(file.Path());
  ASSERT_TRUE(stream.IsOpen());
  EXPECT_EQ(stream.Size(), bytes.size());

  struct Case {
    unsigned long offset, count;
  };
  const Case cases[] = {
      {0, 1},           {0, 12},         {16383, 2},       // across a block end
      {16380, 40000},   {0, 200003},     {131072, 16},     // long reads; the block of slot 0 again
      {199990, 100},    {200002, 1},     {200003, 4},      // the end of the file, and past it
      {900000, 4},      {12, 0},         {147450, 16390},  // nothing asked; just over a block
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadThrough(stream, c.offset, c.count), Expected(bytes, c.offset, c.count))
        << c.offset << " " << c.count;
  for (int i = 0; i < 3000; ++i) {
    const unsigned long offset = random() % 210000;
    const unsigned long count = i % 50 == 0 ? random() % 40000 : random() % 64;
    ASSERT_EQ(ReadThrough(stream, offset, count), Expected(bytes, offset, count)) << offset << " " << count;
  }
}

TEST(FontFileStream, NoFileNoEmptyFileNoFolder) {
  const TempFile empty({});
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const char* path : {"/nonexistent/font.ttf", empty.Path(), "/tmp", static_cast<const char*>(nullptr)}) {
    FontFileStream stream(path);
    EXPECT_FALSE(stream.IsOpen()) << (path ? path : "null");
    unsigned char b = 0;
    EXPECT_EQ(stream.Read(0, &b, 1), 0u);
    EXPECT_EQ(stream.OpenFace(library, 0), nullptr);
  }
  FT_Done_FreeType(library);
}

// What the catalogue reads of a face.
std::string Describe(FT_Face face) {
  std::string d = std::to_string(face->num_faces) + " " + std::to_string(face->num_glyphs) + " " +
                  (face->family_name ? face->family_name : "") + "/" + (face->style_name ? face->style_name : "") +
                  " " + (FT_Get_Postscript_Name(face) ? FT_Get_Postscript_Name(face) : "") + " " +
                  std::to_string(face->units_per_EM) + " " + std::to_string(face->ascender) + " " +
                  std::to_string(face->descender) + " " + std::to_string(face->height) + " " +
                  std::to_string(FT_IS_SCALABLE(face));
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    d += " os2 " + std::to_string(os2->usWeightClass) + " " + std::to_string(os2->usWinAscent) + " " +
         std::to_string(os2->ulCodePageRange1) + " " + std::to_string(os2->ulUnicodeRange1);
    for (unsigned char p : os2->panose) d += " " + std::to_string(p);
  }
  FT_UInt gid = 0;
  const FT_ULong first = FT_Get_First_Char(face, &gid);
  d += " cmap " + std::to_string(first) + ":" + std::to_string(gid) + " A:" + std::to_string(FT_Get_Char_Index(face, 'A'));
  return d;
}

TEST(FontFileStream, FacesEqualThoseOpenedByPath) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  int faces = 0;
  for (const char* name : {"installed/pair.ttc", "installed/sans.ttf", "installed/serif-italic.ttf", "serif.cff",
                           "gnames.ttf", "macsymbol.ttf"}) {
    const std::string path = FontFixturePath(name);
    FontFileStream stream(path.c_str());
    for (FT_Long index = 0;; ++index) {
      FT_Face byPath = nullptr;
      const bool opened = FT_New_Face(library, path.c_str(), index, &byPath) == 0;
      FT_Face byStream = stream.OpenFace(library, index);
      ASSERT_EQ(opened, byStream != nullptr) << name << " face " << index;
      if (!opened) break;
      EXPECT_EQ(Describe(byStream), Describe(byPath)) << name << " face " << index;
      ++faces;
      FT_Done_Face(byStream);
      FT_Done_Face(byPath);
    }
  }
  EXPECT_GE(faces, 7);
  FT_Done_FreeType(library);
}

}  // namespace
