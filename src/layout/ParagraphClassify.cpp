// Classifying a group of lines: alignment against its box, and whether the lines flow like the
// lines of one paragraph (no next line's first word would have fitted at the end of the line above).
#include <algorithm>
#include <cstdlib>

#include "ChainHeads.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "ParagraphBuilder.h"
#include "SentenceMarks.h"
#include "TextLayoutStatistics.h"
#include "UnicodeSpace.h"

namespace {

constexpr int kAlignTolerance = 50;

bool HasBullet(const FLOWING_LINE_DESC& d) { return d.left < d.textLeft; }

bool IsLoneNoBreakSpace(const PDFTextRun* r) { return r->text.size() == 1 && r->text[0] == 0x00A0; }

// Chinese, Japanese and Korean characters set one em wide, after each of which a line may break:
// such text has no spaces to break at.
bool BreaksAfterEach(char16_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xD840 && c <= 0xD87F) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}

// The width of a line's first word: up to its first break (SplitAtBreak), or its first character
// when that is one of those characters (a run's characters share its width evenly: they are set
// one em each).
bool FirstWordWidth(PDFTextRun* head, int* width) {
  if (!head->text.empty() && BreaksAfterEach(head->text[0]) && head->orientation == 0) {
    const PDFRect box = QuadBox(head->Quad());
    const int64_t units = std::count_if(head->text.begin(), head->text.end(), [](char16_t c) { return c < 0xDC00 || c > 0xDFFF; });
    *width = static_cast<int>((int64_t{box.right} - box.left) / units);
    return true;
  }
  return head->SplitAtBreak(width);
}

}  // namespace

ParagraphBuilder::ParagraphBuilder(PDFObjectDomain& domain, const PDFRect& reference, bool keepEdges)
    : domain_(domain), R_(reference), keepEdges_(keepEdges), paragraphOutput_(domain.IsParagraphOutput()) {}

bool ParagraphBuilder::CollectLines() {
  for (int i = 0; i < domain_.GetChildCount(); ++i) {
    PDFTextRun* head = AsLiveChainHead(domain_.GetChild(i));
    if (head == nullptr || head->IsAnchored()) continue;
    if (head->GetLineDesc() == nullptr) return false;
    lines_.push_back(head->GetLineDesc());
    lines_.back()->head = head;
    std::vector<PDFTextRun*> runs;
    for (PDFTextRun* r = head; r != nullptr; r = r->NextRun()) runs.push_back(r);
    lineRuns_.push_back(std::move(runs));
    uint8_t dash = 0;
    leaders_.push_back(head->IsLeader(&dash));
  }
  measures_.assign(lines_.size(), LineMeasure{});
  return true;
}

bool ParagraphBuilder::IsBlank(int line) const {
  const PDFTextRun* head = lines_[static_cast<size_t>(line)]->head;
  return (head->text.empty() && head->GetNext() == nullptr) || head->IsChainWhitespace();
}

const ParagraphBuilder::LineMeasure& ParagraphBuilder::Measure(int line) {
  LineMeasure& m = measures_[static_cast<size_t>(line)];
  if (m.done) return m;
  m.done = true;
  PDFTextRun* head = lines_[static_cast<size_t>(line)]->head;
  int extra = 0, negative = 0, scaled = 0;
  m.measurable = head->MeasureChainText(&extra, &negative, domain_.GetDocument(), &scaled) >= 0;
  // A line beside a drop cap is measured from the letter's left edge, where it is taken to start.
  m.width = scaled + extra + (capOffsets_.empty() ? 0 : capOffsets_[static_cast<size_t>(line)]);
  m.condensed = -negative;
  const PDFTextRun* last = lineRuns_[static_cast<size_t>(line)].back();
  m.tailSpace = last->HasBreakChar() || IsLoneNoBreakSpace(last) ? 0 : last->spaceWidthTwips;
  m.wordMeasurable = FirstWordWidth(head, &m.firstWord);
  m.dropped = head->DroppedChainGaps(false);
  m.firstWordDropped = m.wordMeasurable ? head->DroppedChainGaps(true) : 0;
  return m;
}

