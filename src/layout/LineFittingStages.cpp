// Line descriptors and line fitting. Not built yet: each stage leaves the domain as it is.
#include "PDFObjectDomain.h"

void PDFObjectDomain::FitToRect(bool useOwnRect, bool clamp, const PDFRect& rect) {}

void PDFObjectDomain::FitTextMargins() {}

void PDFObjectDomain::ComputeLineIndents(const PDFRect& rect) {}

int PDFObjectDomain::GetContentMargins(const PDFRect& pageRect, PageMargins* out, const PageMargins* given) { return 0; }
