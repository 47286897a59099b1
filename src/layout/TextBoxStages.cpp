// Text boxes and domain fill. Not built yet: each stage leaves the domain as it is.
#include "PDFObjectDomain.h"

void PDFObjectDomain::DetectDomainFill(const PDFRect& rect) {}
