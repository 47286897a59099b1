// The lines a table's cell wraps onto, read with their cell: a row set without rules between its
// columns is one line on its baseline, and a cell too narrow for its words runs on under it. Such a
// line is taken into its row's chain after the cell it continues, so the row reads cell by cell.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "CellEdges.h"
#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "RowRules.h"
#include "RunGeometry.h"
#include "UnicodeSpace.h"

namespace {

constexpr int32_t kSameAlignment = 30;  // a point and a half: edges or centres of one cell's lines
constexpr size_t kNearLines = 100;       // lines either side where a row's columns are looked at
constexpr size_t kMostWrapped = 12;      // lines a cell may wrap onto
constexpr int64_t kJustifiedGapParts = 2;  // a stop's space in a justified line: half as wide again
constexpr size_t kLineSpaces = 3;           // spaces inside a line's pieces that show how it is spaced

// Looked at for every run of every line: the first character most often answers.
inline bool Visible(const PDFTextRun* r) {
  for (char16_t c : r->text)
    if (!is_unicode_space(c)) return true;
  return false;
}

// Words of a line standing together: its cells, in a row; what a cell wraps onto, under it.
struct Piece {
  int32_t left, right;
  PDFTextRun* first;
  PDFTextRun* last;
  int32_t firstWord;  // the width of its first word
  std::vector<int32_t> words;  // where its other words begin
  std::vector<int32_t> ends;   // where the words before them end
  std::vector<PDFTextRun*> tails;  // the run before each of them, null inside a run
  int32_t next = INT32_MAX;    // a cell cut from a piece: where the next cell begins
};

struct Line {
  PDFTextRun* head = nullptr;
  int32_t baseline = 0;
  int32_t size = 0;
  int32_t space = 1;
  std::vector<Piece> pieces;
  bool cells = false;  // a row's line by its gaps (CellEdges)
  bool even = false;   // its gaps would part cells but are stretched alike, as a justified line's
};

// Where the run's first word ends, and whether it runs on to the run's end (and maybe into the
// next run: words may be drawn a letter at a time).
int32_t WordEnd(const PDFTextRun* r, const PDFRect& box, bool* open) {
  const size_t n = r->text.size();
  size_t k = 0;
  while (k < n && !is_unicode_space(r->text[k])) ++k;
  *open = k == n;
  if (k == n) return box.right;
  const int64_t width = int64_t{box.right} - box.left;
  return box.left + static_cast<int32_t>(width * static_cast<int64_t>(k) / static_cast<int64_t>(n));
}

// Where words begin inside a run (after a space in its text).
void AddInnerWords(const PDFTextRun* r, const PDFRect& box, Piece& piece) {
  const size_t n = r->text.size();
  auto at = [&](size_t k) {
    return box.left + static_cast<int32_t>(int64_t{box.right - box.left} * static_cast<int64_t>(k) / static_cast<int64_t>(n));
  };
  for (size_t k = 1; k < n; ++k)
    if (is_unicode_space(r->text[k - 1]) && !is_unicode_space(r->text[k])) {
      size_t end = k - 1;
      while (end > 0 && is_unicode_space(r->text[end - 1])) --end;
      piece.words.push_back(at(k));
      piece.ends.push_back(at(end));
      piece.tails.push_back(nullptr);
    }
}

// Whether a run standing at box begins a new piece of a line whose piece so far ends at right: the
// white before it is wider than two of its spaces, as between cells.
bool PartsFrom(int32_t right, const PDFRect& box, const PDFTextRun& r) {
  return int64_t{box.left} - right > 2 * int64_t{std::max(r.spaceWidthTwips, 1)};
}

// Whether the white between a line's pieces is no wider than the widest space between the words
// inside them, give or take what a justified line adds after a stop, in a line of words enough to
// show its spacing: the words of running text stretched (a reference's first line, its label and
// authors before the title), not cells (a row of a table of glyphs, each beside its code).
bool SpacedAsItsWords(const Line& line) {
  int64_t widest = 0, narrowest = INT64_MAX;
  size_t spaces = 0;
  for (size_t k = 0; k < line.pieces.size(); ++k) {
    const Piece& p = line.pieces[k];
    for (size_t w = 0; w < p.words.size(); ++w) widest = std::max<int64_t>(widest, int64_t{p.words[w]} - p.ends[w]);
    spaces += p.words.size();
    if (k > 0) narrowest = std::min<int64_t>(narrowest, int64_t{p.left} - line.pieces[k - 1].right);
  }
  return spaces >= kLineSpaces && widest > 0 && kJustifiedGapParts * narrowest <= (kJustifiedGapParts + 1) * widest;
}

// The pieces of a line: its visible runs, parted where a gap is wider than two of its spaces, as
// AddCellLine parts cells.
Line Measure(PDFTextRun* head) {
  Line line;
  line.head = head;
  line.baseline = head->origin.y;
  bool open = false;   // the piece's first word may go on in the next run
  bool after = false;  // the run follows a visible run directly
  for (PDFTextRun* r = head; r != nullptr; r = r->NextRun()) {
    line.size = std::max(line.size, r->fontSizeTwips);
    if (!Visible(r)) {
      open = false;
      after = false;
      continue;
    }
    const PDFRect box = QuadBox(r->Quad());
    const int32_t space = std::max(r->spaceWidthTwips, 1);
    line.space = std::max(line.space, space);
    const bool newPiece = line.pieces.empty() || PartsFrom(line.pieces.back().right, box, *r);
    if (newPiece) {
      const int32_t end = WordEnd(r, box, &open);
      line.pieces.push_back(Piece{box.left, box.right, r, r, end - box.left, {}, {}, {}});
    } else if (!after || 2 * (int64_t{box.left} - line.pieces.back().right) >= space) {
      if (!is_unicode_space(r->text.front())) {
        Piece& piece = line.pieces.back();
        piece.words.push_back(box.left);
        piece.ends.push_back(piece.right);
        piece.tails.push_back(piece.last);
      }
    }
    AddInnerWords(r, box, line.pieces.back());
    after = true;
    if (newPiece) continue;
    Piece& piece = line.pieces.back();
    if (open && !is_unicode_space(r->text.front()) && 2 * (int64_t{box.left} - piece.right) < space) {
      piece.firstWord = WordEnd(r, box, &open) - piece.left;
    } else {
      open = false;
    }
    piece.right = std::max(piece.right, box.right);
    piece.last = r;
  }
  if (line.pieces.size() >= 2) {
    LineCells probe;
    line.cells = AddCellLine(head, probe) && !SpacedAsItsWords(line);
    LineCells evenProbe;
    line.even = !line.cells && line.pieces.size() >= 3 && AddCellLine(head, evenProbe, true);
  }
  return line;
}

// Whether Measure would part the line in two pieces or more, found without measuring its words:
// only such a line may be a row set in cells.
bool InPieces(PDFTextRun* head) {
  bool any = false;
  int32_t right = 0;
  for (PDFTextRun* r = head; r != nullptr; r = r->NextRun()) {
    if (!Visible(r)) continue;
    const PDFRect box = QuadBox(r->Quad());
    if (any && PartsFrom(right, box, *r)) return true;
    right = any ? std::max(right, box.right) : box.right;
    any = true;
  }
  return false;
}

bool Aligned(const Piece& a, const Piece& b) {
  return std::abs(a.left - b.left) <= kSameAlignment || std::abs(a.right - b.right) <= kSameAlignment ||
         std::abs((int64_t{a.left} + a.right) - (int64_t{b.left} + b.right)) <= 2 * kSameAlignment;
}

bool InChainOf(PDFTextRun* head, PDFTextRun* r) {
  while (r->GetPrev() != nullptr) r = static_cast<PDFTextRun*>(r->GetPrev());
  return r == head;
}

// What is left of a line whose pieces went into the chain from `head`: the white around them.
void DropLeftWhite(const std::vector<PDFTextRun*>& runs, PDFTextRun* head) {
  for (PDFTextRun* r : runs) {
    if (InChainOf(head, r)) continue;
    r->UnlinkPrev();
    r->UnlinkNext();
    r->MarkDeleted();
  }
}

// Runs linked into a domain's chains: a space put between two runs is the domain's child.
class PieceSplicer {
 public:
  explicit PieceSplicer(PDFObjectDomain& domain) : domain_(domain) {}

