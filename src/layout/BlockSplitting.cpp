// A text region must not run across another block of the page: the lines of a column above and
// below a table, or column lines beside another column and full-width lines under both, are read
// in different places. Such a region is cut into its runs of consecutive lines.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "BlockReadingOrder.h"
#include "ChainHeads.h"
#include "ChainWalk.h"
#include "FloatedBlocks.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "LineTypeSizes.h"
#include "MarginNotes.h"
#include "PDFObjectDomain.h"
#include "PDFTable.h"
#include "PDFTextRun.h"
#include "SentenceMarks.h"
#include "UnicodeSpace.h"

namespace {

// Lines may overlap a neighbour by a hair (a border's width, an ascender) and still stand apart.
constexpr int32_t kSlack = 40;

struct Block {
  PDFObject* object;
  PDFRect box;
  bool table;
  bool column;       // a domain of running text (known once columnKnown)
  bool columnKnown = false;
  bool framed = false;  // a box of text with a frame
  bool textAbove = false;  // a column with text across its width above it
  bool textBelow = false;  // and below it
  int8_t cuttable = -1;  // Cuttable, once asked
};

struct Line {
  int slot;
  PDFRect box;
  int size = 0;  // the largest font size of the line
  char16_t last = 0;  // its last mark but spaces
};

// The first and last marks of a chain but spaces (0 for none).
std::pair<char16_t, char16_t> EdgeMarks(const PDFTextRun* head) {
  std::pair<char16_t, char16_t> marks{0, 0};
  for (const PDFTextRun* r = head; r != nullptr; r = r->NextRun())
    for (char16_t c : r->text) {
      if (is_unicode_space(c)) continue;
      if (marks.first == 0) marks.first = c;
      marks.second = c;
    }
  return marks;
}

// The first mark of the top line of a block of text (0 when it is no region of text).
char16_t FirstMarkOfTopLine(PDFObject* block) {
  if (block == nullptr || block->GetType() != PDFOBJ_DOMAIN) return 0;
  auto* d = static_cast<PDFObjectDomain*>(block);
  const PDFTextRun* top = nullptr;
  int topY = 0;
  for (int i = 0; i < d->GetChildCount(); ++i) {
    const PDFTextRun* head = AsLiveChainHead(d->GetChild(i));
    if (head == nullptr) continue;
    PDFRect box{};
    head->GetChainBounds(&box.left, &box.top, &box.right, &box.bottom, false);
    if (top == nullptr || box.top < topY) top = head, topY = box.top;
  }
  return top != nullptr ? EdgeMarks(top).first : 0;
}

bool Across(const PDFRect& a, const PDFRect& b) { return OverlapAcross(a, b, kSlack); }

// Whether the block is a column of running text: asked only of blocks level with a region, as the
// test reads all the block's runs.
bool IsColumn(Block& b) {
  if (!b.columnKnown) b.column = static_cast<PDFObjectDomain*>(b.object)->IsRunningTextColumn();
  b.columnKnown = true;
  return b.column;
}
// A block standing among the lines of a region: it meets the region's box and lies within its
// height but for a hair.
bool StandsAmong(const PDFRect& block, const PDFRect& region) {
  return Across(block, region) && block.top >= region.top - kSlack && block.bottom <= region.bottom + kSlack;
}
bool Along(const PDFRect& a, const PDFRect& b) { return OverlapDown(a, b, kSlack); }

// A column beside the line: level with it, not over it.
bool Beside(const Line& line, const Block& b) { return b.column && Along(line.box, b.box) && !Across(line.box, b.box); }

// A table wholly between two lines, under some of their words.
bool Between(const Line& upper, const Line& lower, const Block& b) {
  if (!b.table || b.box.top < upper.box.bottom - kSlack || b.box.bottom > lower.box.top + kSlack) return false;
  PDFRect both = upper.box;
  both.left = std::min(both.left, lower.box.left);
  both.right = std::max(both.right, lower.box.right);
  return Across(both, b.box);
}

// A line past the end of a column beside its region (above or below it) is read with the region's
// lines beside the column when it stands under the region alone, in the same type: the last lines
// of the longer of two columns are still that column's. A line that runs across under the other
// column too, or one in other type (a heading), is text after (or before) both.
bool ContinuesBesideColumn(const Line& past, const Line& beside, const Block& b) {
  return !Across(past.box, b.box) && past.size == beside.size;
}

// Lines beside a column and lines past its end are read apart only when text runs across the
// column's width there (full-width text between column parts).
bool Cuts(const Line& upper, const Line& lower, const std::vector<const Block*>& others) {
  for (const Block* b : others) {
    if (Between(upper, lower, *b)) return true;
    const bool besideUpper = Beside(upper, *b), besideLower = Beside(lower, *b);
    if (besideUpper && !besideLower && b->textBelow && !ContinuesBesideColumn(lower, upper, *b)) return true;
    if (!besideUpper && besideLower && b->textAbove && !ContinuesBesideColumn(upper, lower, *b)) return true;
  }
  return false;
}

// Whether a line ends a paragraph before the next: it stops short of the right quarter of the
// measure it is set to (left to right), or more than half a line's height lies between them.
bool EndsParagraph(const Line& line, const Line& next, int32_t left, int32_t right) {
  const int64_t height = std::max<int64_t>(1, int64_t{next.box.bottom} - next.box.top);
  if (2 * (int64_t{next.box.top} - line.box.bottom) > height) return true;
  return int64_t{line.box.right} < int64_t{right} - (int64_t{right} - left) / 4;
}
bool EndsParagraph(const Line& line, const Line& next, const PDFRect& column) {
  return EndsParagraph(line, next, column.left, column.right);
}

// Whether lines[k] opens a paragraph by its indent: it begins within a few of its heights right of
// the line over it (a paragraph's last line may run out to the measure), runs on into the right
// quarter of the column as running text does (a drawing's labels stand short), and the line under
// it goes back (the lines of a hanging indent stay in).
bool OpensParagraph(const std::vector<Line>& lines, size_t k, const PDFRect& column) {
  const PDFRect& line = lines[k].box;
  const int64_t indent = int64_t{line.left} - lines[k - 1].box.left;
  if (indent <= kSlack || indent >= 3 * (int64_t{line.bottom} - line.top)) return false;
  if (int64_t{line.right} < int64_t{column.right} - (int64_t{column.right} - column.left) / 4) return false;
  return k + 1 == lines.size() || lines[k + 1].box.left < line.left - kSlack;
}

// The lines that wrap a block floated among them (top down): from the start of the paragraph of
// the first line beside the block to the end of the paragraph of the last one, as [first, end).
// The lines beside the block, within a line of its edges (its margin), are set to a narrower
// measure: theirs.
std::pair<size_t, size_t> WrappingLines(const std::vector<Line>& lines, const PDFRect& block, const PDFRect& column) {
  auto narrow = [&](const PDFRect& line) {
    const int32_t height = line.bottom - line.top;
    return !Across(line, block) && line.top < block.bottom + height && line.bottom > block.top - height;
  };
  PDFRect beside = EmptyExtent();
  size_t first = lines.size(), last = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (!narrow(lines[k].box)) continue;
    ExtendRect(beside, lines[k].box);
    first = std::min(first, k);
    last = k;
  }
  if (first == lines.size()) return {0, 0};
  auto ends = [&](size_t k) {
    const bool inside = narrow(lines[k].box);
    return EndsParagraph(lines[k], lines[k + 1], inside ? beside.left : column.left, inside ? beside.right : column.right);
  };
  while (first > 0 && !ends(first - 1)) --first;
  while (last + 1 < lines.size() && !ends(last)) ++last;
  return {first, last + 1};
}

