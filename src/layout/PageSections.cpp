#include "PageSections.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <numeric>

#include "BoxCuts.h"
#include "LayoutRect.h"

namespace {

using Group = BoxGroup;

// Lines whose boxes touch (consecutive lines of a column) stand in one band: a band across the page
// that parts sections is white space a point high at least.
constexpr int32_t kSectionGap = 20;

struct Line {
  PDFRect box;
  int words = 0;
  int32_t widestGap = 0;  // between its pieces, left to right
};

// Whether two boxes stand level: they share more than half the height of the shorter one.
bool Level(const PDFRect& a, const PDFRect& b) {
  const int64_t shared = int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return 2 * shared > std::min<int64_t>(int64_t{a.bottom} - a.top, int64_t{b.bottom} - b.top);
}

// Whether a line's first piece is an item's label: one word no wider than two of its line's
// heights ("1.", "iv)", a bullet).
bool IsLabel(const PDFRect& piece, int words) {
  return words <= 1 && int64_t{piece.right} - piece.left <= 2 * (int64_t{piece.bottom} - piece.top);
}

// The order of a column's boxes top down, boxes of one top by their left edges: the lines come out
// the same whatever order the column's boxes came in.
bool TopDownBefore(const std::vector<PDFRect>& boxes, int a, int b) {
  return boxes[a].top != boxes[b].top ? boxes[a].top < boxes[b].top
                                      : boxes[a].left != boxes[b].left ? boxes[a].left < boxes[b].left : a < b;
}

void SortTopDown(const std::vector<PDFRect>& boxes, Group& column) {
  std::sort(column.begin(), column.end(), [&](int a, int b) { return TopDownBefore(boxes, a, b); });
}

// Calls line(first, last) for each line of boxes sorted top down from `from` on, [first, last) its
// pieces: boxes joined where they stand level with the line so far.
template <typename LineFn>
void ForEachLevelLine(const std::vector<PDFRect>& boxes, const Group& sorted, LineFn line, size_t from = 0) {
  size_t first = from;
  PDFRect extent{};
  for (size_t k = from; k < sorted.size(); ++k) {
    const PDFRect& b = boxes[static_cast<size_t>(sorted[k])];
    if (k > from && Level(extent, b)) {
      ExtendRect(extent, b);
      continue;
    }
    if (k > from) line(first, k);
    first = k;
    extent = b;
  }
  if (sorted.size() > from) line(first, sorted.size());
}

// The pieces of each line of a column, top down.
std::vector<Group> LevelGroups(const std::vector<PDFRect>& boxes, Group column) {
  SortTopDown(boxes, column);
  std::vector<Group> pieces;
  ForEachLevelLine(boxes, column, [&](size_t first, size_t last) {
    pieces.emplace_back(column.begin() + static_cast<long>(first), column.begin() + static_cast<long>(last));
  });
  return pieces;
}

// The line made of the pieces [begin, end) (in any order; they are put in left order).
Line LineOfPieces(const std::vector<PDFRect>& boxes, const std::vector<int>& words, Group::iterator begin,
                  Group::iterator end) {
  Line l{boxes[static_cast<size_t>(*begin)]};
  for (auto it = begin; it != end; ++it) ExtendRect(l.box, boxes[static_cast<size_t>(*it)]), l.words += words[static_cast<size_t>(*it)];
  std::sort(begin, end, [&](int a, int b) { return boxes[a].left != boxes[b].left ? boxes[a].left < boxes[b].left : a < b; });
  int32_t reached = boxes[static_cast<size_t>(*begin)].right;
  // The white after an item's label (a number or a bullet) is the list's indent, not a gap
  // between cells.
  const size_t count = static_cast<size_t>(end - begin);
  const bool label = count > 1 && IsLabel(boxes[static_cast<size_t>(*begin)], words[static_cast<size_t>(*begin)]);
  for (size_t p = label ? 1 : 0; p < count; ++p) {
    const PDFRect& b = boxes[static_cast<size_t>(begin[static_cast<long>(p)])];
    if (p > 1 || !label) l.widestGap = std::max(l.widestGap, b.left - reached);
    reached = std::max(reached, b.right);
  }
  return l;
}

// The lines of a column: its boxes joined where they stand level (the pieces of one line), top down.
std::vector<Line> LinesOf(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& column) {
  Group sorted = column;
  SortTopDown(boxes, sorted);
  std::vector<Line> lines;
  ForEachLevelLine(boxes, sorted, [&](size_t first, size_t last) {
    lines.push_back(LineOfPieces(boxes, words, sorted.begin() + static_cast<long>(first),
                                 sorted.begin() + static_cast<long>(last)));
  });
  return lines;
}

PDFRect BoxOf(const std::vector<PDFRect>& boxes, const Group& g) {
  PDFRect r = EmptyExtent();
  for (int i : g) ExtendRect(r, boxes[static_cast<size_t>(i)]);
  return r;
}

// What one page's parts and columns were found to be, kept: the stages ask it of the same parts
// again, and of a part that grows band by band down the page, whose columns' lines, where they
// gain boxes under all of their own, have only their last line measured again.
class ColumnsMemo {
 public:
  explicit ColumnsMemo(size_t boxCount) : mark_(boxCount, 0) {}

  // Whether a part is in columns of running text, with its columns and their lines.
  struct TextColumns {
    uint64_t hash = 0;
    Group part;
    bool inColumns = false;
    std::vector<Group> cut;
    std::vector<PDFRect> extents;  // of each column
    std::vector<std::vector<Line>> lines;
    std::vector<char> holdText;  // HoldsColumnText of each column's lines
    bool list = false;           // the columns are a list's (ListColumns), not running text's
  };

  // The answer kept for exactly this part (the same boxes in the same order) on the grid last
  // begun, or null.
  const TextColumns* Find(const Group& part) const {
    const uint64_t hash = Hash(part);
    for (const TextColumns& t : answers_)
      if (t.hash == hash && t.part == part) return &t;
    return nullptr;
  }
  const TextColumns& Keep(TextColumns answer) {
    answer.hash = Hash(answer.part);
    answers_.push_back(std::move(answer));
    return answers_.back();
  }
  // Answers hang on the grid: those kept on another are dropped.
  void BeginGrid() { answers_.clear(); }

  // The part cut down the page at every gap (CutBoxesAlong across), kept for the part cut last;
  // its pieces are built only when asked for.
  const std::vector<Group>& CutAcross(const std::vector<PDFRect>& boxes, const Group& part) {
    Cut(boxes, part);
    BuildCut();
    return cut_;
  }
  // How many pieces CutAcross gives.
  size_t PiecesAcross(const std::vector<PDFRect>& boxes, const Group& part) {
    Cut(boxes, part);
    return cutExtents_.size();
  }
  // The column of the part's cut that every box of band stands well inside, or -1: boxes there
  // close no gap of the cut and open none, so the part with them is cut the same, with them in it.
  int ColumnHoldingBand(const std::vector<PDFRect>& boxes, const Group& part, const Group& band) {
    Cut(boxes, part);
    int held = -1;
    for (int i : band) {
      const PDFRect& b = boxes[static_cast<size_t>(i)];
      const auto inside = std::find_if(cutExtents_.begin(), cutExtents_.end(), [&](const PDFRect& e) {
        return b.left >= e.left && b.right <= e.right && int64_t{b.left} < int64_t{e.right} - kBoxSlack &&
               int64_t{b.right} > int64_t{e.left} + kBoxSlack;
      });
      const int column = inside == cutExtents_.end() ? -1 : static_cast<int>(inside - cutExtents_.begin());
      if (column < 0 || (held >= 0 && column != held)) return -1;
      held = column;
    }
    return held;
  }
  // The part, cut last, has grown by band inside its column (ColumnHoldingBand): its cut follows.
  void GrownInColumn(const Group& grown, const Group& band, int column) {
    BuildCut();
    cutOf_ = grown;
    Group& c = cut_[static_cast<size_t>(column)];
    c.insert(c.end(), band.begin(), band.end());
  }
  // The grid is asked of nothing but a cut of three pieces or more (a list's halves): when no part
  // was cut so, the page reads the same on any grid.
  void NoteCutForHalves() { gridAsked_ = true; }
  bool GridAsked() const { return gridAsked_; }

  std::vector<Line> Lines(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& column) {
    // A short column costs less to measure than to look up.
    constexpr size_t kWorthKeeping = 24;
    if (column.size() < kWorthKeeping) return LinesOf(boxes, words, column);
    const uint32_t inColumn = Stamp(column);
    for (size_t k = kept_.size(); k-- > 0;) {
      const Measured& m = kept_[k];
      if (m.topDown.size() > column.size() ||
          !std::all_of(m.topDown.begin(), m.topDown.end(), [&](int i) { return mark_[static_cast<size_t>(i)] == inColumn; }))
        continue;
      if (m.topDown.size() == column.size()) return m.lines;
      const uint32_t inKept = Stamp(m.topDown);
      Group added;
      for (int i : column)
        if (mark_[static_cast<size_t>(i)] != inKept) added.push_back(i);
      SortTopDown(boxes, added);
      if (!TopDownBefore(boxes, m.topDown.back(), added.front())) break;
      Measured grown = m;
      grown.topDown.insert(grown.topDown.end(), added.begin(), added.end());
      const size_t from = grown.starts.back();
      grown.starts.pop_back();
      grown.lines.pop_back();
      Measure(boxes, words, grown, from);
      return Keep(std::move(grown));
    }
    Measured fresh;
    fresh.topDown = column;
    SortTopDown(boxes, fresh.topDown);
    Measure(boxes, words, fresh, 0);
    return Keep(std::move(fresh));
  }

 private:
  struct Measured {
    Group topDown;                // the column's boxes top down
    std::vector<size_t> starts;   // where each line begins among them
    std::vector<Line> lines;
  };

  uint32_t Stamp(const Group& group) {
    ++stamp_;
    for (int i : group) mark_[static_cast<size_t>(i)] = stamp_;
    return stamp_;
  }