namespace {

// Chinese, Japanese and Korean letters and their punctuation.
bool IsEastAsian(char16_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool IsSpaceOrStop(char16_t c) { return is_unicode_space(c) || EndsSentence(c); }

bool IsSpaceOrCloser(char16_t c) { return is_unicode_space(c) || ClosesAfterStop(c); }

// The first (or last) character of the line's runs that skip passes over, and its run.
const PDFTextRun* EdgeRun(const std::vector<PDFTextRun*>& runs, bool last, bool (*skip)(char16_t), char16_t* c) {
  for (size_t k = 0; k < runs.size(); ++k) {
    const PDFTextRun* r = runs[last ? runs.size() - 1 - k : k];
    for (size_t i = 0; i < r->text.size(); ++i) {
      const char16_t ch = r->text[last ? r->text.size() - 1 - i : i];
      if (skip(ch)) continue;
      *c = ch;
      return r;
    }
  }
  return nullptr;
}

}  // namespace

// A sentence ends the line and the next line starts in the other script (Chinese or Japanese after
// Latin text, or Latin after them) in another font: the next line begins a paragraph of its own,
// even where the line before runs to the column's edge.
bool ParagraphBuilder::SentenceEndsBeforeOtherScript(int line) const {
  const std::vector<PDFTextRun*>& runs = lineRuns_[static_cast<size_t>(line)];
  char16_t end = 0, start = 0, letter = 0;  // the sentence's end is punctuation of either script
  const PDFTextRun* a = EdgeRun(runs, true, is_unicode_space, &end);
  const PDFTextRun* b = EdgeRun(lineRuns_[static_cast<size_t>(line) + 1], false, is_unicode_space, &start);
  if (a == nullptr || b == nullptr || a->font == b->font || !EndsSentence(end)) return false;
  return EdgeRun(runs, true, IsSpaceOrStop, &letter) != nullptr && IsEastAsian(letter) != IsEastAsian(start);
}

// The line ends with a full stop of its script (closing quotes and brackets after it aside), and the
// next line does not plainly go on with that sentence.
bool ParagraphBuilder::EndsWithFullStop(int line) const {
  char16_t end = 0, start = 0;
  if (EdgeRun(lineRuns_[static_cast<size_t>(line)], true, IsSpaceOrCloser, &end) == nullptr || !EndsSentence(end))
    return false;
  return EdgeRun(lineRuns_[static_cast<size_t>(line) + 1], false, is_unicode_space, &start) == nullptr ||
         !GoesOnWithSentence(start);
}

int32_t ParagraphBuilder::ColumnRight() {
  if (columnRight_ == INT32_MIN)
    for (const FLOWING_LINE_DESC* d : lines_) columnRight_ = std::max(columnRight_, d->textRight);
  return columnRight_;
}

LineAlignment ParagraphBuilder::ClassifyLineAlignment(const FLOWING_LINE_DESC& line, const PDFRect& box) {
  LineAlignment a;
  const int64_t W = int64_t{box.right} - box.left;
  if (W <= 0) return a;
  a.left = int64_t{line.left} - box.left <= kAlignTolerance;
  a.right = int64_t{box.right} - line.textRight <= kAlignTolerance;
  if (!a.left && !a.right) {
    const int64_t off = std::llabs(int64_t{line.left} + line.textRight - box.left - box.right);
    a.centred = off <= kAlignTolerance && off * 100 / W <= 5;
  }
  return a;
}

void ParagraphBuilder::ClassifyParagraph(tParagraph& p, bool keepBox) {
  const FLOWING_LINE_DESC& first = *lines_[static_cast<size_t>(p.first)];
  const FLOWING_LINE_DESC& last = *lines_[static_cast<size_t>(p.first + p.count - 1)];
  if (!keepBox) {
    p.top = first.top;
    p.bottom = last.bottom;
    p.left = first.textLeft;
    p.right = first.textRight;
    for (int k = 1; k < p.count; ++k) {
      const FLOWING_LINE_DESC& d = *lines_[static_cast<size_t>(p.first + k)];
      p.left = std::min(p.left, d.left);
      p.right = std::max(p.right, d.textRight);
    }
    if (p.count == 1 && !HasBullet(first)) {
      p.left = std::min(p.left, R_.left);
      p.right = std::max(p.right, R_.right);
    }
  }
  const PDFRect box{p.left, p.top, p.right, p.bottom};
  int lefts = 0, centred = 0, rights = 0, both = 0;
  LineAlignment firstA, lastA;
  for (int k = 0; k < p.count; ++k) {
    const FLOWING_LINE_DESC& d = *lines_[static_cast<size_t>(p.first + k)];
    LineAlignment a = ClassifyLineAlignment(d, box);
    if (leaders_[static_cast<size_t>(p.first + k)]) a.centred = a.right = false;
    lefts += a.left;
    centred += a.centred;
    rights += a.right;
    both += a.left && a.right;
    if (k == 0) firstA = a;
    if (k == p.count - 1) lastA = a;
  }
  const int n = p.count;
  int kind = kParaNone;
  // The widest line of a centred or right-aligned paragraph spans the paragraph's box (it is left
  // and right at once): it agrees with either alignment, or no such paragraph of several lines
  // would ever be one.
  if (both == n) kind = kParaJustified;
  else if (centred + both == n) kind = kParaCentred;
  else if (rights == n && lefts == both) kind = kParaRight;
  else if (lefts == n) kind = kParaLeft;
  const bool firstIndented = firstA.right && !firstA.left;
  const bool lastShort = lastA.left && !lastA.right;
  if (n >= 2 && (kind == kParaNone || kind == kParaLeft || kind == kParaRight)) {
    if (both == n - 1 && firstIndented) kind = kParaJustified;
    else if (both == n - 2 && n >= 3 && firstIndented && lastShort) kind = kParaJustified;
    else if (both == n - 1 && lastShort) kind = kParaJustified;
    else if (n == 2 && firstIndented && lastA.left) kind = kParaJustifiedIndented;
  }
  if (kind == kParaNone && (n == 1 || (lefts == n - 1 && !firstA.left))) kind = kParaLeft;
  if (HasBullet(first) && kind != kParaNone && kind != kParaJustified) kind = kParaLeft;
  if (n == 1 && kind == kParaJustified) kind = kParaJustifiedIndented;
  p.kind = kind;
  if (n >= 2 && kind != kParaNone && !FlowsLikeAParagraph(p)) p.kind = kParaNone;
  if (!keepBox) ClassifyAsHanging(p);
}

// A paragraph with a hanging indent: its first line starts left of the others, which share their
// left edge. Classified against its box that edge is the paragraph's, and the first line hangs.
void ParagraphBuilder::ClassifyAsHanging(tParagraph& p) {
  if (p.count < 2 || p.kind == kParaCentred) return;
  const FLOWING_LINE_DESC& first = *lines_[static_cast<size_t>(p.first)];
  int32_t body = INT32_MAX, bodyRight = INT32_MIN;
  for (int k = 1; k < p.count; ++k) {
    body = std::min(body, lines_[static_cast<size_t>(p.first + k)]->left);
    bodyRight = std::max(bodyRight, lines_[static_cast<size_t>(p.first + k)]->left);
  }
  if (first.left >= body - kAlignTolerance) return;
  // Lines that all end at the right edge are right-aligned unless three or more after the first
  // start at one place (a right-aligned paragraph's left edge is ragged).
  const bool shared = p.count >= 4 && int64_t{bodyRight} - body <= 20;
  if (p.kind != kParaNone && !(p.kind == kParaRight && shared)) return;
  tParagraph q = p;
  q.left = body;
  ClassifyParagraph(q, true);
  if (q.kind == kParaLeft || q.kind == kParaJustified || q.kind == kParaJustifiedIndented) p = q;
}

bool ParagraphBuilder::FlowsLikeAParagraph(const tParagraph& p) {
  // Line k could have taken line k + 1's first word when the room, less its width and tail space,
  // leaves that word's width less 5. The first line's room starts at its own left edge in a
  // paragraph set from the left.
  const FLOWING_LINE_DESC& first = *lines_[static_cast<size_t>(p.first)];
  int64_t room = int64_t{p.right} - p.left;
  if (p.kind == kParaLeft || p.kind == kParaJustified || p.kind == kParaJustifiedIndented)
    room = int64_t{p.right} - first.left;
  bool flows = p.count < 2 || room < RoomToTakeWord(p.first + 1);
  if (flows && p.count > 2) flows = int64_t{p.right} - p.left < LeastRoomToTakeWord(p.first + 2, p.first + p.count);
  CountStatistic(domain_.GetDocument(), flows ? kStatParagraphFlowCheckPassed : kStatParagraphFlowCheckFailed);
  return flows;
}

int64_t ParagraphBuilder::RoomToTakeWord(int line) {
  const LineMeasure& above = Measure(line - 1);
  const LineMeasure& next = Measure(line);
  if (!above.measurable || !next.wordMeasurable) return INT64_MIN;
  return int64_t{next.firstWord} + above.width + above.tailSpace - 5;
}

int64_t ParagraphBuilder::LeastRoomToTakeWord(int from, int to) {
  if (!grouping_ || from != leastFrom_ || to < leastTo_) {
    leastFrom_ = leastTo_ = from;
    leastRoom_ = INT64_MAX;
  }
  for (; leastTo_ < to; ++leastTo_) leastRoom_ = std::min(leastRoom_, RoomToTakeWord(leastTo_));
  return leastRoom_;
}

void ParagraphBuilder::FitJustifiedLines(const tParagraph& p) {
  if (p.kind != kParaLeft && p.kind != kParaJustified) return;
  for (int k = 0; k < p.count; ++k) {
    const FLOWING_LINE_DESC& d = *lines_[static_cast<size_t>(p.first + k)];
    PDFTextRun* head = d.head;
    const int64_t available = int64_t{p.right} - d.left;
    int extra = 0, negative = 0;
    const int natural = head->MeasureChainText(&extra, &negative, domain_.GetDocument(), nullptr);
    if (natural < 0) continue;
    const int64_t overflow = std::max<int64_t>(0, int64_t{natural} + extra - available);
    if (overflow > head->GetChainExtraSpacing() || overflow > available / 50) continue;
    const auto& runs = lineRuns_[static_cast<size_t>(p.first + k)];
    if (std::any_of(runs.begin(), runs.end(), [](const PDFTextRun* r) {
          const int s = r->GetHorizontalScaling();
          return s < 97 || s > 100;
        }))
      continue;
    int amount = -static_cast<int>(overflow);
    head->DistributeChainSpacing(&amount);
    for (PDFTextRun* r : runs) r->horizontalScalePercent = 100;
  }
}

// A word processor sets a line a little wider than it was drawn (another font's metrics, the
// condensed spacing after runs dropped); a justified line whose blanks were widened up to the
// right edge then loses its last word to the next line, and the paragraph runs longer. Its blanks
// give back room, which the justification takes up again, as long as the next line's first word
// stays clear of the line by half its width and a space.
void ParagraphBuilder::LeaveRoomInJustifiedLine(const tParagraph& p, int line) {
  constexpr int64_t kRoom = 100;
  const FLOWING_LINE_DESC& d = *lines_[static_cast<size_t>(line)];
  PDFTextRun* head = d.head;
  const int spare = head->GetChainExtraSpacing();
  if (spare <= 0) return;
  const LineMeasure& own = Measure(line);
  if (!own.measurable) return;
  const int64_t reach = int64_t{own.width} - (capOffsets_.empty() ? 0 : capOffsets_[static_cast<size_t>(line)]);
  const int64_t negative = -int64_t{own.condensed}, tail = own.tailSpace;
  const LineMeasure& next = Measure(line + 1);
  if (!next.wordMeasurable) return;
  const int64_t available = int64_t{p.right} - d.left;
  const int64_t wanted = std::max(available - kRoom + negative, available - (tail + next.firstWord) / 2);
  if (wanted >= reach) return;
  int amount = -static_cast<int>(std::min<int64_t>(spare, reach - wanted));
  head->DistributeChainSpacing(&amount);
  measures_[static_cast<size_t>(line)].done = false;
}
