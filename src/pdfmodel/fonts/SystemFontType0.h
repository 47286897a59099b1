#pragma once
// A composite font for text that has no font of its own (recognised characters): a TrueType
// file of the installed fonts embedded whole, its glyph ids as character codes.
#include <cstdint>
#include <string>

#include "CosObj.h"

// The new font dictionary in doc; the null object when the file cannot be read, holds a font
// collection, or is not TrueType (a composite font of this kind can only embed TrueType).
CosObj CreateType0FontFromFile(CosDoc doc, const std::string& path, int32_t faceIndex, const std::string& name);
