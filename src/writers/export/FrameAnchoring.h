#pragma once
// Where a frame hung on a line of running text (a table, a column beside the text, a box) is read:
// with which paragraph, and before or after it. Geometry only; the writers place the frame there
// (RTF between the paragraphs, Word reserved inside the paragraph).
#include <cstddef>
#include <vector>

#include "PageGeometry.h"

// A line of the running text: its paragraph (counted from 0 in reading order) and where its text
// stands. An empty line stands beside nothing.
struct RunningLine {
  size_t paragraph = 0;
  PDFRect extent{};
  bool hasText = false;
};

// A table is read with the line it hangs on (the first line after it); a region (a column or a box)
// with the lines it stands level with.
enum class FrameKind { kTable, kRegion };

// Where a writer puts a frame against the paragraph that holds it: RTF between paragraphs, where
// it is read after the one before it; Word inside the paragraph, where it is read before the
// paragraph's text.
enum class FrameHolding { kBetweenParagraphs, kInParagraph };

struct FrameAnchor {
  size_t paragraph = 0;
  bool before = false;  // read before the paragraph, else after it
};

// The paragraph a frame is read with and on which side. lines are the running text's lines in
// reading order, box where the frame's content stands, hungOn the index of the line it hangs on;
// sentenceRunsOn[p] tells that paragraph p's last sentence goes on in paragraph p + 1 (one entry a
// paragraph; missing entries run on nowhere). A writer holding frames inside paragraphs gets one
// read after a paragraph before the next instead, but after the last.
FrameAnchor AnchorFrame(const std::vector<RunningLine>& lines, const std::vector<bool>& sentenceRunsOn,
                        const PDFRect& box, FrameKind kind, size_t hungOn,
                        FrameHolding holding = FrameHolding::kBetweenParagraphs);

// The line a table hung on no line (one standing on the page on its own) hangs on, as the layout
// hangs one on the first line after it: the first line with text under its foot, else the last.
size_t LineUnderTable(const std::vector<RunningLine>& lines, const PDFRect& box);