  // Links a space and the piece's runs after `tail`, before what followed it.
  bool Append(PDFTextRun* tail, const Piece& piece) {
    PDFObject* after = tail->GetNext();
    if (piece.first->GetPrev() != nullptr) piece.first->UnlinkPrev();
    if (piece.last->GetNext() != nullptr) piece.last->UnlinkNext();
    if (after != nullptr) tail->UnlinkNext();
    tail->extraSpacing = 0;
    if (!Link(tail, piece.first)) return false;
    piece.last->extraSpacing = 0;
    return after == nullptr || after->GetType() != PDFOBJ_TEXTRUN || Link(piece.last, static_cast<PDFTextRun*>(after));
  }

 private:
  // `a` then `b`, a space between unless one of them gives it.
  bool Link(PDFTextRun* a, PDFTextRun* b) {
    if (LastChar(*a) == u' ' || !Visible(b) || !Visible(a)) {
      a->LinkNext(b);
      return true;
    }
    PDFTextRun* space = a->InsertSpaceAfter(b);
    if (space == nullptr) {
      a->LinkNext(b);
      return true;
    }
    if (domain_.AddChild(space)) {
      space->SetParent(&domain_);
      return true;
    }
    a->UnlinkNext();
    space->UnlinkNext();
    delete space;
    a->LinkNext(b);
    return true;
  }

