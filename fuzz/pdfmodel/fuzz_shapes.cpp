#include "ObjectsFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return objects_fuzz::FuzzShapes(data, size); }
