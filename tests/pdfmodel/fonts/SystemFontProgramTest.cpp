// Font files taken apart for embedding: damaged files give nothing (and never a read beyond their
// end); a face of a collection becomes a file of its own.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "FontTestSupport.h"
#include "SystemFontProgram.h"

namespace {

// Builds the string byte by byte so that zeros stay in it; appending a literal would stop at the
// first one.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

TEST(SystemFontProgram, DamagedFilesGiveNothing) {
  const std::string sans = [] {
    const std::vector<uint8_t> bytes = ReadFontFixture("installed/sans.ttf");
    return std::string(bytes.begin(), bytes.end());
  }();
  // The headers promise more than follows. The collection announces five faces but ends after 12
  // bytes, where the offset of face 3 would stand at byte 24. The first segment gives its length
  // as 0x10, lowest byte first, with only four bytes behind it; the next case has a correct length
  // of 4 but goes straight to the end marker 3.
  struct Case {
    const char* name;
    std::string file;
    int32_t face;
    const char* format;
  } cases[] = {
      {"a collection of five faces cut after its header", "ttcf" + Bytes({0, 1, 0, 0, 0, 0, 0, 5}), 3, "TrueType"},
      {"a table beyond the end", sans.substr(0, sans.size() / 2), 0, "TrueType"},
      {"a second face of a single-face file", sans, 1, "TrueType"},
      {"a web font", "wOFF" + sans.substr(4), 0, "TrueType"},
      {"a CFF face without a CFF program", sans, 0, "CFF"},
      {"a segment longer than the file", Bytes({0x80, 1, 0x10, 0, 0, 0}) + "%!PS", 0, "Type 1"},
      {"segments without an encrypted part", Bytes({0x80, 1, 4, 0, 0, 0}) + "%!PS" + Bytes({0x80, 3}), 0, "Type 1"},
      {"a text program without eexec", "%!PS-AdobeFont-1.0: X\n/FontName /X def\n", 0, "Type 1"},
      {"nothing after eexec", "%!PS-AdobeFont-1.0: X\ncurrentfile eexec\n", 0, "Type 1"},
      {"an sfnts string left open", "%!PS-TrueTypeFont\n/sfnts [<00010000", 0, "Type 42"},
      {"sfnts of binary strings", "%!PS-TrueTypeFont\n/sfnts [20 RD 01234567890123456789] def", 0, "Type 42"},
      {"a bitmap format", sans, 0, "BDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EmbeddedProgram p = ReadEmbeddedProgram(c.file, c.face, c.format);
    // Failure has to show in both fields: no kind, and no partial bytes left behind.
    EXPECT_EQ(p.kind, EmbeddedProgramKind::kNone);
    EXPECT_TRUE(p.bytes.empty());
  }
}

TEST(SystemFontProgram, AFaceOfACollectionBecomesAFileOfItsOwn) {
  const std::vector<uint8_t> pair = ReadFontFixture("installed/pair.ttc");
  const EmbeddedProgram p = ReadEmbeddedProgram(std::string(pair.begin(), pair.end()), 1, "TrueType");
  ASSERT_EQ(p.kind, EmbeddedProgramKind::kTrueType);
  // FreeType reads it as a file of one face: the collection's second.
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  // FreeType reads from this buffer without copying it, so p must outlive the face. The index is 0
  // although face 1 was asked for, since the new file holds that face alone.
  ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(p.bytes.data()), FT_Long(p.bytes.size()), 0,
                               &face),
            0);
  EXPECT_EQ(face->num_faces, 1);
  EXPECT_STREQ(face->family_name, "Liberation Mono");
  EXPECT_TRUE(FT_IS_FIXED_WIDTH(face));
  // FT_LOAD_NO_SCALE loads the outline in font units, so no size has to be set first. Points in it
  // show that the glyph data came along with the names.
  EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, 'W'), FT_LOAD_NO_SCALE), 0);
  EXPECT_GT(face->glyph->outline.n_points, 0);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
