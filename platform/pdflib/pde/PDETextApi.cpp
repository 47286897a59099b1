// Text elements: runs, characters, their matrices, states and cells; fonts.
#include "internal/PDEInternal.h"

#include "content/internal/GlyphCell.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads and edits one text element through three parallel tables: runs, glyphs, and glyphRun,
// which gives each glyph its run. Calls check the handle with TextOf, then resolve flags and index
// through RunOf for what a run holds (font, states) or CharsOf for what its glyphs hold (bytes,
// matrix, advance, cell). Runs own consecutive stretches of glyphs, so a first index and a count
// describe any selection. PDETextRemove is the one call that changes the tables, and it must keep
// all three in step.
PDETextRec& TextOf(PDEText text) { return PDECast<PDETextRec>(text, kPDEText); }

// The run an index names (a run, or the run of a character).
const TextRun& RunOf(const PDETextRec& t, uint32_t flags, int32_t index) {
  // The run flag wins if both flags are set; without it, index is taken as a character even if
  // kPDETextChar is missing too.
  if (flags & kPDETextRun) {
    if (index < 0 || static_cast<size_t>(index) >= t.runs.size()) ASRaise(kASErrBadParm, "text run index");
    return t.runs[index];
  }
  if (index < 0 || static_cast<size_t>(index) >= t.glyphs.size()) ASRaise(kASErrBadParm, "character index");
  return t.runs[t.glyphRun[index]];
}

// The characters an index names: one, or every character of a run.
std::pair<int32_t, int32_t> CharsOf(const PDETextRec& t, uint32_t flags, int32_t index) {
  if (flags & kPDETextRun) {
    const TextRun& r = RunOf(t, flags, index);
    return {r.firstChar, r.numChars};
  }
  // Called only for its range check; the run it returns is not needed.
  RunOf(t, flags, index);
  return {index, 1};
}

// The glyph cell's corners in the element's space.
ASFixedQuad CellOf(const PDETextRec& t, int32_t i) {
  const TextRun& run = t.runs[t.glyphRun[i]];
  // The font comes from the run's text state, not from run.font; a run without a state passes
  // null.
  const GlyphCorners c = GlyphCell(t.glyphs[i], run.state ? run.state->text.font.get() : nullptr);
  auto corner = [&](int k) { return ASFixedPoint{FloatToASFixed(c.x[k]), FloatToASFixed(c.y[k])}; };
  return {corner(0), corner(1), corner(2), corner(3)};
}

}  // namespace

int32_t PDETextGetNumRuns(PDEText text) {
  return PDFLGuard([&] { return static_cast<int32_t>(TextOf(text).runs.size()); });
}

int32_t PDETextGetNumChars(PDEText text) {
  return PDFLGuard([&] { return static_cast<int32_t>(TextOf(text).glyphs.size()); });
}

int32_t PDETextRunGetNumChars(PDEText text, int32_t run) {
  return PDFLGuard([&] { return RunOf(TextOf(text), kPDETextRun, run).numChars; });
}

int32_t PDETextRunGetCharOffset(PDEText text, int32_t run) {
  return PDFLGuard([&] { return RunOf(TextOf(text), kPDETextRun, run).firstChar; });
}

PDEFont PDETextGetFont(PDEText text, uint32_t flags, int32_t index) {
  // The handle is borrowed from the run, whose reference goes when the run is removed, so a caller
  // keeping it longer must acquire it.
  return PDFLGuard([&] { return RunOf(TextOf(text), flags, index).font.get(); });
}

void PDETextGetGState(PDEText text, uint32_t flags, int32_t index, PDEGraphicState* state, uint32_t stateSize) {
  PDFLGuard([&] {
    const TextRun& run = RunOf(TextOf(text), flags, index);
    if (state == nullptr) ASRaise(kASErrBadParm, "null state");
    // A run without a graphic state yields the record's defaults.
    PDEGraphicState record;
    if (run.gstate) record = run.gstate->record;
    // Copies no more than the caller's stateSize, so a shorter structure gets only the leading
    // fields; bytes beyond the record's own size are left untouched.
    std::memcpy(state, &record, std::min<size_t>(stateSize, sizeof record));
  });
}

void PDETextGetState(PDEText text, uint32_t flags, int32_t index, PDETextState* state, uint32_t stateSize) {
  PDFLGuard([&] {
    const TextRun& run = RunOf(TextOf(text), flags, index);
    if (state == nullptr) ASRaise(kASErrBadParm, "null state");
    PDETextState s;
    if (run.state) {
      const TextState& t = run.state->text;
      s.charSpacing = FloatToASFixed(t.charSpacing);
      s.wordSpacing = FloatToASFixed(t.wordSpacing);
      s.renderMode = t.renderMode;
      s.fontSize = FloatToASFixed(t.fontSize);
      // The state holds the scale as a fraction and callers get percent: 0.5 becomes 50.
      s.hScale = FloatToASFixed(t.horizontalScale * 100);
      s.textRise = FloatToASFixed(t.rise);
    }
    std::memcpy(state, &s, std::min<size_t>(stateSize, sizeof s));
  });
}