// The line a turned line beside the column is read before: the first one level with it or below
// its top, taken back to the start of its paragraph (a side heading beside the middle of one heads
// all of it), which its break or its indent shows. lines.size() when none.
size_t LineAfterTurned(const std::vector<Line>& lines, const PDFRect& turned, const PDFRect& column) {
  size_t k = 0;
  while (k < lines.size() && lines[k].box.bottom <= turned.top + kSlack) ++k;
  if (k == lines.size() || lines[k].box.top >= turned.bottom - kSlack) return lines.size();
  while (k > 0 && !EndsParagraph(lines[k - 1], lines[k], column) && !OpensParagraph(lines, k, column)) --k;
  return k;
}

// Whether another column stands beside the line: it goes on past the foot of the block the line
// stands under, so that foot closes no part of the page.
bool ColumnBesideLine(const Line& line, const std::vector<const Block*>& beside) {
  return std::any_of(beside.begin(), beside.end(),
                     [&](const Block* b) { return Along(line.box, b->box) && !Across(line.box, b->box); });
}

// A heading in larger type right under the line that ends level with the column beside: both
// columns closed there, and the heading opens what is read after them. lines.size() when none.
// Not where a paragraph ends short over the heading and the lines under it stand alone, beside
// no other block: a subheading inside a longer column that by chance begins level with the foot
// of the column beside (balanced columns break their feet in mid-paragraph); nor where another
// column stands beside the heading, nor where the region's foot runs on (no stop) into the top of
// the column beside (a small letter): that column follows all of the region.
size_t HeadingUnderLevelFeet(const std::vector<Line>& lines, const Block& column, int body,
                             const std::vector<const Block*>& beside) {
  size_t h = 0;
  while (h < lines.size() && lines[h].box.top < column.box.bottom - kSlack) ++h;
  if (h == 0 || h + 1 >= lines.size() || lines[h].size <= body || lines[h - 1].size != body) return lines.size();
  if (ColumnBesideLine(lines[h], beside)) return lines.size();
  const Line& foot = lines.back();
  if (!EndsSentence(foot.last) && !ClosesAfterStop(foot.last) && GoesOnWithSentence(FirstMarkOfTopLine(column.object)))
    return lines.size();
  const PDFRect& last = lines[h - 1].box;
  if (std::abs(last.bottom - column.box.bottom) * 2 > last.bottom - last.top) return lines.size();
  int32_t left = last.left, right = last.right;
  for (const Line& line : lines) left = std::min(left, line.box.left), right = std::max(right, line.box.right);
  const bool endsShort = int64_t{last.right} < int64_t{right} - (int64_t{right} - left) / 4;
  auto standsAlone = [&](const Line& line) {
    if (Across(line.box, column.box)) return false;
    return std::none_of(beside.begin(), beside.end(), [&](const Block* b) { return Along(line.box, b->box); });
  };
  if (endsShort && std::all_of(lines.begin() + static_cast<std::ptrdiff_t>(h) + 1, lines.end(), standsAlone))
    return lines.size();
  return h;
}

