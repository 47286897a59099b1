// Pixel extents from a font's 'VDMX' table (kept as read; every offset is checked against it).
#include "PDFFontFile.h"

namespace {

struct Reader {
  const std::vector<uint8_t>& data;
  bool ok = true;
  uint32_t U8(size_t at) {
    if (at >= data.size()) return ok = false, 0;
    return data[at];
  }
  uint32_t U16(size_t at) { return (U8(at) << 8) | U8(at + 1); }
  int32_t S16(size_t at) { return static_cast<int16_t>(U16(at)); }
};

}  // namespace

int PDFFontFile::GetVdmxExtent(int32_t pixelHeight, int32_t* yMax, int32_t* yMin) const {
  *yMax = *yMin = 0;
  if (vdmx_.empty()) return 0;
  Reader r{vdmx_};
  const uint32_t numRatios = r.U16(4);
  if (!r.ok) return 2;
  // The first ratio that is the default or covers any aspect for the ANSI character set.
  size_t group = 0;
  bool found = false;
  for (uint32_t i = 0; i < numRatios && !found; ++i) {
    const size_t rec = 6 + 4 * i;
    const uint32_t charSet = r.U8(rec), x = r.U8(rec + 1), y0 = r.U8(rec + 2), y1 = r.U8(rec + 3);
    if (!r.ok) return 2;
    const bool isDefault = charSet == 0 && x == 0 && y0 == 0 && y1 == 0;
    const bool matches = charSet == 1 && (x == 0 || (y0 <= x && x <= y1) || (y0 == 0 && y1 == 0));
    if (isDefault || matches) {
      group = r.U16(6 + 4 * numRatios + 2 * i);
      found = r.ok;
    }
  }
  if (!r.ok) return 2;
  if (!found) return 0;
  const uint32_t recs = r.U16(group);
  for (uint32_t i = 0; i < recs; ++i) {
    const size_t entry = group + 4 + 6 * i;
    const int32_t height = static_cast<int32_t>(r.U16(entry));
    if (!r.ok) return 2;
    if (height == pixelHeight) {
      *yMax = r.S16(entry + 2);
      *yMin = r.S16(entry + 4);
      return r.ok ? 0 : 2;
    }
  }
  return r.ok ? 0 : 2;
}
