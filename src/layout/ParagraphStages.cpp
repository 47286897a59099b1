// Paragraphs. Not built yet: the stage leaves the domain as it is.
#include "PDFObjectDomain.h"

void PDFObjectDomain::BuildParagraphs(const PDFRect& rect, bool keepEdges) {}