  static void Measure(const std::vector<PDFRect>& boxes, const std::vector<int>& words, Measured& m, size_t from) {
    Group pieces;
    ForEachLevelLine(
        boxes, m.topDown,
        [&](size_t first, size_t last) {
          pieces.assign(m.topDown.begin() + static_cast<long>(first), m.topDown.begin() + static_cast<long>(last));
          m.starts.push_back(first);
          m.lines.push_back(LineOfPieces(boxes, words, pieces.begin(), pieces.end()));
        },
        from);
  }

  const std::vector<Line>& Keep(Measured m) {
    constexpr size_t kKept = 8;
    if (kept_.size() == kKept) kept_.erase(kept_.begin());
    kept_.push_back(std::move(m));
    return kept_.back().lines;
  }

  void Cut(const std::vector<PDFRect>& boxes, const Group& part) {
    if (cutOf_ == part) return;
    cutOf_ = part;
    ordered_ = CutInOrder(boxes, part, true, -kBoxSlack);
    built_ = false;
    cutExtents_.clear();
    size_t first = 0;
    for (size_t k = 0; k <= ordered_.begins.size(); ++k) {
      const size_t next = k < ordered_.begins.size() ? ordered_.begins[k] : ordered_.sorted.size();
      PDFRect extent = EmptyExtent();
      for (size_t j = first; j < next; ++j) ExtendRect(extent, boxes[static_cast<size_t>(ordered_.sorted[j])]);
      cutExtents_.push_back(extent);
      first = next;
    }
  }
  void BuildCut() {
    if (built_) return;
    cut_ = PartsOf(std::move(ordered_));
    built_ = true;
  }

  static uint64_t Hash(const Group& part) {
    uint64_t h = 1469598103934665603ull;
    for (int i : part) h = (h ^ static_cast<uint32_t>(i)) * 1099511628211ull;
    return h;
  }

  std::deque<TextColumns> answers_;  // where they stand while more are kept
  std::vector<Measured> kept_;  // latest last
  Group cutOf_;
  OrderedCut ordered_;  // until the pieces are built
  bool built_ = false;
  std::vector<Group> cut_;
  std::vector<PDFRect> cutExtents_;
  std::vector<uint32_t> mark_;
  uint32_t stamp_ = 0;
  bool gridAsked_ = false;
};

// The middle one of the values (0 for none).
int64_t Middle(std::vector<int64_t> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// How far from an edge (a column's, an entry's) a line may begin or end and still meet it: a
// quarter of the lines' middle height, three points in ten-point type, so that larger and smaller
// type are measured alike.
int64_t EdgeSlack(const std::vector<Line>& lines) {
  std::vector<int64_t> heights;
  for (const Line& l : lines) heights.push_back(int64_t{l.box.bottom} - l.box.top);
  constexpr int64_t kEdgeOfHeight = 4;
  return Middle(std::move(heights)) / kEdgeOfHeight;
}

// Whether a line reads as running text: four words or more (fewest), its pieces no further apart
// than the widest space of a justified line (cells of a table's row stand further apart).
bool RunningLine(const Line& l, int fewest = 4) {
  return l.words >= fewest && int64_t{l.widestGap} <= int64_t{l.box.bottom} - l.box.top;
}

// The usual distance from one line's top to the next's down a column (0 when it has fewer than
// three lines): the middle one of the distances, which paragraph spacing does not sway.
int64_t LinePitch(const std::vector<Line>& lines) {
  std::vector<int64_t> steps;
  for (size_t k = 1; k < lines.size(); ++k) steps.push_back(int64_t{lines[k].box.top} - lines[k - 1].box.top);
  return steps.size() < 2 ? 0 : Middle(std::move(steps));
}

// How a column's lines are set: the usual step from one line's top to the next (0 with fewer than
// three lines) and their middle height.
struct ColumnSetting {
  int64_t pitch = 0, height = 0;

  explicit ColumnSetting(const std::vector<Line>& lines) : pitch(LinePitch(lines)) {
    std::vector<int64_t> heights;
    for (const Line& l : lines) heights.push_back(int64_t{l.box.bottom} - l.box.top);
    height = Middle(std::move(heights));
  }
  // How far under the top of the column's last line its next line may begin.
  int64_t Reach() const { return pitch + pitch / 3; }
  // Whether a line is set in larger type than the column's (a heading).
  bool Larger(const Line& l) const { return 5 * (int64_t{l.box.bottom} - l.box.top) > 6 * height; }
  // Whether a line is set taller than the column's lines by more than a tenth: a heading a point or
  // two larger than the text, whose lines of one type stand within that of each other.
  bool Taller(const Line& l) const { return 10 * (int64_t{l.box.bottom} - l.box.top) > 11 * height; }
  // Whether a line is set in the column's type, neither larger nor smaller.
  bool SameType(const Line& l) const { return !Larger(l) && 6 * (int64_t{l.box.bottom} - l.box.top) >= 5 * height; }
};

// Whether the lines of a column follow each other as lines of running text do, at a pitch close to
// their height: the rows of a table stand further apart, by their cells' padding or rules.
bool SetSolid(const std::vector<Line>& lines) {
  std::vector<int64_t> heights;
  for (const Line& l : lines) heights.push_back(int64_t{l.box.bottom} - l.box.top);
  const int64_t pitch = LinePitch(lines);
  return pitch > 0 && 20 * pitch <= 27 * Middle(std::move(heights));
}

// A column narrower than this many of its lines' heights is narrow.
constexpr int64_t kNarrowColumnLines = 18;

// Whether every line of a column stands at its pitch from the one before, within the edge slack:
// loosely leaded lines of running text unbroken by paragraph spacing.
bool EvenPitch(const std::vector<Line>& lines) {
  const int64_t pitch = LinePitch(lines), slack = EdgeSlack(lines);
  if (pitch <= 0) return false;
  for (size_t k = 1; k < lines.size(); ++k)
    if (std::abs(int64_t{lines[k].box.top} - lines[k - 1].box.top - pitch) > slack) return false;
  return true;
}

// The words that make a full line of running text in a column of these lines: four, three in a
// narrow column set solid or loosely leaded at one pitch throughout (double spacing), where ragged
// lines of long words fall well short of its edge. The rows of a table's columns stand apart by
// their cells' padding, by more under a row of more lines.
int FullLineWords(const std::vector<Line>& lines) {
  int32_t left = INT32_MAX, right = INT32_MIN;
  std::vector<int64_t> heights;
  for (const Line& l : lines) {
    left = std::min(left, l.box.left), right = std::max(right, l.box.right);
    heights.push_back(int64_t{l.box.bottom} - l.box.top);
  }
  return int64_t{right} - left < kNarrowColumnLines * Middle(std::move(heights)) &&
                 (SetSolid(lines) || EvenPitch(lines))
             ? 3
             : 4;
}

// Whether a column holds running text: three lines at least, half of them full lines
// (FullLineWords) that reach to within a quarter of the column's width of its right edge; or
// entries that span it (a contents or a price list, a leader from each title to its page or price):
// two thirds of its lines from its left edge, or an indent, to its right. The cells of a table's column hold a
// word or two set to one side.
bool HoldsColumnText(const std::vector<Line>& lines, bool entries = true) {
  if (lines.size() < 3) return false;
  int32_t left = INT32_MAX, right = INT32_MIN;
  for (const Line& l : lines) left = std::min(left, l.box.left), right = std::max(right, l.box.right);
  const int64_t reach = int64_t{right} - (int64_t{right} - left) / 4;
  const int fewest = FullLineWords(lines);
  const auto full = std::count_if(lines.begin(), lines.end(),
                                  [&](const Line& l) { return RunningLine(l, fewest) && l.box.right >= reach; });
  if (2 * static_cast<size_t>(full) >= lines.size()) return true;
  if (!entries) return false;
  // A column of a page is some centimetres wide; a table's column of codes of one width is narrower.
  constexpr int32_t kColumnWidth = 2000;
  // An entry may be indented under its heading entry (a contents' sections under its chapters),
  // by less than a quarter of the column's width.
  const int64_t edge = EdgeSlack(lines);
  auto spans = [&](const Line& l) {
    return 4 * (int64_t{l.box.left} - left) <= int64_t{right} - left && right - l.box.right <= edge;
  };
  // A group's heading that falls short right over an entry that spans is the list's too.
  size_t spanning = 0, headings = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (spans(lines[k])) ++spanning;
    else if (k + 1 < lines.size() && lines[k].box.left == left && spans(lines[k + 1])) ++headings;
  }
  return int64_t{right} - left >= kColumnWidth && 3 * spanning >= 2 * (lines.size() - headings);
}

// The gutters of the page's parts in columns of running text or entries (a contents over a price
// list): a list set in the same columns stands between the same edges.
using ColumnGrid = std::vector<ColumnGutter>;

// Whether lines stand further apart than lines set solid do, by a table's cell padding: the middle
// step from one line's top to the next against the middle line height (two lines show it too).
bool Padded(const std::vector<Line>& lines) {
  std::vector<int64_t> steps, heights;
  for (size_t k = 0; k < lines.size(); ++k) {
    heights.push_back(int64_t{lines[k].box.bottom} - lines[k].box.top);
    if (k > 0) steps.push_back(int64_t{lines[k].box.top} - lines[k - 1].box.top);
  }
  return !steps.empty() && 20 * Middle(std::move(steps)) > 27 * Middle(std::move(heights));
}

// Whether every line of the half reaches from its left edge to its right: a title flush left and
// its figure flush right, each entry on one line; lines that fall short, a group's small heading
// (under the list's own), stand over an entry, or end a half the list goes on from (the group's
// entries head the next half).
bool EntriesEdgeToEdge(const std::vector<Line>& lines, bool goesOn) {
  const int64_t edge = EdgeSlack(lines);
  int32_t left = INT32_MAX, right = INT32_MIN;
  for (const Line& l : lines) left = std::min(left, l.box.left), right = std::max(right, l.box.right);
  bool overEntry = true;  // whether the lines that fell short so far stand over an entry
  for (const Line& l : lines) {
    if (l.box.left - left > edge) return false;
    overEntry = right - l.box.right <= edge;
  }
  return overEntry || goesOn;
}

// The halves of a list set in the page's columns without leaders (names flush left, figures flush
// right at the column's edge), from a part's boxes cut down the page at every gap: the white between
// a name and its figure is as clear as the gutter, so a half may come in two. The cuts whose edges
// are those of a gutter of the grid part the halves, and every line of each reaches across it. A
// table's columns stand closer than a page's gutter, or off its place. None when the part is no
// such list.
std::vector<Group> ListHalves(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                              const std::vector<Group>& cut, const ColumnGrid& grid, ColumnsMemo& memo) {
  if (cut.size() < 3) return {};
  memo.NoteCutForHalves();
  if (grid.empty()) return {};
  std::vector<Group> halves{cut[0]};
  size_t pieces = 1;
  for (size_t c = 1; c < cut.size(); ++c) {
    const int32_t end = BoxOf(boxes, cut[c - 1]).right, start = BoxOf(boxes, cut[c]).left;
    if (std::any_of(grid.begin(), grid.end(), [&](const ColumnGutter& g) {
          return std::abs(int64_t{g.left} - end) <= kBoxSlack && std::abs(int64_t{g.right} - start) <= kBoxSlack;
        })) {
      halves.push_back(cut[c]);
      pieces = 1;
      continue;
    }
    // A name and its figure, no more.
    if (++pieces > 2) return {};
    halves.back().insert(halves.back().end(), cut[c].begin(), cut[c].end());
  }
  if (halves.size() < 2 || halves.size() == cut.size()) return {};
  // A list is set solid as the columns' text is; a table's rows stand apart by their cells' padding.
  for (size_t h = 0; h < halves.size(); ++h)
    if (const std::vector<Line> lines = LinesOf(boxes, words, halves[h]);
        !EntriesEdgeToEdge(lines, h + 1 < halves.size()) || Padded(lines))
      return {};
  return halves;
}

// Whether a strip cut off down the page holds only the labels of the items beside it (a numbered
// list whose text is indented past its numbers): each of its lines a label level with a line of
// the strip to its right.
bool LabelsOf(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& strip, const Group& items,
              ColumnsMemo& memo) {
  // A piece of two words makes its line no label: most strips are columns of text, told so at once.
  if (std::any_of(strip.begin(), strip.end(), [&](int i) { return words[static_cast<size_t>(i)] > 1; })) return false;
  const std::vector<Line> labels = memo.Lines(boxes, words, strip);
  if (!std::all_of(labels.begin(), labels.end(), [](const Line& label) { return IsLabel(label.box, label.words); }))
    return false;
  const std::vector<Line> lines = memo.Lines(boxes, words, items);
  return std::all_of(labels.begin(), labels.end(), [&](const Line& label) {
    return std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
      return std::abs(int64_t{l.box.top} - label.box.top) <= kBoxSlack && l.words > 0;
    });
  });
}

