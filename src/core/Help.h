#pragma once
// The program's help: HTML pages in the folder "help" beside the executable, shown in the browser.
#include <cstdint>
#include <string>

// The page for a help request: the low 16 bits of data are the asking dialog's resource id
// (35, 37, 39, 41, 60: the options pages; 87, 88, 89: the document properties); any other id
// gives the start page.
std::string GetHelpPagePath(uint32_t data);
// Opens the page for the request in the browser; false when it could not be opened.
bool WinHelp(uint32_t data, unsigned command);
