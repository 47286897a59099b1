// Paragraphs: consecutive lines grouped by height, pitch, font size and what the next line looks
// like; their edges snapped to the column edges the page shows; alignment, indents and spacing
// written into the first line's descriptor; the lines joined into one chain.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BlockReadingOrder.h"
#include "CellEdges.h"
#include "ChainHeads.h"
#include "DocumentContext.h"
#include "MSWordTextBox.h"
#include "PDFTable.h"
#include "ParagraphBuilder.h"
#include "TextLayoutStatistics.h"

namespace {

bool StartsList(PDFTextRun* head) {
  PDFTextRun* start = nullptr;
  uint8_t dash = 0;
  return head->IsBullet(&start) || head->IsListNumber(&start) || head->IsLeader(&dash);
}

bool IsLone(const PDFTextRun* r, char16_t c) { return r->text.size() == 1 && r->text[0] == c; }

int32_t HeightOf(const FLOWING_LINE_DESC& d) { return std::max(d.bottom - d.top, 1); }

// A paragraph's first line may have taken the free space above it into its box when the lines
// were fitted: it is no taller than the step to the next line's baseline.
int32_t FirstLineHeight(const FLOWING_LINE_DESC& first, const FLOWING_LINE_DESC& next) {
  const int64_t step = int64_t{next.baseline} - first.baseline;
  return step > 0 ? static_cast<int32_t>(std::min<int64_t>(HeightOf(first), step)) : HeightOf(first);
}

// The first line of the flowing domain written after this one (the next column), if any, and that
// domain.
PDFTextRun* NextColumnHead(PDFObjectDomain& domain, PDFObjectDomain** column = nullptr) {
  PDFObjectDomain* parent = domain.GetParent();
  if (parent == nullptr) return nullptr;
  bool after = false;
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    PDFObject* o = parent->GetChild(i);
    if (o == &domain) {
      after = true;
      continue;
    }
    if (!after || !IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    auto* next = static_cast<PDFObjectDomain*>(o);
    if (!next->IsFlowing()) continue;
    for (int k = 0; k < next->GetChildCount(); ++k) {
      PDFTextRun* head = AsLiveChainHead(next->GetChild(k));
      if (head == nullptr || head->IsAnchored() || head->IsChainWhitespace()) continue;
      if (column != nullptr) *column = next;
      return head;
    }
  }
  return nullptr;
}

// Whether a table or a box of text follows the flowing domain's last line on the page: the text
// then does not run on past it.
bool BlockBelow(PDFObjectDomain& domain, const FLOWING_LINE_DESC& last) {
  PDFObjectDomain* parent = domain.GetParent();
  if (parent == nullptr || parent->GetOutputType() == PDFOUT_TEXT) return false;
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    PDFObject* o = parent->GetChild(i);
    if (o == &domain || o == nullptr || o->IsDeleted() || !IsDomainObject(o)) continue;
    if (o->GetType() == PDFOBJ_DOMAIN && static_cast<PDFObjectDomain*>(o)->CountTextCharacters() == 0) continue;
    PDFRect box{};
    if (GetBlockBox(o, &box) && box.top >= last.bottom - 40 && box.left < last.right && last.left < box.right) return true;
  }
  return false;
}

// Whether a line is set in another size than the next column's first line.
bool InOtherType(const FLOWING_LINE_DESC& last, PDFTextRun* next) {
  int baseline = 0, lastSize = 0, nextSize = 0;
  return last.head != nullptr && last.head->GetChainMaxFontSize(&baseline, &lastSize) &&
         next->GetChainMaxFontSize(&baseline, &nextSize) && lastSize != nextSize;
}

}  // namespace

void PDFObjectDomain::BuildParagraphs(const PDFRect& rect, bool keepEdges) {
  for (int i = 0; i < GetChildCount(); ++i) {
    PDFObject* o = GetChild(i);
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_TABLE) static_cast<PDFTable*>(o)->BuildCellParagraphs();
    else if (o->GetType() == PDFOBJ_DOMAIN) static_cast<PDFObjectDomain*>(o)->BuildParagraphs(rect, false);
  }
  if (GetOutputType() == PDFOUT_XLS || !IsSingleColumn()) return;
  if (!flowing_) FitQuadToChildren(true);
  ParagraphBuilder builder(*this, ParagraphReference(rect), keepEdges);
  if (builder.CollectLines()) builder.Build();
}

