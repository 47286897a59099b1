#pragma once
// What the ruled-table detector's fuzz target does with one input; the tests replay the seed
// corpus through it. The bytes are read as rules of 11 bytes each: top, left, width, height
// (16 bits each, little-endian; width and height as they come, so that some rules are inverted),
// then a colour index and two bytes of flags choosing long or short, thick or thin.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ResolvedGrid.h"
#include "RuledTableDetector.h"

inline RuleList RuledFuzzRules(const uint8_t* data, size_t size) {
  static const int32_t kColours[4][3] = {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {200, 30, 30}};
  RuleList rules;
  for (size_t at = 0; at + 11 <= size && rules.size() < 6000; at += 11) {
    auto word = [&](size_t k) { return int32_t(int16_t(uint16_t(data[at + k] | (data[at + k + 1] << 8)))); };
    RuledSegment r;
    r.top = word(0);
    r.left = word(2);
    int32_t w = word(4), h = word(6);
    // Most rules come out long and thin, as real ones are.
    if (data[at + 9] & 1) w = w % 160;
    if (data[at + 9] & 2) h = h % 160;
    r.right = r.left + w;
    r.bottom = r.top + h;
    const int32_t* c = kColours[data[at + 8] & 3];
    r.R = c[0] + (data[at + 10] & 0x80 ? data[at + 8] >> 2 : 0);
    r.G = c[1];
    r.B = c[2];
    r.sources = {int32_t(rules.size())};
    rules.push_back(r);
  }
  return rules;
}

inline int FuzzRuledDetector(const uint8_t* data, size_t size) {
  RuleList rules = RuledFuzzRules(data, size);
  RuledTableDetector detector;
  detector.Detect(rules, 30000, 30000, 1.0, nullptr);
  size_t built = 0;
  for (const RuledTableDesc& t : detector.GetTables()) {
    if (t.kind != kRuledTableBuilt) continue;
    ++built;
    const ResolvedGrid& g = t.hasRegularGrid ? *t.regularGrid : *t.grid;
    for (const TableGridRow& row : g.rows) {
      for (const TableGridCell& c : row.cells) {
        // A built table's cells all have a place and a span.
        if (c.gridRow < 0 || c.gridColumn < 0 || c.rowSpan < 1 || c.columnSpan < 1) __builtin_trap();
      }
    }
  }
  if (built != detector.GetResolvedTables().size()) __builtin_trap();
  return 0;
}
