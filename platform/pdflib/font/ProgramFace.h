#pragma once
// A FreeType face over an embedded font program's bytes, for the readings the layer takes from
// the program itself.
#include <cstddef>
#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

class ProgramFace {
 public:
  ProgramFace(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0 || size > (1u << 30)) return;
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return;
    }
    if (FT_New_Memory_Face(library_, data, FT_Long(size), 0, &face_) != 0) face_ = nullptr;
  }
  ~ProgramFace() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  ProgramFace(const ProgramFace&) = delete;
  ProgramFace& operator=(const ProgramFace&) = delete;
  FT_Face get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};
