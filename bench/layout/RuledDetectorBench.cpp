// Times the ruled-table detector on pages of 100, 1,000 and 5,000 rule pieces and prints the time
// per piece, the growth of that cost from the smallest page to the largest (near-linear means
// close to 1), and GEOS noding of the same rules' centre lines in the same run, with the ratio.
//   RuledDetectorBench [runs]
// Two kinds of page: many tables of about a hundred pieces each, and one table that grows with
// the page. Tables are drawn the way word processors draw them: one piece per cell side.
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PeerTiming.h"
#include "RuledTableDetector.h"

namespace {

double Best(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
  return best;
}

struct Page {
  RuleList rules;
  int32_t width = 0;
  int32_t height = 0;
};

void AddRule(Page& page, int32_t top, int32_t left, int32_t right, int32_t bottom) {
  RuledSegment r;
  r.top = top;
  r.left = left;
  r.right = right;
  r.bottom = bottom;
  r.sources.push_back(static_cast<int32_t>(page.rules.size()));
  page.rules.push_back(std::move(r));
}

// A table of rows x columns cells drawn one piece per cell side, 10 twips thick.
void AddTable(Page& page, int32_t left, int32_t top, int rows, int columns, int32_t cellW, int32_t cellH) {
  for (int k = 0; k <= rows; ++k) {
    for (int c = 0; c < columns; ++c) {
      int32_t y = top + k * cellH;
      AddRule(page, y - 5, left + c * cellW - 5, left + (c + 1) * cellW + 5, y + 5);
    }
  }
  for (int k = 0; k <= columns; ++k) {
    for (int r = 0; r < rows; ++r) {
      int32_t x = left + k * cellW;
      AddRule(page, top + r * cellH - 5, x - 5, x + 5, top + (r + 1) * cellH + 5);
    }
  }
}

// Tables of 7 x 6 cells (97 pieces) plus three underlines each, five tables across.
Page ManyTables(int pieces) {
  Page page;
  const int tables = std::max(1, pieces / 100);
  const int32_t cellW = 1200, cellH = 400, across = 5;
  const int32_t unitW = 6 * cellW + 1000, unitH = 7 * cellH + 1600;
  for (int t = 0; t < tables; ++t) {
    int32_t left = 1000 + (t % across) * unitW;
    int32_t top = 1000 + (t / across) * unitH;
    AddTable(page, left, top, 7, 6, cellW, cellH);
    for (int u = 0; u < 3; ++u) AddRule(page, top + 7 * cellH + 300 + u * 300, left, left + 2000 + u * 900, top + 7 * cellH + 310 + u * 300);
  }
  page.width = 2000 + across * unitW;
  page.height = 2000 + ((tables + across - 1) / across) * unitH;
  return page;
}

// One table of about the given number of pieces, as square as it comes.
Page OneTable(int pieces) {
  Page page;
  int side = 1;
  while (2 * (side + 1) * (side + 1) + 2 * (side + 1) <= pieces) ++side;
  AddTable(page, 1000, 1000, side, side, 1200, 400);
  page.width = 2000 + side * 1200;
  page.height = 2000 + side * 400;
  return page;
}

void GeosMessage(const char*, void*) {}

// Nodes the centre lines of the rules: every crossing becomes a vertex.
double GeosNodingSeconds(GEOSContextHandle_t geos, const Page& page, int runs) {
  std::vector<GEOSGeometry*> lines;
  for (const RuledSegment& r : page.rules) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos, 2, 2);
    bool horizontal = r.right - r.left >= r.bottom - r.top;
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    GEOSCoordSeq_setXY_r(geos, seq, 0, horizontal ? r.left : cx, horizontal ? cy : r.top);
    GEOSCoordSeq_setXY_r(geos, seq, 1, horizontal ? r.right : cx, horizontal ? cy : r.bottom);
    lines.push_back(GEOSGeom_createLineString_r(geos, seq));
  }
  GEOSGeometry* all = GEOSGeom_createCollection_r(geos, GEOS_MULTILINESTRING, lines.data(), unsigned(lines.size()));
  double t = Best(runs, [&] {
    GEOSGeometry* noded = GEOSNode_r(geos, all);
    GEOSGeom_destroy_r(geos, noded);
  });
  GEOSGeom_destroy_r(geos, all);
  return t;
}

struct Row {
  int pieces;
  double ours;
  double geos;
  int tables;
};

void Measure(const char* title, Page (*make)(int), GEOSContextHandle_t geos, int runs) {
  std::printf("%s\n", title);
  std::vector<Row> rows;
  for (int n : {100, 1000, 5000}) {
    Page page = make(n);
    int tables = 0;
    double ours = Best(runs, [&] {
      RuledTableDetector detector;
      detector.Detect(page.rules, page.width, page.height, 1.0, nullptr);
      tables = static_cast<int>(detector.GetResolvedTables().size());
    });
    double theirs = GeosNodingSeconds(geos, page, runs);
    rows.push_back({int(page.rules.size()), ours, theirs, tables});
  }
  for (const Row& r : rows) {
    std::printf("  %5d pieces, %3d tables: ours %8.3f ms (%6.2f us/piece)   GEOS noding %8.3f ms (%6.2f us/piece)   ratio %.2f\n",
                r.pieces, r.tables, r.ours * 1e3, r.ours * 1e6 / r.pieces, r.geos * 1e3, r.geos * 1e6 / r.pieces,
                r.ours / r.geos);
  }
  double growth = (rows.back().ours / rows.back().pieces) / (rows.front().ours / rows.front().pieces);
  std::printf("  cost per piece, largest page over smallest: %.2f (aim: at most 5)\n", growth);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  GEOSContextHandle_t geos = GEOS_init_r();
  GEOSContext_setNoticeMessageHandler_r(geos, GeosMessage, nullptr);
  GEOSContext_setErrorMessageHandler_r(geos, GeosMessage, nullptr);
  Measure("pages of many tables (100 pieces each):", ManyTables, geos, runs);
  Measure("pages of one table:", OneTable, geos, runs);
  GEOS_finish_r(geos);
  return 0;
}
