#pragma once
// Annotations of a page and name trees of a document.
#include "CosObj.h"
#include "PDDoc.h"

#include <cstdint>

// An annotation is its dictionary; it needs no release.
struct PDAnnot {
  CosObj cosObj;
};

// The entries of the page's /Annots array, in order (0 when it has none).
int32_t PDPageGetNumAnnots(PDPage page);
// Raises kASErrBadParm for an index out of range.
PDAnnot PDPageGetAnnot(PDPage page, int32_t index);
CosObj PDAnnotGetCosObj(PDAnnot annot);
// The /Subtype name; raises when the annotation has none.
ASAtom PDAnnotGetSubtype(PDAnnot annot);

// A name tree of the catalogue's /Names dictionary ("Dests", "AP", ...).
struct PDNameTree {
  CosObj cosObj;  // the root node, or the null object when the document has no such tree
};

PDNameTree PDDocGetNameTree(PDDoc doc, ASAtom name);
bool PDNameTreeIsValid(PDNameTree tree);
CosObj PDNameTreeGetCosObj(PDNameTree tree);
// The value stored under key, compared byte for byte (names in any encoding are found as stored);
// the null object when absent. Damaged trees (loops among their kids, wrong types) end the search
// quietly.
CosObj PDNameTreeLookup(PDNameTree tree, const char* key, int32_t keyLength);
