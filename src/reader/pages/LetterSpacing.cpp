#include "LetterSpacing.h"

#include <cmath>
#include <string>

#include "ASError.h"
#include "ASFixed.h"
#include "PDFFont.h"

namespace {

// Character spacing below this share of the type size is kerning's order and changes no word.
constexpr double kNegligibleSpacing = 0.02;
// The space of a face that gives none, as a share of the type size.
constexpr double kCommonSpace = 0.25;

// The pen's move from glyph a to glyph b beyond a's advance, in units of the type size along a's
// baseline (the text matrix of a glyph holds the size and scaling: its inverse gives those units).
bool PenGap(const ASFixedMatrix& a, const ASFixedMatrix& b, double advance, double* gap) {
  const double ma = FixedToDouble(a.a), mb = FixedToDouble(a.b), mc = FixedToDouble(a.c), md = FixedToDouble(a.d);
  const double det = ma * md - mb * mc;
  if (std::fabs(det) < 1e-12) return false;
  const double dx = FixedToDouble(b.h) - FixedToDouble(a.h), dy = FixedToDouble(b.v) - FixedToDouble(a.v);
  *gap = (dx * md - dy * mc) / det - advance;
  return true;
}

}  // namespace

bool CharSpacingPartsWords(PDEText text, int32_t first, int32_t count, const PDETextState& state, PDFFont& font) {
  if (count < 2 || state.fontSize == 0) return false;
  const double spacing = FixedToDouble(state.charSpacing) / FixedToDouble(state.fontSize);
  if (spacing < kNegligibleSpacing) return false;
  int undone = 0, kept = 0;
  bool wordSpace = false;
  bool unreliable = false;
  const std::u16string space = font.GetUnicode(' ', &unreliable);
  const bool spaceIsBlank = space.empty() || space == u" ";
  ASFixedMatrix previous{};
  ASFixedPoint advance{0, 0};
  bool previousLetter = false;
  for (int32_t i = first; i < first + count; ++i) {
    ASFixedMatrix matrix;
    uint8_t bytes[8] = {0};
    int32_t byteCount = 0;
    ASFixedPoint nextAdvance{0, 0};
    if (PDFLTry([&] {
          PDETextGetTextMatrix(text, kPDETextChar, i, &matrix);
          PDETextGetAdvanceWidth(text, kPDETextChar, i, &nextAdvance);
          byteCount = PDETextGetNumBytes(text, kPDETextChar, i);
          if (byteCount >= 1 && byteCount <= 4) PDETextGetText(text, kPDETextChar, i, bytes);
        }) != kASErrNone)
      return false;
    double gap = 0;
    if (previousLetter && PenGap(previous, matrix, FixedToDouble(advance.h), &gap)) {
      if (std::fabs(gap) < spacing / 2) ++undone;
      else if (std::fabs(gap - spacing) < spacing / 2) ++kept;
    }
    // A word space takes the word spacing too: the gap after it tells nothing of the letters. Code
    // 32 of a symbol face or a glyph table may be a glyph like any other.
    previousLetter = !(byteCount == 1 && bytes[0] == ' ' && spaceIsBlank);
    wordSpace = wordSpace || !previousLetter;
    previous = matrix;
    advance = nextAdvance;
  }
  if (undone > kept) return true;
  // Without word spaces, spacing of half the face's space or more parts words, as a gap of that
  // width does (a justified line's spaces shrink to two thirds of the face's); narrower, it tracks
  // the letters of a word set alone.
  const double faceSpace = font.GetSpaceWidth() > 0 ? font.GetSpaceWidth() / 1000.0 : kCommonSpace;
  return !wordSpace && 2 * spacing >= faceSpace;
}