// Whether the white between two strips cut off down the page is a river of word spaces through
// loosely leaded justified lines (a line a band, each word a piece) and no gutter: most lines of
// the right strip begin off its left edge and most of the left strip's end off its right edge,
// each is level with a line of the left strip, and the two read as one line with word spaces no
// wider than its height. A column's lines begin at its edge, or an indent in; justified, they end
// at its right edge too; a table's figures set flush right stand further from their labels.
bool RiverBetween(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& left,
                  const Group& right, ColumnsMemo& memo) {
  const std::vector<Line> a = memo.Lines(boxes, words, left), b = memo.Lines(boxes, words, right);
  if (b.size() < 3) return false;
  const int64_t edgeOfB = EdgeSlack(b), endOfA = EdgeSlack(a);
  int32_t edge = INT32_MAX, end = INT32_MIN;
  for (const Line& l : b) edge = std::min(edge, l.box.left);
  for (const Line& l : a) end = std::max(end, l.box.right);
  size_t off = 0, tight = 0, shortLines = 0;
  for (const Line& l : b) {
    off += int64_t{l.box.left} - edge > edgeOfB;
    const auto beside = std::find_if(a.begin(), a.end(), [&](const Line& k) { return Level(k.box, l.box); });
    if (beside == a.end()) return false;
    shortLines += int64_t{end} - beside->box.right > endOfA;
    const int64_t gap = int64_t{l.box.left} - beside->box.right;
    tight += std::max(gap, int64_t{l.widestGap}) <= int64_t{l.box.bottom} - l.box.top;
  }
  return 2 * off > b.size() && 2 * shortLines > b.size() && 2 * tight > b.size();
}

// Whether a strip cut off down the page holds only the figures that end the entries beside it (a
// contents' pages, a price list's prices): each of its lines one word level with a line of the
// strip to its left, and most of those run up to it, a leader's dots from title to figure, closer
// than a word space. A table's figures stand a cell's padding off the words beside them.
bool FiguresEndingEntries(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& entries,
                          const Group& strip, ColumnsMemo& memo, bool fewLines = false) {
  if (std::any_of(strip.begin(), strip.end(), [&](int i) { return words[static_cast<size_t>(i)] != 1; })) return false;
  const std::vector<Line> figures = memo.Lines(boxes, words, strip);
  if (figures.size() < 2) return false;
  const std::vector<Line> lines = memo.Lines(boxes, words, entries);
  size_t led = 0;
  for (const Line& f : figures) {
    const auto beside = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return Level(l.box, f.box); });
    if (f.words != 1 || beside == lines.end()) return false;
    const int64_t gap = int64_t{f.box.left} - beside->box.right;
    led += gap >= -kBoxSlack && 4 * gap <= int64_t{f.box.bottom} - f.box.top;
  }
  // Two or three lines (a band under the first) may show one leader only.
  return fewLines ? 2 * led >= figures.size() : 2 * led > figures.size();
}

// The columns a part stands in: cut at every gap down the page, a list's halves whole, the labels
// of a list's items with their text, the figures of entries with their titles.
std::vector<Group> ColumnsOf(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& part,
                             const ColumnGrid& grid, ColumnsMemo& memo) {
  std::vector<Group> cut = memo.CutAcross(boxes, part);
  std::vector<Group> halves = ListHalves(boxes, words, cut, grid, memo);
  if (!halves.empty()) return halves;
  for (size_t c = cut.size(); c-- > 1;) {
    if (!LabelsOf(boxes, words, cut[c - 1], cut[c], memo) && !RiverBetween(boxes, words, cut[c - 1], cut[c], memo) &&
        !FiguresEndingEntries(boxes, words, cut[c - 1], cut[c], memo))
      continue;
    cut[c - 1].insert(cut[c - 1].end(), cut[c].begin(), cut[c].end());
    cut.erase(cut.begin() + static_cast<long>(c));
  }
  return cut;
}

// Whether the lines of a column beside a column of running text (text, to their left) begin the
// next column of that text, which ends after a line or two of it (an article's last page): one or
// two lines at one left edge in the column's type, the first level with the column's first line,
// a full line of running text as wide as the column's. A label or a figure beside a paragraph's
// first line is short.
bool BeginsNextColumn(const std::vector<Line>& text, const std::vector<Line>& lines) {
  if (lines.empty() || lines.size() > 2 || !HoldsColumnText(text, false)) return false;
  const int64_t edge = EdgeSlack(text);
  const ColumnSetting setting(text);
  const Line& first = lines.front();
  for (const Line& l : lines)
    if (std::abs(int64_t{l.box.left} - first.box.left) > edge || !setting.SameType(l)) return false;
  int32_t left = INT32_MAX, right = INT32_MIN;
  for (const Line& l : text) left = std::min(left, l.box.left), right = std::max(right, l.box.right);
  return Level(first.box, text.front().box) && RunningLine(first, FullLineWords(text)) &&
         4 * (int64_t{first.box.right} - first.box.left) >= 3 * (int64_t{right} - left);
}

// Whether columns side by side, left and right, are columns of running text or entries.
bool TextColumnPair(const std::vector<Line>& left, const std::vector<Line>& right) {
  return (HoldsColumnText(left) && HoldsColumnText(right)) || BeginsNextColumn(left, right);
}

// Whether the columns side by side (their lines) are columns of running text: two of them at least,
// or one whose next column it runs on into.
bool ColumnsHoldText(const std::vector<std::vector<Line>>& lines, const std::vector<char>& holdText) {
  if (std::count(holdText.begin(), holdText.end(), 1) >= 2) return true;
  for (size_t c = 1; c < lines.size(); ++c)
    if (BeginsNextColumn(lines[c - 1], lines[c])) return true;
  return false;
}

// Whether four columns or more begin at one step across, within slack of each other.
bool EvenSteps(const std::vector<int64_t>& lefts, int64_t slack) {
  if (lefts.size() < 4) return false;
  const int64_t step = lefts[1] - lefts[0];
  for (size_t c = 2; c < lefts.size(); ++c)
    if (std::abs(lefts[c] - lefts[c - 1] - step) > slack) return false;
  return step > 0;
}