PDFRect PDFObjectDomain::ParagraphReference(const PDFRect& rect) const {
  if (flowing_) return rect;
  MSWordTextBox box;
  TextBoxAsItStands(&box);
  const PDFRect R{box.innerLeft, box.innerTop, box.innerRight, box.innerBottom};
  if (!hasFrame_) return R;
  return PDFRect{R.left + marginLeft_, R.top + marginTop_, R.right - marginRight_, R.bottom - marginBottom_};
}

void ParagraphBuilder::Build() {
  if (lines_.empty()) return;
  ReachOverDropCaps();
  FindRows();
  GroupLines();
  CollectEdgePairs();
  SettleIndentedJustified();
  SnapToEdges();
  RestoreDropCapLines();
  EndParagraphBeforeNextColumn();
  for (const tParagraph& p : paragraphs_)
    if (!IsBlankParagraph(p) && p.kind >= kParaLeft && p.kind <= kParaJustified) WriteParagraph(p);
  SpaceParagraphs();
  EndRunOnLine();
}

// The last line of a column is taken to run on into the next column, unless the next column's
// first word would have fitted on it: then the paragraph ended there, and the two must not be
// written as one. The page's last line runs on into the next page unless it ends well short.
// A region of one column (a headline over a story's column) may be written as running text too:
// its last line in other type than the column after it ends its paragraph there as well.
void ParagraphBuilder::EndParagraphBeforeNextColumn() {
  FLOWING_LINE_DESC& last = *lines_.back();
  if (keepEdges_ || !last.noBreak) return;
  PDFObjectDomain* column = nullptr;
  PDFTextRun* next = NextColumnHead(domain_, &column);
  if (!domain_.IsFlowing()) {
    if (next != nullptr && InOtherType(last, next)) last.noBreak = false;
    return;
  }
  if (next == nullptr && BlockBelow(domain_, last)) {
    last.noBreak = false;
    return;
  }
  // The page's last line, ending well short of the column (a quarter of it), ends its paragraph:
  // the text does not run on into the next page.
  if (next == nullptr) {
    if ((int64_t{ColumnRight()} - last.textRight) * 4 > int64_t{ColumnRight()} - last.left) last.noBreak = false;
    return;
  }
  int word = 0;
  if (!next->SplitAtBreak(&word)) return;
  // A line in other type (a heading over the text that follows) ends its paragraph, as it would
  // within one column.
  if (InOtherType(last, next)) {
    last.noBreak = false;
    return;
  }
  const LineMeasure& line = Measure(static_cast<int>(lines_.size()) - 1);
  if (!line.measurable) return;
  // A line alone in its domain shows no measure but its own: it ran on only as a line of the next
  // column's measure, neither short of it by that column's first word nor wider than it by a word.
  const bool alone = lines_.size() == 1;
  const PDFRect text = alone ? column->GetTextExtent() : PDFRect{};
  const int64_t measure = alone ? int64_t{text.right} - text.left : int64_t{ColumnRight()} - last.left;
  const int64_t space = measure - line.width - line.tailSpace;
  if (space + 5 >= word || (alone && space + word < 0)) last.noBreak = false;
}

// The flowing domain's last line does not end its paragraph (the text runs on in the next column or
// on the next page): it ends with a space, so that its last word does not run into the next one.
// Text boxes and cells end where they end.
void ParagraphBuilder::EndRunOnLine() {
  // Cells (laid out keeping their edges) are flowing too, but end in their cell.
  if (!domain_.IsFlowing() || keepEdges_ || !lines_.back()->noBreak) return;
  PDFTextRun* tail = lineRuns_.back().back();
  if (tail->text.empty() || tail->IsWhitespace() || tail->HasBreakChar() || IsLone(tail, 0x00A0)) return;
  PDFTextRun* space = tail->InsertSpaceAfter(nullptr);
  if (space == nullptr) return;
  if (domain_.AddChild(space)) {
    space->SetParent(&domain_);
  } else {
    space->Unlink();
    delete space;
  }
}

