#pragma once
// Pictures of pages drawn by poppler's pdftoppm, kept as RGB rows from the top, for comparing what
// the reader makes of a page with what another program draws.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PdfFixtures.h"
#include "ShellCommand.h"

namespace reader {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top row first
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// pdftoppm's picture of a page, the first one by default (PPM: "P6 w h 255" then R, G, B rows
// from the top).
inline Picture Pdftoppm(const std::string& pdf, int dpi, int pageIndex = 0) {
  const std::string out = pdf + ".ppm";
  const std::string page = std::to_string(pageIndex + 1);
  testsupport::Run("pdftoppm -r " + std::to_string(dpi) + " -f " + page + " -l " + page + " -singlefile " +
                   testsupport::Quote(pdf) + " " + testsupport::Quote(pdf));
  std::string bytes = fixtures::ReadBytes(out);
  Picture p;
  int maxValue = 0, consumed = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxValue, &consumed) != 3) return p;
  p.rgb.assign(bytes.begin() + consumed + 1, bytes.end());
  return p;
}

}  // namespace reader
