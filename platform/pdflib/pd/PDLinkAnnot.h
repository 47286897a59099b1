#pragma once
// Link annotations made anew on a page: borderless, over a rectangle of the page's user space.
#include "ASFixed.h"
#include "PDDoc.h"

#include <string>

// A link that opens an address (a URI action); uri must be 7-bit text.
void PDPageAddURILink(PDPage page, const ASFixedRect& rect, const std::string& uri);
// A link to a place on a page of the same document: the top-left corner (left, top) of an XYZ
// destination in that page's user space, the zoom left as it is.
void PDPageAddGoToLink(PDPage page, const ASFixedRect& rect, PDPage target, ASFixed left, ASFixed top);
