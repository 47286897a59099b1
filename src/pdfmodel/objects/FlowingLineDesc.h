#pragma once
// The descriptor of one line of text (a run chain): its edges, extent, baselines and the spacing,
// indents and paragraph marks the layout fills in. Owned by the chain's head run.
#include <cstdint>

class PDFTextRun;

struct FLOWING_LINE_DESC {
  int32_t left = 0;
  int32_t textLeft = 0;   // after a leading bullet or list number
  int32_t right = 0;
  int32_t textRight = 0;  // end of the last run that is not white space
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t spaceBefore = 0;
  int32_t spaceAfter = 0;
  int32_t lineHeight = -1;
  int32_t metricHeight = 0;  // ascent minus descent of the fonts, when asked for
  int32_t firstLineIndent = 0;
  int32_t leftIndent = 0;
  int32_t rightIndent = 0;
  // How far past the paragraph's right edge a line of it would reach with the next line's first
  // word on it (-1 when unknown): a measure wider by that much breaks its lines elsewhere.
  int32_t breakRoom = -1;
  // The same with the lines set without the condensed spacing after their runs, which a word
  // processor may drop: how far past the right edge the widest line then reaches, and the room
  // its lines then leave for the next line's first word (-1 when unknown).
  int32_t unkernedReach = -1;
  int32_t unkernedBreakRoom = -1;
  // How far short of the right edge the paragraph's widest line ends, set with or without that
  // spacing (-1 when unknown or when a line reaches the edge).
  int32_t shortOfEdge = -1;
  int32_t baseline = 0;
  int32_t referenceBaseline = 0;
  int32_t layoutBaseline = -1;
  int32_t innerTop = 0;     // the tightest extent the line may shrink to
  int32_t innerBottom = 0;
  int32_t largestFontSize = 0;      // twips, whole chain
  int32_t largestTextFontSize = 0;  // twips, after a bullet or list number
  int32_t alignment = -1;           // 0 left, 1 centred, 2 right, 3 justified
  bool adjustable = false;
  bool noBreak = false;
  bool endsWithPeriod = false;
  bool startsParagraph = true;
  bool endsParagraph = true;
  PDFTextRun* head = nullptr;

  // The line's height from its top to its bottom, and the baseline a word processor sets in a line
  // of that height: four fifths down.
  void SetHeightFromTop(int32_t newTop) {
    top = newTop;
    lineHeight = bottom - top;
    layoutBaseline = top + lineHeight * 4 / 5;
  }
};