// Whether columns side by side are one list set in columns (names, symbols with their names, an
// index): in each, three lines at least set solid in one type (nine in ten), two in three beginning
// at its left edge (the others a run-on line or a sub-entry, an indent in) and half ending short of
// its right edge at uneven places, one entry a line. The columns are alike: one type at one pitch, about as wide as
// each other (the last may hold fewer entries, and be narrower), their middle entries within twice
// each other's width. A table's columns differ from each other (names beside figures) or stand
// apart by their cells' padding.
bool ListColumns(const std::vector<std::vector<Line>>& lines) {
  if (lines.size() < 2 || lines.front().size() < 3) return false;
  const ColumnSetting first(lines.front());
  int64_t narrowest = INT64_MAX, widest = 0, reached = 0;
  int64_t shortest = INT64_MAX, longest = 0;  // the columns' middle entries
  int64_t closest = INT64_MAX;                // the narrowest white past a column's longest entry
  std::vector<int64_t> lefts;
  for (size_t c = 0; c < lines.size(); ++c) {
    const std::vector<Line>& column = lines[c];
    if (column.size() < 3 || !SetSolid(column)) return false;
    const ColumnSetting setting(column);
    if (10 * std::abs(setting.height - first.height) > first.height ||
        10 * std::abs(setting.pitch - first.pitch) > first.pitch)
      return false;
    int32_t left = INT32_MAX, right = INT32_MIN;
    for (const Line& l : column) left = std::min(left, l.box.left), right = std::max(right, l.box.right);
    const int64_t edge = EdgeSlack(column), width = int64_t{right} - left;
    size_t flush = 0, ragged = 0, otherType = 0, cells = 0;
    for (const Line& l : column) {
      if (4 * (int64_t{l.box.left} - left) > width) return false;
      flush += l.box.left - left <= edge;
      ragged += right - l.box.right > edge;
      otherType += !setting.SameType(l);
      cells += l.widestGap > 2 * setting.height;
    }
    // A form's fields, a small label over each value, are set in two types by turns; a table's
    // rows, a name and a figure, stand apart by more white than an entry's spaces.
    if (3 * flush < 2 * column.size() || 2 * ragged < column.size() || 10 * otherType > column.size() ||
        4 * cells > column.size())
      return false;
    if (c + 1 < lines.size() || column.size() >= lines.front().size())
      narrowest = std::min(narrowest, width), widest = std::max(widest, width);
    std::vector<int64_t> widths;
    for (const Line& l : column) widths.push_back(int64_t{l.box.right} - l.box.left);
    const int64_t entry = Middle(std::move(widths));
    shortest = std::min(shortest, entry), longest = std::max(longest, entry);
    // A table's cells stand a line's height or so apart, by their padding; a list's columns stand
    // two and a half lines' height apart or more past their longest entries, or a line's height
    // where four columns or more stand at one step across, as a page's grid sets them (a long
    // entry may then come near the next column).
    if (c > 0) {
      const int64_t white = int64_t{left} - reached;
      closest = std::min(closest, white);
      if (white < first.height) return false;
    }
    lefts.push_back(left);
    reached = right;
  }
  if (2 * closest < 5 * first.height && !EvenSteps(lefts, EdgeSlack(lines.front()))) return false;
  return 3 * narrowest >= 2 * widest && 2 * shortest >= longest;
}

// Whether a cell of a word or three at the pitch of columns that pass for a list's (ListColumns),
// right over their first lines or under their last, reaches across the white between two of them:
// they are a table's rows, cut off from that row by a point of white, the table's columns as wide
// as its widest cells. A list's gutters stay clear as far as its lines go; a paragraph across the
// page may stand close over or under it.
bool RowsReachAcross(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                     const ColumnsMemo::TextColumns& found) {
  const int64_t reach = ColumnSetting(found.lines.front()).Reach();
  int64_t firstTop = INT64_MAX, lastTop = INT64_MIN;
  for (const std::vector<Line>& column : found.lines) {
    firstTop = std::min<int64_t>(firstTop, column.front().box.top);
    lastTop = std::max<int64_t>(lastTop, column.back().box.top);
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    const PDFRect& b = boxes[i];
    const bool under = b.top > lastTop && b.top - lastTop <= reach;
    if (words[i] < 1 || !(under || (b.top < firstTop && firstTop - b.top <= reach))) continue;
    // A line of running text goes on past the list, a row's cells chained into one piece stand alone.
    if (RunningLine(Line{b, words[i]}) && std::any_of(boxes.begin(), boxes.end(), [&](const PDFRect& o) {
          const int64_t step = under ? int64_t{o.top} - b.top : int64_t{b.top} - o.top;
          return step > 0 && step <= reach && o.left < b.right && o.right > b.left;
        }))
      continue;
    for (size_t c = 1; c < found.extents.size(); ++c)
      if (b.left < found.extents[c].left && b.right > found.extents[c - 1].right) return true;
  }
  return false;
}

// Whether boxes could make three lines of a column. Read top down, each line's first box ends lower
// than the line before (a box within a line's height stands level with it), so three lines show
// three feet. A box of no height stands level with nothing: any may be a line.
bool ThreeFeet(const std::vector<PDFRect>& boxes, const Group& part) {
  int32_t feet[2];
  size_t seen = 0;
  for (int i : part) {
    const PDFRect& b = boxes[static_cast<size_t>(i)];
    if (b.bottom <= b.top) return true;
    if (std::find(feet, feet + seen, b.bottom) != feet + seen) continue;
    if (seen == 2) return true;
    feet[seen++] = b.bottom;
  }
  return false;
}

// A part of the page set in columns of running text, two or more side by side, with its columns
// and their lines (kept for what asks next).
bool MeasureTextColumns(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const ColumnGrid& grid,
                        ColumnsMemo& memo, ColumnsMemo::TextColumns& found) {
  const Group& part = found.part;
  // A column of running text holds three lines at least.
  if (part.size() < 4 || !ThreeFeet(boxes, part)) return false;
  std::vector<Group>& columns = found.cut;
  columns = ColumnsOf(boxes, words, part, grid, memo);
  if (columns.size() < 2) return false;
  for (const Group& c : columns) {
    found.extents.push_back(BoxOf(boxes, c));
    found.lines.push_back(memo.Lines(boxes, words, c));
    found.holdText.push_back(HoldsColumnText(found.lines.back()) ? 1 : 0);
  }
  if (ColumnsHoldText(found.lines, found.holdText)) return true;
  found.list = ListColumns(found.lines) && !RowsReachAcross(boxes, words, found);
  return found.list;
}

// The answer for a part in two columns grown by a band inside one of them, carried from the part's
// own (`was`, for the part within `wasBox`): the band stands below the part, so it adds lines to that
// column and changes none. Its columns are cut as before, with it in; a strip of labels was none
// before and is none now, as a label's line would stand level with no line under the part. Kept
// in the memo for the grown part; nothing is kept when the part's columns came from labels or
// halves joined, or the band does not stand clear below.
void CarryTextColumns(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                      const ColumnsMemo::TextColumns& was, const PDFRect& wasBox, const Group& grown,
                      const Group& band, int column, ColumnsMemo& memo) {
  if (was.cut.size() != 2 || was.lines.size() != 2 || memo.PiecesAcross(boxes, grown) != 2) return;
  for (int i : band)
    if (int64_t{boxes[static_cast<size_t>(i)].top} <= int64_t{wasBox.bottom} + kBoxSlack) return;
  const size_t at = static_cast<size_t>(column);
  ColumnsMemo::TextColumns carried;
  carried.part = grown;
  carried.cut = was.cut;
  carried.cut[at].insert(carried.cut[at].end(), band.begin(), band.end());
  carried.extents = was.extents;
  for (int i : band) ExtendRect(carried.extents[at], boxes[static_cast<size_t>(i)]);
  // Lines read top down: the band's come after the column's, none of theirs level with its last.
  carried.lines = was.lines;
  const std::vector<Line> added = LinesOf(boxes, words, band);
  carried.lines[at].insert(carried.lines[at].end(), added.begin(), added.end());
  carried.holdText = was.holdText;
  carried.holdText[at] = HoldsColumnText(carried.lines[at]) ? 1 : 0;
  carried.inColumns = ColumnsHoldText(carried.lines, carried.holdText);
  if (!carried.inColumns)
    carried.inColumns = carried.list = ListColumns(carried.lines) && !RowsReachAcross(boxes, words, carried);
  memo.Keep(std::move(carried));
}

// Whether a part is in columns of running text, with its columns and their lines when it is.
const ColumnsMemo::TextColumns& TextColumnsOf(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                                              const Group& part, const ColumnGrid& grid, ColumnsMemo& memo) {
  if (const ColumnsMemo::TextColumns* found = memo.Find(part)) return *found;
  ColumnsMemo::TextColumns measured;
  measured.part = part;
  measured.inColumns = MeasureTextColumns(boxes, words, grid, memo, measured);
  return memo.Keep(std::move(measured));
}

bool InTextColumns(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& part,
                   const ColumnGrid& grid, ColumnsMemo& memo) {
  return TextColumnsOf(boxes, words, part, grid, memo).inColumns;
}

// Whether a column of running text or entries beside another is set as no table's column is: its
// running text set solid, or its entries spanning it.
bool PartsLines(const std::vector<Line>& lines) { return HoldsColumnText(lines, false) ? SetSolid(lines) : true; }

// The column among columns that the box stands in, beginning within its width and meeting no other
// (a line may run out past its column's edge into the gutter), or none.
int ColumnHolding(const std::vector<PDFRect>& extents, const PDFRect& box) {
  int held = -1;
  for (size_t c = 0; c < extents.size(); ++c) {
    const PDFRect& r = extents[c];
    if (box.right <= r.left + kBoxSlack || box.left >= r.right - kBoxSlack) continue;
    if (held >= 0 || box.left < r.left - kBoxSlack) return -1;
    held = static_cast<int>(c);
  }
  return held;
}

// Whether the band (of one column) under a part in columns goes on with one of its columns, as the
// last lines of the longer column do past the foot of the shorter: a line of that column's type
// within its width, at its line pitch from its last line, or beginning a paragraph whose next line
// in that column follows it so. A heading under the columns stands further off, or in larger type
// a line's pitch under the longer column.
bool ContinuesColumn(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                     const ColumnsMemo::TextColumns& text, const Group& band, const Group* next) {
  const PDFRect line = BoxOf(boxes, band);
  const int column = ColumnHolding(text.extents, line);
  if (column < 0) return false;
  const std::vector<Line>& lines = text.lines[static_cast<size_t>(column)];
  const std::vector<Line> own = LinesOf(boxes, words, band);
  const ColumnSetting setting(lines);
  const int64_t pitch = setting.pitch;
  if (pitch <= 0 || setting.Taller(own[0])) return false;
  const int64_t reach = setting.Reach();
  if (int64_t{line.top} - lines.back().box.top <= reach) return true;
  // A caption right under a picture that ends the column: the picture began beside the other
  // columns, and its caption is read with it.
  const auto lowest = std::max_element(lines.begin(), lines.end(),
                                       [](const Line& a, const Line& b) { return a.box.bottom < b.box.bottom; });
  if (lowest->words == 0 && line.top >= lowest->box.bottom - kBoxSlack && int64_t{line.top} - lowest->box.bottom <= pitch)
    return true;
  // The band's own second line, or the first of the next band in that column.
  if (own.size() >= 2) return int64_t{own[1].box.top} - own[0].box.top <= reach;
  if (next == nullptr) return false;
  const PDFRect& within = text.extents[static_cast<size_t>(column)];
  for (int i : *next) {
    const PDFRect& b = boxes[static_cast<size_t>(i)];
    if (b.left >= within.left - kBoxSlack && b.right <= within.right + kBoxSlack && int64_t{b.top} - line.top <= reach)
      return true;
  }
  return false;
}

