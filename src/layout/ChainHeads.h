#pragma once
// The live text runs among a domain's children, and those that head their chains.
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

inline PDFTextRun* AsLiveTextRun(PDFObject* o) {
  return IsLiveOfType(o, PDFOBJ_TEXTRUN) ? static_cast<PDFTextRun*>(o) : nullptr;
}

inline PDFTextRun* AsLiveChainHead(PDFObject* o) {
  // The link first: most runs of a domain follow another, and the type is a virtual call.
  if (o == nullptr || o->GetPrev() != nullptr) return nullptr;
  return AsLiveTextRun(o);
}

// The head of a line of text turned a quarter (written as a text shape, so oversized).
inline PDFTextRun* AsTurnedLineHead(PDFObject* o) {
  PDFTextRun* r = AsLiveChainHead(o);
  return r != nullptr && r->IsOversized() && (r->orientation == 1 || r->orientation == 2) ? r : nullptr;
}