  PDFObjectDomain& domain_;
};

// The first rule across the line's cells, moved right by dx, between the two heights; null when
// none runs there.
const PDFRect* RuleAcrossCells(const std::vector<PDFRect>& rules, const Line& line, int32_t dx, int64_t from, int64_t to) {
  const int64_t left = int64_t{line.pieces.front().left} + dx, right = int64_t{line.pieces.back().right} + dx;
  for (const PDFRect& r : rules)
    if (r.top > from && r.top < to && r.left <= left + kSameAlignment && r.right >= right - kSameAlignment) return &r;
  return nullptr;
}

// A row and the lines its cells wrap onto: which cell of the row each piece of them continues.
struct Row {
  size_t line;
  std::vector<size_t> below;                    // the lines under it, top down
  std::vector<std::vector<int>> cellOfPieces;  // per line below
  std::vector<PDFTextRun*> tails;              // the run each cell ends with
  bool ruled = false;  // its lines are all those between the two rules over and under it
};

class WrappedCellJoiner {
 public:
  WrappedCellJoiner(PDFObjectDomain& domain, std::vector<Line> lines, std::vector<PDFRect> rules)
      : domain_(domain), splicer_(domain), lines_(std::move(lines)), rules_(std::move(rules)) {}

  int Run() {
    TakeEvenRows();
    FindRows();
    int joined = 0;
    size_t start = 0;
    for (size_t k = 1; k <= rows_.size(); ++k) {
      if (k < rows_.size() && InOneTable(rows_[k - 1], rows_[k])) continue;
      joined += JoinTable(start, k);
      start = k;
    }
    return joined;
  }

 private:
  // Whether every piece of the line begins or ends where a piece of one of the lines does.
  static bool PiecesLineUp(const Line& line, const Line& a, const Line& b) {
    auto meets = [](const Piece& p, const Line& other) {
      return std::any_of(other.pieces.begin(), other.pieces.end(), [&](const Piece& q) {
        return std::abs(p.left - q.left) <= kSameAlignment || std::abs(p.right - q.right) <= kSameAlignment;
      });
    };
    return std::all_of(line.pieces.begin(), line.pieces.end(), [&](const Piece& p) { return meets(p, a) || meets(p, b); });
  }

  // A row whose two gaps happen to be alike is not a justified line when rows set in cells stand
  // above and below it and each of its cells lines up with theirs.
  void TakeEvenRows() {
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (!lines_[i].even) continue;
      size_t above = i, below = i;
      for (size_t k = i; k > 0 && i - k < kMostWrapped && above == i; --k)
        if (lines_[k - 1].cells) above = k - 1;
      for (size_t k = i + 1; k < lines_.size() && k - i <= kMostWrapped + 1 && below == i; ++k)
        if (lines_[k].cells || lines_[k].even) below = k;
      if (above == i || below == i) continue;
      lines_[i].cells = PiecesLineUp(lines_[i], lines_[above], lines_[below]);
    }
  }

  // Whether cells begin at x in three rows at least: words or pieces of theirs begin there.
  bool CellBeginsAt(int32_t x) const { return Around(words_, x) >= 3; }

  // Whether word w of a row's piece begins a cell: cells begin there in three rows, or (`ruled`) it
  // begins a run after white wider than a word space.
  bool CellBeginsAt(const Piece& whole, size_t w, int32_t space, bool ruled) const {
    return CellBeginsAt(whole.words[w]) ||
           (ruled && whole.tails[w] != nullptr && 4 * (int64_t{whole.words[w]} - whole.ends[w]) > 5 * int64_t{space});
  }

  // Whether cells end at x in three rows at least (a column set flush right).
  bool CellEndsAt(int32_t x) const { return Around(rights_, x) >= 3; }

  // How many of the sorted places stand within an alignment's slack of x.
  static std::ptrdiff_t Around(const std::vector<int32_t>& sorted, int32_t x) {
    return std::upper_bound(sorted.begin(), sorted.end(), x + kSameAlignment) -
           std::lower_bound(sorted.begin(), sorted.end(), x - kSameAlignment);
  }

  // A piece may hold two cells: a figure or heading set flush right leaves the next cell's words
  // within two spaces, and so may the lines it wraps onto. It is cut at a word that begins a run
  // where cells of other rows begin, or after a word that ends where they end, the white between
  // wider than a space and a quarter (a word space may come a little wider than the font's).
  void CutAtCells(Line& line) const {
    std::vector<Piece> cut;
    for (const Piece& whole : line.pieces) {
      Piece part{whole.left, whole.right, whole.first, whole.last, whole.firstWord, {}, {}, {}};
      for (size_t w = 0; w < whole.words.size(); ++w) {
        PDFTextRun* after = whole.tails[w] != nullptr ? whole.tails[w]->NextRun() : nullptr;
        while (after != nullptr && !Visible(after)) after = after->NextRun();
        if (after == nullptr || 4 * (int64_t{whole.words[w]} - whole.ends[w]) <= 5 * int64_t{line.space} ||
            !(CellBeginsAt(whole.words[w]) || CellEndsAt(whole.ends[w]))) {
          part.words.push_back(whole.words[w]);
          part.ends.push_back(whole.ends[w]);
          part.tails.push_back(whole.tails[w]);
          continue;
        }
        part.right = whole.ends[w];
        part.last = whole.tails[w];
        cut.push_back(std::move(part));
        const int32_t end = w + 1 < whole.words.size() ? whole.ends[w + 1] : whole.right;
        part = Piece{whole.words[w], whole.right, after, whole.last, end - whole.words[w], {}, {}, {}};
      }
      cut.push_back(std::move(part));
    }
    line.pieces = std::move(cut);
  }

