#pragma once
// The bitmap structures the image library works with, as Windows lays them out (little-endian
// on disk and inside a packed DIB). In memory they are plain host structures; the Read/Write
// helpers move them to and from bytes field by field.
#include <cstdint>
#include <cstring>

struct RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};

inline bool operator==(const RGBQUAD& a, const RGBQUAD& b) {
  return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
         a.rgbReserved == b.rgbReserved;
}

// 0x00BBGGRR, red in the low byte.
using COLORREF = uint32_t;

inline constexpr COLORREF RasterRGB(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}
inline constexpr uint8_t RasterGetR(COLORREF c) { return uint8_t(c & 0xFF); }
inline constexpr uint8_t RasterGetG(COLORREF c) { return uint8_t((c >> 8) & 0xFF); }
inline constexpr uint8_t RasterGetB(COLORREF c) { return uint8_t((c >> 16) & 0xFF); }

struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct POINT {
  int32_t x;
  int32_t y;
};

struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};

struct BITMAPFILEHEADER {
  uint16_t bfType;
  uint32_t bfSize;
  uint16_t bfReserved1;
  uint16_t bfReserved2;
  uint32_t bfOffBits;
};

constexpr uint32_t kBitmapInfoHeaderSize = 40;
constexpr uint32_t kBitmapFileHeaderSize = 14;

inline uint16_t ReadLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint32_t ReadBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void WriteLE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void WriteLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

inline BITMAPINFOHEADER ReadBitmapInfoHeader(const uint8_t* p) {
  BITMAPINFOHEADER h;
  h.biSize = ReadLE32(p);
  h.biWidth = int32_t(ReadLE32(p + 4));
  h.biHeight = int32_t(ReadLE32(p + 8));
  h.biPlanes = ReadLE16(p + 12);
  h.biBitCount = ReadLE16(p + 14);
  h.biCompression = ReadLE32(p + 16);
  h.biSizeImage = ReadLE32(p + 20);
  h.biXPelsPerMeter = int32_t(ReadLE32(p + 24));
  h.biYPelsPerMeter = int32_t(ReadLE32(p + 28));
  h.biClrUsed = ReadLE32(p + 32);
  h.biClrImportant = ReadLE32(p + 36);
  return h;
}

inline void WriteBitmapInfoHeader(uint8_t* p, const BITMAPINFOHEADER& h) {
  WriteLE32(p, h.biSize);
  WriteLE32(p + 4, uint32_t(h.biWidth));
  WriteLE32(p + 8, uint32_t(h.biHeight));
  WriteLE16(p + 12, h.biPlanes);
  WriteLE16(p + 14, h.biBitCount);
  WriteLE32(p + 16, h.biCompression);
  WriteLE32(p + 20, h.biSizeImage);
  WriteLE32(p + 24, uint32_t(h.biXPelsPerMeter));
  WriteLE32(p + 28, uint32_t(h.biYPelsPerMeter));
  WriteLE32(p + 32, h.biClrUsed);
  WriteLE32(p + 36, h.biClrImportant);
}

inline BITMAPFILEHEADER ReadBitmapFileHeader(const uint8_t* p) {
  BITMAPFILEHEADER h;
  h.bfType = ReadLE16(p);
  h.bfSize = ReadLE32(p + 2);
  h.bfReserved1 = ReadLE16(p + 6);
  h.bfReserved2 = ReadLE16(p + 8);
  h.bfOffBits = ReadLE32(p + 10);
  return h;
}

inline void WriteBitmapFileHeader(uint8_t* p, const BITMAPFILEHEADER& h) {
  WriteLE16(p, h.bfType);
  WriteLE32(p + 2, h.bfSize);
  WriteLE16(p + 6, h.bfReserved1);
  WriteLE16(p + 8, h.bfReserved2);
  WriteLE32(p + 10, h.bfOffBits);
}