// Nothing a classification reads (the lines' descriptors, their measures) changes while lines are
// grouped, so a group classified before gets the same answer.
tParagraph ParagraphBuilder::Classified(int first, int count) {
  for (const tParagraph& c : classified_)
    if (c.count == count && c.first == first && count > 0) return c;
  tParagraph p;
  p.first = first;
  p.count = count;
  ClassifyParagraph(p, false);
  classified_[1] = classified_[0];
  classified_[0] = p;
  return p;
}

// Whether the line after `line` could have begun at its end: its first word fits between the
// line's end and `right`.
bool ParagraphBuilder::NextWordFits(int line, int64_t right) {
  const LineMeasure& above = Measure(line);
  const LineMeasure& next = Measure(line + 1);
  if (!above.measurable || !next.wordMeasurable) return false;
  return right - lines_[static_cast<size_t>(line)]->left - above.width - above.tailSpace + 5 >= next.firstWord;
}

// The rows of tables set without rules between their columns: in each run of consecutive lines
// that have cells, those set in cells like most of the run's (three lines at least).
void ParagraphBuilder::FindRows() {
  rows_.assign(lines_.size(), 0);
  LineCells run;
  size_t first = 0;
  auto settle = [&]() {
    if (run.lines >= 3) {
      const std::vector<char> flags = LinesSetInCells(run);
      for (size_t k = 0; k < flags.size(); ++k) rows_[first + k] = flags[k];
    }
    run = LineCells{};
  };
  for (size_t k = 0; k < lines_.size(); ++k) {
    PDFTextRun* head = lines_[k]->head;
    if (HasCellGap(head)) {
      const size_t ink = run.ink.size();
      if (AddCellLine(head, run)) {
        if (run.lines == 1) first = k;
        continue;
      }
      // Its words went in though it has no cells (a justified or listed line): it ends the run.
      --run.lines;
      run.ink.resize(ink);
      run.spans.pop_back();
    }
    settle();
  }
  settle();
}

// Lines set from the left run to the column's right edge, unless two of them show a narrower
// measure of their own (a right indent): each was full there. A line that ends a sentence says
// nothing of the measure (a run of one-line paragraphs of one length, each ending with its full
// stop, shows none), and it ends its paragraph when the next line's first word would have fitted
// after it within the measure. Where no narrower measure shows, a line that ends well short of the
// column (a quarter of its width) ends its paragraph so too (a page of one-line paragraphs, without
// space between them, reads as such). The rows of a table are paragraphs of their own, however
// their cells fill the measure.
void ParagraphBuilder::AddGroup(int first, int last) {
  tParagraph g = Classified(first, last - first + 1);
  const bool leftSet = g.kind == kParaLeft || g.kind == kParaJustified || g.kind == kParaJustifiedIndented;
  auto row = [&](int k) { return rows_[static_cast<size_t>(k)] != 0; };
  bool rows = false;
  for (int k = first; k <= last && !rows; ++k) rows = row(k);
  if ((!leftSet || g.count < 2) && !rows) {
    paragraphs_.push_back(g);
    return;
  }
  std::vector<char> stops(static_cast<size_t>(last - first), 0);
  int full = 0;
  for (int k = first; leftSet && k < last; ++k) {
    stops[static_cast<size_t>(k - first)] = EndsWithFullStop(k);
    if (!stops[static_cast<size_t>(k - first)] && full < 2) full += !NextWordFits(k, g.right);
  }
  const bool narrower = full >= 2;
  const int64_t measure = narrower ? g.right : ColumnRight();
  int start = first;
  for (int k = first; k < last; ++k) {
    const FLOWING_LINE_DESC& line = *lines_[static_cast<size_t>(k)];
    const int64_t column = int64_t{ColumnRight()} - line.left;
    bool ends = row(k) || row(k + 1);
    if (!ends && leftSet) {
      ends = stops[static_cast<size_t>(k - first)]
                 ? NextWordFits(k, measure)
                 : !narrower && int64_t{ColumnRight()} - line.textRight >= column / 4 && NextWordFits(k, ColumnRight());
    }
    if (!ends) continue;
    paragraphs_.push_back(Classified(start, k - start + 1));
    start = k + 1;
  }
  paragraphs_.push_back(start == first ? g : Classified(start, last - start + 1));
}

