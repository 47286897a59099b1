#pragma once
// Copying a page of one document into another, whole or with only some kinds of content.
#include "PDDoc.h"

// Copies page pageIndex of source after page afterIndex of target (-1: first). With every kind
// kept (and extra off) the page comes whole; otherwise a new page of the source's crop box and
// rotation gets the elements the switches keep (extra: rotated text as well). The new page's media
// box is the source's crop box. Raises the library's errors.
void CopyPageByKind(PDDoc target, int afterIndex, PDDoc source, int pageIndex, bool keepPaths, bool keepImages,
                    bool keepText, bool extra);

// The elements of from that the switches keep become the content of to. Raises the library's errors.
void CopyPageContentByKind(PDPage from, PDPage to, bool keepPaths, bool keepImages, bool keepText, bool extra);
