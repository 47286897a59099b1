#pragma once
// Internal helpers shared by the sampling and resampling code of RasterImage.
#include <cstdint>

using RasterKernel = float (*)(float);

// The kernel of an interpolation method with a window (3 to 18), or null.
RasterKernel RasterKernelForMethod(int32_t method);

// Truncation toward zero, clamped far outside any picture so that NaN and huge values stay
// defined.
int32_t RasterTruncToInt(double v);
