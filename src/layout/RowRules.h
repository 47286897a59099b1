#pragma once
// The rules a page draws across its width in one stroke, thin and level: a table ruled row by row
// (or over and under its heading) parts its rows with them, whatever its cells hold.
#include <vector>

#include "PageGeometry.h"

class PDFObjectDomain;

// The boxes of the domain's own level rules (its shape children a hair high), top down.
std::vector<PDFRect> LevelRules(PDFObjectDomain& domain);
