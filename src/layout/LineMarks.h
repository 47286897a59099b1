#pragma once
// Marks that stand among a line's glyphs off its baseline: a superscript or subscript, a small letter
// raised inside a word (LaTeX's A), a number raised before the sentence it counts, and a capital
// dropped over the first lines of its paragraph. They belong to the line they stand in, not to a
// line of their own.
#include <cstdint>
#include <vector>

class PDFTextRun;
struct ChainSummary;

// B at least half as large as P and not larger, raised or lowered by a ninth to six tenths of P's
// size; a clearly smaller B (three quarters of P or less) lowered or raised by less than a ninth
// is a script too (office programs lower subscripts by a tenth), not a line of its own.
bool IsScriptCandidate(const PDFTextRun& P, const PDFTextRun& B, int64_t D);

// P's chain up to P is a mark only (a few characters without a space, set smaller than B) that
// stands raised or lowered against B by the offset D: B and what follows are the line, the
// mark its script.
bool IsMarkBefore(const PDFTextRun& P, const PDFTextRun& B, int64_t D);

// B is a mark set clearly smaller than P and raised or lowered against it by the offset D: it
// belongs to P's line even where it begins inside P's last glyph or after a word gap.
bool IsMarkAfter(const PDFTextRun& P, const PDFTextRun& B, int64_t D);

// When cap is a capital dropped over two lines or more, the run that begins the first of them (just
// right of the letter, its baseline within the letter's height, a line under it beside the letter
// too), from the horizontal runs near; nullptr otherwise.
PDFTextRun* FirstLineBesideDropCap(const PDFTextRun& cap, const std::vector<PDFTextRun*>& near);

// Puts the dropped capital into the band of the line it begins: its baseline and its height the
// line's (its size kept, so that writers set it as large as printed), so that later stages see
// one line there and the lines under it beside the letter are not taken to stand beside it.
void SetIntoLine(PDFTextRun& cap, const PDFTextRun& line);

// Puts a capital that SetIntoLine moved back where it was printed, once it stands apart from the
// lines it was dropped over: its box then stands beside those lines, and the letter keeps its
// baseline.
void SetBackWherePrinted(PDFTextRun& cap);

// Lines of a display stacked closer than lines of text (a fraction's numerators over its row, the
// row over its denominators): one across the other, or beside it when both are short pieces (an
// em off at most, or up to eight when of one size), their baselines at least half the larger
// type's size apart. They are one column, read from the top.
bool StackedInDisplay(const ChainSummary& a, const ChainSummary& b);