  // The cell of `row` that `piece` of a line under it continues, -1 for none: it stands under that
  // cell, aligned with it, and clear of the cells beside it. A figure set flush right may come
  // within two spaces of the next cell's words: a piece of the row holds both cells when a word of
  // it begins where words of other rows begin too; the cell is then the piece from that word on,
  // or (a heading set flush right that wraps) the piece up to that word.
  // `ruled`: the row stands between rules that hold its lines; a word after white wider than a word
  // space then begins a cell though no other row shows it (a ruled heading over rows elsewhere).
  int CellUnder(const Line& row, const Piece& piece, Piece* cell, bool ruled) const {
    const std::vector<Piece>& cells = row.pieces;
    for (size_t c = 0; c < cells.size(); ++c) {
      *cell = cells[c];
      if (Aligned(*cell, piece)) {
        // A cell whose words fill its column leaves the next cell's words within two spaces: the
        // piece is cut where they begin, as long as the line under it stays clear of them. Only at
        // white wider than a word space, or where cells of other rows begin: in a column of many
        // words some begin anywhere.
        CellBefore(cells[c], piece, row.space, true, ruled, cell);
      } else {
        const auto w = std::find_if(cells[c].words.begin(), cells[c].words.end(),
                                    [&](int32_t x) { return std::abs(x - piece.left) <= kSameAlignment; });
        if (w != cells[c].words.end() &&
            CellBeginsAt(cells[c], static_cast<size_t>(w - cells[c].words.begin()), row.space, ruled)) {
          cell->left = *w;
        } else if (!CellBefore(cells[c], piece, row.space, false, ruled, cell)) {
          continue;
        }
      }
      if (int64_t{piece.left} <= int64_t{c > 0 ? cells[c - 1].right : INT32_MIN} + row.space) return -1;
      if (cell->left != cells[c].left && int64_t{piece.left} <= int64_t{cells[c].left} + row.space) return -1;
      if (c + 1 < cells.size() && int64_t{piece.right} >= int64_t{cells[c + 1].left} - row.space) return -1;
      return static_cast<int>(c);
    }
    return -1;
  }

  // The part of a row's piece before a word of it where cells begin (and the run it ends with)
  // that `piece` stands under aligned, clear of that word.
  bool CellBefore(const Piece& whole, const Piece& piece, int32_t space, bool wideWhiteOnly, bool ruled,
                  Piece* cell) const {
    for (size_t w = 0; w < whole.words.size(); ++w) {
      if (whole.tails[w] == nullptr || !CellBeginsAt(whole, w, space, ruled)) continue;
      if (wideWhiteOnly && 4 * (int64_t{whole.words[w]} - whole.ends[w]) <= 5 * int64_t{space} &&
          Around(starts_, whole.words[w]) < 2)
        continue;
      Piece part = whole;
      part.right = whole.ends[w];
      part.last = whole.tails[w];
      part.next = whole.words[w];
      if (!Aligned(part, piece) || int64_t{piece.right} >= int64_t{part.next} - space) continue;
      *cell = part;
      return true;
    }
    return false;
  }

  // How far the words of the column of the row's cell reach in the rows set in cells near it: a cell
  // that wrapped filled its column about that far (a figure set flush right in the next cell may
  // stand well clear of it).
  int32_t ColumnReach(size_t rowLine, size_t c, const Piece& cell) const {
    const Line& row = lines_[rowLine];
    const int64_t next = c + 1 < row.pieces.size() ? row.pieces[c + 1].left : INT64_MAX;
    int32_t reach = cell.right;
    const size_t from = rowLine > kNearLines ? rowLine - kNearLines : 0;
    const size_t to = std::min(lines_.size(), rowLine + kNearLines);
    for (size_t k = from; k < to; ++k) {
      const Line& other = lines_[k];
      if (!other.cells) continue;
      for (const Piece& p : other.pieces)
        if (p.right < next && Aligned(p, cell)) reach = std::max(reach, p.right);
    }
    return reach;
  }

  const PDFRect* RuleAcross(const Line& row, int64_t from, int64_t to) const {
    return RuleAcrossCells(rules_, row, 0, from, to);
  }

