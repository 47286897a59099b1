#include "LetterSpacing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ASError.h"
#include "ASFixed.h"
#include "PDFFont.h"

namespace {

// Spacing below this share of the type size is kerning's order and changes no word.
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

// Whether a glyph is a word space: its text is a space, or it is code 32 of a face that names the
// code nothing else (code 32 of a symbol face or a glyph table may be a glyph like any other).
bool IsWordSpace(PDFFont& font, const uint8_t* bytes, int32_t byteCount) {
  if (byteCount < 1 || byteCount > 2) return false;
  const int32_t code = byteCount == 1 ? bytes[0] : bytes[0] * 256 + bytes[1];
  bool unreliable = false;
  const std::u16string text = font.GetUnicode(code, &unreliable);
  return text == u" " || (byteCount == 1 && code == ' ' && text.empty());
}

// The pen gaps between two letters of one show operator, in units of the type size, and whether
// it shows a word space. False when the glyphs cannot be read.
bool LetterGaps(PDEText text, int32_t first, int32_t count, PDFFont& font, std::vector<double>* gaps,
                bool* wordSpace) {
  ASFixedMatrix previous{};
  ASFixedPoint advance{0, 0};
  bool previousLetter = false;
  *wordSpace = false;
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
    // A word space takes the word spacing too: the gaps beside it tell nothing of the letters.
    const bool letter = !IsWordSpace(font, bytes, byteCount);
    double gap = 0;
    if (previousLetter && letter && PenGap(previous, matrix, FixedToDouble(advance.h), &gap)) gaps->push_back(gap);
    *wordSpace = *wordSpace || !letter;
    previousLetter = letter;
    previous = matrix;
    advance = nextAdvance;
  }
  return true;
}

double FaceSpace(PDFFont& font) { return font.GetSpaceWidth() > 0 ? font.GetSpaceWidth() / 1000.0 : kCommonSpace; }

// Whether the positive spacing parts words: the adjustments take it back between most letters
// and leave it between words (Distiller sets dvips output so), or the operator shows no word space
// and the spacing is half the face's space or more, as a gap of that width parts words (a table's
// figures set a column apart; a justified line's spaces shrink to two thirds of the face's).
bool SpacingPartsWords(double spacing, const std::vector<double>& gaps, bool wordSpace, PDFFont& font) {
  int undone = 0, kept = 0;
  for (double gap : gaps) {
    if (std::fabs(gap) < spacing / 2) ++undone;
    else if (std::fabs(gap - spacing) < spacing / 2) ++kept;
  }
  return undone > kept || (!wordSpace && 2 * spacing >= FaceSpace(font));
}

// The tracking that adjustments alone give the letters of an operator that parts its words by
// spaces (LibreOffice's letter spacing): three quarters or more of three or more gaps between
// letters within a quarter of one gap, narrower than the face's space; else 0. Without word spaces
// the even gaps may be the words' own.
double TrackingOfAdjustments(std::vector<double> gaps, bool wordSpace, PDFFont& font) {
  if (!wordSpace || gaps.size() < 3) return 0;
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  const double median = gaps[gaps.size() / 2];
  if (median < kNegligibleSpacing || median >= FaceSpace(font)) return 0;
  const auto alike = std::count_if(gaps.begin(), gaps.end(), [&](double g) { return std::fabs(g - median) <= median / 4; });
  return 4 * static_cast<size_t>(alike) >= 3 * gaps.size() ? median : 0;
}

}  // namespace

ASFixed LetterSpacing(PDEText text, int32_t first, int32_t count, const PDETextState& state, PDFFont& font) {
  if (count < 2 || state.fontSize == 0) return state.charSpacing;
  const double size = FixedToDouble(state.fontSize);
  const double spacing = FixedToDouble(state.charSpacing) / size;
  if (spacing <= -kNegligibleSpacing) return state.charSpacing;
  std::vector<double> gaps;
  bool wordSpace = false;
  if (!LetterGaps(text, first, count, font, &gaps, &wordSpace)) return state.charSpacing;
  if (spacing >= kNegligibleSpacing) return SpacingPartsWords(spacing, gaps, wordSpace, font) ? 0 : state.charSpacing;
  const double tracking = TrackingOfAdjustments(std::move(gaps), wordSpace, font);
  return tracking > 0 ? DoubleToFixed(tracking * size) : state.charSpacing;
}
