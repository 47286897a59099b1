#include "ProgramMetrics.h"

#include <cmath>

#include "ProgramFace.h"

bool ReadProgramAscentDescent(const uint8_t* data, size_t size, int32_t* ascent, int32_t* descent) {
  ProgramFace holder(data, size);
  FT_Face face = holder.get();
  if (face == nullptr || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
  // FreeType's ascender and descender are the hhea values, or the OS/2 ones when hhea has none.
  const double em = face->units_per_EM;
  const long a = std::lround(face->ascender * 1000.0 / em);
  const long d = std::lround(face->descender * 1000.0 / em);
  if (a <= 0 || d > 0 || a > 4000 || d < -4000) return false;
  *ascent = static_cast<int32_t>(a);
  *descent = static_cast<int32_t>(d);
  return true;
}
