#pragma once
// Characters that a recognition module found on a page, made into text runs of the page model:
// the module's records read, each character's logical font, baselines snapped into lines,
// overlapping boxes cut back, and one protected one-character run per character.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SystemFonts.h"

class PDFFont;
class PDFTextRun;

// Sizes in points, boxes in inches from the page's top left, y downwards.
struct RecognisedCharacter {
  char16_t character = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int32_t fontKind = 0;  // 2 sans-serif, 3 monospaced, other serif
  double size = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
  double baseline = 0;
  bool overlapped = false;  // its right edge was cut back to the next character
};

inline constexpr size_t kRecognisedCharacterRecordSize = 592;

// One record of the module (little-endian); false when it is too short.
bool ReadRecognisedCharacter(const uint8_t* record, size_t size, RecognisedCharacter* out);
// The logical font a character asks for: Arial, Courier New or Times New Roman by its kind.
LogicalFont RecognisedCharacterFont(const RecognisedCharacter& c);
// Characters within min(size / 1440, 0.02) inch of the line's baseline take it; a box across the
// baseline ends at it; a box reaching into the next character's on the same line is cut back.
void SnapRecognisedCharacters(std::vector<RecognisedCharacter>& characters);
// The working copy of character i and its measured right edge: an upright character's box is
// widened to its glyph's box in font (an l is measured as the digit 1, whose box recognisers
// report alike); one cut back to the next character (overlapped) is widened by the next one's
// glyph box too, as the two glyphs share the space it was cut from.
RecognisedCharacter MeasureRecognisedCharacter(const PDFFont& font, const std::vector<RecognisedCharacter>& characters,
                                               size_t i, double* measuredRight);
// The run of one character: its text box the character's box, its quad the working box with the
// measured right edge, size, baseline and colour (black) set, marked recognised.
PDFTextRun* CreateOcrTextRun(PDFFont* font, const RecognisedCharacter& character, const RecognisedCharacter& working,
                             double measuredRight);