// A heading in larger type in the longer of two columns, past the foot of the column beside on its
// right, under a line whose sentence runs on (no stop at its end) where that column's top line goes
// on with a sentence (a small letter): the paragraph over the heading goes on at the top of the
// column beside, so the heading opens what is read after both. lines.size() when none. Not where
// text stands beside the heading: that column goes on past the block's foot (a subheading there
// heads its own column, and the column beside may run on from the foot of another), nor where the
// region's foot runs on too.
size_t HeadingUnderRunOnLine(const std::vector<Line>& lines, const Block& column, int body,
                             const std::vector<const Block*>& beside) {
  size_t h = 0;
  while (h < lines.size() && (lines[h].box.top < column.box.bottom - kSlack || lines[h].size <= body)) ++h;
  if (h == 0 || h + 1 >= lines.size() || lines[h - 1].size != body) return lines.size();
  if (ColumnBesideLine(lines[h], beside)) return lines.size();
  const Line& over = lines[h - 1];
  if (column.box.left < over.box.right || EndsSentence(over.last) || ClosesAfterStop(over.last) || over.last == u':')
    return lines.size();
  if (!GoesOnWithSentence(FirstMarkOfTopLine(column.object))) return lines.size();
  // A foot that runs on is what goes on at the top of the column beside, read in the plain order.
  const Line& foot = lines.back();
  if (!EndsSentence(foot.last) && !ClosesAfterStop(foot.last)) return lines.size();
  return h;
}

// Whether the heading lines[h], in larger type right under the region's running text and past the
// foot of the column beside, is the last line of its own column: the paragraph it heads begins at
// the top of the next column. So when it stands within two of the column's line pitches of the
// line over it and nothing but notes or a footer (smaller type) stands under it, in the region or
// anywhere on the page. A heading over what follows both columns has text, a table or a picture
// under it.
bool HeadingEndsColumn(const std::vector<Line>& lines, size_t h, int body, const std::vector<Block>& blocks,
                       const std::vector<PDFRect>& figures) {
  const Line& head = lines[h];
  int64_t pitch = INT64_MAX;
  for (size_t k = 1; k < h; ++k)
    if (lines[k - 1].size == body && lines[k].size == body && lines[k].box.top > lines[k - 1].box.top)
      pitch = std::min<int64_t>(pitch, int64_t{lines[k].box.top} - lines[k - 1].box.top);
  if (head.size <= body || pitch == INT64_MAX || int64_t{head.box.top} - lines[h - 1].box.top > 2 * pitch) return false;
  if (std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(h) + 1, lines.end(),
                  [&](const Line& l) { return l.size >= body; }))
    return false;
  auto under = [&](const PDFRect& r) { return r.top >= head.box.bottom - kSlack; };
  if (std::any_of(figures.begin(), figures.end(), under)) return false;
  return std::none_of(blocks.begin(), blocks.end(), [&](const Block& b) {
    if (!under(b.box)) return false;
    if (b.table) return true;
    const std::map<int, std::size_t> sizes = CharactersBySize(*static_cast<PDFObjectDomain*>(b.object));
    return !sizes.empty() && sizes.rbegin()->first >= body;
  });
}

// The first of the lines that end the region past the foot of a column beside it in other type
// than the region's running text (a heading over what follows both columns, a footnote, a page
// number): text after both columns, not the last of this one. Not a caption under a picture or a
// table in the column (figures stands between the lines), nor a heading that ends its column
// (HeadingEndsColumn): the notes under it are. lines.size() when none.
size_t TextAfterColumnBeside(const std::vector<Line>& lines, const Block& column, const std::vector<PDFRect>& figures,
                             const std::vector<const Block*>& beside, const std::vector<Block>& blocks) {
  std::map<int, size_t> sizes;
  for (const Line& line : lines) ++sizes[line.size];
  int body = 0;
  size_t most = 0;
  for (const auto& [size, count] : sizes)
    if (count > most) body = size, most = count;
  size_t t = lines.size();
  while (t > 0 && lines[t - 1].size != body && lines[t - 1].box.top >= column.box.bottom - kSlack) --t;
  if (t > 0 && t < lines.size() && lines[t - 1].size == body && HeadingEndsColumn(lines, t, body, blocks, figures))
    return t + 1;
  if (t == lines.size()) t = HeadingUnderLevelFeet(lines, column, body, beside);
  if (t == lines.size()) t = HeadingUnderRunOnLine(lines, column, body, beside);
  if (t == 0 || t == lines.size() || lines[t - 1].size != body) return lines.size();
  for (const PDFRect& f : figures)
    if (f.top >= lines[t - 1].box.bottom - kSlack && f.bottom <= lines[t].box.top + kSlack && Across(f, lines[t].box))
      return lines.size();
  return t;
}

// A region that may be cut into runs of lines: unframed text in one column. Asked once a block: the
// column test reads every run, and a region changes only when it is cut itself.
bool Cuttable(Block& s) {
  if (s.cuttable < 0) {
    auto* S = static_cast<PDFObjectDomain*>(s.object);
    s.cuttable = !s.table && !S->HasFrame() && !S->IsDropCap() && S->IsSingleColumn();
  }
  return s.cuttable == 1;
}

// Columns that ended beside the column the region goes on from (a block over the region is level
// with them): its lines past their feet are past theirs too. goneOnFrom gets those blocks over it.
// Without asking, every block that stands so counts (whether any could be one, before the column
// test reads all its runs).
void ColumnsEndedBeside(const Block& s, std::vector<Block>& blocks, std::vector<const Block*>& ended,
                        std::vector<const Block*>& goneOnFrom, bool ask = true) {
  for (Block& b : blocks) {
    if (&b == &s || b.table || b.framed || Across(s.box, b.box) || b.box.bottom > s.box.top + kSlack) continue;
    std::vector<const Block*> from;
    for (const Block& c : blocks)
      if (&c != &s && &c != &b && Along(c.box, b.box) && Across(c.box, s.box) && c.box.bottom <= s.box.top + kSlack)
        from.push_back(&c);
    if (from.empty() || (ask && !IsColumn(b))) continue;
    ended.push_back(&b);
    goneOnFrom.insert(goneOnFrom.end(), from.begin(), from.end());
  }
}

