#pragma once
// A font for text that has no font of its own (recognised characters), made of an installed
// face's file with the program embedded whole: a composite font (Type0, Identity-H) for TrueType
// and CFF faces, faces of collections and Type 42 fonts, and a simple font in WinAnsiEncoding
// for Type 1 faces, whose programs have no other way into a PDF.
#include <cstdint>
#include <string>

#include "CosObj.h"

// The new font dictionary in doc; the null object when the file cannot be read or its face is of
// a kind a PDF cannot embed.
CosObj CreateType0FontFromFile(CosDoc doc, const std::string& path, int32_t faceIndex, const std::string& name);