  // Whether a block beside this domain stands under the rule level with the row: a cell of the row
  // not joined yet, and the row is not whole.
  bool CellElsewhere(const PDFRect& rule, const Line& row) const {
    PDFObjectDomain* parent = domain_.GetParent();
    if (parent == nullptr) return false;
    const int64_t top = int64_t{row.baseline} - row.size, bottom = row.baseline;
    for (int k = 0; k < parent->GetChildCount(); ++k) {
      PDFObject* o = parent->GetChild(k);
      if (o == &domain_ || !IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
      const PDFRect box = QuadBox(o->Quad());
      // A block whose lines just moved into this one is left empty until it is dropped.
      if (box.left >= rule.left - kSameAlignment && box.right <= rule.right + kSameAlignment && box.top < bottom &&
          box.bottom > top && static_cast<PDFObjectDomain*>(o)->CountTextCharacters() > 0)
        return true;
    }
    return false;
  }

  // The end of the lines that stand with row line i between a rule right over it and the next rule
  // under it, each across its cells: the rows of a table ruled row by row (or a heading ruled over
  // and under) hold all the lines between two rules. 0 when the row stands between no such rules,
  // or when its first cell stands off the rule's start by more than an em: a cell of the row is
  // elsewhere (a block not joined yet), and the row is not whole.
  size_t RuledRowEnd(size_t i) const {
    const Line& row = lines_[i];
    if (rules_.empty() || row.pieces.size() < 2) return 0;
    const int64_t over = i > 0 ? lines_[i - 1].baseline : INT64_MIN;
    const PDFRect* top = RuleAcross(row, over, int64_t{row.baseline} - row.size / 2);
    if (top == nullptr || int64_t{row.pieces.front().left} - top->left > row.size) return 0;
    if (CellElsewhere(*top, row)) return 0;
    size_t j = i + 1;
    while (j < lines_.size() && j - i <= kMostWrapped && RuleAcross(row, row.baseline, lines_[j].baseline) == nullptr) ++j;
    if (j - i > kMostWrapped) return 0;
    const int64_t under = j < lines_.size() ? lines_[j].baseline : INT64_MAX;
    return RuleAcross(row, lines_[j - 1].baseline, under) != nullptr ? j : 0;
  }

  // Lines set in cells, each with the lines right under it whose pieces all stand under its cells
  // (at the text's own line spacing, no line between) and begin with a word that would not have
  // fitted at the end of the cell's line above: the cell wrapped there.
  void FindRows() {
    // Where cells begin, and where the last cells of rows reach: a cell's words may run up to the
    // next place a cell begins to its right, less the padding (a figure set flush right in the
    // next cell begins further right than its column).
    int32_t right = INT32_MIN;
    for (const Line& line : lines_) {
      if (!line.cells) continue;
      right = std::max(right, line.pieces.back().right);
      for (const Piece& p : line.pieces) {
        rights_.push_back(p.right);
        words_.push_back(p.left);
        words_.insert(words_.end(), p.words.begin(), p.words.end());
      }
    }
    std::sort(words_.begin(), words_.end());
    std::sort(rights_.begin(), rights_.end());
    // Pieces that hold two cells are cut before the rows are read: each cell is then a piece.
    for (Line& line : lines_) {
      CutAtCells(line);
      if (line.cells)
        for (const Piece& p : line.pieces) starts_.push_back(p.left);
    }
    std::sort(starts_.begin(), starts_.end());
    for (size_t i = 0; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      if (!line.cells) continue;
      Row row{i, {}, {}, {}};
      const size_t n = line.pieces.size();
      std::vector<int32_t> ends(n);
      std::vector<int32_t> nextCell(n, INT32_MAX);  // a cell cut from a piece: where the next begins
      for (size_t c = 0; c < n; ++c) {
        ends[c] = line.pieces[c].right;
        row.tails.push_back(line.pieces[c].last);
      }
      int32_t last = line.baseline;
      // Between the rules of a ruled row every line is the row's, and no line past them: no word is
      // asked whether it would have fitted above, nor the lines how far apart they stand from the
      // next row.
      const size_t ruledEnd = RuledRowEnd(i);
      size_t j = i + 1;
      for (; j < lines_.size() && j - i <= kMostWrapped && (ruledEnd == 0 || j < ruledEnd); ++j) {
        const Line& next = lines_[j];
        const int64_t step = int64_t{next.baseline} - last;
        const int32_t size = std::max(line.size, next.size);
        if (step <= size / 2 || 2 * step > 3 * int64_t{size}) break;
        std::vector<int> cellOf;
        int previous = -1;
        for (const Piece& p : next.pieces) {
          Piece cell;
          const int c = CellUnder(line, p, &cell, ruledEnd != 0);
          if (c <= previous) break;
          const size_t k = static_cast<size_t>(c);
          if (cell.next != INT32_MAX && row.below.empty() && nextCell[k] == INT32_MAX) {
            ends[k] = cell.right;
            nextCell[k] = cell.next;
            row.tails[k] = cell.last;
          }
          int64_t limit = right;
          if (k + 1 < n) {
            const auto beyond = std::upper_bound(starts_.begin(), starts_.end(), ends[k] + line.space);
            limit = std::min(line.pieces[k + 1].left, beyond != starts_.end() ? *beyond : INT32_MAX);
            limit -= 2 * int64_t{line.space};
          }
          if (nextCell[k] != INT32_MAX) limit = std::min<int64_t>(limit, int64_t{nextCell[k]} - 2 * int64_t{line.space});
          limit = std::min<int64_t>(limit, ColumnReach(i, k, cell));
          if (ruledEnd == 0 && int64_t{ends[k]} + line.space + p.firstWord <= limit) break;
          cellOf.push_back(c);
          previous = c;
        }
        if (cellOf.size() != next.pieces.size()) break;
        for (size_t p = 0; p < cellOf.size(); ++p) ends[static_cast<size_t>(cellOf[p])] = next.pieces[p].right;
        row.below.push_back(j);
        row.cellOfPieces.push_back(std::move(cellOf));
        last = next.baseline;
      }
      // Rows are further apart than the lines of a cell: the lines taken are closer than the row
      // stands to its neighbours, or they are the next rows.
      int64_t apart = INT64_MAX;
      if (i > 0) apart = int64_t{line.baseline} - lines_[i - 1].baseline;
      if (j < lines_.size()) apart = std::min(apart, int64_t{lines_[j].baseline} - last);
      const int64_t taken = static_cast<int64_t>(row.below.size());
      row.ruled = ruledEnd != 0 && taken > 0 && j == ruledEnd;
      if (!row.ruled && (taken == 0 || apart == INT64_MAX || 10 * (int64_t{last} - line.baseline) > 9 * apart * taken)) {
        row.below.clear();
        row.cellOfPieces.clear();
        j = i + 1;
      }
      rows_.push_back(std::move(row));
      i = j - 1;
    }
  }

  // Rows one after the other, with no other line between.
  bool InOneTable(const Row& a, const Row& b) const {
    const size_t end = a.below.empty() ? a.line + 1 : a.below.back() + 1;
    return end == b.line;
  }

  // Whether each piece of `line` stands aligned under a piece of `widest`, in their order.
  static bool CellsUnder(const Line& line, const Line& widest) {
    size_t c = 0;
    for (const Piece& p : line.pieces) {
      while (c < widest.pieces.size() && !Aligned(p, widest.pieces[c])) ++c;
      if (c == widest.pieces.size()) return false;
      ++c;
    }
    return true;
  }

  // Whether rows_[from, to) are a table's too few to be told by how their cells line up with many
  // (a table cut by a column's foot or head: its heading and a row, or its last rows): a rule runs
  // across their cells right over the first row or right under the last, and the cells of each row
  // stand under those of the row with the most.
  bool RuledRowsLineUp(size_t from, size_t to) const {
    if (to - from < 2) return false;
    const Line* widest = &lines_[rows_[from].line];
    for (size_t k = from; k < to; ++k) {
      const Line& line = lines_[rows_[k].line];
      if (line.pieces.size() < 2) return false;
      if (line.pieces.size() > widest->pieces.size()) widest = &line;
    }
    for (size_t k = from; k < to; ++k)
      if (!CellsUnder(lines_[rows_[k].line], *widest)) return false;
    const size_t first = rows_[from].line;
    const size_t last = rows_[to - 1].below.empty() ? rows_[to - 1].line : rows_[to - 1].below.back();
    const int64_t size = widest->size;
    int64_t over = int64_t{lines_[first].baseline} - 2 * size;
    if (first > 0) over = std::max<int64_t>(over, lines_[first - 1].baseline);
    int64_t under = int64_t{lines_[last].baseline} + size;
    if (last + 1 < lines_.size()) under = std::min<int64_t>(under, lines_[last + 1].baseline);
    return RuleAcross(*widest, over, int64_t{lines_[first].baseline} - lines_[first].size / 2) != nullptr ||
           RuleAcross(*widest, lines_[last].baseline, under) != nullptr;
  }

  // The rows rows_[from, to) take in the lines their cells wrap onto when they are a table's: their
  // lines are set in cells like most of theirs, or a rule bounds the few there are.
  int JoinTable(size_t from, size_t to) {
    LineCells cells;
    for (size_t k = from; k < to; ++k) {
      const Line& line = lines_[rows_[k].line];
      AddCellLine(line.head, cells, line.even && line.cells);
    }
    std::vector<char> set = LinesSetInCells(cells);
    if (set.empty() && RuledRowsLineUp(from, to)) set.assign(to - from, 1);
    int joined = 0;
    for (size_t k = from; k < to; ++k)
      if (rows_[k].ruled || (!set.empty() && set[k - from])) joined += JoinRow(rows_[k]);
    return joined;
  }

  int JoinRow(const Row& row) {
    const Line& line = lines_[row.line];
    std::vector<PDFTextRun*> tails = row.tails;
    int joined = 0;
    for (size_t b = 0; b < row.below.size(); ++b) {
      const Line& under = lines_[row.below[b]];
      std::vector<PDFTextRun*> runs;
      for (PDFTextRun* r = under.head; r != nullptr; r = r->NextRun()) runs.push_back(r);
      for (size_t p = 0; p < under.pieces.size(); ++p) {
        const size_t c = static_cast<size_t>(row.cellOfPieces[b][p]);
        if (!splicer_.Append(tails[c], under.pieces[p])) return joined;
        tails[c] = under.pieces[p].last;
      }
      DropLeftWhite(runs, line.head);
      ++joined;
    }
    return joined;
  }

  PDFObjectDomain& domain_;
  PieceSplicer splicer_;
  std::vector<Line> lines_;
  std::vector<PDFRect> rules_;  // the page's level rules, top down
  std::vector<Row> rows_;
  std::vector<int32_t> starts_;  // where the cells of rows begin, ascending
  std::vector<int32_t> words_;   // where their words begin, ascending
  std::vector<int32_t> rights_;  // where their pieces end, ascending
};

// The heads of the domain's level lines that may be rows, among the domain's sorted chain heads.
std::vector<PDFTextRun*> LineHeads(std::vector<PDFTextRun*> heads) {
  heads.erase(std::remove_if(heads.begin(), heads.end(), [](PDFTextRun* head) {
                return !head->IsChainHead() || head->orientation != 0 || head->IsOversized();
              }), heads.end());
  return heads;
}

std::vector<PDFTextRun*> LineHeads(const PDFObjectDomain& domain) { return LineHeads(domain.GetSortedChainHeads(1)); }

// The lines of the chains from the heads, top down and left to right.
std::vector<Line> MeasureLines(const std::vector<PDFTextRun*>& heads) {
  std::vector<Line> lines;
  for (PDFTextRun* head : heads) {
    Line line = Measure(head);
    if (!line.pieces.empty()) lines.push_back(std::move(line));
  }
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    return a.baseline != b.baseline ? a.baseline < b.baseline : a.pieces.front().left < b.pieces.front().left;
  });
  return lines;
}