// Whether a region past the foot of the columns that ended beside the column it goes on from is a
// heading over what follows them all: in larger type than the running text right over it, and the
// next block under it (if any) runs on under those columns too. Read after the columns, not as the
// last lines of the column it happens to stand under.
bool HeadsWhatFollowsColumns(PDFObjectDomain& region, const PDFRect& box, const std::vector<const Block*>& ended,
                             const std::vector<const Block*>& goneOnFrom, const std::vector<Block>& blocks) {
  const Block* over = nullptr;
  for (const Block* c : goneOnFrom)
    if (!c->table && (over == nullptr || c->box.bottom > over->box.bottom)) over = c;
  if (ended.empty() || over == nullptr) return false;
  const std::map<int, std::size_t> own = CharactersBySize(region);
  const std::map<int, std::size_t> column = CharactersBySize(*static_cast<PDFObjectDomain*>(over->object));
  const auto body = std::max_element(column.begin(), column.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  if (own.empty() || body == column.end() || own.begin()->first <= body->first) return false;
  const Block* next = nullptr;
  for (const Block& b : blocks)
    if (b.box.top >= box.bottom - kSlack && Across(b.box, box) && (next == nullptr || b.box.top < next->box.top)) next = &b;
  if (next == nullptr) return true;
  return std::all_of(ended.begin(), ended.end(), [&](const Block* b) { return Across(next->box, b->box); });
}

// Whether anything among boxes stands across the column's width above it and below it.
void FindTextAcross(Block& column, const std::vector<PDFRect>& boxes) {
  for (const PDFRect& r : boxes) {
    if (!Across(r, column.box) || Along(r, column.box)) continue;
    if (r.bottom <= column.box.top + kSlack) column.textAbove = true;
    if (r.top >= column.box.bottom - kSlack) column.textBelow = true;
  }
}

// The boxes of the blocks that are notes in the page's margin, taken out of blocks.
std::vector<PDFRect> MarginNoteBoxes(std::vector<Block>& blocks) {
  std::vector<PDFRect> boxes, measures;
  std::vector<bool> text;
  for (const Block& b : blocks) {
    boxes.push_back(b.box);
    measures.push_back(TextMeasureOf(b.object, b.box));
    text.push_back(!b.table && !b.framed);
  }
  const std::vector<bool> notes = FindMarginNotes(boxes, text, measures);
  std::vector<PDFRect> out;
  size_t kept = 0;
  for (size_t k = 0; k < blocks.size(); ++k) {
    if (notes[k]) out.push_back(blocks[k].box);
    else blocks[kept++] = blocks[k];
  }
  blocks.resize(kept);
  return out;
}

// The live blocks among a domain's children as the margin-note tests take them: box, measure, and
// whether it is running text (no frame round it).
struct MarginCandidates {
  std::vector<PDFObject*> objects;
  std::vector<PDFRect> boxes, measures;
  std::vector<bool> text;
};

MarginCandidates MarginCandidatesOf(const std::vector<PDFObject*>& children) {
  MarginCandidates blocks;
  for (PDFObject* o : children) {
    PDFRect box{};
    if (o == nullptr || o->IsDeleted() || !IsDomainObject(o) || !GetBlockBox(o, &box)) continue;
    blocks.objects.push_back(o);
    blocks.boxes.push_back(box);
    blocks.measures.push_back(TextMeasureOf(o, box));
    blocks.text.push_back(o->GetType() == PDFOBJ_DOMAIN && !static_cast<PDFObjectDomain*>(o)->HasFrame());
  }
  return blocks;
}

}  // namespace

bool PDFObjectDomain::BlocksInReadingOrder() const {
  const PDFDocumentOutputType type = GetOutputType();
  return blocksInReadingOrder_ || type == PDFOUT_TEXT || type == PDFOUT_EPUB || type == PDFOUT_MOBI ||
         type == PDFOUT_HTML;
}