// Whether the band, each of its boxes inside one column of the part, was drawn with those columns:
// column by column, left to right, the band's boxes in a column after the part's there when the
// band stands under the part, before them when over it. Asked only where that reads otherwise than
// the band's place over or under the part: a column's head (the lines beside a picture of lines
// alone, whose white parts the band from the page's other lines) not in the first column; a
// column's tail (a section's heading and first lines low in the first column, whose text the next
// column's head goes on with; the last item of a list ending a column level with the last items of
// the next) not in the last column alone. A heading under the columns, or a title over them, is
// drawn after or before them all. anyColumn asks of a band in any column, the first or the last
// too: where the part's columns are too short to show running text, its place alone does not join it.
bool DrawnWithColumns(const std::vector<PDFRect>& boxes, const std::vector<int32_t>& drawn,
                      const ColumnsMemo::TextColumns& text, const Group& band, bool anyColumn = false) {
  if (drawn.empty() || band.empty() || text.cut.size() < 2) return false;
  const bool head = BoxOf(boxes, band).bottom <= BoxOf(boxes, text.part).top + kBoxSlack;
  // The drawing order's span of each stretch in reading order: per column, the part's boxes and
  // the band's, the band's first when it heads the part.
  const size_t columns = text.cut.size();
  std::vector<std::pair<int32_t, int32_t>> spans(2 * columns, {INT32_MAX, INT32_MIN});
  auto add = [&](size_t stretch, int i) {
    const int32_t at = drawn[static_cast<size_t>(i)];
    spans[stretch].first = std::min(spans[stretch].first, at);
    spans[stretch].second = std::max(spans[stretch].second, at);
  };
  size_t lowest = columns, highest = 0;
  for (int i : band) {
    const int c = ColumnHolding(text.extents, boxes[static_cast<size_t>(i)]);
    if (c < 0) return false;
    const size_t column = static_cast<size_t>(c);
    lowest = std::min(lowest, column);
    highest = std::max(highest, column);
    add(2 * column + (head ? 0 : 1), i);
  }
  if (!anyColumn && (head ? highest == 0 : lowest + 1 == columns)) return false;
  for (size_t c = 0; c < columns; ++c)
    for (int i : text.cut[c]) add(2 * c + (head ? 1 : 0), i);
  int32_t before = INT32_MIN;
  for (const auto& [first, last] : spans) {
    if (first > last) continue;
    if (first <= before) return false;
    before = last;
  }
  return true;
}

// Whether the page drew the part column by column, each column whole before the next, and the band
// after them all though it stands inside a column before the last: a heading under the columns,
// set close enough under the first column's foot to pass for its next line (double spacing leaves
// as much white between a column's lines), is drawn after the columns it follows.
bool DrawnAfterColumns(const std::vector<PDFRect>& boxes, const std::vector<int32_t>& drawn,
                       const ColumnsMemo::TextColumns& text, const Group& band) {
  if (drawn.empty() || band.empty() || text.cut.size() < 2) return false;
  const int column = ColumnHolding(text.extents, BoxOf(boxes, band));
  if (column < 0 || static_cast<size_t>(column) + 1 >= text.cut.size()) return false;
  int32_t before = INT32_MIN;
  for (const Group& c : text.cut) {
    int32_t first = INT32_MAX, last = INT32_MIN;
    for (int i : c) {
      first = std::min(first, drawn[static_cast<size_t>(i)]);
      last = std::max(last, drawn[static_cast<size_t>(i)]);
    }
    if (first <= before) return false;
    before = last;
  }
  for (int i : band)
    if (drawn[static_cast<size_t>(i)] <= before) return false;
  return true;
}

// Whether a band standing in two columns of the part or more goes on with each of them: in each, a
// line of the column's type or a picture within the column's width, beginning at its line pitch
// from its last line (the longer column's last line beside a picture that the other column ends
// with). Lines set solid in type a little smaller than their leading (a page set again at a slight
// scale) stand a point apart, so a column's last line may begin a band of its own.
bool ContinuesEachColumn(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                         const ColumnsMemo::TextColumns& text, const Group& band) {
  std::vector<Group> pieces(text.cut.size());
  for (int i : band) {
    const int column = ColumnHolding(text.extents, boxes[static_cast<size_t>(i)]);
    if (column < 0) return false;
    pieces[static_cast<size_t>(column)].push_back(i);
  }
  if (std::count_if(pieces.begin(), pieces.end(), [](const Group& g) { return !g.empty(); }) < 2) return false;
  for (size_t c = 0; c < pieces.size(); ++c) {
    if (pieces[c].empty()) continue;
    const std::vector<Line>& lines = text.lines[c];
    const Line first = LinesOf(boxes, words, pieces[c]).front();
    const ColumnSetting setting(lines);
    if (setting.pitch <= 0 || (first.words > 0 && setting.Larger(first)) ||
        int64_t{first.box.top} - lines.back().box.top > setting.Reach())
      return false;
  }
  return true;
}

// How a band stands in the columns of the part above it.
enum class ColumnFit {
  kNone,    // not in two of its columns, or across a gutter
  kShort,   // in two or more, its lines short: the last lines of paragraphs, or a row of a table
  kAtEdges, // the same, each line at the left edge of its column (the last lines of paragraphs)
  kAlong,   // in two or more, one of its lines running text (four words or more)
};

// The pieces of a part with a band under or over it (cut at every gap) put together in the
// part's own columns, where the band's lines leave the part's gutters clear but part or close gaps
// of no gutter: loosely leaded lines of justified text stand a band each, and a short line (a
// paragraph's last) leaves a gap at a column's edge that the next line closes. A gutter has a
// column wider than a quarter of the part's widest on each side, and white at least half as wide
// as the part's widest; a piece on a gutter's white keeps at least half of it clear. Empty when a
// piece stands across a gutter, or the part shows none.
std::vector<Group> GroupByGutters(const std::vector<PDFRect>& boxes, const std::vector<Group>& own,
                                  std::vector<Group> pieces) {
  std::vector<PDFRect> extents;
  int64_t widest = 0;
  for (const Group& g : own) {
    extents.push_back(BoxOf(boxes, g));
    widest = std::max<int64_t>(widest, int64_t{extents.back().right} - extents.back().left);
  }
  auto slim = [&](const PDFRect& r) { return 4 * (int64_t{r.right} - r.left) < widest; };
  // A river of word spaces down the part's few lines may leave white as clear as a gutter's, but
  // narrower: the part's gutters are set alike, the widest of its whites half as wide at most.
  int64_t widestWhite = 0;
  for (size_t c = 1; c < extents.size(); ++c)
    widestWhite = std::max<int64_t>(widestWhite, int64_t{extents[c].left} - extents[c - 1].right);
  std::vector<int64_t> middles;  // of the gutters, left to right
  for (size_t c = 1; c < extents.size(); ++c)
    if (!slim(extents[c - 1]) && !slim(extents[c]) &&
        2 * (int64_t{extents[c].left} - extents[c - 1].right) >= widestWhite)
      middles.push_back((int64_t{extents[c - 1].right} + extents[c].left) / 2);
  if (middles.empty()) return {};
  std::vector<Group> grouped(middles.size() + 1);
  for (Group& piece : pieces) {
    const PDFRect r = BoxOf(boxes, piece);
    const size_t column = static_cast<size_t>(
        std::count_if(middles.begin(), middles.end(), [&](int64_t m) { return int64_t{r.left} >= m; }));
    if (column < middles.size() && int64_t{r.right} > middles[column]) return {};
    grouped[column].insert(grouped[column].end(), piece.begin(), piece.end());
  }
  return grouped;
}

// Whether a line from ownLeft to ownRight is an entry of a column of entries (a contents, a price
// list): it ends at the column's right edge, with its figure, and begins an indent off its left
// edge, to the right or, a chapter's entry over its sections' indented ones, to the left.
bool EntryOfColumn(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& column,
                   int32_t ownLeft, int32_t ownRight, int32_t columnLeft, int32_t columnRight) {
  if (column.empty() || 4 * std::abs(int64_t{ownLeft} - columnLeft) > int64_t{columnRight} - columnLeft)
    return false;
  // Most of the column's lines are entries too (a group's heading over them falls short).
  const std::vector<Line> lines = LinesOf(boxes, words, column);
  const int64_t edge = EdgeSlack(lines);
  if (std::abs(int64_t{ownRight} - columnRight) > edge) return false;
  const auto entries = std::count_if(lines.begin(), lines.end(),
                                     [&](const Line& l) { return columnRight - l.box.right <= edge; });
  return 3 * static_cast<size_t>(entries) >= 2 * lines.size();
}

