#pragma once
// TIFF files through libtiff over a ByteStream: one page (directory) read at a time, single-
// and multi-page files written with no compression, LZW, CCITT Group 4, JPEG or any other
// scheme libtiff knows.
#include <tiffio.h>

#include "MemStream.h"
#include "RasterImage.h"

class RasterImageTIF : public RasterImage {
 public:
  RasterImageTIF();
  ~RasterImageTIF() override;
  RasterImageTIF(const RasterImageTIF&) = delete;
  RasterImageTIF& operator=(const RasterImageTIF&) = delete;

  bool Decode(ByteStream* file);
  bool Encode(ByteStream* file, bool append = false);
  bool Encode(ByteStream* file, RasterImage** pages, int32_t count);

  static TIFF* TIFFOpenEx(ByteStream* file);
  static void TIFFCloseEx(TIFF* tif);

  // One row of packed samples (most significant bit first) into one byte per sample: the
  // sample itself up to 8 bits, its top 8 bits above. Never reads past sourceBytes.
  static void MoveBits(uint8_t* target, const uint8_t* source, size_t sourceBytes, uint32_t count,
                       uint32_t bits);
  // Samples above 8 bits as indexes into a large palette, written as blue, green, red.
  static void MoveBitsPal(uint8_t* target, const uint8_t* source, size_t sourceBytes,
                          uint32_t count, uint32_t bits, const RGBQUAD* palette,
                          uint32_t paletteSize);

 private:
  struct Fields;
  bool DecodePage(TIFF* tif, Fields& f);
  // False when the strips or tiles in the file cannot unpack to the whole picture.
  bool DataCanHoldPicture(TIFF* tif, const Fields& f);
  bool DecodeRgba(TIFF* tif, Fields& f);
  bool DecodeStrips(TIFF* tif, Fields& f);
  bool BuildPalette(TIFF* tif, Fields& f, RGBQUAD** large);
  void StoreRow(const uint8_t* row, size_t rowBytes, int32_t y, Fields& f, const RGBQUAD* large,
                uint32_t largeSize);
  void ApplyOrientation(uint16_t orientation);
  bool EncodeBody(TIFF* tif, bool multiPage, int32_t page, int32_t pageCount);
  bool WriteRows(TIFF* tif, uint16_t samples, bool alpha8);
  bool Finish(ByteStream* file);
  // Closes the kept handle; a file built in memory goes out to its stream.
  bool CloseHandle();

  TIFF* handle_;
  bool multiPage_;
  int32_t pages_;
  int32_t pageTotal_;  // pages of the file being written, 0 when not known
  ByteStream* handleFile_;
  // libtiff reads back what it wrote when it links directories; a new file is therefore built
  // here and written to its stream when the handle closes.
  MemStream* memory_;
};
