#pragma once
// Library initialisation for the calling thread. Nothing needs initialising on the libraries
// beneath; the calls keep the nesting the callers rely on and a failure that tests can provoke.
#include <cstdint>

struct PDFLDataRec {
  uint32_t size = sizeof(PDFLDataRec);
  const char* const* dirList = nullptr;  // resource folders (fonts, CMaps)
  int32_t listLen = 0;
};

// 0 on success.
int32_t PDFLInit(PDFLDataRec* data);
void PDFLTerm();

// Makes the next PDFLInit calls on any thread fail, so the failure path can be tested.
void PDFLSimulateInitFailure(bool fail);
