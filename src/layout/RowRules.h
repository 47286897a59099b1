#pragma once
// The rules a page draws across its width in one stroke, thin and level: a table ruled row by row
// (or over and under its heading) parts its rows with them, whatever its cells hold.
#include <vector>

#include "PageGeometry.h"

class PDFObjectDomain;

// The boxes of the domain's own level rules (its shape children a hair high), top down.
std::vector<PDFRect> LevelRules(PDFObjectDomain& domain);

// The first of the rules that lies in the white between `upper` and `lower` (the one wholly over
// the other, within a hair) and runs across both; null when none does.
const PDFRect* RuleBetween(const std::vector<PDFRect>& rules, const PDFRect& upper, const PDFRect& lower);
