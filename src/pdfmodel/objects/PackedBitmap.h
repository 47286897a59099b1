#pragma once
// A packed device-independent bitmap in one malloc'ed block (the receiver frees it with free): the
// header, a grey palette for 8 bits per pixel, then the pixel rows, row y at y x stride bytes.
#include <cstdint>

#include "RasterTypes.h"

// Zero-filled; null when the size is not positive, too large, or memory runs out. *stride receives
// the bytes per row.
BITMAPINFOHEADER* newdib(int width, int height, int bitsPerPixel, int* stride);
// The first byte of the pixel rows.
uint8_t* DibPixels(BITMAPINFOHEADER* dib);
