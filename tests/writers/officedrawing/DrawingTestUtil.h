#pragma once
// Helpers of the drawing-layer tests: the segment words and properties of collected shapes.
#include <utility>
#include <vector>

#include "OfficeArtParse.h"
#include "OfficeDrawing.h"

namespace drawingtest {

// The properties of a table, complex data split per entry.
inline std::vector<officearttest::Property> Properties(const OfficeArtPropertyTable& t) {
  officearttest::Record opt;
  opt.instance = t.Count();
  opt.data = t.Entries();
  opt.data.insert(opt.data.end(), t.Complex().begin(), t.Complex().end());
  return officearttest::ParseProperties(opt);
}

// The segment words as written: every point not absorbed into another segment, then the end.
inline std::vector<uint16_t> SegmentWords(const OfficeDrawingShape& shape) {
  auto props = Properties(shape.primary);
  const officearttest::Property* info = officearttest::FindProperty(props, 0x0146);
  std::vector<uint16_t> words;
  if (info == nullptr) return words;
  for (size_t i = 6; i + 1 < info->complexData.size(); i += 2)
    words.push_back(ole::GetU16(&info->complexData[i]));
  return words;
}

// The vertices as written (relative to the shape's box); empty when the shape has none.
inline std::vector<std::pair<int, int>> Vertices(const OfficeDrawingShape& shape) {
  auto props = Properties(shape.primary);
  const officearttest::Property* info = officearttest::FindProperty(props, 0x0145);
  std::vector<std::pair<int, int>> vertices;
  if (info == nullptr) return vertices;
  for (size_t i = 6; i + 3 < info->complexData.size(); i += 4)
    vertices.emplace_back(ole::GetU16(&info->complexData[i]), ole::GetU16(&info->complexData[i + 2]));
  return vertices;
}

}  // namespace drawingtest