int32_t PDETextGetNumBytes(PDEText text, uint32_t flags, int32_t index) {
  return PDFLGuard([&] {
    const PDETextRec& t = TextOf(text);
    auto [first, count] = CharsOf(t, flags, index);
    int32_t bytes = 0;
    for (int32_t i = first; i < first + count; ++i) bytes += t.glyphs[i].bytes;
    return bytes;
  });
}

int32_t PDETextGetText(PDEText text, uint32_t flags, int32_t index, uint8_t* buffer) {
  return PDFLGuard([&] {
    const PDETextRec& t = TextOf(text);
    auto [first, count] = CharsOf(t, flags, index);
    int32_t n = 0;
    for (int32_t i = first; i < first + count; ++i) {
      const GlyphRecord& g = t.glyphs[i];
      // With a null buffer nothing is copied, but the count is still returned.
      if (buffer != nullptr) std::memcpy(buffer + n, g.codeBytes, std::min<uint8_t>(g.bytes, 4));
      n += std::min<uint8_t>(g.bytes, 4);
    }
    return n;
  });
}

void PDETextGetTextMatrix(PDEText text, uint32_t flags, int32_t index, ASFixedMatrix* matrix) {
  PDFLGuard([&] {
    const PDETextRec& t = TextOf(text);
    if (matrix == nullptr) ASRaise(kASErrBadParm, "null matrix");
    auto [first, count] = CharsOf(t, flags, index);
    // An empty run has no glyph of its own; first would name the next run's glyph or lie past the
    // end.
    if (count == 0) ASRaise(kASErrBadParm, "empty run");
    *matrix = t.glyphs[first].textMatrix.ToFixed();
  });
}

void PDETextGetAdvanceWidth(PDEText text, uint32_t flags, int32_t index, ASFixedPoint* advance) {
  PDFLGuard([&] {
    const PDETextRec& t = TextOf(text);
    if (advance == nullptr) ASRaise(kASErrBadParm, "null point");
    auto [first, count] = CharsOf(t, flags, index);
    // Summed in double and converted once, so rounding does not build up along a run; an empty run
    // gives 0, 0.
    double x = 0, y = 0;
    for (int32_t i = first; i < first + count; ++i) {
      x += t.glyphs[i].advanceX;
      y += t.glyphs[i].advanceY;
    }
    *advance = {FloatToASFixed(x), FloatToASFixed(y)};
  });
}

void PDETextGetQuad(PDEText text, uint32_t flags, int32_t index, ASFixedQuad* quad) {
  PDFLGuard([&] {
    const PDETextRec& t = TextOf(text);
    if (quad == nullptr) ASRaise(kASErrBadParm, "null quad");
    auto [first, count] = CharsOf(t, flags, index);
    if (count == 0) ASRaise(kASErrBadParm, "empty run");
    const ASFixedQuad a = CellOf(t, first);
    if (count == 1) {
      *quad = a;
      return;
    }
    // Joins the left edge of the first cell to the right edge of the last; the cells between are
    // not looked at.
    const ASFixedQuad b = CellOf(t, first + count - 1);
    *quad = {a.tl, b.tr, b.br, a.bl};
  });
}

void PDETextRemove(PDEText text, uint32_t flags, int32_t index, int32_t count) {
  PDFLGuard([&] {
    PDETextRec& t = TextOf(text);
    if (!(flags & kPDETextRun)) ASRaise(kASErrBadParm, "text is removed by runs");
    // Adding as size_t keeps a large index plus count from overflowing int32_t; the negative
    // checks come first because the conversion would hide them.
    if (index < 0 || count < 0 || static_cast<size_t>(index) + count > t.runs.size())
      ASRaise(kASErrBadParm, "text run range");
    // Index may equal the number of runs when count is 0, so this must return before runs[index]
    // is read.
    if (count == 0) return;
    // The character range has to be worked out before the runs that describe it are erased.
    const int32_t firstChar = t.runs[index].firstChar;
    int32_t chars = 0;
    for (int32_t r = index; r < index + count; ++r) chars += t.runs[r].numChars;
    t.runs.erase(t.runs.begin() + index, t.runs.begin() + index + count);
    t.glyphs.erase(t.glyphs.begin() + firstChar, t.glyphs.begin() + firstChar + chars);
    t.glyphRun.erase(t.glyphRun.begin() + firstChar, t.glyphRun.begin() + firstChar + chars);
    // Later runs move down by the characters removed, and their glyphs' run numbers by the runs
    // removed. With runs of 3, 2 and 4 characters, removing run 1 gives firstChar 3 and chars 2:
    // the last run's firstChar goes from 5 to 3 and its glyphRun entries from 2 to 1.
    for (size_t r = index; r < t.runs.size(); ++r) t.runs[r].firstChar -= chars;
    for (size_t i = firstChar; i < t.glyphRun.size(); ++i) t.glyphRun[i] -= count;
  });
}
