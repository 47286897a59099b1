#pragma once
// Reads a written workbook back and checks what Excel is strict about: record lengths, the BOF
// and FONT records, column ranges and the shared-string table with its continuations.
#include <filesystem>

// True when the file is a compound file whose "Workbook" stream holds a sound workbook with at
// least one worksheet. *noCells (may be null) tells whether no record holds a cell value.
bool ExcelWorkbookCheck(const std::filesystem::path& path, bool* noCells);
