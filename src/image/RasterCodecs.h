#pragma once
// The format dispatch of the encode/decode front end: one entry per codec class. A codec is a
// RasterImage subclass with `bool Decode(ByteStream*)` and `bool Encode(ByteStream*)`, and for
// multi-page formats `bool Encode(ByteStream*, RasterImage** pages, int32_t count)`; its entry
// in RasterCodecs.cpp makes it reachable. A format without an entry fails with the front end's
// "unknown format" messages.
#include <cstdint>

#include "ByteStream.h"

class RasterImage;

struct RasterCodec {
  uint32_t type;
  RasterImage* (*create)();
  bool (*decode)(RasterImage* codec, ByteStream* file);
  bool (*encode)(RasterImage* codec, ByteStream* file);
  // Null for formats without multi-page files.
  bool (*encodePages)(RasterImage* codec, ByteStream* file, RasterImage** pages, int32_t count);
};

template <class Codec>
struct RasterCodecCalls {
  static RasterImage* Create() { return new Codec(); }
  static bool Decode(RasterImage* codec, ByteStream* file) {
    return static_cast<Codec*>(codec)->Decode(file);
  }
  static bool Encode(RasterImage* codec, ByteStream* file) {
    return static_cast<Codec*>(codec)->Encode(file);
  }
  static bool EncodePages(RasterImage* codec, ByteStream* file, RasterImage** pages,
                          int32_t count) {
    return static_cast<Codec*>(codec)->Encode(file, pages, count);
  }
};

template <class Codec>
constexpr RasterCodec SinglePageRasterCodec(uint32_t type) {
  return RasterCodec{type, &RasterCodecCalls<Codec>::Create, &RasterCodecCalls<Codec>::Decode,
                     &RasterCodecCalls<Codec>::Encode, nullptr};
}

template <class Codec>
constexpr RasterCodec MultiPageRasterCodec(uint32_t type) {
  return RasterCodec{type, &RasterCodecCalls<Codec>::Create, &RasterCodecCalls<Codec>::Decode,
                     &RasterCodecCalls<Codec>::Encode, &RasterCodecCalls<Codec>::EncodePages};
}

// The codec of a format type id, or null when there is none.
const RasterCodec* FindRasterCodec(uint32_t type);

// The order in which a decode without a named format tries the codecs.
constexpr uint32_t kRasterDetectionOrder[] = {1 /*BMP*/, 3 /*JPG*/, 5 /*ICO*/,
                                              2 /*GIF*/, 4 /*PNG*/, 6 /*TIF*/};
