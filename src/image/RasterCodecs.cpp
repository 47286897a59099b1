#include "RasterCodecs.h"

#include "RasterImageBMP.h"
#include "RasterImageGIF.h"
#include "RasterImageICO.h"
#include "RasterImageJPG.h"
#include "RasterImagePNG.h"
#include "RasterImageTIF.h"

namespace {

// One line per codec; formats whose codec is not listed fail with the front end's messages.
const RasterCodec kCodecs[] = {
    SinglePageRasterCodec<RasterImageBMP>(RASTER_FORMAT_BMP),
    MultiPageRasterCodec<RasterImageGIF>(RASTER_FORMAT_GIF),
    SinglePageRasterCodec<RasterImageJPG>(RASTER_FORMAT_JPG),
    SinglePageRasterCodec<RasterImagePNG>(RASTER_FORMAT_PNG),
    MultiPageRasterCodec<RasterImageICO>(RASTER_FORMAT_ICO),
    MultiPageRasterCodec<RasterImageTIF>(RASTER_FORMAT_TIF),
};

}  // namespace

const RasterCodec* FindRasterCodec(uint32_t type) {
  for (const RasterCodec& codec : kCodecs)
    if (codec.type == type) return &codec;
  return nullptr;
}
