#pragma once
// PNG streams through libpng: gray, palette, gray with alpha, RGB and RGBA at every PNG bit
// depth, mapped onto 1-, 4-, 8- and 24-bit images with an alpha plane or palette alpha.
#include <png.h>

#include "RasterImage.h"

class RasterImagePNG : public RasterImage {
 public:
  RasterImagePNG() : RasterImage(RASTER_FORMAT_PNG) {}

  bool Decode(ByteStream* file);
  bool Encode(ByteStream* file);

  static void ReadData(png_structp png, png_bytep data, png_size_t length);
  static void WriteData(png_structp png, png_bytep data, png_size_t length);
  static void FlushData(png_structp png);
  static void ErrorFn(png_structp png, png_const_charp message);
  // Widens a row of 2-bit samples in place into 4-bit samples.
  void Expand2to4bpp(uint8_t* row);

 private:
  struct State;
  bool DecodeWithLibpng(ByteStream* file, State* st);
  bool EncodeWithLibpng(ByteStream* file, State* st);
  void TakeTransparency(State* st);
  void CoverIndicesPastThePalette(State* st);
  void StoreRow(const uint8_t* source, int32_t y, State* st);
  void BuildRow(uint8_t* target, int32_t y, State* st);
};
