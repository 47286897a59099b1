#pragma once
// JPEG streams through libjpeg, with the resolution taken from EXIF or JFIF data and the EXIF
// and comment sections carried into a re-encoded stream by the object that decoded them.
#include "RasterExif.h"
#include "RasterImage.h"

class RasterImageJPG : public RasterImage {
 public:
  // Codec option bits of the JPEG format.
  enum : uint32_t {
    kEncForceBaseline = 0x1,
    kEncArithmetic = 0x2,
    kEncGray = 0x4,
    kEncOptimize = 0x8,
    kEncProgressive = 0x10,
    kEncSmoothing = 0x40,
    kDecGray = 0x80,
    kDecQuantize = 0x100,
    kDecDither = 0x200,
    kDecOnePass = 0x400,
    kDecNoSmooth = 0x800,
    kEncSubsampling211 = 0x1000,
    kEncSubsampling111 = 0x2000,
  };

  RasterImageJPG();
  ~RasterImageJPG() override;
  RasterImageJPG(const RasterImageJPG&) = delete;
  RasterImageJPG& operator=(const RasterImageJPG&) = delete;

  bool Decode(ByteStream* file);
  bool Encode(ByteStream* file);
  bool DecodeExif(ByteStream* file);

  const EXIF_DATA& GetExifInfo() const { return exifInfo_; }

 private:
  // The stream buffer and libjpeg's error manager of one run.
  bool PrepareRun(struct RasterJpgStream* stream, void* errorManager, ByteStream* file);
  bool DecodeWithLibjpeg(ByteStream* file, bool haveExif);
  bool EncodeWithLibjpeg(ByteStream* file);
  void TakeResolution(bool haveExif, int32_t densityUnit, int32_t xDensity, int32_t yDensity);
  bool CarryExif(ByteStream* file, int32_t start);

  RasterExif* exif_;
  EXIF_DATA exifInfo_;
  int32_t predictor_;
  int32_t pointTransform_;
  int32_t smoothing_;
  int32_t quantize_;
  int32_t dither_;
};
