#pragma once
// Copying a page's content elements by kind (paths, images, text, rotated text), pruning kinds out
// of a content list in place, and the tests and trims for rotated text. Every call keeps library
// errors inside: a failing element is skipped, never the whole content.
#include "PDEContent.h"
#include "PDEText.h"

// out = the element's matrix followed by matrix; an unreadable or all-zero element matrix counts as
// the identity. out may be matrix.
void GetElementMatrix(PDEElement element, const ASFixedMatrix* matrix, ASFixedMatrix* out);

// Adds the elements of source to target in order, keeping only the kinds asked for; forms are
// cloned (and pruned unless everything is kept), containers rebuilt with their tag and without
// their property list. With keepRotatedText, text that is not kept keeps its rotated and skewed
// runs. False only when a content is null.
bool CopyContentByKind(PDEContent source, PDEContent target, const ASFixedMatrix* matrix, bool keepPaths,
                       bool keepImages, bool keepText, bool keepRotatedText);

// Removes the dropped kinds from content, also inside containers and forms (which must be clones
// when the original must stay as it was). True when something was removed. A removal that fails
// leaves its element and the scan goes on with the next one.
bool RemoveContentByKind(PDEContent content, const ASFixedMatrix* matrix, bool dropPaths, bool dropImages,
                         bool dropText, bool keepRotatedText);

// Whether no run of the text is rotated (skewed runs are not judged; an error counts as true).
bool HasOnlyHorizontalText(PDEText text, const ASFixedMatrix* matrix);
// Removes the runs that are neither rotated nor skewed; true when one was removed.
bool RemoveHorizontalTextRuns(PDEText text, const ASFixedMatrix* matrix);