// A ruled row cut by a column's foot: the rule over it stands in one column and the lines its cells
// wrap onto open the next, over the rule that closes the row, the table's rows going on under that
// rule. The rules say where the table stands in each column; the lines over the closing rule go
// into the row's chain after the cells they stand under, so the row reads whole.
class ColumnCutRow {
 public:
  ColumnCutRow(PDFObjectDomain& foot, const std::vector<PDFRect>& rules) : foot_(foot), rules_(rules) {}

  // Whether the foot's last line is a row opened by a rule across its cells (a renderer may close
  // what this column shows of the row with a rule of its own).
  bool OpenRow() {
    lines_ = MeasureLines(LineHeads(foot_));
    if (lines_.empty()) return false;
    const Line& row = lines_.back();
    if (row.pieces.size() < 2) return false;
    const int64_t over = lines_.size() > 1 ? lines_[lines_.size() - 2].baseline : INT64_MIN;
    opening_ = RuleAcrossCells(rules_, row, 0, over, int64_t{row.baseline} - row.size / 2);
    return opening_ != nullptr;
  }

  // Takes the lines over the closing rule at the head of `next` into the row; the lines taken.
  int JoinFrom(PDFObjectDomain& next) {
    const Line& row = lines_.back();
    std::vector<Line> lines = MeasureLines(LineHeads(next));
    if (lines.size() < 2) return 0;
    const PDFRect* closing = ClosingRule(row, lines.front(), next.GetRect());
    if (closing == nullptr) return 0;
    const int32_t dx = closing->left - opening_->left;
    size_t taken = 0;
    std::vector<std::vector<size_t>> cellOf;
    for (; taken < lines.size() && lines[taken].baseline < closing->top; ++taken) {
      if (taken == kMostWrapped) return 0;
      if (taken > 0) {
        const int64_t step = int64_t{lines[taken].baseline} - lines[taken - 1].baseline;
        if (2 * step <= lines[taken].size || 2 * step > 3 * int64_t{lines[taken].size}) return 0;
      }
      if (lines[taken].pieces.size() >= row.pieces.size()) return 0;
      cellOf.push_back(CellsOver(row, lines[taken], dx));
      if (cellOf.back().empty()) return 0;
    }
    // The table goes on under the rule: a line in pieces within it, the first where the cut row's
    // first cell begins.
    if (taken == 0 || taken == lines.size()) return 0;
    const Line& after = lines[taken];
    if (after.pieces.size() < 2 || int64_t{after.baseline} - closing->top > 2 * int64_t{after.size} ||
        std::abs(after.pieces.front().left - dx - row.pieces.front().left) > kSameAlignment ||
        after.pieces.back().right > closing->right)
      return 0;
    Join(row, lines, cellOf, next);
    return static_cast<int>(taken);
  }

