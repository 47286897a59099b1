#pragma once
// Names of an SFNT face from its 'name' table, as the installed-font catalogue reads them.
#include <string>

struct FT_FaceRec_;

// Name id 1: a US-English Windows record of plain ASCII, else a Macintosh Roman record; empty when none.
std::string sfntfamilyname(FT_FaceRec_* face);
// Name id 2: the last qualifying Windows record; empty when none.
std::string sfntstylename(FT_FaceRec_* face);
// Name id 4: the first Macintosh Roman record as it is; empty when none.
std::string sfntfullname(FT_FaceRec_* face);
