#include "PDFLInit.h"

namespace {
thread_local int g_initDepth = 0;
}

int32_t PDFLInit(PDFLDataRec* data) {
  if (data == nullptr) return 1;
  ++g_initDepth;
  return 0;
}

void PDFLTerm() {
  if (g_initDepth > 0) --g_initDepth;
}