void ParagraphBuilder::GroupLines() {
  classified_[0] = classified_[1] = tParagraph{};
  grouping_ = true;
  leastFrom_ = -1;
  const int n = static_cast<int>(lines_.size());
  int open = -1;  // first line of the open group
  auto close = [&](int first, int last) {
    if (first >= 0 && last >= first) AddGroup(first, last);
  };
  for (int H = 0; H < n; ++H) {
    if (IsBlank(H)) {
      close(open, H - 1);
      open = -1;
      close(H, H);
      continue;
    }
    if (open < 0) open = H;
    const int count = H - open + 1;
    const tParagraph g = Classified(open, count);
    const FLOWING_LINE_DESC& line = *lines_[static_cast<size_t>(H)];
    if (count == 2) {
      const int32_t a = FirstLineHeight(*lines_[static_cast<size_t>(open)], line), b = HeightOf(line);
      const int64_t most = std::max(a, b);
      if (int64_t{std::min(a, b)} * 100 / most < 90 || (int64_t{g.bottom} - g.top) * 100 / (2 * most) > 119) {
        close(open, open);
        open = H;
        continue;
      }
    } else if (count >= 3) {
      const int64_t span = int64_t{line.baseline} - lines_[static_cast<size_t>(open)]->baseline;
      const double average = static_cast<double>(span) / (count - 1);
      const int64_t lastStep = int64_t{line.baseline} - lines_[static_cast<size_t>(H - 1)]->baseline;
      if (std::abs(lastStep - average) > 0.04 * std::abs(average)) {
        const int64_t firstStep = int64_t{lines_[static_cast<size_t>(open + 1)]->baseline} - lines_[static_cast<size_t>(open)]->baseline;
        if (count == 3 && lastStep < firstStep) {
          close(open, open);
          ++open;
          --H;  // the two later lines are grouped again
        } else {
          close(open, H - 1);
          open = H;
        }
        continue;
      }
    }
    if (H > open && line.largestTextFontSize != lines_[static_cast<size_t>(H - 1)]->largestTextFontSize) {
      close(open, H - 1);
      open = H;
      continue;
    }
    if (H + 1 < n && !IsBlank(H + 1)) {
      bool ends = StartsList(lines_[static_cast<size_t>(H + 1)]->head) || SentenceEndsBeforeOtherScript(H);
      if (!ends && count >= 3 && g.kind == kParaJustified) ends = Classified(open, count + 1).kind == kParaRight;
      if (!ends && g.kind != kParaNone) ends = Classified(open, count + 1).kind == kParaNone;
      if (ends) {
        close(open, H);
        open = -1;
      }
    }
  }
  close(open, n - 1);
  classified_[0] = classified_[1] = tParagraph{};
  grouping_ = false;
}

void ParagraphBuilder::CollectEdgePairs() {
  if (keepEdges_) {
    lefts_.push_back(R_.left);
    rights_.push_back(R_.right);
  }
  for (const tParagraph& p : paragraphs_) {
    if (p.count < 2 || p.kind < kParaLeft) continue;
    lefts_.push_back(p.left);
    rights_.push_back(p.right);
  }
  for (auto* edges : {&lefts_, &rights_}) {
    std::sort(edges->begin(), edges->end());
    edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
  }
  for (auto r = rights_.rbegin(); r != rights_.rend(); ++r)
    for (int32_t l : lefts_)
      if (l < *r) pairs_.push_back({l, *r, 0});
}

