#pragma once
// Walking the path of a shape drawn as one: its segments, then those of the shapes chained after it.
#include "PDFPathSegment.h"
#include "PDFShape.h"

template <typename Visit>
void ForEachShapeSegment(PDFShape* shape, Visit&& visit) {
  for (PDFObject* o = shape; o != nullptr; o = o->GetNext()) {
    if (o->GetType() != PDFOBJ_SHAPE) break;
    int count = 0;
    const PDFPathSegment* segments = static_cast<PDFShape*>(o)->GetSegments(&count);
    for (int i = 0; segments != nullptr && i < count; ++i) visit(segments[i]);
  }
}