int PDFObjectDomain::SplitDomainsAtBlocks() {
  // Plain text and books have no positions: the order of the domains is all a reader gets. HTML
  // places every line, but screen readers, copying and search follow the file's order. On a single
  // column, RTF and Word anchor a table to the line after it instead (BuildFlowingText), and set
  // the columns where they stand; of theirs only the text after the columns beside a region is cut
  // off, as it is read after them, not with the column it stands under.
  const bool afterColumnsOnly = !BlocksInReadingOrder();
  const PDFDocumentOutputType type = GetOutputType();
  if (afterColumnsOnly && type != PDFOUT_RTF && type != PDFOUT_DOC) return 0;
  int made = afterColumnsOnly ? 0 : SplitMarginStripsAtGaps();
  std::vector<Block> blocks;
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted() || !IsDomainObject(o)) continue;
    Block b{o, {}, o->GetType() == PDFOBJ_TABLE, false};
    if (!GetBlockBox(o, &b.box)) continue;
    b.framed = !b.table && static_cast<PDFObjectDomain*>(o)->HasFrame();
    b.columnKnown = b.table || b.framed;
    blocks.push_back(b);
  }
  // Notes in the margin cut the regions beside them as turned lines do, and are no column.
  std::vector<PDFRect> turned = MarginNoteBoxes(blocks);
  // Pictures and tables, which a caption may stand under.
  std::vector<PDFRect> figures;
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_IMAGE) figures.push_back(QuadBox(o->Quad()));
    PDFRect box{};
    if (o->GetType() == PDFOBJ_TABLE && GetBlockBox(o, &box)) figures.push_back(box);
  }
  // Lines of turned text (side headings) are read before the paragraph they stand beside.
  for (PDFObject* o : children_) {
    PDFTextRun* head = AsTurnedLineHead(o);
    if (head == nullptr) continue;
    PDFRect box{};
    head->GetChainBounds(&box.left, &box.top, &box.right, &box.bottom, false);
    turned.push_back(box);
  }
  // A heading under the columns is found before any region is cut, while the column over it is whole.
  std::vector<PDFObjectDomain*> headings;
  auto mayHaveEnded = [&blocks](const Block& s) {
    std::vector<const Block*> ended, goneOnFrom;
    ColumnsEndedBeside(s, blocks, ended, goneOnFrom, false);
    return !ended.empty();
  };
  for (Block& s : blocks) {
    if (afterColumnsOnly || !mayHaveEnded(s) || !Cuttable(s)) continue;
    std::vector<const Block*> ended, goneOnFrom;
    ColumnsEndedBeside(s, blocks, ended, goneOnFrom);
    if (HeadsWhatFollowsColumns(*static_cast<PDFObjectDomain*>(s.object), s.box, ended, goneOnFrom, blocks))
      headings.push_back(static_cast<PDFObjectDomain*>(s.object));
  }
  for (PDFObjectDomain* h : headings) h->SetAfterColumns(true);
  made += static_cast<int>(headings.size());
  for (Block& s : blocks) {
    // What could cut the region is looked for before the column test reads all its runs.
    std::vector<Block*> level;
    for (Block& b : blocks)
      if (&b != &s && Along(s.box, b.box)) level.push_back(&b);
    std::vector<const PDFRect*> sideLines;
    for (const PDFRect& t : turned)
      if (Along(s.box, t)) sideLines.push_back(&t);
    if (level.empty() && sideLines.empty() && !mayHaveEnded(s)) continue;
    if (!Cuttable(s)) continue;
    auto* S = static_cast<PDFObjectDomain*>(s.object);
    if (std::find(headings.begin(), headings.end(), S) != headings.end()) continue;
    std::vector<const Block*> ended, goneOnFrom;
    ColumnsEndedBeside(s, blocks, ended, goneOnFrom);
    if (level.empty() && sideLines.empty() && ended.empty()) continue;
    S->OrderChildrenByChains();
    std::vector<Line> lines;
    for (int i = 0; i < S->GetChildCount(); ++i) {
      PDFTextRun* head = AsLiveChainHead(S->GetChild(i));
      if (head == nullptr || head->IsOversized()) continue;
      Line line{i, {}};
      head->GetChainBounds(&line.box.left, &line.box.top, &line.box.right, &line.box.bottom, false);
      int baseline = 0;
      head->GetChainMaxFontSize(&baseline, &line.size);
      line.last = EdgeMarks(head).second;
      lines.push_back(line);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.box.top < b.box.top; });
    std::vector<bool> cutBefore(lines.size() + 1, false);
    // A block floated among the lines is read by itself, next to the paragraphs that wrap it; other
    // columns and tables level with the region cut it where its lines pass them.
    std::vector<PDFRect> lineBoxes;
    for (const Line& line : lines) lineBoxes.push_back(line.box);
    std::vector<const Block*> others;
    for (Block* b : level) {
      if (afterColumnsOnly) {
        if (!b->table && !b->framed && IsColumn(*b)) others.push_back(b);
      } else if (FloatsAmongLines(lineBoxes, b->box)) {
        const auto [first, end] = WrappingLines(lines, b->box, s.box);
        cutBefore[first] = cutBefore[end] = true;
      } else if (b->table || IsColumn(*b)) {
        others.push_back(b);
      } else if (b->framed && Across(s.box, b->box)) {
        // A box over the region's area that no text wraps is read where its top stands among the
        // lines: before the first line that begins level with it or below.
        size_t k = 0;
        while (k < lines.size() && lines[k].box.top < b->box.top - kSlack) ++k;
        cutBefore[k] = true;
      }
    }
    std::vector<PDFRect> across;
    for (const Block& b : blocks)
      if (&b != &s) across.push_back(b.box);
    for (const Line& line : lines) across.push_back(line.box);
    std::vector<Block> columns;
    columns.reserve(others.size());
    for (const Block* b : others) {
      columns.push_back(*b);
      FindTextAcross(columns.back(), across);
    }
    others.clear();
    for (const Block& b : columns) others.push_back(&b);
    for (const PDFRect* t : sideLines)
      if (!afterColumnsOnly) cutBefore[LineAfterTurned(lines, *t, s.box)] = true;
    size_t after = lines.size();
    for (const Block* b : others)
      if (!b->table && !Across(s.box, b->box)) after = std::min(after, TextAfterColumnBeside(lines, *b, figures, others, blocks));
    for (const Block* b : ended) after = std::min(after, TextAfterColumnBeside(lines, *b, figures, others, blocks));
    cutBefore[after] = true;
    size_t afterGroup = SIZE_MAX;  // the group that begins with it
    // Each run of lines after a cut moves to a domain of its own; the first run stays in S.
    std::vector<std::vector<int>> groups(1);
    for (size_t k = 0; k < lines.size(); ++k) {
      if (k > 0 && (cutBefore[k] || (!afterColumnsOnly && Cuts(lines[k - 1], lines[k], others)))) groups.emplace_back();
      if (k == after) afterGroup = groups.size() - 1;
      groups.back().push_back(lines[k].slot);
    }
    if (groups.size() < 2) continue;
    const int moved = MoveSlotGroupsOut(S, groups, afterGroup);
    for (int k = 0; k < moved; ++k) CountStatistic(document_, kStatColumnSplitDomains);
    made += moved;
  }
  if (made > 0) Compact();
  return made;
}