void ParagraphBuilder::SettleIndentedJustified() {
  for (size_t i = 0; i < paragraphs_.size(); ++i) {
    tParagraph& p = paragraphs_[i];
    if (p.kind == kParaJustifiedIndented) {
      const bool justifiedNeighbour = (i > 0 && paragraphs_[i - 1].kind == kParaJustified) ||
                                      (i + 1 < paragraphs_.size() && paragraphs_[i + 1].kind == kParaJustified);
      p.kind = justifiedNeighbour ? kParaJustified : kParaLeft;
    }
    if (keepEdges_ && p.kind == kParaJustified && p.count <= 2) p.kind = kParaLeft;
  }
}

int ParagraphBuilder::NeighbourIndex(size_t index, int direction) const {
  for (int64_t i = static_cast<int64_t>(index) + direction; i >= 0 && i < static_cast<int64_t>(paragraphs_.size());
       i += direction)
    if (!IsBlankParagraph(paragraphs_[static_cast<size_t>(i)])) return static_cast<int>(i);
  return -1;
}

int ParagraphBuilder::ScorePair(const tParagraph& p, size_t index, const ParagraphLRPair& pair) {
  tParagraph q = p;
  q.left = pair.left;
  q.right = pair.right;
  ClassifyParagraph(q, true);
  const int64_t slack = (int64_t{pair.right} - pair.left) - (int64_t{p.right} - p.left);
  const bool bullet = lines_[static_cast<size_t>(p.first)]->left < lines_[static_cast<size_t>(p.first)]->textLeft;
  auto leftScore = [&]() -> int64_t {
    int64_t score = slack - 1000;
    for (const tParagraph& o : paragraphs_)
      if (!IsBlankParagraph(o) && o.right == pair.right) score += 1000;
    const int64_t half = domain_.GetPageWidth() / 2;
    for (int dir : {-1, 1}) {
      const int n = NeighbourIndex(index, dir);
      if (n < 0 || paragraphs_[static_cast<size_t>(n)].kind != kParaLeft) continue;
      const int64_t d = std::llabs(int64_t{paragraphs_[static_cast<size_t>(n)].right} - pair.right);
      if (d <= 20) score += half - 50 * d;
    }
    return score;
  };
  int64_t score = 0;
  switch (p.kind) {
    case kParaLeft:
      if (q.kind == kParaLeft && (p.count == 1 || pair.left == p.left) && (!bullet || pair.left == p.left))
        score = leftScore();
      else if (q.kind == kParaRight)
        score = slack;
      else if (q.kind == kParaCentred && p.count == 1)
        score = 4 * slack;
      break;
    case kParaCentred:
      if (q.kind == kParaCentred && p.count == 1) score = slack;
      break;
    case kParaRight:
      if (q.kind == kParaRight && pair.right == p.right) score = slack;
      break;
    case kParaJustified:
      if (q.kind == kParaJustified && pair.left == p.left && int64_t{pair.right} - p.right <= 20)
        score = slack;
      else if (q.kind == kParaLeft && p.count == 2 && pair.left == p.left)
        score = leftScore();
      break;
    default:
      break;
  }
  return static_cast<int>(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX));
}

void ParagraphBuilder::SnapToEdges() {
  for (size_t i = 0; i < paragraphs_.size(); ++i) {
    tParagraph& p = paragraphs_[i];
    if (IsBlankParagraph(p)) {
      const int before = NeighbourIndex(i, -1), after = NeighbourIndex(i, 1);
      FLOWING_LINE_DESC& d = *lines_[static_cast<size_t>(p.first)];
      if (before >= 0 || after >= 0) {
        const tParagraph& a = paragraphs_[static_cast<size_t>(before >= 0 ? before : after)];
        const tParagraph& b = paragraphs_[static_cast<size_t>(after >= 0 ? after : before)];
        d.left = std::min(a.left, b.left);
        d.right = std::max(a.right, b.right);
      }
      continue;
    }
    const ParagraphLRPair* best = nullptr;
    int bestScore = 0;
    for (ParagraphLRPair& pair : pairs_) {
      if (pair.left > p.left || pair.right < p.right) continue;
      pair.score = ScorePair(p, i, pair);
      if (pair.score > bestScore) {
        bestScore = pair.score;
        best = &pair;
      }
    }
    if (best == nullptr) continue;
    p.left = best->left;
    p.right = best->right;
    ClassifyParagraph(p, true);
    CountStatistic(domain_.GetDocument(), kStatParagraphReclassified);
  }
}

