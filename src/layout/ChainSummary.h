#pragma once
// What the column tests need to know of one line (a chain of text runs), measured once.
#include <cstddef>
#include <cstdint>
#include <vector>

class DocumentContext;
struct PDFRect;
class PDFObject;
class PDFTextRun;

struct ChainSummary {
  PDFTextRun* head = nullptr;
  int32_t baseline = 0;
  bool hasDesc = false;  // the head carries its line descriptor
  int32_t descTop = 0;
  int32_t descBottom = 0;
  // The vertical extent of the chain's rotated quads, when it differs from its plain box's.
  bool distinctRotated = false;
  int32_t rotatedTop = 0;
  int32_t rotatedBottom = 0;
  // The chain's plain box.
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  // The largest run: its baseline and font size (twips).
  int32_t largestBaseline = 0;
  int32_t largestSize = 0;
  bool measurable = false;  // only when measured
};

ChainSummary SummarizeChain(PDFTextRun* head, bool measure, DocumentContext* document);

// Words of a line: stretches of characters between white space, over all its runs.
int CountLineWords(const PDFTextRun* head);
// Whether some run of the line holds a letter (not only figures, marks or dots).
bool HoldsLetter(const PDFTextRun* head);

// Whether two lines cannot stand in one column: a shared baseline, overlapping line descriptors
// (when useDesc), overlapping rotated extents, or baselines within seven tenths of the larger
// run's size; lines of a display stacked over each other (StackedInDisplay) stand in one.
bool LinesBreakColumn(const ChainSummary& a, const ChainSummary& b, bool useDesc);

// The first line (smallest position in chains) that breaks the column with a later line, or -1.
// groups (when given) puts each line in a group and only pairs from different groups count;
// allowSameBaseline passes over pairs on one baseline (lines that continue each other side by
// side). Only lines whose vertical reaches overlap are compared. firstOnly stops at the first
// breaking pair found (the answer is then some breaking line, not the first).
int FindBreakingLine(const std::vector<ChainSummary>& chains, const std::vector<int>* groups, bool useDesc,
                     bool allowSameBaseline, bool firstOnly);

// The unmeasured summaries of the lines headed among objects, in their order; false when one of
// them is not horizontal text in a known font (then no column holds them).
bool SummarizeLines(PDFObject* const* objects, int count, std::vector<ChainSummary>* out);

// What joining two groups of lines side by side asks of each group, measured once: whether it is
// empty, whether it is a column of running text, and the measured summaries of its lines
// (measurable is false when one line is not horizontal text that can be measured).
struct SideBySideGroup {
  bool empty = true;
  bool runningText = false;
  bool measurable = true;
  std::vector<ChainSummary> chains;
};

// Without runningText (left false) the group is described without looking whether it holds running
// text, for a caller that asks that only when the other group does.
SideBySideGroup DescribeSideBySideGroup(PDFObject* const* group, int count, DocumentContext* document,
                                        bool runningText = true);

// Whether the lines of two groups can be joined side by side: neither empty, not both running
// text, every line measurable, and no line of one breaks the column with a line of the other
// unless they share a baseline.
bool CanJoinSideBySideGroups(const SideBySideGroup& a, const SideBySideGroup& b);

// CanJoinSideBySideGroups without the running text test.
bool LinesJoinSideBySide(const SideBySideGroup& a, const SideBySideGroup& b);

// What telling whether two blocks stand apart (PDFObjectDomain::StandsApartFrom) asks of each,
// measured once: the span of its text runs' drawing order, whether its lines are all horizontal text
// in a known font (SummarizeLines), and then how many there are, whether they are a label over its
// value and (three lines or more) whether they end flush right.
struct ApartBlock {
  int64_t firstDrawn = INT64_MAX;
  int64_t lastDrawn = INT64_MIN;
  bool horizontal = false;
  size_t lines = 0;
  bool labelOverValue = false;
  bool flushRight = false;
};

ApartBlock DescribeApartBlock(PDFObject* const* children, int count);

// Whether blocks with boxes a and b, described as x and y, stand apart (StandsApartFrom).
bool BlocksStandApart(const PDFRect& a, const ApartBlock& x, const PDFRect& b, const ApartBlock& y);
