#pragma once
// Writes a page's content tree back as its content stream and resources. The tree must be made of
// elements read from one content stream (of this or another document), kept in their order, with
// elements left out, text runs removed, container dictionaries dropped and forms pruned, as content
// copying by kind does. The elements left out stop drawing, but everything else the stream does
// (state, clipping, text positions) stays as it was; pruned forms are written as new forms, so
// nothing the source documents hold is ever changed.
#include "PDDoc.h"

#include <cstdint>

// The page's acquired content (PDPageAcquirePDEContent) becomes its content. Raises
// kPDErrUnsupported for trees not made this way.
void PDPageSetPDEContent(PDPage page, int32_t clientId);
