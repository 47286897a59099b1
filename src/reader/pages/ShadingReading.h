#pragma once
// Smooth shadings as objects the writers can draw: an axial shading along a horizontal or vertical
// axis becomes a one-row picture of its colour bands stretched over the shaded region; any other
// axial or radial shading one shape of its average colour. Function-based and mesh shadings are
// dropped.
#include "ASFixed.h"
#include "PDEObject.h"

class DocumentContext;
class PDFClipContainer;
class PDFColorTransformCollection;
class PDFGraphicState;
class PDFImageList;
class PDFObject;

struct ShadingPlace {
  const ASFixedMatrix* matrix = nullptr;  // the shading's space into the reading pass's page space
  const PDFGraphicState* gs = nullptr;
  ASFixed fillAlpha = fixedOne;
  ASFixed strokeAlpha = fixedOne;
  PDFClipContainer* clip = nullptr;
  bool opaqueContext = true;
  ASFixedRect pageBox;  // painted when there is no clip
};

// The object that stands for the shading, owned by the caller, or null when it is dropped.
PDFObject* ApproximateShading(PDEShading shading, const ShadingPlace& place, PDFImageList* images,
                              PDFColorTransformCollection* transforms, DocumentContext* context);
