#pragma once
// A text run's place on its line: along the line (x, y down the page, or -y for text running up,
// so that the line always runs toward larger values) and across it, and its length.
#include <algorithm>
#include <cstdint>

#include "PDFTextRun.h"

inline int64_t AlongPosition(const PDFTextRun& r) {
  switch (r.orientation) {
    case 0:
      return r.origin.x;
    case 1:
      return r.origin.y;
    default:
      return -int64_t{r.origin.y};
  }
}

inline int64_t CrossPosition(const PDFTextRun& r) { return r.orientation == 0 ? r.origin.y : r.origin.x; }

// The distance between the quad's first two corners.
inline int64_t RunLength(const PDFTextRun& r) {
  const PDFPoint* q = r.Quad();
  return GetPointDistance(q[0].x, q[0].y, q[1].x, q[1].y);
}

inline int32_t ClampSpacing(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The last character, or 0 for a run without text.
inline char16_t LastChar(const PDFTextRun& r) { return r.text.empty() ? 0 : r.text.back(); }
