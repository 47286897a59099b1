#pragma once
// An axis-aligned rule piece in twips (y down) made from the straight parts of a domain's path
// shapes, remembering the path segments it came from, with the neighbour links of a rule grid.
// Also the border record of a table cell: copies share the segment pointers, never own them.
#include <cstdint>
#include <vector>

struct PDFPathSegment;

struct tHVLine {
  int32_t id = -1;
  int32_t order = 0;
  int32_t colour = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 1;
  int32_t height = 1;
  bool deleted = false;
  tHVLine* prev = nullptr;
  tHVLine* next = nullptr;
  // The segments the piece was made from; they belong to their shapes and live as long as the
  // shapes' paths are left alone, so a piece lives within one stage.
  std::vector<PDFPathSegment*> sources;
  tHVLine* left = nullptr;
  tHVLine* right = nullptr;
  tHVLine* above = nullptr;
  tHVLine* below = nullptr;
  bool visited = false;
  bool consumed = false;
  bool ownerExcluded = false;

  int32_t Right() const { return x + width; }
  int32_t Bottom() const { return y + height; }
  int SourceCount() const { return static_cast<int>(sources.size()); }
};

// A linked list of pieces owned by the stage that built it; whatever is left is freed with it.
struct tHVLineList {
  tHVLine* first = nullptr;
  tHVLine* last = nullptr;

  tHVLineList() = default;
  tHVLineList(const tHVLineList&) = delete;
  tHVLineList& operator=(const tHVLineList&) = delete;
  ~tHVLineList();

  int Count() const;
};
