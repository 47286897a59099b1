#pragma once
// Type 3 glyphs drawn as bitmaps, named by the glyph template database. Each picture is set on the
// templates' grid (48 pixels per em, by its place in the glyph and the font matrix), each grid pixel
// taking the ink that covers most of it; as the picture's pixels seldom fall on the grid's, it is
// tried at a few sub-pixel shifts. Votes over all pictures of the font find the database font they
// come from, which narrows each glyph's choice.
#include <vector>

#include "ASFixed.h"
#include "GlyphTemplateRender.h"
#include "Type3GlyphContent.h"

// A glyph picture with what places it: the font matrix and the advance wx in glyph space.
struct Type3Picture {
  Type3GlyphBitmap bitmap;
  ASFixedMatrix fontMatrix;
  double wx = 0;
};

// The picture on the templates' grid, shifted by (dx, dy) grid pixels; false when the picture is
// turned or slanted, or too large for any template.
bool PlaceType3GlyphOnTemplateGrid(const Type3Picture& picture, double dx, double dy, RenderedGlyph* glyph);

// The template name of each picture, null where none matches.
std::vector<const char*> NameType3Glyphs(const std::vector<Type3Picture>& pictures);
