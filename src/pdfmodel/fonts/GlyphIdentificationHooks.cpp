// Until glyph identification is built, programs are recognised as no built-in font and their
// glyphs keep the names they have.
#include "PDFFontFile.h"

int32_t PDFFontFile::RecogniseFont(FT_FaceRec_* /*face*/) { return -1; }
void PDFFontFile::IdentifyAllGlyphs(FT_FaceRec_* /*face*/) {}
