#pragma once
// Drawing a page's contents into memory (no annotations), for pictures of pages.
#include <cstdint>

#include "ASFixed.h"
#include "ASText.h"
#include "PDDoc.h"

// Smoothing flags: any non-zero value draws with anti-aliasing.
enum : uint32_t { kPDDrawSmoothText = 0x1, kPDDrawSmoothLineArt = 0x2, kPDDrawSmoothImage = 0x4 };

// flags: leave every soft mask of the page's graphics states out, painting what they mask as if
// unmasked (the renderer draws a soft mask over the whole picture at each use, so a page that sets
// one for each of thousands of outlines costs minutes).
enum : uint32_t { kPDDrawNoSoftMasks = 0x10000 };

// Draws the page's contents under matrix (user space to device space, y downwards) into the device
// rectangle destRect (whole units; its bottom is the smaller device y, the first row). colorSpace:
// "DeviceRGB" (bytes R, G, B) or "DeviceGray"; bitsPerComponent 8. Rows start at the top and are
// padded to four bytes, as a device-independent bitmap's. With a null buffer only the size is
// returned; otherwise buffer must hold that size. The background is white;
// flags other than kPDDrawNoSoftMasks, updateRect and the cancel procedure are not used. Raises for bad arguments, a picture
// beyond the layer's pixel limit (whatever the caller's own limit) and a page that cannot be drawn.
int32_t PDPageDrawContentsToMemory(PDPage page, uint32_t flags, const ASFixedMatrix* matrix,
                                   const ASFixedRect* updateRect, uint32_t smoothFlags, ASAtom colorSpace,
                                   int32_t bitsPerComponent, const ASFixedRect* destRect, uint8_t* buffer,
                                   int32_t bufferSize, void* cancelProc, void* cancelProcClientData);

// The most pixels a picture of a page may have.
constexpr uint64_t kPDDrawMaxPixels = uint64_t(1) << 27;

// How many times the page's contents select a graphics state of its resources that holds a soft
// mask (each selection costs a drawing of the mask over the whole picture).
int32_t PDPageCountSoftMaskUses(PDPage page);
