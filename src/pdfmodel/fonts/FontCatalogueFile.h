#pragma once
// Installed font files read into catalogue records.
#include <string>
#include <vector>

#include "WINDOWS_FONT.h"

struct FT_LibraryRec_;

// Appends one record per scalable face of the file; false when none was added.
bool ReadCatalogueFaces(FT_LibraryRec_* library, const char* path, std::vector<WINDOWS_FONT>* out);

// The records of every file, in the order of the files. Opening a face parses much of its font
// program (all of a Type 1 font's), so the files are shared out among a few threads.
std::vector<WINDOWS_FONT> ReadCatalogueFiles(const std::vector<std::string>& paths);
// The same, one list of records per file (empty for a file with no scalable face).
std::vector<std::vector<WINDOWS_FONT>> ReadCatalogueFilesEach(const std::vector<std::string>& paths);
