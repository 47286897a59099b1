#pragma once
// Many copies from one source document: the parts of a split, the page runs of a merge.
#include "PDDoc.h"

// Copies from source between these calls (PDDocInsertPages, PDDocCopyDocumentLevel) find its
// bookmarks, threads, destinations and structure by page in an index made once, instead of walking
// them whole for each copy. The caller leaves source unchanged meanwhile. Calls nest; each Begin
// needs its End.
void PDDocBeginCopiesFrom(PDDoc source);
void PDDocEndCopiesFrom(PDDoc source);
