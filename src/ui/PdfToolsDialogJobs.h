#pragma once
// What a finished run wrote, read from the record of the dialog that collected it.
#include <string>
#include <vector>

struct PdfToolsJob;

// The files a finished run wrote, in the order the tools are tried (delete, extract, insert, split,
// merge, passwords, permissions, encrypt). A split lists each piece of its output list that ends
// with '|'; text after the last '|' is not a file.
std::vector<std::u16string> GetJobOutputFiles(const PdfToolsJob& job);
