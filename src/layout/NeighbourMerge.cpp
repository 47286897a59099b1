// Merging neighbouring single-column sub-domains again, under six alignment rules tried in turn:
// the same left edge below, nearly the same left edge below, side by side, overlapping columns
// below, side by side again, and any.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "ChainSummary.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "NeighbourMerge.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "SharedRulePieces.h"
#include "UnicodeSpace.h"

namespace {

PDFRect Union(const PDFRect& a, const PDFRect& b) {
  return PDFRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

bool SideBySidePass(int pass) { return pass == 2 || pass == 4; }

class NeighbourMerge {
 public:
  NeighbourMerge(PDFObjectDomain& domain, NeighbourMergeMode mode)
      : domain_(domain), mode_(mode), sheet_(domain.GetOutputType() == PDFOUT_XLS) {}

  void Run() {
    FindSections();
    RunPasses();
    domain_.Compact();
    if (lostColumn_) domain_.SplitMultiColumnDomains();
  }

 private:
  void RunPasses() {
    // Merges lay out the merged domains again; the root's shapes meanwhile change only by their
    // rules taken as underlines.
    SharedRulesScope sharing(&domain_);
    bool lastPassMerged = false;
    for (int pass = 0; pass < 6; ++pass) lastPassMerged = RunPass(pass) && pass == 5;
    // A merge of the last pass can clear the way for a join side by side that was refused for
    // running into the block it grew from (a table's last row, kept off its column by a cell that
    // wraps). The sides are tried again, joining only blocks whose lines then join into one column.
    if (!lastPassMerged) return;
    trialJoins_ = true;
    for (int pass : {4, 5}) RunPass(pass);
    trialJoins_ = false;
  }

  // Whether the pass merged any two sub-domains.
  bool RunPass(int pass) {
    // Every sweep that goes on merges two domains into one, so there are no more sweeps than
    // sub-domains.
    const int cap = domain_.GetChildCount() + 1;
    int sweep = 0;
    while (sweep < cap && Sweep(pass)) ++sweep;
    return sweep > 0;
  }

  // Whether the lines of records a and b, laid out together, are one column: every two that share
  // a baseline join into one line. Tried on copies.
  bool JoinIntoOneColumn(size_t a, size_t b) const {
    std::unique_ptr<PDFObjectDomain> trial(static_cast<PDFObjectDomain*>(records_[a].domain->Clone()));
    std::unique_ptr<PDFObjectDomain> other(static_cast<PDFObjectDomain*>(records_[b].domain->Clone()));
    if (trial == nullptr || other == nullptr) return false;
    other->MoveChildrenTo(trial.get(), -1);
    trial->MergeTextRecursive(false);
    trial->JoinChainsOnBaseline(false);
    return trial->IsSingleColumn();
  }

  // On a page of sections set in columns one above the other, a region never joins one of another
  // section: a column would run on through the heading under it into the next section's column.
  void FindSections() {
    RegionSections found = domain_.SplitRegionsAtSections();
    section_ = std::move(found.sectionOf);
    gutters_ = std::move(found.gutters);
  }
  // Whether a gutter between columns of running text parts the two: no line is read across it (the
  // headlines of stories side by side share their baselines).
  bool PartedByTextGutter(size_t a, size_t b) const {
    const PDFRect& x = records_[a].rect;
    const PDFRect& y = records_[b].rect;
    for (const ColumnGutter& g : gutters_) {
      if (!OverlapDown(x, PDFRect{g.left, g.top, g.right, g.bottom}, kHair) ||
          !OverlapDown(y, PDFRect{g.left, g.top, g.right, g.bottom}, kHair))
        continue;
      if ((x.right <= g.left + kHair && y.left >= g.right - kHair) || (y.right <= g.left + kHair && x.left >= g.right - kHair))
        return true;
    }
    return false;
  }
  bool SameSection(size_t a, size_t b) const {
    if (section_.empty()) return true;
    const auto& x = recordSection_[a];
    const auto& y = recordSection_[b];
    return !x.first || !y.first || x.second == y.second;
  }
  // The section of each record, looked up once for a sweep (the records keep their places in it).
  void FindRecordSections() {
    recordSection_.clear();
    if (section_.empty()) return;
    for (const SubDomainRecord& record : records_) {
      const auto it = section_.find(record.domain);
      recordSection_.emplace_back(it != section_.end(), it != section_.end() ? it->second : 0);
    }
  }

  bool Sweep(int pass) {
    if (mode_ == NeighbourMergeMode::kPlain || !collected_) {
      records_ = domain_.CollectSubDomains();
      collected_ = true;
    } else {
      RefreshRecords();
    }
    IndexRecords();
    FindRecordSections();
    bool merged = false;
    for (size_t a = 0; a < records_.size(); ++a) {
      while (records_[a].singleColumn && (!sheet_ || SideBySidePass(pass))) {
        const int partner = ChoosePartner(pass, a);
        if (partner < 0) break;
        Merge(pass, a, static_cast<size_t>(partner));
        merged = true;
      }
      Settle(a);
    }
    return merged;
  }

  // The partner taken is the nearest that qualifies: side by side the one whose left edge is
  // nearest to the right of A's, below the one whose top is nearest below A's, in the last pass the
  // first in the records' order; ties go to the earlier record. So the candidates are put in that
  // order by their boxes first and the costly tests (conflicts, columns, a gutter) stop at the first
  // that passes, where testing every pair made a page of many regions cost their square per sweep.
  int ChoosePartner(int pass, size_t a) {
    const PDFRect ar = records_[a].rect;
    const bool side = SideBySidePass(pass);
    candidates_.clear();
    for (size_t b = 0; b < records_.size(); ++b) {
      const PDFRect& br = records_[b].rect;
      if (side ? br.left <= ar.left : pass != 5 && br.top <= ar.top) continue;
      if (b == a || !records_[b].singleColumn || !SameSection(a, b) || PartedByTextGutter(a, b)) continue;
      if (FollowsRule(pass, records_[a], records_[b])) candidates_.push_back(b);
    }
    if (pass != 5) {
      // Side by side, when A's line goes on in a block beside it (a justified line the map cut at
      // a wide space), blocks wholly over A come after the rest: not the short last line of what
      // stands over it, whatever their left edges.
      const bool goesOn = side && LineGoesOnBeside(a);
      auto key = [&](size_t b) {
        const PDFRect& br = records_[b].rect;
        return std::make_pair(goesOn && br.bottom <= ar.top, side ? br.left : br.top);
      };
      std::stable_sort(candidates_.begin(), candidates_.end(), [&](size_t x, size_t y) { return key(x) < key(y); });
    }
    // A block standing apart beside another (a letter's recipient beside its sender, a form's field
    // beside the next) joins nothing from under the other's foot: what stands there is read after both.
    // Asked of each candidate as it is tried: a foot costs a look at every record.
    int64_t foot = INT64_MIN;  // A's, found when first needed
    auto readAfterBoth = [&](size_t b) {
      const PDFRect& br = records_[b].rect;
      if (StandSideBySide(ar, br)) return false;
      const bool above = br.top < ar.top;
      const size_t upper = above ? b : a, lower = above ? a : b;
      if (above) {
        if (ar.top < FootOfBlockApart(b)) return false;
      } else {
        if (foot == INT64_MIN) foot = FootOfBlockApart(a);
        if (br.top < foot) return false;
      }
      return !GoesOnAtPitch(upper, lower);
    };
    for (size_t b : candidates_) {
      if (readAfterBoth(b)) continue;
      const bool conflicts = mode_ == NeighbourMergeMode::kPlain ? Conflicts(pass, a, b) : ConflictsNear(pass, a, b);
      if (conflicts || !ColumnsJoin(pass, records_[a], records_[b])) continue;
      if (LeavesColumnBand(a, b) || LeavesColumnBand(b, a)) continue;
      if (side && ColumnBesideWhiteBetween(a, b)) continue;
      if (side && StandsApart(a, b)) continue;
      if (HeadsRowOfColumns(a, b) || HeadsRowOfColumns(b, a)) continue;
      if (CellsOfTwoRows(a, b)) continue;
      // A gutter is looked for only between A and the one that would be taken. Within one column
      // of the page, a strip between figures of one width set flush is no gutter.
      if (side && !InsideColumn({a, b}) && PartedByGutter(a, b)) continue;
      if (trialJoins_ && !JoinIntoOneColumn(a, b)) continue;
      return static_cast<int>(b);
    }
    return -1;
  }

  // Whether record a is one line that goes on, on its baseline, in a candidate that is one line
  // too, past white no wider than a stretched space.
  bool LineGoesOnBeside(size_t a) const {
    const std::vector<ChainSummary>& line = LinesOf(records_[a].domain).chains;
    if (line.size() != 1) return false;
    const ChainSummary& x = line.front();
    for (size_t b : candidates_) {
      const std::vector<ChainSummary>& rest = LinesOf(records_[b].domain).chains;
      if (rest.size() != 1) continue;
      const ChainSummary& y = rest.front();
      if (kBaselineParts * std::llabs(int64_t{y.baseline} - x.baseline) <= x.largestSize && y.left >= x.right &&
          int64_t{y.left} - x.right <= kStretchedSpaceEms * int64_t{x.largestSize})
        return true;
    }
    return false;
  }

  // Whether the lower record's first line follows the upper's last at the upper's own line pitch
  // (a quarter more at most; a line alone counts its type's size and a fifth): the next line of the
  // same block, not what stands under a row of blocks.
  bool GoesOnAtPitch(size_t upper, size_t lower) const {
    const std::vector<ChainSummary>& u = LinesOf(records_[upper].domain).chains;
    const std::vector<ChainSummary>& l = LinesOf(records_[lower].domain).chains;
    if (u.empty() || l.empty()) return false;
    int64_t last = INT64_MIN, previous = INT64_MIN, first = INT64_MAX;
    for (const ChainSummary& c : u) {
      if (c.baseline > last) previous = last, last = c.baseline;
      else if (c.baseline > previous) previous = c.baseline;
    }
    for (const ChainSummary& c : l) first = std::min<int64_t>(first, c.baseline);
    const int64_t pitch = previous != INT64_MIN && previous < last ? last - previous : 6 * int64_t{u.front().largestSize} / 5;
    return 4 * (first - last) <= 5 * pitch;
  }

  // The lowest foot of the blocks that record a stands apart from side by side (StandsApartFrom);
  // INT64_MAX when there is none. Kept until the records change.
  int64_t FootOfBlockApart(size_t a) const {
    std::pair<uint64_t, int64_t>& kept = feet_[a];
    if (kept.first == generation_) return kept.second;
    const PDFRect& x = records_[a].rect;
    int64_t foot = INT64_MIN;
    for (size_t c = 0; c < records_.size(); ++c) {
      const PDFRect& y = records_[c].rect;
      if (c == a || !Live(c) || y.bottom <= foot || !StandSideBySide(x, y)) continue;
      if (StandsApart(a, c)) foot = y.bottom;
    }
    kept = {generation_, foot == INT64_MIN ? INT64_MAX : foot};
    return kept.second;
  }

  bool FollowsRule(int pass, const SubDomainRecord& A, const SubDomainRecord& B) const {
    const PDFRect& a = A.rect;
    const PDFRect& b = B.rect;
    switch (pass) {
      case 0:
      case 1: {
        const int64_t offset = std::llabs(int64_t{a.left} - b.left);
        if (a.top >= b.top || (pass == 0 ? offset != 0 : offset > 20)) return false;
        return b.top <= int64_t{a.bottom} + LastLineFontSize(B.domain);
      }
      case 3:
        return a.top < b.top && a.right >= b.left && b.right >= a.left;
      case 2:
      case 4:
        if (IsValidRect(a) && IsValidRect(b) && RectsIntersect(a, b)) return false;
        return !sheet_ || std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
      default:
        return true;
    }
  }

  // Whether the union of the two would run into other sub-domains.
  bool Conflicts(int pass, size_t a, size_t b) const {
    const PDFRect& ar = records_[a].rect;
    const PDFRect& br = records_[b].rect;
    const PDFRect u = Union(ar, br);
    std::vector<OverlapRecord> oa, ob, ou;
    try {
      oa = domain_.ComputeOverlaps(records_, ar);
      ob = domain_.ComputeOverlaps(records_, br);
      ou = domain_.ComputeOverlaps(records_, u);
    } catch (const std::exception&) {
      return true;
    }
    for (auto* list : {&oa, &ob, &ou}) (*list)[a] = (*list)[b] = OverlapRecord{};
    int count = 0;
    for (size_t r = 0; r < records_.size(); ++r) {
      if (!ou[r].overlaps) continue;
      if (pass <= 1) {
        count += records_[r].rect.top <= br.top ? 2 : 1;
        if (count > 1) return true;
        continue;
      }
      if (!oa[r].overlaps && !ob[r].overlaps) return true;
      if (!records_[r].singleColumn) continue;
      if (ou[r].area > 2 * (oa[r].area + ob[r].area)) return true;
    }
    return false;
  }

  // Whether a clear vertical strip between the two runs up and down past them with the lines of a
  // column part flush against it on both sides: a gutter between columns, whose lines are not read
  // across however near it is (columns the map cut line by line, or word by word). The gaps between
  // the words of justified lines do not line up so, nor do the gaps between cells of ragged width.
  bool PartedByGutter(size_t a, size_t b) const {
    const PDFRect& ar = records_[a].rect;
    const PDFRect& br = records_[b].rect;
    const PDFRect& left = ar.left <= br.left ? ar : br;
    const PDFRect& right = ar.left <= br.left ? br : ar;
    if (!IsValidRect(left) || !IsValidRect(right) || left.right >= right.left) return false;
    const PDFRect u = Union(ar, br);
    auto other = [&](size_t r) {
      return r != a && r != b && !records_[r].domain->IsDeleted() && IsValidRect(records_[r].rect);
    };
    auto inRow = [&](const PDFRect& x) { return x.bottom > u.top && x.top < u.bottom; };
    // Pieces of the row between the two part the gap into narrower strips; any may be the gutter.
    std::vector<std::pair<int32_t, int32_t>> pieces;
    for (size_t r = 0; r < records_.size(); ++r) {
      const PDFRect& x = records_[r].rect;
      if (other(r) && inRow(x) && x.right > left.right && x.left < right.left) pieces.emplace_back(x.left, x.right);
    }
    std::sort(pieces.begin(), pieces.end());
    int32_t from = left.right;
    for (const auto& [l, r] : pieces) {
      if (l > from && IsGutter(a, b, u, from, l)) return true;
      from = std::max(from, r);
    }
    return right.left > from && IsGutter(a, b, u, from, right.left);
  }

  // The strip from x0 to x1 beside the union u of records a and b: clear from the nearest box above
  // that crosses it to the nearest below, with lines flush against both its edges in at least three
  // rows each above or below u.
  bool IsGutter(size_t a, size_t b, const PDFRect& u, int32_t x0, int32_t x1) const {
    int64_t top = INT64_MIN, bottom = INT64_MAX;
    for (size_t r = 0; r < records_.size(); ++r) {
      const PDFRect& x = records_[r].rect;
      if (r == a || r == b || records_[r].domain->IsDeleted() || !IsValidRect(x)) continue;
      if (x.right <= x0 || x.left >= x1) continue;
      if (x.bottom <= u.top) top = std::max<int64_t>(top, x.bottom);
      else if (x.top >= u.bottom) bottom = std::min<int64_t>(bottom, x.top);
    }
    std::vector<int32_t> leftRows, rightRows;
    for (size_t r = 0; r < records_.size(); ++r) {
      const PDFRect& x = records_[r].rect;
      if (r == a || r == b || records_[r].domain->IsDeleted() || !IsValidRect(x)) continue;
      if (x.top < top || x.bottom > bottom || (x.bottom > u.top && x.top < u.bottom)) continue;
      if (std::abs(x.right - x0) <= kFlush) leftRows.push_back(x.top);
      if (std::abs(x.left - x1) <= kFlush) rightRows.push_back(x.top);
    }
    auto rows = [](std::vector<int32_t>& tops) {
      std::sort(tops.begin(), tops.end());
      return std::unique(tops.begin(), tops.end()) - tops.begin();
    };
    return rows(leftRows) >= 3 && rows(rightRows) >= 3;
  }

  // Whether record `other` lies beyond the band of columns that record `column` stands in and
  // belongs to what runs across the page there. A column of running text beside another (a section
  // set in columns) takes no block from wholly below the feet of the blocks beside it (or wholly
  // above their tops) that stands apart from its lines and level with blocks beyond its edges (a
  // row of cells of a table under the columns), nor a line in larger type than its last that heads
  // such a block or one wider than the column (a table's heading). The cells then join their rows.
  // The tests of geometry come first: a column that grows line by line is measured after each line.
  bool LeavesColumnBand(size_t column, size_t other) {
    const PDFRect& x = records_[column].rect;
    const PDFRect& y = records_[other].rect;
    if (!IsValidRect(x) || !IsValidRect(y)) return false;
    const bool below = y.top >= x.bottom - kHair;
    const bool above = y.bottom <= x.top + kHair;
    // A column has three lines at least.
    if ((!below && !above) || LinesOf(records_[column].domain).chains.size() < 3 || BandReaches(column, other, below))
      return false;
    if (!RowAcross(x, other, true) && !(below && HeadsBlockAcross(column, other)) && !RunsPastEdges(column, other))
      return false;
    if (above && HeadsOwnColumn(column, other)) return false;
    return RunningText(records_[column].domain) &&
           (ColumnBeside(column, other) || (below && ColumnBesideBand(column, other))) &&
           !ContinuesLines(records_[column].domain, records_[other].domain, below);
  }

  // Whether record `head`, over record `column`, is the column's heading in a row of headings over
  // a row of columns (the headlines of stories side by side): it heads the column (HeadingOver),
  // nothing else level with it stands over the column, and each block level with it past the
  // column's edges heads a column beside this one the same way. A row of a table's cells over
  // columns has cells in the columns' own type, two cells over one column, or a cell over none.
  bool HeadsOwnColumn(size_t column, size_t head) {
    if (!HeadingOver(column, head)) return false;
    const PDFRect& x = records_[column].rect;
    const PDFRect& y = records_[head].rect;
    for (size_t k = 0; k < records_.size(); ++k) {
      const PDFRect& c = records_[k].rect;
      if (k == column || k == head || !Live(k) || !OverlapDown(c, y, kHair)) continue;
      if (OverlapAcross(c, x, kHair)) return false;
      bool heads = false;
      for (size_t r = 0; r < records_.size() && !heads; ++r)
        heads = r != k && r != column && r != head && Live(r) && StandSideBySide(x, records_[r].rect) &&
                HeadingOver(r, k);
      if (!heads) return false;
    }
    return true;
  }

  // Whether record `head` stands over record `column` as a heading over its own column: flush with
  // its left edge and no wider, within a line of its own type above its top, and in larger type
  // than the column's first line.
  bool HeadingOver(size_t column, size_t head) const {
    const PDFRect& x = records_[column].rect;
    const PDFRect& y = records_[head].rect;
    if (std::abs(y.left - x.left) > kFlush || y.right > x.right + kHair || y.bottom > x.top + kHair) return false;
    const int32_t size = LargestType(records_[head].domain);
    return int64_t{x.top} - y.bottom <= size && size > FirstLineSize(records_[column].domain);
  }

  // The largest type of a sub-domain's first line (twips).
  int32_t FirstLineSize(PDFObjectDomain* d) const {
    const std::vector<ChainSummary>& lines = LinesOf(d).chains;
    auto first = std::min_element(lines.begin(), lines.end(),
                                  [](const ChainSummary& a, const ChainSummary& b) { return a.baseline < b.baseline; });
    return first == lines.end() ? 0 : first->largestSize;
  }

  // Whether record `upper`, over record `lower`, heads a whole row of columns (a nameplate, a
  // title): nothing stands level with it, another block stands beside `lower` under it with its
  // top level with `lower`'s, and it stands centred over them. Unless it heads `lower` alone (flush with its left edge and no
  // wider) it is read before them all, not with the one it happens to stand over; a headline with
  // others level with it belongs to its own column.
  bool HeadsRowOfColumns(size_t upper, size_t lower) {
    const PDFRect& y = records_[upper].rect;
    const PDFRect& x = records_[lower].rect;
    if (!IsValidRect(x) || !IsValidRect(y) || y.bottom > x.top + kHair || !OverlapAcross(x, y, 0)) return false;
    if (std::abs(y.left - x.left) <= kFlush && y.right <= x.right + kHair) return false;
    const int64_t line = std::max(LargestType(records_[upper].domain), FirstLineSize(records_[lower].domain));
    bool row = false;
    int64_t left = x.left, right = x.right;
    for (size_t r = 0; r < records_.size(); ++r) {
      if (r == upper || r == lower || !Live(r)) continue;
      const PDFRect& c = records_[r].rect;
      if (OverlapDown(c, y, kHair)) return false;
      if (c.top >= y.bottom - kHair && std::llabs(int64_t{c.top} - x.top) <= line && StandSideBySide(c, x)) {
        row = true;
        left = std::min<int64_t>(left, c.left);
        right = std::max<int64_t>(right, c.right);
      }
    }
    // A nameplate or a title stands centred over the row; a heading set flush left over a table's
    // columns belongs to what is under it.
    return row && std::llabs((int64_t{y.left} + y.right) - (left + right)) <= 2 * line;
  }

  // Whether a block beside record `column` reaches down past the top of record `other` (or, when
  // not below, up past its foot): the band of columns goes on there.
  bool BandReaches(size_t column, size_t other, bool below) const {
    const PDFRect& x = records_[column].rect;
    const PDFRect& y = records_[other].rect;
    for (size_t r = 0; r < records_.size(); ++r) {
      const PDFRect& c = records_[r].rect;
      if (r == column || r == other || !Live(r) || !StandSideBySide(x, c)) continue;
      if (below ? c.bottom > y.top + kHair : c.top < y.bottom - kHair) return true;
    }
    return false;
  }

  // Whether a column of running text stands beside record `column` (other than record `skip`).
  bool ColumnBeside(size_t column, size_t skip) {
    for (size_t r = 0; r < records_.size(); ++r)
      if (r != column && r != skip && Live(r) && StandSideBySide(records_[column].rect, records_[r].rect) &&
          RunningText(records_[r].domain))
        return true;
    return false;
  }

  // Whether one of records a and b stands wholly over the other, a column of running text beside
  // the white between them across the upper one's width: the two are no pieces of one line, whatever
  // their left edges (a column's last line and a table's cell far under it).
  bool ColumnBesideWhiteBetween(size_t a, size_t b) {
    const bool aOver = records_[a].rect.bottom <= records_[b].rect.top + kHair;
    if (!aOver && records_[b].rect.bottom > records_[a].rect.top + kHair) return false;
    const PDFRect& upper = records_[aOver ? a : b].rect;
    const PDFRect white{upper.left, upper.bottom, upper.right, records_[aOver ? b : a].rect.top};
    // Rows of a table stand a line or two apart; the white above a table under the columns is
    // some lines tall.
    const int64_t em = FirstLineSize(records_[aOver ? a : b].domain);
    return int64_t{white.bottom} - white.top > 4 * em && RunningTextBeside(white, a, b);
  }

  // Whether a column of running text other than records a and b stands beside the strip.
  bool RunningTextBeside(const PDFRect& strip, size_t a, size_t b) {
    for (size_t r = 0; r < records_.size(); ++r)
      if (r != a && r != b && Live(r) && StandSideBySide(strip, records_[r].rect) && RunningText(records_[r].domain))
        return true;
    return false;
  }

  // Whether record `other` reaches past an edge of record `column` by more than an em of the
  // column's type: a block across the page (a table with its heading), not a line run out a little.
  bool RunsPastEdges(size_t column, size_t other) const {
    const PDFRect& x = records_[column].rect;
    const PDFRect& y = records_[other].rect;
    const int64_t em = FirstLineSize(records_[column].domain);
    return int64_t{x.left} - y.left > em || int64_t{y.right} - x.right > em;
  }

  // Whether a column of running text stands beside the band that record `column` stands in, from
  // the top of the blocks stacked over it in its width (a table heading its column) down to record
  // `other` under it: the columns go on beside it there, though the column beside may end above
  // its top.
  bool ColumnBesideBand(size_t column, size_t other) {
    const PDFRect& x = records_[column].rect;
    const PDFRect band{x.left, StackTop(column), x.right, records_[other].rect.top};
    return band.bottom - band.top > 2 * kHair && RunningTextBeside(band, column, other);
  }

  // The top of record `column` and of the blocks stacked over it within its width (other records,
  // tables, pictures), each within two of its first line's heights of the one under it.
  int32_t StackTop(size_t column) {
    std::vector<PDFRect> blocks;
    for (size_t r = 0; r < records_.size(); ++r)
      if (r != column && Live(r)) blocks.push_back(records_[r].rect);
    for (int i = 0; i < domain_.GetChildCount(); ++i) {
      PDFObject* o = domain_.GetChild(i);
      if (o != nullptr && !o->IsDeleted() && (o->GetType() == PDFOBJ_TABLE || o->GetType() == PDFOBJ_IMAGE))
        blocks.push_back(QuadBox(o->Quad()));
    }
    return StackedTop(records_[column].rect, blocks, 2 * int64_t{std::max(FirstLineSize(records_[column].domain), 1)});
  }

  // Whether record `line`, under record `column`, is in larger type than the column's last line and
  // heads a block wider than the column or one level with a block beyond its edges.
  bool HeadsBlockAcross(size_t column, size_t line) {
    const PDFRect& x = records_[column].rect;
    const PDFRect& y = records_[line].rect;
    if (LargestType(records_[line].domain) <= LastLineFontSize(records_[column].domain)) return false;
    // The block it stands over: the nearest below it across its width.
    size_t next = records_.size();
    for (size_t r = 0; r < records_.size(); ++r) {
      const PDFRect& c = records_[r].rect;
      if (r == column || r == line || !Live(r) || c.top < y.bottom - kHair || !OverlapAcross(c, y, 0)) continue;
      if (next == records_.size() || c.top < records_[next].rect.top) next = r;
    }
    if (next == records_.size()) return false;
    const PDFRect& n = records_[next].rect;
    return n.left < x.left - kHair || n.right > x.right + kHair || RowAcross(x, next, false);
  }

  // Whether the lines of `more` follow those of `column` (below it, or above it when not below)
  // at the column's own line spacing, as its first or last line cut off would: a row of cells or
  // a heading stands further off, by a paragraph's spacing at least.
  bool ContinuesLines(PDFObjectDomain* column, PDFObjectDomain* more, bool below) const {
    std::vector<int32_t> baselines;
    for (const ChainSummary& c : LinesOf(column).chains) baselines.push_back(c.baseline);
    const std::vector<ChainSummary>& lines = LinesOf(more).chains;
    if (baselines.size() < 2 || lines.empty()) return false;
    std::sort(baselines.begin(), baselines.end());
    int64_t pitch = INT64_MAX;
    for (size_t i = 1; i < baselines.size(); ++i)
      if (baselines[i] > baselines[i - 1]) pitch = std::min<int64_t>(pitch, int64_t{baselines[i]} - baselines[i - 1]);
    if (pitch == INT64_MAX) return false;
    auto byBaseline = [](const ChainSummary& a, const ChainSummary& b) { return a.baseline < b.baseline; };
    auto [low, high] = std::minmax_element(lines.begin(), lines.end(), byBaseline);
    // A line set a tenth larger than the column's nearest line is a heading, however close it stands.
    const std::vector<ChainSummary>& own = LinesOf(column).chains;
    const auto [first, last] = std::minmax_element(own.begin(), own.end(), byBaseline);
    const ChainSummary& near = below ? *low : *high;
    if (10 * int64_t{near.largestSize} > 11 * int64_t{(below ? last : first)->largestSize}) return false;
    const int64_t step =
        below ? int64_t{low->baseline} - baselines.back() : int64_t{baselines.front()} - high->baseline;
    return step <= pitch + pitch / 4;
  }

  // Whether records a and b, one over the other (whichever pass would join them), are a cell of a
  // table set without rules between its columns inside a column and what stands over or under it
  // past its row: the lower stands off further than a line's spacing (not a line its cell wraps
  // onto), neither holds running text, the lower's first line or a line of the upper has a cell of
  // its row beside it (a block with a line on that baseline), and a gutter between columns runs
  // beside them. Joined, the cells of a column would be read one after the other, or a caption
  // would take one column's cells from their rows; left apart, the cells join their rows side by
  // side.
  bool CellsOfTwoRows(size_t a, size_t b) {
    const size_t upper = records_[a].rect.top <= records_[b].rect.top ? a : b;
    const size_t lower = upper == a ? b : a;
    if (records_[lower].rect.top < records_[upper].rect.bottom - kHair) return false;
    const std::vector<ChainSummary>& top = LinesOf(records_[upper].domain).chains;
    const std::vector<ChainSummary>& bottom = LinesOf(records_[lower].domain).chains;
    if (top.empty() || bottom.empty()) return false;
    auto byBaseline = [](const ChainSummary& x, const ChainSummary& y) { return x.baseline < y.baseline; };
    const int32_t upperLast = std::max_element(top.begin(), top.end(), byBaseline)->baseline;
    const int32_t lowerFirst = std::min_element(bottom.begin(), bottom.end(), byBaseline)->baseline;
    const int64_t step = int64_t{lowerFirst} - upperLast;
    const int64_t pitch = LinePitch(records_[upper].domain, records_[lower].domain);
    if (step <= pitch + pitch / 4) return false;
    if (ListMark(records_[upper].domain) || ListMark(records_[lower].domain)) return false;
    const size_t none = records_.size();
    size_t beside = RowCellBeside(lower, upper, lowerFirst);
    for (size_t k = 0; k < top.size() && beside == none; ++k) beside = RowCellBeside(upper, lower, top[k].baseline);
    if (beside == none) return false;
    // A block beside with lines level with both is a column of the table merged top to bottom:
    // the two join it side by side as a column too, their rows then read across.
    PDFObjectDomain* by = records_[beside].domain;
    if (SharedLines(by, records_[upper].domain) > 0 && SharedLines(by, records_[lower].domain) > 0) return false;
    // Running text is asked last: the question reads all of a block's lines.
    if (RunningText(records_[upper].domain) || RunningText(records_[lower].domain)) return false;
    return InsideColumn({upper, lower, beside});
  }

  // Whether d holds nothing but a list's mark: a bullet or a dash, or a number or letter closed by
  // a stop or a bracket. The marks stand over each other as a table's cells do, their items beside.
  static bool ListMark(PDFObjectDomain* d) {
    std::u16string text;
    for (int i = 0; i < d->GetChildCount(); ++i) {
      PDFObject* o = d->GetChild(i);
      if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_TEXTRUN) continue;
      for (char16_t c : static_cast<const PDFTextRun*>(o)->text)
        if (!is_unicode_space(c)) text.push_back(c);
      if (text.size() > 4) return false;
    }
    if (text.empty()) return false;
    auto alnum = [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    return std::none_of(text.begin(), text.end(), alnum) || text.back() == u'.' || text.back() == u')';
  }

  // Whether a gutter between columns of running text runs down beside all of the records, from
  // the top of the highest to the foot of the lowest, with all of them on one side of it and no
  // block but running text on the other side on a baseline of theirs. A table under the columns
  // runs across the gutter (its rows go on past it, even where a gap between its columns lines up
  // with it) or stands past its foot; one of the table's columns merged top to bottom may pass for
  // running text, a gutter found before the merges does not.
  bool InsideColumn(std::initializer_list<size_t> cells) {
    int64_t top = INT64_MAX, bottom = INT64_MIN;
    for (size_t c : cells) {
      top = std::min<int64_t>(top, records_[c].rect.top);
      bottom = std::max<int64_t>(bottom, records_[c].rect.bottom);
    }
    for (const ColumnGutter& g : gutters_) {
      if (g.top > top + kHair || g.bottom < bottom - kHair) continue;
      const bool left = std::all_of(cells.begin(), cells.end(), [&](size_t c) { return records_[c].rect.right <= g.left + kHair; });
      const bool right = std::all_of(cells.begin(), cells.end(), [&](size_t c) { return records_[c].rect.left >= g.right - kHair; });
      if (!left && !right) continue;
      bool across = false;
      for (size_t r = 0; r < records_.size() && !across; ++r) {
        const PDFRect& x = records_[r].rect;
        if (!Live(r) || (left ? x.left < g.right - kHair : x.right > g.left + kHair)) continue;
        for (size_t c : cells)
          across = across || (OverlapDown(x, records_[c].rect, kHair) && !RunningText(records_[r].domain) &&
                              SharedLines(records_[r].domain, records_[c].domain) > 0);
      }
      if (!across) return true;
    }
    return false;
  }

  // The spacing of lines in blocks a and b: the nearest two baselines of either, or when neither
  // has two lines, a line's usual spacing of their largest type.
  int64_t LinePitch(PDFObjectDomain* a, PDFObjectDomain* b) const {
    int64_t pitch = INT64_MAX;
    for (PDFObjectDomain* d : {a, b}) {
      std::vector<int32_t> baselines;
      for (const ChainSummary& c : LinesOf(d).chains) baselines.push_back(c.baseline);
      std::sort(baselines.begin(), baselines.end());
      for (size_t i = 1; i < baselines.size(); ++i)
        if (baselines[i] > baselines[i - 1] + kHair) pitch = std::min<int64_t>(pitch, int64_t{baselines[i]} - baselines[i - 1]);
    }
    if (pitch != INT64_MAX) return pitch;
    return int64_t{std::max(LargestType(a), LargestType(b))} * 9 / 8;
  }

  // A record standing beside record `cell` (other than `other`) with a line on
  // `baseline`, holding no running text and not across a gutter between columns of running text
  // from it: a cell of its row. records_.size() when there is none. Figures of one width set flush
  // in two columns of a table leave a strip that looks like a gutter between them, so the gutters
  // asked are those found between columns of running text.
  size_t RowCellBeside(size_t cell, size_t other, int32_t baseline) {
    const PDFRect& x = records_[cell].rect;
    for (size_t r = 0; r < records_.size(); ++r) {
      if (r == cell || r == other || !Live(r) || !StandSideBySide(x, records_[r].rect)) continue;
      const std::vector<ChainSummary>& lines = LinesOf(records_[r].domain).chains;
      if (std::none_of(lines.begin(), lines.end(),
                       [&](const ChainSummary& c) { return std::abs(c.baseline - baseline) <= kHair; }))
        continue;
      if (PartedByTextGutter(cell, r) || RunningText(records_[r].domain)) continue;
      return r;
    }
    return records_.size();
  }

  // Whether record r is a piece of a row that runs past the edges of column x: a block level with it
  // stands wholly beyond them. When `rows` is asked, the row must also have three pieces or more, or
  // that block share two lines with r or run on above or below it with more rows: two pieces of one
  // line each may be the last (or first) lines of two columns. Paragraphs of running text side by
  // side are columns, and so is running text across a gutter between columns from r (the column
  // beside a table inside its own).
  bool RowAcross(const PDFRect& x, size_t r, bool rows) {
    const PDFRect& y = records_[r].rect;
    int level = 0;
    bool beyond = false, stacked = false;
    for (size_t k = 0; k < records_.size(); ++k) {
      const PDFRect& c = records_[k].rect;
      if (k == r || !Live(k) || !OverlapDown(c, y, kHair) || BothRunningText(k, r)) continue;
      if (PartedByTextGutter(k, r) && RunningText(records_[k].domain)) continue;
      ++level;
      if (c.right > x.left + kHair && c.left < x.right - kHair) continue;
      beyond = true;
      if (!rows) return true;
      const bool runsOn = c.top < y.top - kHair || c.bottom > y.bottom + kHair;
      stacked = stacked || SharedLines(records_[k].domain, records_[r].domain) >= 2 ||
                (runsOn && LinesOf(records_[k].domain).chains.size() >= 2);
    }
    return beyond && (level >= 2 || stacked);
  }

  // Whether records a and b both hold running text (three lines at least, asked first).
  bool BothRunningText(size_t a, size_t b) {
    PDFObjectDomain* da = records_[a].domain;
    PDFObjectDomain* db = records_[b].domain;
    return LinesOf(da).chains.size() >= 3 && LinesOf(db).chains.size() >= 3 && RunningText(da) && RunningText(db);
  }

  // How many lines of a stand on a baseline of b.
  int SharedLines(PDFObjectDomain* a, PDFObjectDomain* b) const {
    int shared = 0;
    for (const ChainSummary& p : LinesOf(a).chains)
      for (const ChainSummary& q : LinesOf(b).chains)
        if (std::abs(p.baseline - q.baseline) <= kHair) {
          ++shared;
          break;
        }
    return shared;
  }

  bool Live(size_t r) const {
    return records_[r].domain != nullptr && !records_[r].domain->IsDeleted() && IsValidRect(records_[r].rect);
  }

  // The largest type of a sub-domain's lines (twips).
  int32_t LargestType(PDFObjectDomain* d) const {
    int32_t largest = 0;
    for (const ChainSummary& c : LinesOf(d).chains) largest = std::max(largest, c.largestSize);
    return largest;
  }

  // What CollectSubDomains would give now, without measuring every sub-domain again: only merges
  // change sub-domains, and Merge keeps the records of both sides up to date. The deleted side is
  // dropped and the rest sorted as the collection sorts them, slot order breaking ties.
  void RefreshRecords() {
    if (slots_.empty())
      for (int i = 0; i < domain_.GetChildCount(); ++i) slots_.emplace(domain_.GetChild(i), i);
    std::erase_if(records_, [](const SubDomainRecord& r) { return r.domain->IsDeleted(); });
    auto slot = [this](const SubDomainRecord& r) { return slots_.at(r.domain); };
    std::sort(records_.begin(), records_.end(), [&](const SubDomainRecord& x, const SubDomainRecord& y) {
      if (x.amount != y.amount) return x.amount > y.amount;
      if (x.rect.top != y.rect.top) return x.rect.top < y.rect.top;
      if (x.rect.left != y.rect.left) return x.rect.left < y.rect.left;
      return slot(x) < slot(y);
    });
  }

  // What the vertical passes ask of a sub-domain's lines, kept until a merge changes it: the
  // same answers as the domain's own IsSingleColumnList and GetLastLineFontSize.
  struct Lines {
    bool horizontal = false;
    std::vector<ChainSummary> chains;
    int lastLineFontSize = 0;
  };

  const Lines& LinesOf(PDFObjectDomain* d) const {
    auto [it, added] = lines_.try_emplace(d);
    if (added) {
      std::vector<PDFObject*> children(static_cast<size_t>(d->GetChildCount()));
      for (int i = 0; i < d->GetChildCount(); ++i) children[static_cast<size_t>(i)] = d->GetChild(i);
      it->second.horizontal = SummarizeLines(children.data(), d->GetChildCount(), &it->second.chains);
      it->second.lastLineFontSize = d->GetLastLineFontSize();
    }
    return it->second;
  }

  // What joining side by side asks of a sub-domain, kept until a merge changes it (measured with
  // the document of the domain that asks, as CanJoinSideBySide measures).
  const SideBySideGroup& SideGroupOf(PDFObjectDomain* d, DocumentContext* document) {
    auto [it, added] = sides_.try_emplace(d);
    if (added || it->second.document != document) {
      std::vector<PDFObject*> children(static_cast<size_t>(d->GetChildCount()));
      for (int i = 0; i < d->GetChildCount(); ++i) children[static_cast<size_t>(i)] = d->GetChild(i);
      it->second.group = DescribeSideBySideGroup(children.data(), d->GetChildCount(), document, false);
      it->second.document = document;
    }
    return it->second.group;
  }

  // Whether records a and c stand apart (StandsApartFrom), from what is kept of each until a merge
  // changes it. The boxes are the domains' own: a column AppendBelow grows keeps its box until it
  // is laid out.
  bool StandsApart(size_t a, size_t c) const {
    PDFObjectDomain* x = records_[a].domain;
    PDFObjectDomain* y = records_[c].domain;
    const PDFRect ar = x->GetRect(), cr = y->GetRect();
    if (!StandSideBySide(ar, cr)) return false;
    return BlocksStandApart(ar, ApartOf(x), cr, ApartOf(y));
  }

  const ApartBlock& ApartOf(PDFObjectDomain* d) const {
    auto [it, added] = apartBlocks_.try_emplace(d);
    if (added) {
      std::vector<PDFObject*> children(static_cast<size_t>(d->GetChildCount()));
      for (int i = 0; i < d->GetChildCount(); ++i) children[static_cast<size_t>(i)] = d->GetChild(i);
      it->second = DescribeApartBlock(children.data(), d->GetChildCount());
    }
    return it->second;
  }

  // Whether d holds running text, kept until a merge changes it.
  bool RunningText(PDFObjectDomain* d) {
    auto [it, added] = running_.try_emplace(d, false);
    if (added) it->second = d->IsRunningTextColumn();
    return it->second;
  }

  // A merge changed d: what was kept of it is measured again when next asked.
  void Forget(const PDFObjectDomain* d) {
    if (joinedPair_.first == d || joinedPair_.second == d) joinedPair_ = {};
    lines_.erase(d);
    sides_.erase(d);
    running_.erase(d);
    apartBlocks_.erase(d);
  }

  int LastLineFontSize(PDFObjectDomain* d) const {
    return mode_ == NeighbourMergeMode::kFast ? LinesOf(d).lastLineFontSize : d->GetLastLineFontSize();
  }

  bool IsSingleColumn(PDFObjectDomain* d) const {
    if (mode_ != NeighbourMergeMode::kFast) return d->IsSingleColumn();
    const Lines& l = LinesOf(d);
    return l.horizontal && FindBreakingLine(l.chains, nullptr, true, false, true) < 0;
  }

  // The records by their tops, for ConflictsNear, with the lowest bottom of each block of them. A
  // few tall records (a column of axis labels down a chart) would widen the window of tops to look
  // at to most of the page, so the tallest are kept apart and looked at for every union, with any
  // record whose box is not a box.
  void IndexRecords() {
    ++generation_;
    feet_.assign(records_.size(), {0, 0});
    std::vector<int64_t> heights;
    heights.reserve(records_.size());
    for (const SubDomainRecord& record : records_)
      if (IsValidRect(record.rect)) heights.push_back(int64_t{record.rect.bottom} - record.rect.top);
    tallest_ = 0;
    if (heights.size() > kTall) {
      std::nth_element(heights.begin(), heights.end() - kTall - 1, heights.end());
      tallest_ = *(heights.end() - kTall - 1);
    } else if (!heights.empty()) {
      tallest_ = *std::min_element(heights.begin(), heights.end());
    }
    byTop_.clear();
    apart_.clear();
    for (size_t i = 0; i < records_.size(); ++i) {
      const PDFRect& r = records_[i].rect;
      const bool tall = !IsValidRect(r) || int64_t{r.bottom} - r.top > tallest_;
      (tall ? apart_ : byTop_).push_back(static_cast<int>(i));
    }
    std::sort(byTop_.begin(), byTop_.end(),
              [this](int x, int y) { return records_[static_cast<size_t>(x)].rect.top < records_[static_cast<size_t>(y)].rect.top; });
    blockBottom_.assign((byTop_.size() + kBlock - 1) / kBlock, INT64_MIN);
    for (size_t i = 0; i < byTop_.size(); ++i) {
      const PDFRect& r = records_[static_cast<size_t>(byTop_[i])].rect;
      blockBottom_[i / kBlock] = std::max<int64_t>(blockBottom_[i / kBlock], r.bottom);
    }
  }

  // The index kept up to date after the boxes of the given records changed, without sorting it
  // again: they are taken out and put back where their boxes now belong (a deleted one nowhere, as
  // ConflictsNear passes over it). The height that keeps records apart stays as measured; a record
  // grown taller joins those apart. ConflictsNear's answer does not hang on which records are apart.
  void Reindex(std::initializer_list<size_t> changed) {
    ++generation_;
    size_t from = byTop_.size();
    for (size_t r : changed) {
      const int id = static_cast<int>(r);
      if (auto it = std::find(apart_.begin(), apart_.end(), id); it != apart_.end()) {
        apart_.erase(it);
      } else if (auto at = std::find(byTop_.begin(), byTop_.end(), id); at != byTop_.end()) {
        from = std::min(from, static_cast<size_t>(at - byTop_.begin()));
        byTop_.erase(at);
      }
    }
    for (size_t r : changed) {
      const SubDomainRecord& record = records_[r];
      if (record.domain == nullptr || record.domain->IsDeleted()) continue;
      const PDFRect& box = record.rect;
      if (!IsValidRect(box) || int64_t{box.bottom} - box.top > tallest_) {
        apart_.push_back(static_cast<int>(r));
        continue;
      }
      auto at = std::upper_bound(byTop_.begin(), byTop_.end(), box.top,
                                 [this](int32_t top, int x) { return top < records_[static_cast<size_t>(x)].rect.top; });
      from = std::min(from, static_cast<size_t>(at - byTop_.begin()));
      byTop_.insert(at, static_cast<int>(r));
    }
    blockBottom_.resize((byTop_.size() + kBlock - 1) / kBlock);
    for (size_t i = from / kBlock * kBlock; i < byTop_.size(); ++i) {
      if (i % kBlock == 0) blockBottom_[i / kBlock] = INT64_MIN;
      const PDFRect& box = records_[static_cast<size_t>(byTop_[i])].rect;
      blockBottom_[i / kBlock] = std::max<int64_t>(blockBottom_[i / kBlock], box.bottom);
    }
  }

  // Conflicts() without its three arrays: only the records that can meet the union are looked at
  // (those kept apart, and those whose tops lie within the tallest other record's height above it,
  // down to its bottom), and the first one that rejects ends the look. The answer is the same: it
  // asks whether any record rejects, or whether two do, whatever the order they are looked at.
  bool ConflictsNear(int pass, size_t a, size_t b) const {
    const PDFRect& ar = records_[a].rect;
    const PDFRect& br = records_[b].rect;
    const PDFRect u = Union(ar, br);
    int count = 0;
    // Whether record r decides the conflict.
    auto rejects = [&](size_t r) {
      const SubDomainRecord& record = records_[r];
      // Clear of the union: no overlap, told before the domain itself is looked at.
      if (record.rect.right < u.left || record.rect.left > u.right || record.rect.bottom < u.top ||
          record.rect.top > u.bottom)
        return false;
      if (r == a || r == b || record.domain == nullptr || record.domain->IsDeleted()) return false;
      PDFRect shared;
      if (!IntersectRects(record.rect, u, &shared)) return false;
      if (pass <= 1) {
        count += record.rect.top <= br.top ? 2 : 1;
        return count > 1;
      }
      PDFRect withA, withB;
      const bool meetsA = IntersectRects(record.rect, ar, &withA);
      const bool meetsB = IntersectRects(record.rect, br, &withB);
      // A block of several columns meeting neither stands between the two: joined round it, the
      // pieces it is split into later would be read after the whole.
      if (!meetsA && !meetsB) return true;
      if (!record.singleColumn) return false;
      const double combined = (meetsA ? GetRectArea(withA) : 0) + (meetsB ? GetRectArea(withB) : 0);
      return GetRectArea(shared) > 2 * combined;
    };
    for (int r : apart_)
      if (rejects(static_cast<size_t>(r))) return true;
    const int64_t from = int64_t{u.top} - tallest_ - 1;
    auto it = std::lower_bound(byTop_.begin(), byTop_.end(), from,
                               [this](int x, int64_t top) { return records_[static_cast<size_t>(x)].rect.top < top; });
    for (; it != byTop_.end() && records_[static_cast<size_t>(*it)].rect.top <= int64_t{u.bottom} + 1; ++it) {
      const size_t at = static_cast<size_t>(it - byTop_.begin());
      if (at % kBlock == 0 && blockBottom_[at / kBlock] < u.top) {
        it += std::min<std::ptrdiff_t>(kBlock, byTop_.end() - it) - 1;
        continue;
      }
      if (rejects(static_cast<size_t>(*it))) return true;
    }
    return false;
  }

  bool ColumnsJoin(int pass, const SubDomainRecord& A, const SubDomainRecord& B) {
    PDFObjectDomain* a = A.domain;
    PDFObjectDomain* b = B.domain;
    if (mode_ == NeighbourMergeMode::kFast && !SideBySidePass(pass)) {
      const Lines& la = LinesOf(a);
      const Lines& lb = LinesOf(b);
      if (!la.horizontal || !lb.horizontal) return false;
      joined_.assign(la.chains.begin(), la.chains.end());
      joined_.insert(joined_.end(), lb.chains.begin(), lb.chains.end());
      if (FindBreakingLine(joined_, nullptr, true, false, true) >= 0) return false;
      joinedPair_ = {a, b};
      return true;
    }
    // Whether A holds running text matters only when B does: a region grown by many merges is not
    // looked at for it again after each.
    const bool apart = SideBySidePass(pass) && WhiteWiderThanBlocks(A.rect, B.rect);
    if (mode_ == NeighbourMergeMode::kFast)
      return LinesJoinSideBySide(SideGroupOf(a, a->GetDocument()), SideGroupOf(b, a->GetDocument())) &&
             (apart || !(RunningText(b) && RunningText(a)));
    std::vector<PDFObject*> ac, bc;
    for (int i = 0; i < a->GetChildCount(); ++i) ac.push_back(a->GetChild(i));
    for (int i = 0; i < b->GetChildCount(); ++i) bc.push_back(b->GetChild(i));
    if (apart)
      return LinesJoinSideBySide(DescribeSideBySideGroup(ac.data(), static_cast<int>(ac.size()), a->GetDocument(), false),
                                 DescribeSideBySideGroup(bc.data(), static_cast<int>(bc.size()), a->GetDocument(), false));
    if (SideBySidePass(pass))
      return a->CanJoinSideBySide(ac.data(), static_cast<int>(ac.size()), bc.data(), static_cast<int>(bc.size()));
    ac.insert(ac.end(), bc.begin(), bc.end());
    return a->IsSingleColumnList(ac.data(), static_cast<int>(ac.size()), nullptr, false);
  }

  void Merge(int pass, size_t a, size_t b) {
    if (mode_ == NeighbourMergeMode::kFast && !SideBySidePass(pass) && AppendBelow(a, b)) return;
    Settle(a);
    PDFObjectDomain* A = records_[a].domain;
    PDFObjectDomain* B = records_[b].domain;
    B->MoveChildrenTo(A, -1);  // sets A's parent links
    A->MergeTextRecursive(false);
    if (SideBySidePass(pass)) A->JoinChainsOnBaseline(false);
    A->SortChildren();
    A->FitQuadToChildren(false);
    Forget(A);
    Forget(B);
    const bool single = IsSingleColumn(A);
    B->MarkDeleted();
    B->FitQuadToChildren(false);
    NoteMerged(a, b, single, A->GetTextAmount(), A->GetRect());
  }

  // What laying out a block of plain lines gives, measured from its runs as they stand: its box
  // (what FitQuadToChildren sets), its characters, the span of its baselines, its largest type and
  // its last line's size (the line whose head sorts last).
  struct Block {
    bool plain = false;  // only live horizontal runs, none raised or oversized, no line descriptors
    PDFRect content = EmptyExtent();
    int amount = 0;
    int64_t firstBaseline = INT64_MAX;
    int64_t lastBaseline = INT64_MIN;
    int64_t largestSize = 0;
    bool hasLastLine = false;
    std::pair<uint64_t, int64_t> lastLineKey{0, 0};
    int lastLineSize = 0;
  };

  // amount: d's characters (CountTextCharacters), as its record keeps them (every merge sets them).
  static Block Describe(PDFObjectDomain* d, double amount) {
    Block block;
    // The runs' boxes, as AccumulateContentBounds takes them from runs without line descriptors:
    // all of them, when one at least heads a chain (else it would look for descriptors).
    PDFRect boxes = EmptyExtent();
    bool anyHead = false;
    for (int i = 0; i < d->GetChildCount(); ++i) {
      PDFObject* o = d->GetChild(i);
      if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_TEXTRUN || o->IsRaised()) return block;
      auto* r = static_cast<PDFTextRun*>(o);
      if (r->orientation != 0 || r->IsOversized() || r->GetLineDesc() != nullptr) return block;
      block.firstBaseline = std::min<int64_t>(block.firstBaseline, r->origin.y);
      block.lastBaseline = std::max<int64_t>(block.lastBaseline, r->origin.y);
      block.largestSize = std::max<int64_t>(block.largestSize, r->fontSizeTwips);
      ExtendRect(boxes, QuadBox(r->Quad()));
      if (r->hasTextBox) ExtendRect(boxes, QuadBox(r->textBox));
      int baseline = 0, size = 0;
      if (!r->IsChainHead()) continue;
      anyHead = true;
      if (!r->GetChainMaxFontSize(&baseline, &size)) continue;
      // Heads sort by baseline, then origin, then drawing order; a tie would leave the order to
      // the children's places.
      const std::pair<uint64_t, int64_t> key{static_cast<uint64_t>(int64_t{r->origin.y} - INT32_MIN) << 32 |
                                                 static_cast<uint64_t>(int64_t{r->origin.x} - INT32_MIN),
                                             r->GetOrderNumber()};
      if (block.hasLastLine && key == block.lastLineKey) return block;
      if (!block.hasLastLine || key > block.lastLineKey) {
        block.hasLastLine = true;
        block.lastLineKey = key;
        block.lastLineSize = size;
      }
    }
    if (anyHead && !d->IsDeleted()) block.content = boxes;
    if (block.content.left >= block.content.right) return block;
    block.amount = static_cast<int>(amount);
    block.plain = true;
    return block;
  }

  // A column grown by blocks wholly below it, each beyond the reach of every line join (a shared
  // baseline, runs that continue each other, scripts): laying out the whole gives the column's
  // lines followed by the block's, unchanged, so the block's runs join the column as they stand
  // and the column is laid out once when it stops growing (Settle). What the rules ask of the
  // column meanwhile comes from the two blocks' descriptions.
  bool AppendBelow(size_t a, size_t b) {
    PDFObjectDomain* A = records_[a].domain;
    PDFObjectDomain* B = records_[b].domain;
    // The lines of the two, as they stand, were found to be one column on choosing B.
    const bool joined = joinedPair_ == std::pair<const PDFObjectDomain*, const PDFObjectDomain*>{A, B};
    auto [it, added] = blocks_.try_emplace(A);
    if (added) it->second = Describe(A, records_[a].amount);
    Block& column = it->second;
    if (!column.plain) return false;
    const Block below = Describe(B, records_[b].amount);
    if (!below.plain) return false;
    const int64_t reach = std::max<int64_t>(25, std::max(column.largestSize, below.largestSize)) + 11;
    if (below.firstBaseline - column.lastBaseline <= reach) return false;
    const PDFRect content = Union(column.content, below.content);
    if (content.left < 0 || content.top < 0 || content.right > A->GetPageWidth() || content.bottom > A->GetPageHeight())
      return false;
    // The column's lines are taken out of the keep and put back grown.
    LinesOf(A);
    auto kept = lines_.extract(A);
    Lines& lines = kept.mapped();
    const Lines& belowLines = LinesOf(B);
    lines.horizontal = lines.horizontal && belowLines.horizontal;
    lines.chains.insert(lines.chains.end(), belowLines.chains.begin(), belowLines.chains.end());
    // The runs join the column as they are (AddChild names their new parent).
    A->ReserveChildren(A->GetChildCount() + B->GetChildCount());
    for (int i = 0; i < B->GetChildCount(); ++i) {
      PDFObject* o = B->GetChild(i);
      if (o != nullptr && A->AddChild(o)) B->SetChild(i, nullptr);
    }
    B->Compact();
    B->MarkDeleted();
    B->FitQuadToChildren(false);
    Forget(B);
    column.content = content;
    column.amount += below.amount;
    column.lastBaseline = below.lastBaseline;
    column.largestSize = std::max(column.largestSize, below.largestSize);
    if (below.hasLastLine) {
      column.hasLastLine = true;
      column.lastLineKey = below.lastLineKey;
      column.lastLineSize = below.lastLineSize;
    }
    lines.lastLineFontSize = column.hasLastLine ? column.lastLineSize : 200;
    const bool single = joined || (lines.horizontal && FindBreakingLine(lines.chains, nullptr, true, false, true) < 0);
    Forget(A);
    lines_.insert(std::move(kept));
    settling_ = A;
    NoteMerged(a, b, single, column.amount, content);
    return true;
  }

  // Lays out a column grown by AppendBelow, as each merge would have.
  void Settle(size_t a) {
    PDFObjectDomain* A = records_[a].domain;
    if (settling_ == nullptr || A != settling_) return;
    settling_ = nullptr;
    blocks_.erase(A);
    Forget(A);
    A->SetParentLinks();
    A->MergeTextRecursive(false);
    A->SortChildren();
    A->FitQuadToChildren(false);
    const bool single = IsSingleColumn(A);
    records_[a].singleColumn = single;
    records_[a].amount = A->GetTextAmount();
    records_[a].rect = A->GetRect();
    if (!single) LoseColumn();
    Reindex({a});
  }

  void LoseColumn() {
    lostColumn_ = true;
    CountStatistic(domain_.GetDocument(), kStatMergedNotSingleColumn);
  }

  void NoteMerged(size_t a, size_t b, bool single, double amount, const PDFRect& rect) {
    if (!single) LoseColumn();
    records_[a].singleColumn = single;
    records_[a].amount = amount;
    records_[a].rect = rect;
    records_[b].singleColumn = false;
    records_[b].amount = 0;
    records_[b].rect = records_[b].domain->GetRect();
    Reindex({a, b});
  }

  PDFObjectDomain& domain_;
  NeighbourMergeMode mode_;
  bool sheet_;
  // The second round of the side passes: each join is tried on copies first (JoinIntoOneColumn).
  bool trialJoins_ = false;
  std::vector<SubDomainRecord> records_;
  std::vector<size_t> candidates_;  // ChoosePartner's, in the order it tries them
  static constexpr int32_t kHair = 20;  // boxes that touch or overlap by this much still stand apart
  static constexpr int32_t kFlush = 30;  // edges this near line up
  static constexpr size_t kBlock = 32;
  static constexpr size_t kTall = 16;  // records kept apart from byTop_ by their height
  static constexpr int64_t kBaselineParts = 4;      // baselines within this part of the type's size are one
  static constexpr int64_t kStretchedSpaceEms = 2;  // the widest space of a justified line, in its type's size
  std::vector<int> byTop_;
  std::vector<int> apart_;  // the tallest records and those with no proper box
  std::vector<int64_t> blockBottom_;
  bool collected_ = false;
  std::unordered_map<const PDFObject*, int> slots_;
  mutable std::unordered_map<const PDFObjectDomain*, Lines> lines_;
  std::vector<ChainSummary> joined_;
  // The last two whose lines ColumnsJoin found to be one column, until either changes.
  std::pair<const PDFObjectDomain*, const PDFObjectDomain*> joinedPair_{};
  std::unordered_map<const PDFObjectDomain*, Block> blocks_;
  struct SideGroup {
    DocumentContext* document = nullptr;
    SideBySideGroup group;
  };
  std::unordered_map<const PDFObjectDomain*, SideGroup> sides_;
  std::unordered_map<const PDFObjectDomain*, bool> running_;
  mutable std::unordered_map<const PDFObjectDomain*, ApartBlock> apartBlocks_;
  // FootOfBlockApart's answers by record, each with the generation of the records it was found in
  // (every change of the records begins a new one).
  uint64_t generation_ = 0;
  mutable std::vector<std::pair<uint64_t, int64_t>> feet_;
  std::unordered_map<const PDFObjectDomain*, int> section_;  // empty on a page without sections
  std::vector<std::pair<bool, int>> recordSection_;  // records_'s sections: whether known, which
  std::vector<ColumnGutter> gutters_;
  PDFObjectDomain* settling_ = nullptr;  // the column AppendBelow grows, not yet laid out
  int64_t tallest_ = 0;
  bool lostColumn_ = false;
};

}  // namespace

