#pragma once
// What the font-program fuzz target does with one input; the tests replay its seed corpus.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PDFFontFile.h"

inline int FuzzFontProgram(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  PDFFontFile program;
  if (!program.LoadEmbedded(std::vector<uint8_t>(data, data + size), static_cast<int32_t>(size), 7, -1, true, 7, "fuzz"))
    return 0;
  // Every question must stay inside the tables the program built.
  FontGlyphBox box;
  for (int32_t gid = -2; gid <= program.GetGlyphCount() + 1; ++gid) {
    program.GetAdvanceByGid(gid, &box);
    program.GetGlyphName(gid);
  }
  for (int32_t code = -1; code < 300; ++code) {
    program.GetGlyphNameForCode(code);
    program.GetAdvanceForCode(code);
    program.GetAdvanceByCode(code, &box);
    program.GetAdvanceByUnicode(code, code % 2 == 0, &box);
  }
  bool byName = false;
  for (const char* name : {"A", "space", "G65", "uni0041", ".notdef"}) {
    program.GetAdvanceByName(name, &box, &byName);
    program.MapGlyphNameLoose(name);
    program.GetCodeOfGlyphName(name);
  }
  int32_t yMax = 0, yMin = 0;
  for (int32_t height = 0; height < 64; ++height) program.GetVdmxExtent(height, &yMax, &yMin);
  program.GetWeightedAverageWidth();
  program.GetAverageWidth(1000);
  program.GetSpaceWidth();
  return 0;
}