ColumnFit FitToColumns(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& part,
                       const Group& band, ColumnsMemo& memo) {
  const size_t columns = memo.PiecesAcross(boxes, part);
  if (columns < 2) return ColumnFit::kNone;
  // A band inside one of the part's columns stands in no two of them.
  if (memo.ColumnHoldingBand(boxes, part, band) >= 0) return ColumnFit::kNone;
  Group both = part;
  both.insert(both.end(), band.begin(), band.end());
  OrderedCut cut = CutInOrder(boxes, std::move(both), true, -kBoxSlack);
  const bool regrouped = cut.Parts() != columns;
  // One line shows no gutter (a justified line's words stand as far apart): the band's line under
  // it shows where theirs is.
  const bool oneLine = regrouped && cut.Parts() >= 2 && LevelGroups(boxes, part).size() == 1;
  std::vector<Group> joined = regrouped && !oneLine
                                  ? GroupByGutters(boxes, memo.CutAcross(boxes, part), PartsOf(std::move(cut)))
                                  : PartsOf(std::move(cut));
  if (joined.empty()) return ColumnFit::kNone;
  // A column of entries cut in two, titles and figures, stands whole.
  for (size_t c = joined.size(); c-- > 1;) {
    if (!FiguresEndingEntries(boxes, words, joined[c - 1], joined[c], memo, true)) continue;
    joined[c - 1].insert(joined[c - 1].end(), joined[c].begin(), joined[c].end());
    joined.erase(joined.begin() + static_cast<long>(c));
  }
  std::vector<bool> inBand(boxes.size(), false);
  for (int i : band) inBand[static_cast<size_t>(i)] = true;
  int met = 0;
  bool atEdges = true, running = false;
  for (const Group& c : joined) {
    Group own, column;
    int32_t columnLeft = INT32_MAX, ownLeft = INT32_MAX, columnRight = INT32_MIN, ownRight = INT32_MIN;
    for (int i : c) {
      // The column's edge is where the part's lines begin: a cell that stands out into the gutter
      // is no line at the column's edge.
      if (!inBand[static_cast<size_t>(i)]) {
        columnLeft = std::min(columnLeft, boxes[static_cast<size_t>(i)].left);
        columnRight = std::max(columnRight, boxes[static_cast<size_t>(i)].right);
        column.push_back(i);
        continue;
      }
      own.push_back(i);
      ownLeft = std::min(ownLeft, boxes[static_cast<size_t>(i)].left);
      ownRight = std::max(ownRight, boxes[static_cast<size_t>(i)].right);
    }
    if (own.empty()) continue;
    ++met;
    const std::vector<Line> ownLines = LinesOf(boxes, words, own);
    const int64_t edge = EdgeSlack(ownLines);
    atEdges = atEdges && (std::abs(int64_t{ownLeft} - columnLeft) <= edge ||
                          EntryOfColumn(boxes, words, column, ownLeft, ownRight, columnLeft, columnRight));
    // A line of running text in a column (FullLineWords: three words in a narrow one) begins at
    // its left edge or further in: one that begins out in the gutter is the rest of a line across
    // the page, one of whose spaces fell over it. The column's lines are measured only then.
    if (met > 1 && !column.empty() && int64_t{ownLeft} < int64_t{columnLeft} - edge) {
      const int fewest = FullLineWords(LinesOf(boxes, words, column));
      if (std::any_of(ownLines.begin(), ownLines.end(), [&](const Line& l) { return RunningLine(l, fewest); }))
        return ColumnFit::kNone;
    }
    running = running || std::any_of(ownLines.begin(), ownLines.end(), [](const Line& l) { return RunningLine(l); });
  }
  if (met < 2) return ColumnFit::kNone;
  if (running) return ColumnFit::kAlong;
  // Pieces regrouped into the part's columns are the lines of running text only.
  if (regrouped) return ColumnFit::kNone;
  return atEdges ? ColumnFit::kAtEdges : ColumnFit::kShort;
}

// Where bands[b] and the bands after it that stand within the same column of the part end that
// column: the band after them, or b when they do not. They do when only lines in smaller type, set
// solid, stand under them (footnotes, a footer) and they begin with a picture (a block that is no
// line) or a line of the column's type within two of its lines of its last (a short paragraph, or
// an item's first line, at the foot of the longer column). Under a heading the next section's
// columns would stand, or text across the page; a footer stands further off or in smaller type.
size_t EndOfColumnTail(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                       const ColumnsMemo::TextColumns& text, const std::vector<Group>& bands, size_t b) {
  const int column = ColumnHolding(text.extents, BoxOf(boxes, bands[b]));
  if (column < 0) return b;
  size_t after = b + 1;
  while (after < bands.size() && ColumnHolding(text.extents, BoxOf(boxes, bands[after])) == column) ++after;
  const std::vector<Line>& lines = text.lines[static_cast<size_t>(column)];
  const std::vector<Line> own = LinesOf(boxes, words, bands[b]);
  const ColumnSetting setting(lines);
  const int64_t pitch = setting.pitch, height = setting.height;
  // A note's or a footer's line is set solid; a table's row in small type stands in cells apart.
  auto smaller = [&](const Line& l) {
    const int64_t own = int64_t{l.box.bottom} - l.box.top;
    return l.words > 0 && 20 * own < 19 * height && l.widestGap <= own;
  };
  for (size_t k = after; k < bands.size(); ++k) {
    const std::vector<Line> under = LinesOf(boxes, words, bands[k]);
    if (!std::all_of(under.begin(), under.end(), smaller)) return b;
  }
  if (std::any_of(bands[b].begin(), bands[b].end(), [&](int i) { return words[static_cast<size_t>(i)] == 0; }))
    return after;
  // A table's row may be set in smaller type: its cells stand apart, as a footer's words do not.
  const bool sameType = 20 * (int64_t{own[0].box.bottom} - own[0].box.top) >= 19 * height ||
                        int64_t{own[0].widestGap} > int64_t{own[0].box.bottom} - own[0].box.top;
  return pitch > 0 && sameType && int64_t{own[0].box.top} - lines.back().box.top <= 2 * pitch ? after : b;
}

// The lines at the foot of a band in columns of running text that head what stands under it: the
// band's last line or two, in the column that reaches lowest, set taller than its lines by more
// than a tenth (a heading a point or two larger than the text), a line's pitch or more under the
// line before and under the foot of every other column. Lines touch down a column, so a heading
// set close under the longer column's last line stood in its band; cut off, it is asked as any
// band under the columns is. Empty when none.
// Whether a box at the band's foot stands taller than most of the band's boxes: the one sign of a
// heading there that costs no cut into columns.
bool TallerBoxAtFoot(const std::vector<PDFRect>& boxes, const Group& band) {
  // Boxes within a twentieth of the shortest one's height: none stands taller than the middle one.
  int64_t shortest = INT64_MAX, tallest = INT64_MIN;
  for (int i : band) {
    const int64_t height = int64_t{boxes[i].bottom} - boxes[i].top;
    shortest = std::min(shortest, height), tallest = std::max(tallest, height);
  }
  if (20 * tallest <= 21 * shortest) return false;
  const int32_t foot = BoxOf(boxes, band).bottom;
  std::vector<int64_t> heights;
  int64_t atFoot = 0;
  for (int i : band) {
    const int64_t height = int64_t{boxes[i].bottom} - boxes[i].top;
    heights.push_back(height);
    if (boxes[i].bottom == foot) atFoot = std::max(atFoot, height);
  }
  return 20 * atFoot > 21 * Middle(std::move(heights));
}

Group HeadingAtFoot(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& band,
                    const ColumnGrid& grid, ColumnsMemo& memo) {
  if (!TallerBoxAtFoot(boxes, band)) return {};
  const ColumnsMemo::TextColumns& text = TextColumnsOf(boxes, words, band, grid, memo);
  if (!text.inColumns) return {};
  const std::vector<Group>& columns = text.cut;
  const int32_t foot = BoxOf(boxes, band).bottom;
  const auto lowest =
      std::find_if(columns.begin(), columns.end(), [&](const Group& c) { return BoxOf(boxes, c).bottom == foot; });
  if (lowest == columns.end()) return {};
  const std::vector<Group> pieces = LevelGroups(boxes, *lowest);
  const std::vector<Line> lines = LinesOf(boxes, words, *lowest);
  const ColumnSetting setting(lines);
  size_t body = lines.size();
  while (body > 0 && lines[body - 1].words > 0 && setting.Taller(lines[body - 1])) --body;
  constexpr size_t kHeadingLines = 2;
  // A heading's larger type stands at least a line's pitch under the line before it; a last line
  // taller by a raised mark (a note's number) begins closer.
  if (body == lines.size() || body == 0 || lines.size() - body > kHeadingLines ||
      int64_t{lines[body].box.top} - lines[body - 1].box.top < setting.pitch ||
      !HoldsColumnText({lines.begin(), lines.begin() + static_cast<long>(body)}, false))
    return {};
  for (const Group& c : columns)
    if (&c != &*lowest && BoxOf(boxes, c).bottom > lines[body].box.top) return {};
  Group heading;
  for (size_t k = body; k < pieces.size(); ++k) heading.insert(heading.end(), pieces[k].begin(), pieces[k].end());
  return heading;
}

// The lines[from, to) of a band, together, when each reaches from the first column of the lines
// beside them (cut) into the last, and those columns stand about as wide as each other, as columns
// of one page's running text do: a narrow box beside a paragraph, with the paragraph's lines
// running on under it, is no such pair. Empty otherwise.
Group LinesAcrossColumns(const std::vector<PDFRect>& boxes, const std::vector<Group>& cut,
                         const std::vector<Group>& lines, size_t from, size_t to) {
  int32_t narrowest = INT32_MAX, widest = 0;
  for (const Group& column : cut) {
    const PDFRect box = BoxOf(boxes, column);
    narrowest = std::min(narrowest, box.right - box.left);
    widest = std::max(widest, box.right - box.left);
  }
  if (3 * narrowest < 2 * widest) return {};
  const int32_t firstEnds = BoxOf(boxes, cut.front()).right, lastBegins = BoxOf(boxes, cut.back()).left;
  Group across;
  for (size_t k = from; k < to; ++k) {
    const PDFRect line = BoxOf(boxes, lines[k]);
    if (line.left >= firstEnds || line.right <= lastBegins) return {};
    across.insert(across.end(), lines[k].begin(), lines[k].end());
  }
  return across;
}

// The lines at the foot of a band that reach across the gutters of the columns of running text over
// them: a paragraph across the page set close under the columns, in type that stands taller than
// its leading, so that its lines touch theirs and no white parts them. Three lines at least stand
// over them, in columns of like width; every one of them reaches from the first column into the last.
// Empty when none.
Group LinesAcrossAtFoot(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& band,
                        const ColumnGrid& grid, ColumnsMemo& memo) {
  constexpr size_t kLinesOver = 3;
  if (band.size() <= 2 * kLinesOver || CutBoxesAlong(boxes, band, true, -kBoxSlack).size() > 1) return {};
  const std::vector<Group> lines = LevelGroups(boxes, band);
  auto linesOver = [&](size_t count) {
    Group over;
    for (size_t k = 0; k < count; ++k) over.insert(over.end(), lines[k].begin(), lines[k].end());
    return over;
  };
  // White down the lines over the foot closes with the first line that reaches across: the lines
  // over it leave a gutter, and more lines leave less white.
  size_t open = 0, closed = lines.size();
  while (closed - open > 1) {
    const size_t middle = (open + closed) / 2;
    (CutBoxesAlong(boxes, linesOver(middle), true, -kBoxSlack).size() > 1 ? open : closed) = middle;
  }
  if (open < kLinesOver) return {};
  const Group over = linesOver(open);
  Group foot = LinesAcrossColumns(boxes, CutBoxesAlong(boxes, over, true, -kBoxSlack), lines, open, lines.size());
  return !foot.empty() && InTextColumns(boxes, words, over, grid, memo) ? foot : Group{};
}

