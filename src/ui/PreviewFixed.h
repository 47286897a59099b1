#pragma once
// The library's 16.16 types, from its own header once that is in the tree.
#if __has_include("ASFixed.h")
#include "ASFixed.h"
#else
#include <cstdint>
using ASFixed = int32_t;
struct ASFixedPoint {
  ASFixed h = 0;
  ASFixed v = 0;
};
double FixedToDouble(ASFixed f);
ASFixed DoubleToFixed(double d);
#define VOZIVO_PREVIEW_OWN_FIXED 1
#endif
