#pragma once
// What the interpreter needs of a font to lay out its glyphs: how a string splits into character
// codes, each glyph's displacement, the writing mode, and the metrics of a glyph cell.
#include "CosObj.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct CharCode {
  uint32_t code = 0;
  uint8_t bytes = 1;  // 1..4
};

class ContentFont {
 public:
  virtual ~ContentFont() = default;

  // The font dictionary (the null object for a font resource that is missing).
  virtual CosObj Dict() const = 0;
  // The next code of a string of n > 0 bytes.
  virtual CharCode NextCode(const uint8_t* bytes, size_t n) const = 0;
  // The displacement of the code's glyph per unit of font size, in text space: (w0, 0) for
  // horizontal writing, (0, w1) for vertical, w = width / 1000 (Type 3: through its font matrix).
  virtual void Displacement(CharCode code, double* dx, double* dy) const = 0;
  virtual bool IsVertical() const = 0;
  // Vertical writing: where the glyph's origin lies from the pen position, per unit of font size
  // (the glyph is drawn at the pen less this vector).
  virtual void VerticalOrigin(CharCode code, double* vx, double* vy) const {
    *vx = 0;
    *vy = 0;
  }
  virtual bool IsType3() const = 0;
  // Ascent and descent of the glyph cell in 1/1000 of the font size (descent below 0).
  virtual void CellMetrics(double* ascent, double* descent) const = 0;

  // Word spacing applies to the single-byte code 32 only.
  static bool IsWordSpace(CharCode c) { return c.bytes == 1 && c.code == 32; }
};

using ContentFontPtr = std::shared_ptr<const ContentFont>;

// The font of a font dictionary; never null (a dictionary that is no font lays out as a simple font
// with default widths).
ContentFontPtr LoadContentFont(CosObj fontDict);

// The fonts of one document, each read once however many pages and forms use it.
class ContentFontCache {
 public:
  ContentFontCache();
  ~ContentFontCache();
  ContentFontPtr Get(CosObj fontDict);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
