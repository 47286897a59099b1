#include "PageOpsFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return pageops_fuzz::FuzzPageOps(data, size); }
