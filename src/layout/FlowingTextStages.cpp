// Flowing text. Not built yet: the stage leaves the domain as it is.
#include "PDFObjectDomain.h"

void PDFObjectDomain::BuildFlowingText(bool wholeDomain, bool textLinesOnly) {}
