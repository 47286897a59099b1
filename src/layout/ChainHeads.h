#pragma once
// The live text runs among a domain's children, and those that head their chains.
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

inline PDFTextRun* AsLiveTextRun(PDFObject* o) {
  return IsLiveOfType(o, PDFOBJ_TEXTRUN) ? static_cast<PDFTextRun*>(o) : nullptr;
}

inline PDFTextRun* AsLiveChainHead(PDFObject* o) {
  PDFTextRun* r = AsLiveTextRun(o);
  return r != nullptr && r->GetPrev() == nullptr ? r : nullptr;
}
