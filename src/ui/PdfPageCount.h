#pragma once
// Page count of a PDF file for the merge list; -1 when it does not open.
// Temporary: the core's document object (with its password prompt) takes its place.
#include <wx/string.h>

int CountPdfPages(const wxString& path);
