/*
 * Widens a flat box before measuring it: 300 by 0 is measured as 300 by 1.
 */
#include "LayoutRect.h"

#include <algorithm>
#include <climits>

double RatioArea(const PDFRect& r) { return GetRectArea(WidenedRect(r)); }