int PDFObjectDomain::SplitMarginStripsAtGaps() {
  const MarginCandidates blocks = MarginCandidatesOf(children_);
  const std::vector<PDFObject*>& objects = blocks.objects;
  const std::vector<bool> strips = FindMarginStrips(blocks.boxes, blocks.text, blocks.measures);
  int made = 0;
  for (size_t k = 0; k < objects.size(); ++k) {
    if (!strips[k]) continue;
    auto* S = static_cast<PDFObjectDomain*>(objects[k]);
    S->OrderChildrenByChains();
    std::vector<Line> lines;
    for (int i = 0; i < S->GetChildCount(); ++i) {
      PDFTextRun* head = AsLiveChainHead(S->GetChild(i));
      if (head == nullptr || head->IsOversized()) continue;
      Line line{i, {}};
      head->GetChainBounds(&line.box.left, &line.box.top, &line.box.right, &line.box.bottom, false);
      lines.push_back(line);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.box.top < b.box.top; });
    std::vector<std::vector<int>> groups(1);
    for (size_t i = 0; i < lines.size(); ++i) {
      const PDFRect& up = lines[i > 0 ? i - 1 : 0].box;
      if (i > 0 && int64_t{lines[i].box.top} - up.bottom > 2 * (int64_t{up.bottom} - up.top)) groups.emplace_back();
      groups.back().push_back(lines[i].slot);
    }
    made += MoveSlotGroupsOut(S, groups, SIZE_MAX);
  }
  if (made > 0) Compact();
  return made;
}

int PDFObjectDomain::MoveSlotGroupsOut(PDFObjectDomain* source, const std::vector<std::vector<int>>& groups,
                                       size_t first_after_columns) {
  int made = 0;
  const PDFRect rect = source->GetRect();
  for (size_t g = 1; g < groups.size(); ++g) {
    std::unique_ptr<PDFObjectDomain> d(CreateSubDomain());
    if (d == nullptr) continue;
    bool moved = false;
    for (int slot : groups[g]) moved = source->MoveChainTo(slot, d.get()) || moved;
    if (!moved) continue;
    d->SetAfterColumns(g >= first_after_columns);
    if (AdoptSubDomain(d.get(), rect)) {
      d.release();
      ++made;
    } else {
      d->MoveChildrenTo(source, -1);
    }
  }
  source->Compact();
  source->FitQuadToChildren(false);
  return made;
}

bool PDFObjectDomain::JoinCrossesOtherBlock(PDFObject* a, PDFObject* b) {
  // Text after the columns is not the last of the column it stands under (SplitDomainsAtBlocks),
  // wherever the blocks are written.
  auto afterColumns = [](PDFObject* o) {
    return o->GetType() == PDFOBJ_DOMAIN && static_cast<PDFObjectDomain*>(o)->IsAfterColumns();
  };
  if (afterColumns(a) != afterColumns(b)) return true;
  if (!BlocksInReadingOrder()) return false;
  PDFRect boxA{}, boxB{};
  if (!GetBlockBox(a, &boxA) || !GetBlockBox(b, &boxB)) return false;
  const PDFRect joined{std::min(boxA.left, boxB.left), std::min(boxA.top, boxB.top), std::max(boxA.right, boxB.right),
                       std::max(boxA.bottom, boxB.bottom)};
  auto meets = [](const PDFRect& x, const PDFRect& y) { return Across(x, y) && Along(x, y); };
  auto beside = [](const PDFRect& x, const PDFRect& y) { return Along(x, y) && !Across(x, y); };
  // A note in the margin stays by itself, and the text it stands beside stays cut where it begins.
  const MarginCandidates blocks = MarginCandidatesOf(children_);
  const std::vector<PDFObject*>& objects = blocks.objects;
  const std::vector<PDFRect>& boxes = blocks.boxes;
  const std::vector<bool> notes = FindMarginNotes(boxes, blocks.text, blocks.measures);
  for (size_t k = 0; k < objects.size(); ++k) {
    if (!notes[k]) continue;
    if (objects[k] == a || objects[k] == b) return true;
    if (Along(boxA, boxes[k]) != Along(boxB, boxes[k])) return true;
  }
  for (PDFObject* o : children_) {
    PDFRect box{};
    // A side heading is read before the text it stands beside, not before text above it too.
    if (PDFTextRun* turned = AsTurnedLineHead(o)) {
      turned->GetChainBounds(&box.left, &box.top, &box.right, &box.bottom, false);
      if (Along(boxA, box) != Along(boxB, box)) return true;
      continue;
    }
    if (o == nullptr || o == a || o == b || o->IsDeleted() || !IsDomainObject(o) || !GetBlockBox(o, &box)) continue;
    if (meets(joined, box) && !meets(boxA, box) && !meets(boxB, box)) return true;
    // A block floated among the lines of one region is read next to the paragraphs that wrap it
    // (SplitDomainsAtBlocks), neither with other text nor after it.
    if (StandsAmong(box, boxA) != StandsAmong(box, boxB) || StandsAmong(boxA, box) != StandsAmong(boxB, box))
      return true;
    // Lines beside a column and lines below it are read in different places (SplitDomainsAtBlocks).
    if (o->GetType() == PDFOBJ_DOMAIN && beside(boxA, box) != beside(boxB, box) &&
        !static_cast<PDFObjectDomain*>(o)->HasFrame() && static_cast<PDFObjectDomain*>(o)->IsRunningTextColumn())
      return true;
  }
  return false;
}

