#pragma once
// Grouping the lines of a single-column domain into paragraphs: their alignment, edges, indents
// and spacing, written into the first line's descriptor, and the lines of a paragraph joined
// into one run chain.
#include <cstdint>
#include <vector>

#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

// Kinds while the stage runs; kind - 1 is the alignment written for kinds 1 to 4.
enum ParagraphKind : int32_t {
  kParaNone = 0,
  kParaLeft = 1,
  kParaCentred = 2,
  kParaRight = 3,
  kParaJustified = 4,
  kParaJustifiedIndented = 5,  // justified with an indented first line; settled by its neighbours
};

struct tParagraph {
  int32_t first = 0;  // index of the first line
  int32_t count = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t kind = kParaNone;
};

struct ParagraphLRPair {
  int32_t left;
  int32_t right;
  int32_t score;
};

struct LineAlignment {
  bool left = false;
  bool centred = false;
  bool right = false;
};

class ParagraphBuilder {
 public:
  ParagraphBuilder(PDFObjectDomain& domain, const PDFRect& reference, bool keepEdges);
  // False when a line has no descriptor: then nothing is built.
  bool CollectLines();
  void Build();

  static LineAlignment ClassifyLineAlignment(const FLOWING_LINE_DESC& line, const PDFRect& box);
  void ClassifyParagraph(tParagraph& p, bool keepBox);
  void ClassifyAsHanging(tParagraph& p);
  void FitJustifiedLines(const tParagraph& p);

 private:
  // What the flowing test of a paragraph needs of a line, measured once.
  struct LineMeasure {
    bool done = false;
    bool measurable = false;
    int32_t width = 0;      // text and spacing
    int32_t tailSpace = 0;  // the space a trailing run without a break character leaves
    bool wordMeasurable = false;
    int32_t firstWord = 0;
    int32_t condensed = 0;  // the negative spacing after its runs, as a width
    int32_t dropped = 0;  // of that, the gaps a word processor drops
    int32_t firstWordDropped = 0;
  };

  bool IsBlank(int line) const;
  void LeaveRoomInJustifiedLine(const tParagraph& p, int line);
  const LineMeasure& Measure(int line);
  bool FlowsLikeAParagraph(const tParagraph& p);
  // The room from which the next line's first word fits after `line - 1` (the lowest for an
  // unmeasurable pair), and the least of it over the lines [from, to).
  int64_t RoomToTakeWord(int line);
  int64_t LeastRoomToTakeWord(int from, int to);
  // The right edge of the domain's text: its lines' furthest reach.
  int32_t ColumnRight();
  bool NextWordFits(int line, int64_t right);
  int32_t BreakRoom(const tParagraph& p);
  void MeasureUnkerned(const tParagraph& p, FLOWING_LINE_DESC& first);
  bool SentenceEndsBeforeOtherScript(int line) const;
  bool EndsWithFullStop(int line) const;
  void FindRows();
  void AddGroup(int first, int last);
  tParagraph Classified(int first, int count);
  void GroupLines();
  void CollectEdgePairs();
  void SettleIndentedJustified();
  void SnapToEdges();
  int ScorePair(const tParagraph& p, size_t index, const ParagraphLRPair& pair);
  void WriteParagraph(const tParagraph& p);
  void WritePitch(const tParagraph& p, int32_t top, int32_t pitch);
  void JoinLines(const tParagraph& p);
  void SpaceParagraphs();
  void ReachOverDropCaps();
  void RestoreDropCapLines();
  void EndParagraphBeforeNextColumn();
  void EndRunOnLine();
  bool IsBlankParagraph(const tParagraph& p) const { return p.count == 1 && IsBlank(p.first); }
  int NeighbourIndex(size_t index, int direction) const;

  PDFObjectDomain& domain_;
  PDFRect R_;
  bool keepEdges_;
  bool paragraphOutput_;
  std::vector<FLOWING_LINE_DESC*> lines_;
  std::vector<std::vector<PDFTextRun*>> lineRuns_;
  std::vector<char> leaders_;  // the line holds a leader
  std::vector<char> rows_;     // the line is a row of a table set in cells
  std::vector<LineMeasure> measures_;
  int32_t columnRight_ = INT32_MIN;
  std::vector<int32_t> capOffsets_;  // how far a line beside a drop cap starts right of the letter
  std::vector<tParagraph> paragraphs_;
  // The last two groups classified while lines are grouped: the grouping asks again for the group it
  // tried one line longer before, and a group it closes was classified just before.
  tParagraph classified_[2];
  // While lines are grouped (grouping_), the measures stand: the least room over [leastFrom_,
  // leastTo_) is leastRoom_, taken further as a group grows a line at a time.
  bool grouping_ = false;
  int leastFrom_ = -1, leastTo_ = -1;
  int64_t leastRoom_ = 0;
  std::vector<int32_t> lefts_, rights_;
  std::vector<ParagraphLRPair> pairs_;
};