 private:
  // The rule of the opening rule's width across the next column under its first line, within a
  // wrapped cell's lines of it, with none such right over that line.
  const PDFRect* ClosingRule(const Line& row, const Line& first, const PDFRect& column) const {
    const int64_t width = int64_t{opening_->right} - opening_->left;
    const int64_t reach = int64_t{first.baseline} + 2 * int64_t{first.size} * (kMostWrapped + 1);
    for (const PDFRect& r : rules_) {
      const int64_t middle = (int64_t{r.left} + r.right) / 2;
      if (std::llabs(int64_t{r.right} - r.left - width) > kSameRuleEnds || middle < column.left || middle > column.right ||
          r.top <= int64_t{first.baseline} - 2 * first.size || r.top > reach)
        continue;
      if (r.top < first.baseline) return nullptr;
      const int32_t dx = r.left - opening_->left;
      return dx != 0 && RuleAcrossCells(rules_, row, dx, r.top - 1, int64_t{r.top} + 1) == &r ? &r : nullptr;
    }
    return nullptr;
  }

  // The cell of `row` each piece of `line` stands under, moved left by dx, in the row's order;
  // empty when a piece stands under none.
  static std::vector<size_t> CellsOver(const Line& row, const Line& line, int32_t dx) {
    std::vector<size_t> cells;
    size_t c = 0;
    for (Piece p : line.pieces) {
      p.left -= dx;
      p.right -= dx;
      while (c < row.pieces.size() && !Aligned(row.pieces[c], p)) ++c;
      if (c == row.pieces.size()) return {};
      cells.push_back(c++);
    }
    return cells;
  }

