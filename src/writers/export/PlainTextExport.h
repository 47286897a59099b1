#pragma once
// The text of analysed pages as UTF-16LE lines: one line per chain of text runs, in the order the
// layout left them, ended by CR LF; table cells row by row.
#include <cstdio>

class PDFObjectDomain;

// Writes the lines of a domain, its sub-domains and its tables' cells. False on a null argument
// or a failed write (the rest of that domain is left out; enclosing domains go on).
bool WriteDomainText(PDFObjectDomain* domain, std::FILE* file);
// The byte-order mark that starts the file, and the form feed between pages.
bool WriteTextFileStart(std::FILE* file);
bool WritePageSeparator(std::FILE* file);
