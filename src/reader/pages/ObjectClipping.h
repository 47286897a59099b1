#pragma once
// Applying the clips of a page's objects once they are in page twips, so that later stages see
// only clipped geometry: shapes are cut to polygons, images cropped to their clip's box (and
// turned into a picture-filled outline when an upright picture is still cut), text runs outside
// their clip dropped. Afterwards no object carries a clip.
#include "PageGeometry.h"

class DocumentContext;
class PDFClipContainer;
class PDFImage;
class PDFImageList;
class PDFObjectDomain;
class PDFShape;

// Applies and drops the clips of root's children (unless the context's clipObjects option is off).
void ClipPageObjects(PDFObjectDomain* root, PDFImageList* images, DocumentContext* context);

// Cuts the shape's fill and stroke by the clip's paths (a clipped stroke becomes a filled outline,
// appended to root beside a shape that is filled and stroked). True when the shape changed; false,
// keeping its clip, when a clip child is not a path or its own polygon cannot be made.
bool ClipShape(PDFShape* shape, PDFClipContainer* clip, PDFObjectDomain* root, DocumentContext* context);

// Crops the pixels of an upright image whose box (page twips) is box to the part keep of it, and
// clamps its corners into keep.
void CropImageToRect(PDFImage* image, const PDFRect& box, const PDFRect& keep, PDFImageList* images,
                     DocumentContext* context);