// The lines at the head of a band that reach across the gutters of the columns under them, set so
// close over them that no white parts them (a title in large type over the columns' headings): as
// LinesAcrossAtFoot, three lines at least under them, in columns of like width of running text, and
// each of them from the first column into the last. Empty when none.
Group LinesAcrossAtHead(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& band,
                        const ColumnGrid& grid, ColumnsMemo& memo) {
  constexpr size_t kLinesUnder = 3;
  if (band.size() <= 2 * kLinesUnder || CutBoxesAlong(boxes, band, true, -kBoxSlack).size() > 1) return {};
  const std::vector<Group> lines = LevelGroups(boxes, band);
  auto linesFrom = [&](size_t first) {
    Group under;
    for (size_t k = first; k < lines.size(); ++k) under.insert(under.end(), lines[k].begin(), lines[k].end());
    return under;
  };
  // White down the lines under the head opens with the first line that leaves it: fewer lines leave
  // more white.
  size_t closed = 0, open = lines.size();
  while (open - closed > 1) {
    const size_t middle = (open + closed) / 2;
    (CutBoxesAlong(boxes, linesFrom(middle), true, -kBoxSlack).size() > 1 ? open : closed) = middle;
  }
  if (open == 0 || lines.size() - open < kLinesUnder) return {};
  const Group under = linesFrom(open);
  Group head = LinesAcrossColumns(boxes, CutBoxesAlong(boxes, under, true, -kBoxSlack), lines, 0, open);
  return !head.empty() && InTextColumns(boxes, words, under, grid, memo) ? head : Group{};
}

// The page's bands: cut across the page where white a point high or more parts them, a heading at
// the foot of a band in columns (HeadingAtFoot) a band of its own when a band stands under it, and
// so are lines across the page touching the columns' feet (LinesAcrossAtFoot) or their heads
// (LinesAcrossAtHead).
std::vector<Group> PageBands(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const ColumnGrid& grid,
                             ColumnsMemo& memo) {
  Group all(boxes.size());
  std::iota(all.begin(), all.end(), 0);
  std::vector<Group> bands = CutBoxesAlong(boxes, all, false, kSectionGap);
  // The foot of bands[b] a band of its own under it.
  auto cutOffFoot = [&](size_t b, Group foot) {
    Group& band = bands[b];
    band.erase(std::remove_if(band.begin(), band.end(),
                              [&](int i) { return std::find(foot.begin(), foot.end(), i) != foot.end(); }),
               band.end());
    bands.insert(bands.begin() + static_cast<long>(b + 1), std::move(foot));
  };
  for (size_t b = 0; b + 1 < bands.size(); ++b)
    if (Group heading = HeadingAtFoot(boxes, words, bands[b], grid, memo); !heading.empty())
      cutOffFoot(b++, std::move(heading));
  for (size_t b = 0; b < bands.size(); ++b)
    if (Group across = LinesAcrossAtFoot(boxes, words, bands[b], grid, memo); !across.empty())
      cutOffFoot(b++, std::move(across));
  for (size_t b = 0; b < bands.size(); ++b)
    if (Group head = LinesAcrossAtHead(boxes, words, bands[b], grid, memo); !head.empty()) {
      Group foot;
      for (int i : bands[b])
        if (std::find(head.begin(), head.end(), i) == head.end()) foot.push_back(i);
      cutOffFoot(b++, std::move(foot));
    }
  return bands;
}

// Whether a part and the band under it are rows of columns of running text that the band after
// them shows: loosely leaded columns stand a line a band, and the white between a justified line's
// words stands as wide as a gutter, so two such lines may show no gutter that three do. The three
// read as columns of running text (two of them, not entries alone), and the part and the band each
// stand in two of those columns or more (a heading over one column stands in that one alone), each
// of their lines beginning where the next band's lines in its column begin or further in, and one
// of them spanning its column.
bool RowsOfColumnsAhead(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& part,
                        const Group& band, const Group& next, const ColumnGrid& grid, ColumnsMemo& memo) {
  Group three = part;
  three.insert(three.end(), band.begin(), band.end());
  three.insert(three.end(), next.begin(), next.end());
  OrderByLeft(boxes, three);
  const ColumnsMemo::TextColumns& text = TextColumnsOf(boxes, words, three, grid, memo);
  if (!text.inColumns || std::count_if(text.lines.begin(), text.lines.end(), [](const std::vector<Line>& l) {
                           return HoldsColumnText(l, false);
                         }) < 2)
    return false;
  std::vector<int> columnOf(boxes.size(), -1);
  for (size_t c = 0; c < text.cut.size(); ++c)
    for (int i : text.cut[c]) columnOf[static_cast<size_t>(i)] = static_cast<int>(c);
  // Where the next band's lines begin in each column: a line of the rows begins there or an
  // indent in, and one that begins out in the gutter is the rest of a line across the page.
  std::vector<int32_t> edges(text.cut.size(), INT32_MAX);
  for (int i : next)
    if (const int c = columnOf[static_cast<size_t>(i)]; c >= 0)
      edges[static_cast<size_t>(c)] = std::min(edges[static_cast<size_t>(c)], boxes[static_cast<size_t>(i)].left);
  auto rowOfColumns = [&](const Group& g) {
    std::vector<Group> in(text.cut.size());
    for (int i : g) {
      const int c = columnOf[static_cast<size_t>(i)];
      if (c < 0) continue;
      const size_t at = static_cast<size_t>(c);
      if (edges[at] != INT32_MAX &&
          int64_t{boxes[static_cast<size_t>(i)].left} < int64_t{edges[at]} - EdgeSlack(text.lines[at]))
        return false;
      in[at].push_back(i);
    }
    // Justified lines span their column, one in a row at least, and each begins at its column's edge
    // or an indent in; a running header's title and page, or a letter heading an index's entries,
    // stand off its edges.
    bool spans = false;
    size_t columns = 0;
    for (size_t c = 0; c < in.size(); ++c) {
      if (in[c].empty()) continue;
      ++columns;
      const PDFRect& extent = text.extents[c];
      const int64_t slack = EdgeSlack(text.lines[c]);
      for (const Line& l : LinesOf(boxes, words, in[c])) {
        if (4 * (int64_t{l.box.left} - extent.left) > int64_t{extent.right} - extent.left) return false;
        spans = spans || (int64_t{l.box.left} - extent.left <= slack && int64_t{extent.right} - l.box.right <= slack);
      }
    }
    return columns >= 2 && spans;
  };
  return rowOfColumns(part) && rowOfColumns(band);
}

// Whether a band holds a line set taller than the part's lines by more than a tenth: a heading
// between two sections, short as the last lines of paragraphs are.
bool TallerThanPart(const std::vector<PDFRect>& boxes, const std::vector<int>& words, const Group& part,
                    const Group& band) {
  const ColumnSetting setting(LinesOf(boxes, words, part));
  const std::vector<Line> lines = LinesOf(boxes, words, band);
  return std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return setting.Taller(l); });
}

