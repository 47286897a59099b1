#include "Type3GlyphFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return type3_fuzz::FuzzType3Glyph(data, size); }
