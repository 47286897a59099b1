#pragma once
// Image elements (XObjects and inline images) into page objects over shared, encoded picture data:
// samples of every depth unpacked, stencil masks, explicit masks, colour keys and soft masks turned
// into a transparent key colour or an alpha plane, colours converted to 24-bit RGB. An image object
// of the document is decoded once; later uses find its record by the object number.
#include <cstdint>

#include "ASFixed.h"
#include "PDEImage.h"
#include "PDFImageData.h"

class PDFClipContainer;
class PDFColorTransformCollection;
class PDFGraphicState;
class PDFImageList;
class PDFObject;

// A new PDFImage, or a filled rectangle PDFShape for a picture of one colour, owned by the caller;
// null when nothing is to be drawn. list (may be null: nothing counted, no sharing) owns the data.
PDFObject* BuildImage(PDEImage image, const ASFixedMatrix* matrix, const PDFGraphicState* gs, ASFixed fillAlpha,
                      ASFixed strokeAlpha, PDFClipContainer* clip, bool opaqueContext, PDFImageList* list,
                      PDFColorTransformCollection* transforms);

// The page object over data; without a list, data is freed when no object takes it.
PDFObject* makeimageobject(PDF_IMAGE_DATA* data, const ASFixedMatrix* matrix, const PDFGraphicState* gs,
                           ASFixed fillAlpha, ASFixed strokeAlpha, bool interpolate, PDFClipContainer* clip,
                           bool opaqueContext, PDFImageList* list);

// Exchanges the lowest and the third byte (0x00BBGGRR and 0x00RRGGBB).
int32_t swaprgb(int32_t colour);
