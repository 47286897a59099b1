#include "PDFLInit.h"

#include <atomic>

namespace {
thread_local int g_initDepth = 0;
std::atomic<bool> g_failInit{false};
}  // namespace

int32_t PDFLInit(PDFLDataRec* data) {
  if (data == nullptr || g_failInit) return 1;
  ++g_initDepth;
  return 0;
}

void PDFLTerm() {
  if (g_initDepth > 0) --g_initDepth;
}

void PDFLSimulateInitFailure(bool fail) { g_failInit = fail; }
