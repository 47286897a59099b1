#include "ContentFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return content_fuzz::FuzzContent(data, size); }
