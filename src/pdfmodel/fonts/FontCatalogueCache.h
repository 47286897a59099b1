#pragma once
// The installed-font catalogue's records kept between runs: reading every font file costs most of
// a process's start, so the records of each file are stored with the file's size and modification
// time and taken from the store while both still match.
#include <filesystem>
#include <string>
#include <vector>

#include "WINDOWS_FONT.h"

// The records of every file, in the order of the files, as ReadCatalogueFiles gives them. Files
// that are new, changed or missing from the store are read; the store is written again (to a
// temporary name, then renamed) when anything it held differed. A store that cannot be read or
// fails its checksum is ignored and replaced. An empty store path reads every file.
std::vector<WINDOWS_FONT> ReadCatalogueFilesCached(const std::vector<std::string>& paths,
                                                   const std::filesystem::path& store);

// Where the current user's store lives; empty when there is no home folder.
std::filesystem::path DefaultCatalogueStore();
