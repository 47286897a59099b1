/*
 * Collects the pixels that are not in the key colour into a region, row by row, as one-pixel-high
 * rectangles.
 */
#include "MakeRegionFromBitmap.h"

wxRegion MakeRegionFromBitmap(const wxImage& image, const wxColour& transparent) {
  wxRegion region;
  if (!image.IsOk()) return region;
  const int width = image.GetWidth();
  const int height = image.GetHeight();
  const unsigned char* rgb = image.GetData();
  const unsigned char r = transparent.Red(), g = transparent.Green(), b = transparent.Blue();
  auto isKey = [&](int x, int y) {
    const unsigned char* p = rgb + (static_cast<size_t>(y) * width + x) * 3;
    return p[0] == r && p[1] == g && p[2] == b;
  };
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < width) {
      while (x < width && isKey(x, y)) ++x;
      const int start = x;
      while (x < width && !isKey(x, y)) ++x;
      // A row of key, key, other, other, key adds x 2 with width 2. The last key pixel then leaves
      // x equal to start at the row's end, and nothing is added.
      if (x > start) region.Union(start, y, x - start, 1);
    }
  }
  return region;
}

wxRegion MakeRegionFromBitmap(const wxBitmap& bitmap, const wxColour& transparent) {
  if (!bitmap.IsOk()) return wxRegion();
  return MakeRegionFromBitmap(bitmap.ConvertToImage(), transparent);
}