// The parts of the page: bands standing in the same columns as the part above them join it, and so
// does a band of one column that goes on with one of its columns of running text. A band of short
// lines in the same columns (the last lines of paragraphs ending level) joins only when running text
// goes on in those columns under it and it is set in their type: the rows of a table under the
// columns, whose gaps leave the gutter clear, hold a word or two a cell, and the heading of the
// next section stands taller.
std::vector<Group> SectionParts(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                                const std::vector<int32_t>& drawn, const ColumnGrid& grid, ColumnsMemo& memo) {
  const std::vector<Group> bands = PageBands(boxes, words, grid, memo);
  std::vector<Group> parts;
  for (size_t b = 0; b < bands.size(); ++b) {
    const Group& band = bands[b];
    const Group* next = b + 1 < bands.size() ? &bands[b + 1] : nullptr;
    if (!parts.empty()) {
      Group& part = parts.back();
      const ColumnFit fit = FitToColumns(boxes, words, part, band, memo);
      bool joins = fit == ColumnFit::kAlong || fit == ColumnFit::kAtEdges;
      if (fit == ColumnFit::kShort && next != nullptr) {
        Group both = part;
        both.insert(both.end(), band.begin(), band.end());
        joins = !TallerThanPart(boxes, words, part, band) &&
                FitToColumns(boxes, words, both, *next, memo) == ColumnFit::kAlong;
      }
      // Rows of a list in the grid's columns go on with the list.
      if (!joins && fit != ColumnFit::kNone) {
        Group both = part;
        both.insert(both.end(), band.begin(), band.end());
        joins = !ListHalves(boxes, words, CutBoxesAlong(boxes, both, true, -kBoxSlack), grid, memo).empty();
      }
      // Whether the part is in columns of running text is asked only of bands that do not fit it.
      const ColumnsMemo::TextColumns* text = joins ? nullptr : &TextColumnsOf(boxes, words, part, grid, memo);
      const bool textColumns = text != nullptr && text->inColumns;
      joins = joins || (textColumns && ((ContinuesColumn(boxes, words, *text, band, next) &&
                                         !DrawnAfterColumns(boxes, drawn, *text, band)) ||
                                        ContinuesEachColumn(boxes, words, *text, band) ||
                                        DrawnWithColumns(boxes, drawn, *text, band)));
      // The first lines of columns may show no running text yet (a paragraph's last line and a
      // heading atop the first column, beside the next column's head): a line under the part inside
      // one of its columns, drawn with that column, goes on with it until they do.
      if (!joins && !textColumns && fit == ColumnFit::kNone && !drawn.empty() &&
          memo.ColumnHoldingBand(boxes, part, band) >= 0) {
        ColumnsMemo::TextColumns pieces;
        pieces.part = part;
        pieces.cut = memo.CutAcross(boxes, part);
        for (const Group& c : pieces.cut) pieces.extents.push_back(BoxOf(boxes, c));
        joins = DrawnWithColumns(boxes, drawn, pieces, band, true);
      }
      joins = joins ||
              (!textColumns && next != nullptr && RowsOfColumnsAhead(boxes, words, part, band, *next, grid, memo));
      if (joins) {
        // A band that goes on inside one column leaves the part's cut as it was, with it in it.
        const int within = fit == ColumnFit::kNone ? memo.ColumnHoldingBand(boxes, part, band) : -1;
        PDFRect wasBox = EmptyExtent();
        if (within >= 0 && text != nullptr)
          for (const PDFRect& e : text->extents) ExtendRect(wasBox, e);
        part.insert(part.end(), band.begin(), band.end());
        OrderByLeft(boxes, part);
        if (within >= 0) {
          memo.GrownInColumn(part, band, within);
          if (text != nullptr) CarryTextColumns(boxes, words, *text, wasBox, part, band, within, memo);
        }
        continue;
      }
      if (const size_t end = textColumns ? EndOfColumnTail(boxes, words, *text, bands, b) : b;
          end > b) {
        for (; b < end; ++b) part.insert(part.end(), bands[b].begin(), bands[b].end());
        OrderByLeft(boxes, part);
        --b;
        continue;
      }
    }
    // A part is kept in order across the page: it is cut across again as it grows.
    parts.push_back(band);
    OrderByLeft(boxes, parts.back());
  }
  // Loosely leaded columns stand a line a band, and a justified line's words stand apart: the first
  // lines of such columns are parts of their own until a band shows the gutter. A part above one in
  // columns of running text that stands in two of its columns or more belongs to it.
  for (size_t p = parts.size(); p-- > 1;) {
    if (!InTextColumns(boxes, words, parts[p], grid, memo)) continue;
    while (p > 0) {
      const ColumnFit fit = FitToColumns(boxes, words, parts[p], parts[p - 1], memo);
      size_t taken = 1;
      if (fit != ColumnFit::kAlong && fit != ColumnFit::kAtEdges &&
          !DrawnWithColumns(boxes, drawn, TextColumnsOf(boxes, words, parts[p], grid, memo), parts[p - 1])) {
        // A line in the first column alone (under a float's caption atop that column) goes with the
        // part over it when the two were drawn with the columns: the lines beside the caption
        // wait for it.
        if (p < 2) break;
        Group both = parts[p - 2];
        both.insert(both.end(), parts[p - 1].begin(), parts[p - 1].end());
        if (!DrawnWithColumns(boxes, drawn, TextColumnsOf(boxes, words, parts[p], grid, memo), both)) break;
        taken = 2;
      }
      for (; taken > 0; --taken) {
        parts[p].insert(parts[p].end(), parts[p - 1].begin(), parts[p - 1].end());
        OrderByLeft(boxes, parts[p]);
        parts.erase(parts.begin() + static_cast<long>(p - 1));
        --p;
      }
    }
  }
  return parts;
}

// Whether the part under columns of a list begins right under their lowest line, at their pitch,
// within their span: they are the heads of longer columns (an index's) that a point of white
// parted from the rest, which fit none of them. A list of its own is set off from what follows.
bool LinesGoOnUnder(const std::vector<PDFRect>& boxes, const ColumnsMemo::TextColumns& list, const Group& under) {
  int64_t lastTop = INT64_MIN;
  for (const std::vector<Line>& column : list.lines) lastTop = std::max<int64_t>(lastTop, column.back().box.top);
  const PDFRect next = BoxOf(boxes, under);
  return next.top > lastTop && int64_t{next.top} - lastTop <= ColumnSetting(list.lines.front()).Reach() &&
         next.left < list.extents.back().right && next.right > list.extents.front().left;
}

// The page's sections and gutters, a list's halves standing in the grid's columns.
PageSections SectionsOnGrid(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                            const std::vector<int32_t>& drawn, const ColumnGrid& grid, ColumnsMemo& memo) {
  memo.BeginGrid();
  PageSections found;
  const std::vector<Group> parts = SectionParts(boxes, words, drawn, grid, memo);
  std::vector<bool> columns(parts.size());
  for (size_t p = 0; p < parts.size(); ++p) {
    // Between two columns of running text: a narrow column of bullets beside a list is no column.
    const ColumnsMemo::TextColumns& text = TextColumnsOf(boxes, words, parts[p], grid, memo);
    columns[p] = text.inColumns && !(text.list && p + 1 < parts.size() && LinesGoOnUnder(boxes, text, parts[p + 1]));
    if (!columns[p]) continue;
    const std::vector<Group>& cut = text.cut;
    const std::vector<std::vector<Line>>& lines = text.lines;
    ++found.columnParts;
    const PDFRect extent = BoxOf(boxes, parts[p]);
    // Entries beside a column of three lines or more that holds neither running text nor entries
    // are a table's cells: a label and its figure set flush right, the row's first cells to their
    // left. Only columns of entries side by side by themselves are a list set in columns.
    const size_t partGutters = found.gutters.size();
    const bool cells = std::any_of(lines.begin(), lines.end(), [](const std::vector<Line>& l) {
      return l.size() >= 3 && !HoldsColumnText(l);
    });
    for (size_t c = 1; c < cut.size(); ++c)
      if (text.list)
        found.gutters.push_back({BoxOf(boxes, cut[c - 1]).right, BoxOf(boxes, cut[c]).left, extent.top, extent.bottom,
                                 true, true});
      else if (const std::vector<Line>& a = lines[c - 1], & b = lines[c];
          TextColumnPair(a, b) &&
          !(cells && (!HoldsColumnText(a, false) || !HoldsColumnText(b, false))) &&
          !WhiteWiderThanBlocks(BoxOf(boxes, cut[c - 1]), BoxOf(boxes, cut[c])))
        found.gutters.push_back({BoxOf(boxes, cut[c - 1]).right, BoxOf(boxes, cut[c]).left, extent.top, extent.bottom,
                                 PartsLines(a) && PartsLines(b)});
    // A line or two at the top of the last column, as far from the column of running text beside it
    // as a gutter of the part is wide: the last frame of text run on from frame to frame, which its
    // last lines barely begin.
    if (cut.size() < 2 || found.gutters.size() == partGutters) continue;
    const size_t last = cut.size() - 1;
    const PDFRect stub = BoxOf(boxes, cut[last]), beside = BoxOf(boxes, cut[last - 1]);
    if (found.gutters.back().right == stub.left) continue;  // found beside it already
    const int64_t width = int64_t{stub.left} - beside.right;
    if (lines[last].size() <= 2 && HoldsColumnText(lines[last - 1]) &&
        std::abs(int64_t{stub.top} - extent.top) <= kBoxSlack &&
        int64_t{stub.right} - stub.left <= int64_t{beside.right} - beside.left + kBoxSlack &&
        std::any_of(found.gutters.begin() + static_cast<long>(partGutters), found.gutters.end(),
                    [&](const ColumnGutter& g) { return std::abs(int64_t{g.right} - g.left - width) <= kBoxSlack; }))
      found.gutters.push_back({beside.right, stub.left, extent.top, extent.bottom, PartsLines(lines[last - 1])});
  }
  if (parts.size() < 2 || std::count(columns.begin(), columns.end(), true) < 1) return found;
  found.sectionOfBox.assign(boxes.size(), 0);
  int at = 0;
  for (size_t p = 0; p < parts.size(); ++p) {
    // What stands between two parts in columns (headings, a table, a paragraph across the page) is
    // one stretch of the page.
    if (p > 0 && (columns[p] || columns[p - 1])) ++at;
    for (int i : parts[p]) found.sectionOfBox[static_cast<size_t>(i)] = at;
  }
  return found;
}

// The lines of one side, top down, each flagged when set in cells (pieces apart, or one piece so set).
std::vector<std::pair<Line, bool>> RowsOf(const std::vector<PDFRect>& boxes, const std::vector<bool>& inCells,
                                          const Group& side) {
  std::vector<std::pair<Line, bool>> rows;
  for (const Group& g : LevelGroups(boxes, side))
    rows.push_back({Line{BoxOf(boxes, g)}, g.size() > 1 || inCells[static_cast<size_t>(g[0])]});
  return rows;
}

}  // namespace

bool LevelRowsOfOneTable(const std::vector<PDFRect>& boxes, const std::vector<bool>& inCells,
                         const std::vector<int>& left, const std::vector<int>& right) {
  const auto a = RowsOf(boxes, inCells, left), b = RowsOf(boxes, inCells, right);
  if (a.size() < 3 || a.size() != b.size()) return false;
  std::vector<Line> lines;
  size_t cells = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    if (!Level(a[k].first.box, b[k].first.box)) return false;
    cells += a[k].second && b[k].second;
    lines.push_back(a[k].first);
  }
  return 3 * cells >= 2 * a.size() && Padded(lines);
}

PageSections FindPageSections(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                              const std::vector<int32_t>& drawn) {
  if (boxes.empty() || words.size() != boxes.size()) return {};
  const std::vector<int32_t> none;
  const std::vector<int32_t>& order = drawn.size() == boxes.size() ? drawn : none;
  // Boxes that all overlap across the page stand in no columns.
  CommonStrip strip;
  for (const PDFRect& b : boxes) strip.Add(b.left, b.right);
  if (strip.Holds()) return {};
  // The gutters the page's columns of text show are looked at again for lists set in them.
  ColumnsMemo memo(boxes.size());
  PageSections found = SectionsOnGrid(boxes, words, order, {}, memo);
  if (found.gutters.empty() || !memo.GridAsked()) return found;
  return SectionsOnGrid(boxes, words, order, found.gutters, memo);
}

const PageSections& PageSectionsMemo::Find(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                                           const std::vector<int32_t>& drawn) {
  auto same = [](const PDFRect& a, const PDFRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  if (!filled_ || words != words_ || drawn != drawn_ ||
      !std::equal(boxes.begin(), boxes.end(), boxes_.begin(), boxes_.end(), same)) {
    found_ = FindPageSections(boxes, words, drawn);
    boxes_ = boxes;
    words_ = words;
    drawn_ = drawn;
    filled_ = true;
  }
  return found_;
}