void ParagraphBuilder::WritePitch(const tParagraph& p, int32_t top, int32_t pitch) {
  for (int k = 0; k < p.count; ++k) {
    FLOWING_LINE_DESC& d = *lines_[static_cast<size_t>(p.first + k)];
    d.layoutBaseline = top + 4 * pitch / 5 + k * pitch;
    const int32_t reference = paragraphOutput_ ? d.referenceBaseline : d.layoutBaseline;
    for (PDFTextRun* r : lineRuns_[static_cast<size_t>(p.first + k)]) {
      r->hasBaselineShift = true;
      r->baselineShift = (reference - r->origin.y) / 10;
    }
  }
}

void ParagraphBuilder::WriteParagraph(const tParagraph& p) {
  FLOWING_LINE_DESC& first = *lines_[static_cast<size_t>(p.first)];
  const FLOWING_LINE_DESC& last = *lines_[static_cast<size_t>(p.first + p.count - 1)];
  const int32_t alignment = p.kind - 1;
  const bool centred = p.kind == kParaCentred, right = p.kind == kParaRight;
  first.alignment = alignment;
  first.firstLineIndent = centred ? 0 : first.left - p.left;
  if (right && first.firstLineIndent > 0) first.firstLineIndent = 0;
  first.leftIndent = p.left - R_.left;
  first.rightIndent = R_.right - p.right - 1;
  if (keepEdges_ && p.count == 1) {
    if (centred) first.leftIndent = first.rightIndent = 0;
    else if (right) first.leftIndent = 0;
    else if (p.kind == kParaLeft) first.rightIndent = 0;
  }
  if (first.rightIndent < 0) first.rightIndent = 0;
  else if (!right) first.rightIndent = first.rightIndent > 4 ? first.rightIndent - 5 : 0;
  if (first.leftIndent < 0) first.leftIndent = 0;
  else if (right) first.leftIndent = first.leftIndent > 4 ? first.leftIndent - 5 : 0;

  if (paragraphOutput_) FitJustifiedLines(p);
  if (p.kind == kParaJustified)
    for (int k = p.first; k + 1 < p.first + p.count; ++k) LeaveRoomInJustifiedLine(p, k);
  first.breakRoom = BreakRoom(p);
  MeasureUnkerned(p, first);
  const int32_t pitch = (last.bottom - first.top) / p.count;
  const int32_t lastBottom = last.bottom, lastSpaceAfter = last.spaceAfter;
  const bool lastNoBreak = last.noBreak;
  WritePitch(p, first.top, pitch);
  if (p.count >= 2) {
    first.lineHeight = pitch;
    first.spaceAfter = lastSpaceAfter + (lastBottom - first.top - pitch * p.count);
    first.bottom = first.top + pitch * p.count;
    first.noBreak = lastNoBreak;
    JoinLines(p);
  } else {
    PDFTextRun* tail = lineRuns_[static_cast<size_t>(p.first)].back();
    if (IsLone(tail, 0x00A0)) tail->text = u" ";
  }
  first.left = std::min(p.left, p.left + first.firstLineIndent);
  first.top = p.top;
  first.right = p.right;
}

// The least room past the paragraph's right edge that one of its lines would need to take the next
// line's first word (-1 when no line of it can be measured so).
int32_t ParagraphBuilder::BreakRoom(const tParagraph& p) {
  int64_t room = INT64_MAX;
  for (int k = p.first; k + 1 < p.first + p.count; ++k) {
    const LineMeasure& line = Measure(k);
    const LineMeasure& next = Measure(k + 1);
    if (!line.measurable || !next.wordMeasurable) continue;
    const int64_t reach = int64_t{lines_[static_cast<size_t>(k)]->left} + line.width + line.tailSpace + next.firstWord;
    room = std::min(room, reach - p.right);
  }
  return room == INT64_MAX ? -1 : int32_t(std::clamp<int64_t>(room, 0, INT32_MAX));
}

