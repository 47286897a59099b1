#pragma once
// The picture formats the page model and the writers share (0 packed device-independent bitmap,
// 1 JPEG, 2 PNG, 3 GIF), and encoding images into them.
#include <cstddef>
#include <cstdint>
#include <vector>

class RasterImage;

// The image library's type for a picture format; 0 (none) for anything else.
uint32_t picture_type_to_raster_format(int32_t pictureFormat);

// The image encoded in a picture format; empty on failure (counted). Format 0 is the image's
// packed bitmap as it is. A re-encoding of JPEG, PNG or GIF bytes is counted.
std::vector<uint8_t> encode_image_to_memory(RasterImage& image, int32_t pictureFormat, int32_t sourceFormat,
                                            int32_t* statistics);

// Whether every pixel of a packed 24-bit bitmap of size bytes is grey; blackAndWhite tells
// whether they are all black or white too. False for any other bitmap, or one whose rows do not
// fit in its bytes.
bool dib_is_gray(const uint8_t* dib, size_t size, bool* blackAndWhite);