  // The pieces go after their cells, their runs into the foot's domain.
  void Join(const Line& row, const std::vector<Line>& lines, const std::vector<std::vector<size_t>>& cellOf,
            PDFObjectDomain& next) {
    PieceSplicer splicer(foot_);
    std::vector<PDFTextRun*> tails;
    for (const Piece& cell : row.pieces) tails.push_back(cell.last);
    for (size_t k = 0; k < cellOf.size(); ++k) {
      std::vector<PDFTextRun*> runs;
      for (PDFTextRun* r = lines[k].head; r != nullptr; r = r->NextRun()) runs.push_back(r);
      for (size_t p = 0; p < cellOf[k].size(); ++p) {
        const size_t c = cellOf[k][p];
        if (!splicer.Append(tails[c], lines[k].pieces[p])) return;
        tails[c] = lines[k].pieces[p].last;
      }
      DropLeftWhite(runs, row.head);
      for (PDFTextRun* r : runs)
        if (!r->IsDeleted()) MoveRun(r, next);
    }
    next.Compact();
  }

  void MoveRun(PDFTextRun* r, PDFObjectDomain& from) {
    for (int i = 0; i < from.GetChildCount(); ++i)
      if (from.GetChild(i) == r && foot_.AddChild(r)) {
        from.SetChild(i, nullptr);
        return;
      }
  }

  static constexpr int32_t kSameRuleEnds = 60;  // three points: one table's rules in two columns

  PDFObjectDomain& foot_;
  const std::vector<PDFRect>& rules_;
  std::vector<Line> lines_;
  const PDFRect* opening_ = nullptr;
};

}  // namespace

int PDFObjectDomain::JoinWrappedCellLines() { return JoinWrappedCellLines(GetSortedChainHeads(1)); }

int PDFObjectDomain::JoinWrappedCellLines(std::vector<PDFTextRun*> sortedHeads) {
  std::vector<PDFTextRun*> heads = LineHeads(std::move(sortedHeads));
  // A row and the lines its cells wrap onto: four lines at the least, measured only then; between
  // the rules of a ruled row two will do.
  constexpr size_t kFewestLines = 4;
  if (heads.size() < 2) return 0;
  // Without a row there is nothing to join.
  if (std::none_of(heads.begin(), heads.end(), InPieces)) return 0;
  PDFObjectDomain* root = GetRootDomain() != nullptr ? GetRootDomain() : this;
  std::vector<PDFRect> rules = LevelRules(*root);
  if (heads.size() < kFewestLines && rules.empty()) return 0;
  std::vector<Line> lines = MeasureLines(heads);
  if (lines.size() < (rules.empty() ? kFewestLines : 2)) return 0;
  return WrappedCellJoiner(*this, std::move(lines), std::move(rules)).Run();
}

int PDFObjectDomain::JoinRowsCutAtColumnFoot() {
  const std::vector<PDFRect> rules = LevelRules(*this);
  if (rules.size() < 2) return 0;
  int joined = 0;
  for (int i = 0; i < GetChildCount(); ++i) {
    PDFObject* o = GetChild(i);
    if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    auto* foot = static_cast<PDFObjectDomain*>(o);
    ColumnCutRow row(*foot, rules);
    if (!row.OpenRow()) continue;
    const PDFRect box = foot->GetRect();
    for (int k = 0; k < GetChildCount(); ++k) {
      PDFObject* n = GetChild(k);
      if (n == o || !IsLiveOfType(n, PDFOBJ_DOMAIN)) continue;
      auto* next = static_cast<PDFObjectDomain*>(n);
      // The next column stands beside the foot's, its head over the foot.
      const PDFRect beside = next->GetRect();
      if (beside.left < box.right || beside.top >= box.bottom) continue;
      const int taken = row.JoinFrom(*next);
      if (taken == 0) continue;
      joined += taken;
      break;
    }
  }
  return joined;
}
