/*
 * Maps a page size in twips to a paper id through one fixed table. find_paper_size asks FindExact
 * for a row that agrees within a small tolerance, and only when there is none asks
 * FindNearestLarger for the paper that holds the page with the least width and height to spare.
 * Both try the page upright and sideways and tell through their last argument which way fitted.
 * Nothing is kept between calls.
 */
#include "PaperSize.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct PaperRow {
  const char* name;
  int32_t id;
  int32_t width;  // upright: width not above height
  int32_t height;
};

// Row order decides between equal sizes, since both searches keep the earlier row: 15840 x 24480
// gives id 3, not 4 or 17. Ids have gaps, so a row's position is not its id.
constexpr PaperRow kPapers[] = {
    {"Letter", 1, 12240, 15840},
    {"Letter Small", 2, 12240, 15840},
    {"Tabloid", 3, 15840, 24480},
    {"Ledger", 4, 15840, 24480},
    {"Legal", 5, 12240, 20160},
    {"Statement", 6, 7920, 12240},
    {"Executive", 7, 10440, 15120},
    {"A3", 8, 16839, 23814},
    {"A4", 9, 11907, 16839},
    {"A4 Small", 10, 11907, 16839},
    {"A5", 11, 8391, 11907},
    {"B4 (JIS)", 12, 14572, 20639},
    {"B5 (JIS)", 13, 10319, 14571},
    {"Folio", 14, 12240, 18720},
    {"Quarto", 15, 12190, 15592},
    {"10x14", 16, 14400, 20160},
    {"11x17", 17, 15840, 24480},
    {"Note", 18, 12240, 15840},
    {"Envelope #9", 19, 5580, 12780},
    {"Envelope #10", 20, 5940, 13680},
    {"Envelope #11", 21, 6480, 14940},
    {"Envelope #12", 22, 6840, 15840},
    {"Envelope #14", 23, 7200, 16560},
    {"C size sheet", 24, 24480, 31680},
    {"Envelope DL", 27, 6237, 12474},
    {"Envelope C5", 28, 9185, 12984},
    {"Envelope C3", 29, 18370, 25968},
    {"Envelope C4", 30, 12984, 18370},
    {"Envelope C6", 31, 6463, 9185},
    {"Envelope C65", 32, 6463, 12984},
    {"Envelope B4", 33, 14175, 20015},
    {"Envelope B5", 34, 9979, 14175},
    {"Envelope B6", 35, 7087, 9979},
    {"Envelope", 36, 6237, 13041},
    {"Envelope Monarch", 37, 5580, 10800},
    {"6 3/4 Envelope", 38, 5220, 9360},
    {"US Std Fanfold", 39, 15840, 21420},
    {"German Std Fanfold", 40, 12240, 17280},
    {"German Legal Fanfold", 41, 12240, 18720},
    {"B4 (ISO)", 42, 14175, 20015},
    {"Japanese Postcard", 43, 5670, 8392},
    {"9x11", 44, 12962, 15842},
    {"10x11", 45, 14402, 15842},
    {"15x11", 46, 15842, 21603},
    {"Envelope Invite", 47, 12474, 12474},
    {"Letter Extra", 50, 13682, 17282},
    {"Legal Extra", 51, 13682, 21603},
    {"Tabloid Extra", 52, 17282, 25923},
    {"A4 Extra", 53, 13353, 18274},
    {"Letter Transverse", 54, 12242, 15842},
    {"A4 Transverse", 55, 11907, 16840},
    {"Letter Extra Transverse", 56, 13682, 17282},
    {"Super A", 57, 12871, 20185},
    {"Super B", 58, 17294, 27613},
    {"Letter Plus", 59, 12242, 18274},
    {"A4 Plus", 60, 11907, 18711},
    {"A5 Transverse", 61, 8392, 11907},
    {"B5 (JIS) Transverse", 62, 10319, 14572},
    {"A3 Extra", 63, 18257, 25232},
    {"A5 Extra", 64, 9866, 13325},
    {"B5 (ISO) Extra", 65, 11397, 15649},
    {"A3 Transverse", 67, 16840, 23814},
    {"A3 Extra Transverse", 68, 18257, 25232},
    {"Japanese Double Postcard", 69, 8392, 11340},
    {"A6", 70, 5954, 8392},
    {"Japanese Envelope Kaku #2", 71, 13608, 18824},
    {"Japanese Envelope Kaku #3", 72, 12247, 15706},
    {"Japanese Envelope Chou #3", 73, 6804, 13325},
    {"Japanese Envelope Chou #4", 74, 5103, 11624},
    {"B6 (JIS)", 88, 7258, 10319},
    {"12x11", 90, 15848, 17288},
    {"Japan Envelope You #4", 91, 5954, 13325},
    {"PRC 16K", 93, 10660, 14742},
    {"PRC 32K", 94, 7371, 10433},
    {"PRC 32K(Big)", 95, 7938, 11510},
    {"PRC Envelope #1", 96, 5783, 9356},
    {"PRC Envelope #2", 97, 5783, 9979},
    {"PRC Envelope #3", 98, 7088, 9979},
    {"PRC Envelope #4", 99, 6237, 11794},
    {"PRC Envelope #5", 100, 6237, 12474},
    {"PRC Envelope #6", 101, 6804, 13041},
    {"PRC Envelope #7", 102, 9072, 13041},
    {"PRC Envelope #8", 103, 6804, 17520},
    {"PRC Envelope #9", 104, 12984, 18371},
    {"PRC Envelope #10", 105, 18371, 25969},
};
// A row added or dropped must come with a new count here, or the build stops.
static_assert(sizeof(kPapers) / sizeof(kPapers[0]) == 85);

