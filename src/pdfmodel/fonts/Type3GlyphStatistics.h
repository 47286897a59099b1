#pragma once
// Counters of Type 3 glyph procedures in the document's statistics block (the glyph part of the
// fonts area).
#include "FontStatistics.h"

enum Type3GlyphStatistic : int32_t {
  kStatType3NoContent = kStatsGlyphBase,  // a procedure whose content cannot be read
  kStatType3NotMeasured,                  // its elements could not be measured
  kStatType3NoAdvance,                    // neither "d0" nor "d1" begins it
  kStatType3Blank,                        // it draws nothing
  kStatType3ImageNotSingle,               // images, but not one image mask alone
  kStatType3ImageNamedByTemplate,         // a picture named by the glyph templates
  kStatType3GlyphsEnd,
};
static_assert(int(kStatType3GlyphsEnd) <= int(kStatsLayoutBase), "Type 3 counters must stay inside the fonts area");