void RunNeighbourMerge(PDFObjectDomain& domain, NeighbourMergeMode mode) { NeighbourMerge(domain, mode).Run(); }

void PDFObjectDomain::MergeNeighbourDomains() { RunNeighbourMerge(*this, NeighbourMergeMode::kFast); }

std::vector<SubDomainRecord> PDFObjectDomain::CollectSubDomains() {
  std::vector<SubDomainRecord> records;
  for (PDFObject* o : children_) {
    if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    auto* d = static_cast<PDFObjectDomain*>(o);
    if (d->HasFrame() || d->IsDropCap()) continue;
    SubDomainRecord r;
    r.rect = d->GetRect();
    r.amount = d->GetTextAmount();
    r.domain = d;
    r.singleColumn = d->IsSingleColumn();
    records.push_back(r);
  }
  std::stable_sort(records.begin(), records.end(), [](const SubDomainRecord& x, const SubDomainRecord& y) {
    if (x.amount != y.amount) return x.amount > y.amount;
    if (x.rect.top != y.rect.top) return x.rect.top < y.rect.top;
    return x.rect.left < y.rect.left;
  });
  return records;
}

std::vector<OverlapRecord> PDFObjectDomain::ComputeOverlaps(const std::vector<SubDomainRecord>& records,
                                                            const PDFRect& rect) const {
  std::vector<OverlapRecord> overlaps(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].domain == nullptr || records[i].domain->IsDeleted()) continue;
    PDFRect shared;
    if (!IntersectRects(records[i].rect, rect, &shared)) continue;
    overlaps[i].overlaps = true;
    overlaps[i].area = GetRectArea(shared);
  }
  return overlaps;
}