// The paragraph's lines each set wider by the narrower gaps a word processor drops: how far the
// widest reaches past the right edge, and the least room past it a line would need to take the next
// line's first word; and how far short of that edge the widest line ends either way (a ragged
// paragraph's). Gaps it keeps count as drawn: counted too, the paragraph got an edge past where a
// line so set takes the next line's first word.
void ParagraphBuilder::MeasureUnkerned(const tParagraph& p, FLOWING_LINE_DESC& first) {
  int64_t reach = INT64_MIN, room = INT64_MAX, widest = INT64_MIN;
  bool allMeasured = true;
  for (int k = p.first; k < p.first + p.count; ++k) {
    const LineMeasure& line = Measure(k);
    allMeasured = allMeasured && line.measurable;
    if (!line.measurable) continue;
    const int64_t kerned = int64_t{lines_[static_cast<size_t>(k)]->left} + line.width;
    const int64_t end = kerned + line.dropped;
    reach = std::max(reach, end - p.right);
    widest = std::max({widest, kerned, end});
    if (k + 1 == p.first + p.count) continue;
    const LineMeasure& next = Measure(k + 1);
    if (next.wordMeasurable)
      room = std::min(room, end + line.tailSpace + next.firstWord + next.firstWordDropped - p.right);
  }
  first.unkernedReach = reach == INT64_MIN ? -1 : int32_t(std::clamp<int64_t>(reach, 0, INT32_MAX));
  first.unkernedBreakRoom = room == INT64_MAX ? -1 : int32_t(std::clamp<int64_t>(room, 0, INT32_MAX));
  first.shortOfEdge = allMeasured && widest != INT64_MIN && widest < p.right
                          ? int32_t(std::min<int64_t>(int64_t{p.right} - widest, INT32_MAX))
                          : -1;
}

void ParagraphBuilder::JoinLines(const tParagraph& p) {
  for (int k = 0; k + 1 < p.count; ++k) {
    PDFTextRun* tail = lineRuns_[static_cast<size_t>(p.first + k)].back();
    PDFTextRun* next = lines_[static_cast<size_t>(p.first + k + 1)]->head;
    if (tail->HasBreakChar()) {
      if (paragraphOutput_ && IsLone(tail, u'-')) tail->text = u"\u00AD";
      tail->LinkNext(next);
    } else if (IsLone(tail, 0x00A0)) {
      tail->text = u" ";
      tail->LinkNext(next);
    } else if (PDFTextRun* space = tail->InsertSpaceAfter(next); space != nullptr && domain_.AddChild(space)) {
      space->SetParent(&domain_);
    } else {
      if (space != nullptr) {  // no room to adopt it: the lines meet without it
        space->Unlink();
        delete space;
      }
      if (tail->GetNext() == nullptr) tail->LinkNext(next);
    }
  }
}

void ParagraphBuilder::SpaceParagraphs() {
  for (size_t i = 1; i + 1 < paragraphs_.size(); ++i) {
    const tParagraph& p = paragraphs_[i];
    if (p.count < 2 || p.kind < kParaLeft || p.kind > kParaJustified) continue;
    FLOWING_LINE_DESC& first = *lines_[static_cast<size_t>(p.first)];
    FLOWING_LINE_DESC& prev = *lines_[static_cast<size_t>(paragraphs_[i - 1].first)];
    FLOWING_LINE_DESC& next = *lines_[static_cast<size_t>(paragraphs_[i + 1].first)];
    const int32_t pitch =
        (lines_[static_cast<size_t>(p.first + p.count - 1)]->baseline - first.baseline) / (p.count - 1);
    const int32_t top = first.baseline - 4 * pitch / 5;
    const int32_t bottom = top + p.count * pitch;
    if (top < prev.bottom || next.top < bottom) continue;
    first.top = top;
    first.bottom = bottom;
    first.lineHeight = pitch;
    prev.spaceAfter = top - prev.bottom;
    first.spaceBefore = 0;
    first.spaceAfter = next.top - bottom - 1;
    next.spaceBefore = 0;
    WritePitch(p, top, pitch);
  }
}