namespace {

// Whether text or a table runs across the page between two parts set in columns: a region or a
// table under two columns of running text side by side and over two more. A table counts by
// itself, as the heading over it may have joined the first column under it.
bool HasBlockBetweenColumnParts(const std::vector<PDFObjectDomain*>& regions, const std::vector<PDFObject*>& tables) {
  // Two pairs side by side at least, before the running-text test reads all of a region's runs:
  // then asked once a region.
  std::vector<std::pair<size_t, size_t>> beside;
  for (size_t i = 0; i < regions.size(); ++i)
    for (size_t j = i + 1; j < regions.size(); ++j)
      if (StandSideBySide(regions[i]->GetRect(), regions[j]->GetRect())) beside.emplace_back(i, j);
  if (beside.size() < 2) return false;
  std::vector<int> running(regions.size(), -1);
  auto isRunning = [&](size_t i) {
    if (running[i] < 0) running[i] = regions[i]->IsRunningTextColumn() ? 1 : 0;
    return running[i] == 1;
  };
  std::vector<std::pair<PDFRect, PDFRect>> pairs;
  for (const auto& [i, j] : beside)
    if (isRunning(i) && isRunning(j)) pairs.emplace_back(regions[i]->GetRect(), regions[j]->GetRect());
  if (pairs.size() < 2) return false;
  std::vector<PDFRect> blocks;
  for (PDFObjectDomain* d : regions) blocks.push_back(d->GetRect());
  for (PDFObject* t : tables) {
    PDFRect box{};
    if (GetBlockBox(t, &box)) blocks.push_back(box);
  }
  for (const PDFRect& r : blocks) {
    bool under = false, over = false;
    for (const auto& [a, b] : pairs) {
      if (!Across(r, a) || !Across(r, b)) continue;
      under = under || (r.top >= a.bottom - kSlack && r.top >= b.bottom - kSlack);
      over = over || (r.bottom <= a.top + kSlack && r.bottom <= b.top + kSlack);
    }
    if (under && over) return true;
  }
  return false;
}

// Whether columns of running text side by side are each cut across at the same height, the part
// under each going on in its lane: paragraph breaks that happen to line up across the page, which
// leave one column's lower part neither joined to its upper part nor to the column beside.
bool HasColumnsCutAcross(const std::vector<PDFObjectDomain*>& regions) {
  auto lane = [](const PDFRect& upper, const PDFRect& lower) {
    return std::abs(upper.left - lower.left) <= kSlack && std::abs(upper.right - lower.right) <= 4 * kSlack &&
           lower.top >= upper.bottom - kSlack;
  };
  std::vector<std::pair<PDFRect, PDFRect>> cuts;  // a column's upper and lower part
  std::vector<int> running(regions.size(), -1);  // the running-text test reads every run: once a region
  auto isRunning = [&](size_t i) {
    if (running[i] < 0) running[i] = regions[i]->IsRunningTextColumn() ? 1 : 0;
    return running[i] == 1;
  };
  for (size_t i = 0; i < regions.size(); ++i)
    for (size_t j = 0; j < regions.size(); ++j)
      if (i != j && lane(regions[i]->GetRect(), regions[j]->GetRect()) && isRunning(i) && isRunning(j))
        cuts.emplace_back(regions[i]->GetRect(), regions[j]->GetRect());
  for (size_t a = 0; a < cuts.size(); ++a)
    for (size_t b = a + 1; b < cuts.size(); ++b)
      if (StandSideBySide(cuts[a].first, cuts[b].first) && StandSideBySide(cuts[a].second, cuts[b].second) &&
          !StandSideBySide(cuts[a].first, cuts[b].second) && !StandSideBySide(cuts[a].second, cuts[b].first))
        return true;
  return false;
}

// Whether a table stands beside a column of running text: a table set in one column of a part in
// columns, which the running text of another column cannot hold.
bool HasTableBesideColumn(const std::vector<PDFObject*>& tables, const std::vector<PDFObjectDomain*>& regions) {
  // The running-text test reads all of a region's runs: asked once a region.
  std::vector<int> column(regions.size(), -1);
  for (PDFObject* t : tables) {
    PDFRect box{};
    if (!GetBlockBox(t, &box)) continue;
    for (size_t i = 0; i < regions.size(); ++i) {
      if (!StandSideBySide(box, regions[i]->GetRect())) continue;
      if (column[i] < 0) column[i] = regions[i]->IsRunningTextColumn() ? 1 : 0;
      if (column[i] == 1) return true;
    }
  }
  return false;
}

}  // namespace

bool PDFObjectDomain::FlowBlocksInReadingOrder() {
  const PDFDocumentOutputType type = GetOutputType();
  if (type != PDFOUT_RTF && type != PDFOUT_DOC) return false;
  std::vector<PDFObjectDomain*> regions;
  for (PDFObject* o : children_)
    if (IsLiveOfType(o, PDFOBJ_DOMAIN) && !static_cast<PDFObjectDomain*>(o)->HasFrame())
      regions.push_back(static_cast<PDFObjectDomain*>(o));
  std::vector<PDFObject*> tables;
  for (PDFObject* o : children_)
    if (IsLiveOfType(o, PDFOBJ_TABLE)) tables.push_back(o);
  if (!HasBlockBetweenColumnParts(regions, tables) && !HasTableBesideColumn(tables, regions) &&
      !HasColumnsCutAcross(regions) && CountColumnSections() < 2)
    return false;
  // One flowing column cannot hold them: a column anchored in another is read before the line it
  // hangs on, text or a table between column parts is read inside one of the columns, and a table
  // in a column beside the running text after it all; nor can it hold sections in columns one
  // above the other.
  blocksInReadingOrder_ = true;
  SplitDomainsAtBlocks();
  for (PDFObject* o : children_) {
    if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    auto* d = static_cast<PDFObjectDomain*>(o);
    if (!d->HasFrame() && !d->IsDropCap() && d->CountTextCharacters() > 0 && d->IsSingleColumn()) d->SetFlowing(true);
  }
  SortChildren();
  return true;
}