// In twips and inclusive, for each side by itself: 30 is 1.5 points, so 11906 x 16838 still
// matches the A4 row, 11907 x 16839.
constexpr int64_t kTolerance = 30;

// The 64-bit arguments keep the difference of two 32-bit sizes from overflowing.
bool Near(int64_t a, int64_t b) { return std::llabs(a - b) <= kTolerance; }

// The first row that matches within the tolerance, upright tested before sideways per row.
const PaperRow* FindExact(int64_t width, int64_t height, bool* sideways) {
  // A 15840 x 12240 page fails the upright test of the Letter row by 3600 twips and passes the
  // sideways one, giving id 1 turned. A square page passes upright first, so it is not reported as
  // sideways.
  for (const PaperRow& row : kPapers) {
    if (Near(row.width, width) && Near(row.height, height)) {
      *sideways = false;
      return &row;
    }
    if (Near(row.width, height) && Near(row.height, width)) {
      *sideways = true;
      return &row;
    }
  }
  return nullptr;
}

// The smallest paper that holds the page; sideways only replaces a strictly cheaper upright fit.
const PaperRow* FindNearestLarger(int64_t width, int64_t height, bool* sideways) {
  const PaperRow* best = nullptr;
  int64_t bestCost = 0;
  for (const PaperRow& row : kPapers) {
    // No tolerance here: a side one twip short rules the row out.
    if (row.width < width || row.height < height) continue;
    // For 12000 x 16000 the cheapest row is German Std Fanfold, 240 + 1280 = 1520, so the id is
    // 40.
    int64_t cost = (row.width - width) + (row.height - height);
    // bestCost means nothing until best is set, hence the null test. The strict comparison keeps
    // the earlier row on a tie.
    if (best == nullptr || cost < bestCost) {
      best = &row;
      bestCost = cost;
      *sideways = false;
    }
  }
  for (const PaperRow& row : kPapers) {
    if (row.width < height || row.height < width) continue;
    // The same measure as in the upright loop, so the costs compare directly. A 16000 x 12000 page
    // costs 12653 on upright A3 but 1520 on German Std Fanfold turned, which therefore wins. The
    // cast makes the sum 64-bit.
    int64_t cost = int64_t(row.width) + row.height - width - height;
    if (best == nullptr || cost < bestCost) {
      best = &row;
      bestCost = cost;
      *sideways = true;
    }
  }
  return best;
}

}  // namespace

int32_t find_paper_size(int32_t width, int32_t height, int32_t* landscape) {
  // Cleared before the search, so it is also 0 when the result is -1. The pointer may be null.
  if (landscape != nullptr) *landscape = 0;
  bool sideways = false;
  const PaperRow* row = FindExact(width, height, &sideways);
  if (row == nullptr) row = FindNearestLarger(width, height, &sideways);
  // Neither way fits, as for 30000 x 40000: the largest row is 24480 x 31680.
  if (row == nullptr) return -1;
  if (landscape != nullptr && sideways) *landscape = 1;
  return row->id;
}
