#pragma once
// The bridge between a tool dialog and its run: the run reads a plain record copied from the
// accepted dialog, so the dialog's window can go while the worker works.
#include <memory>
#include <string>
#include <vector>

class CPdfToolsBaseDialog;
struct PdfToolsJob;

// The record for the dialog's tool; null for a dialog of none of the eight tools.
std::unique_ptr<PdfToolsJob> MakePdfToolsJob(const CPdfToolsBaseDialog& dialog);

// The files a finished run wrote, in the order the tools are tried (delete, extract, insert, split,
// merge, passwords, permissions, encrypt). A split lists each piece of its output list that ends
// with '|'; text after the last '|' is not a file.
std::vector<std::u16string> GetJobOutputFiles(const PdfToolsJob& job);