int PDFObjectDomain::SplitHeadingsOffRegionFeet() {
  int made = 0;
  const size_t count = children_.size();
  for (size_t c = 0; c < count; ++c) {
    if (!IsLiveOfType(children_[c], PDFOBJ_DOMAIN)) continue;
    auto* d = static_cast<PDFObjectDomain*>(children_[c]);
    if (d->HasFrame() || d->IsDropCap()) continue;
    d->OrderChildrenByChains();
    // The region's chains by baseline: the pieces of its last line, and the lines over it.
    // Its top and bottom: its box scaled about the baseline to the size of its type, as a font whose
    // ascent and descent make one em sets it, whatever box its font gives.
    struct Piece {
      int slot;
      PDFTextRun* head;
      int32_t baseline, right, size, top, bottom;
    };
    std::vector<Piece> pieces;
    for (int i = 0; i < d->GetChildCount(); ++i) {
      PDFTextRun* head = AsLiveChainHead(d->GetChild(i));
      if (head == nullptr || head->orientation != 0 || head->IsOversized()) continue;
      pieces.push_back({i, head, head->origin.y, 0, 0, 0, 0});
    }
    if (pieces.size() < 3) continue;
    for (Piece& p : pieces)
      for (PDFTextRun* r = p.head; r != nullptr; r = r->NextRun()) p.size = std::max(p.size, r->fontSizeTwips);
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.baseline < b.baseline; });
    constexpr int32_t kSameBaseline = 20;
    size_t foot = pieces.size() - 1;
    while (foot > 0 && pieces.back().baseline - pieces[foot - 1].baseline <= kSameBaseline) --foot;
    // Two lines over it at least: a paragraph, not a heading set over two lines. The sizes tell
    // most regions apart before any line is measured.
    size_t lineCount = 0;
    int32_t size = 0, footSize = 0, lineBaseline = 0;
    for (size_t k = 0; k < foot; ++k) {
      if (k == 0 || pieces[k].baseline - lineBaseline > kSameBaseline) ++lineCount, lineBaseline = pieces[k].baseline;
      size = std::max(size, pieces[k].size);
    }
    for (size_t k = foot; k < pieces.size(); ++k) footSize = std::max(footSize, pieces[k].size);
    if (lineCount < 2 || 10 * int64_t{footSize} <= 11 * int64_t{size}) continue;
    for (Piece& p : pieces) {
      int left = 0, top = 0, right = 0, bottom = 0;
      p.head->GetChainBounds(&left, &top, &right, &bottom, false);
      const int32_t y = p.baseline;
      const int64_t height = std::max(int64_t{bottom} - top, int64_t{1});
      p.right = right;
      p.top = static_cast<int32_t>(y - (int64_t{y} - top) * p.size / height);
      p.bottom = static_cast<int32_t>(y + (int64_t{bottom} - y) * p.size / height);
    }
    struct Line {
      int32_t baseline, top, bottom;
    };
    std::vector<Line> lines;
    int32_t right = INT32_MIN, footRight = INT32_MIN, footTop = INT32_MAX;
    for (size_t k = 0; k < foot; ++k) {
      const Piece& p = pieces[k];
      if (lines.empty() || p.baseline - lines.back().baseline > kSameBaseline) lines.push_back({p.baseline, p.top, p.bottom});
      lines.back().top = std::min(lines.back().top, p.top);
      lines.back().bottom = std::max(lines.back().bottom, p.bottom);
      right = std::max(right, p.right);
    }
    for (size_t k = foot; k < pieces.size(); ++k) {
      footRight = std::max(footRight, pieces[k].right);
      footTop = std::min(footTop, pieces[k].top);
    }
    // Running out past the lines' right edge, or set off from them by more than twice the white
    // between them (a quarter of their type at least): a font whose box is taller than its type
    // leaves the white over a heading too narrow for the map to part.
    std::vector<int64_t> whites;
    for (size_t k = 1; k < lines.size(); ++k) whites.push_back(int64_t{lines[k].top} - lines[k - 1].bottom);
    std::nth_element(whites.begin(), whites.begin() + static_cast<std::ptrdiff_t>(whites.size() / 2), whites.end());
    const int64_t white = std::max(whites[whites.size() / 2], int64_t{size} / 8);
    const bool setOff = int64_t{footTop} - lines.back().bottom > 2 * white;
    if (int64_t{footRight} - right <= size && !setOff) continue;
    std::unique_ptr<PDFObjectDomain> heading(CreateSubDomain());
    if (heading == nullptr) continue;
    const PDFRect rect = d->GetRect();
    for (size_t k = foot; k < pieces.size(); ++k) d->MoveChainTo(pieces[k].slot, heading.get());
    d->Compact();
    d->FitQuadToChildren(false);
    // Owned until it is a child; the moved lines go back when it cannot be one.
    if (!AdoptSubDomain(heading.get(), rect)) {
      heading->MoveChildrenTo(d, heading->GetChildCount());
      continue;
    }
    heading.release();
    ++made;
  }
  return made;
}
