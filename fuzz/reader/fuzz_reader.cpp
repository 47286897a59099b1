#include "ReaderFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return reader_fuzz::FuzzReader(data, size); }
