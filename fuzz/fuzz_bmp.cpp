#include "CodecFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzCodecDecode(RASTER_FORMAT_BMP, data, size);
}
