#pragma once
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/region.h>

// The region of every pixel whose colour differs from `transparent`, built from one rectangle per run
// of such pixels in each row. Alpha is not looked at: a pixel in the key colour is outside whatever its
// alpha. A picture made only of the key colour gives an empty region.
wxRegion MakeRegionFromBitmap(const wxImage& image, const wxColour& transparent);
wxRegion MakeRegionFromBitmap(const wxBitmap& bitmap, const wxColour& transparent);
