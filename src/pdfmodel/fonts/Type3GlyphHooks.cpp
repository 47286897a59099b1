// Until Type 3 glyph procedures are read, their records stay empty.
#include "PDFFont.h"

void PDFFont::ReadCharProcs(const PDFFontSource& /*source*/) {}
