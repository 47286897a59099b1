#pragma once
// Small helpers shared by the image library tests.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RasterImage.h"

namespace imagetest {

// A picture whose every pixel differs: index (x * 7 + y * 3) modulo the colour count, or a
// colour made of x and y at 24 bits.
inline RasterImage Pattern(uint32_t w, uint32_t h, uint32_t bpp) {
  RasterImage img(w, h, bpp, 0);
  if (bpp <= 8) {
    img.SetStdPalette();
    uint32_t colours = img.GetNumColors();
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) img.SetPixelIndex(int32_t(x), int32_t(y), uint8_t((x * 7 + y * 3) % colours));
  } else {
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        img.SetPixelColor(int32_t(x), int32_t(y),
                          RGBQUAD{uint8_t(x * 11), uint8_t(y * 13), uint8_t(x * 5 + y * 17), 0});
  }
  return img;
}

inline bool SamePixels(const RasterImage& a, const RasterImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  for (uint32_t y = 0; y < a.GetHeight(); ++y)
    for (uint32_t x = 0; x < a.GetWidth(); ++x) {
      RGBQUAD p = a.GetPixelColor(int32_t(x), int32_t(y), false);
      RGBQUAD q = b.GetPixelColor(int32_t(x), int32_t(y), false);
      if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue) return false;
    }
  return true;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> data;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  return data;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

// A fresh folder under the system's temporary folder, for files a test writes; removed when
// the test program ends.
inline std::string TempDir() {
  static std::vector<std::string> made;
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit([] {
      for (const std::string& dir : made) std::filesystem::remove_all(dir);
    });
  }
  std::string dir = (std::filesystem::temp_directory_path() / "vozivo-image-XXXXXX").string();
  if (!mkdtemp(dir.data())) return std::filesystem::temp_directory_path().string();
  made.push_back(dir);
  return dir;
}

inline std::vector<uint8_t> EncodeToMemory(RasterImage& img, uint32_t type) {
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  std::vector<uint8_t> out;
  if (img.Encode(buffer, size, type)) out.assign(buffer, buffer + size);
  RasterImage::FreeMemory(buffer);
  return out;
}

}  // namespace imagetest

namespace imagetest {

// ImageMagick from Debian's package (never a stand-in on the PATH).
inline const char* kConvert = "/usr/bin/convert";

inline bool RunConvert(const std::string& args) {
  std::string command = std::string(kConvert) + " " + args + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// The picture as ImageMagick reads it: red, green, blue (and alpha) bytes, top row first.
inline std::vector<uint8_t> ConvertToRaw(const std::string& file, bool withAlpha) {
  std::string out = file + (withAlpha ? ".rgba" : ".rgb");
  if (!RunConvert(file + " -depth 8 " + (withAlpha ? "rgba:" : "rgb:") + out)) return {};
  return ReadFile(out);
}

// The picture as ImageMagick narrows it when it writes 8-bit samples (each sample to the nearest
// level, alpha too): through a PNG of 8-bit red, green, blue and alpha, which then reads exactly.
// (-depth 8 narrows otherwise: colours to the level below, alpha to the level above.)
inline std::vector<uint8_t> ConvertToRaw8(const std::string& file, bool withAlpha) {
  std::string png = file + ".8.png";
  if (!RunConvert(file + " png32:" + png)) return {};
  return ConvertToRaw(png, withAlpha);
}

// How opaque a pixel of our picture is: its alpha plane, its palette alpha, or 0 for the
// transparent index or colour.
inline uint8_t Opacity(const RasterImage& img, int32_t x, int32_t y) {
  RGBQUAD c = img.GetPixelColor(x, y, true);
  if (img.AlphaIsValid()) return c.rgbReserved;
  if (img.IsIndexed() && img.AlphaPaletteIsEnabled()) return c.rgbReserved;
  return img.IsTransparent() && img.IsTransparent(x, y) ? 0 : 255;
}

// Our decoded picture in the same layout.
inline std::vector<uint8_t> ToRaw(const RasterImage& img, bool withAlpha) {
  std::vector<uint8_t> raw;
  for (int32_t y = int32_t(img.GetHeight()) - 1; y >= 0; --y)
    for (int32_t x = 0; x < int32_t(img.GetWidth()); ++x) {
      RGBQUAD c = img.GetPixelColor(x, y, true);
      raw.push_back(c.rgbRed);
      raw.push_back(c.rgbGreen);
      raw.push_back(c.rgbBlue);
      if (withAlpha) raw.push_back(Opacity(img, x, y));
    }
  return raw;
}

// Largest difference of any byte between two red, green, blue, alpha pictures, where the colour
// of a pixel invisible in both does not count; 1000 when the sizes differ or nothing was read.
inline int MaxDifferenceRgba(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty() || a.size() % 4) return 1000;
  int worst = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    if (a[i + 3] == 0 && b[i + 3] == 0) continue;
    for (size_t k = i; k < i + 4; ++k) worst = std::max(worst, std::abs(int(a[k]) - int(b[k])));
  }
  return worst;
}

// The memory a piece of work touches beyond what the process held before, in KiB (the peak
// resident size, reset first).
template <typename Work>
long PeakMemoryGrowthKb(Work&& work) {
  auto field = [](const char* name) {
    std::vector<uint8_t> status = ReadFile("/proc/self/status");
    std::string text(status.begin(), status.end());
    size_t at = text.find(name);
    return at == std::string::npos ? -1L : std::strtol(text.c_str() + at + std::strlen(name), nullptr, 10);
  };
  if (FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", reset);
    std::fclose(reset);
  }
  long before = field("VmRSS:");
  work();
  return field("VmHWM:") - before;
}

}  // namespace imagetest
