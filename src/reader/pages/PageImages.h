#pragma once
// Reworking a page's pictures before layout so that writers can place them as plain upright
// pictures: quarter turns and mirroring baked into the pixels, pictures coarser than a point
// enlarged, and rows or columns of abutting tiles of one scale joined into one picture.

class DocumentContext;
class PDFImageList;
class PDFObject;
class PDFObjectDomain;

// Turns, flips and enlarges the pixels of root's images (zoom: the page's twips zoom).
void NormalizePageImages(PDFObjectDomain* root, PDFImageList* images, double pageZoom, DocumentContext* context);

// Joins rows, then columns, of abutting upright pictures; false when root has no children or the
// candidate list cannot be made.
bool MergeImageStrips(PDFObjectDomain* root, PDFImageList* images, DocumentContext* context);

// Sort orders of page objects: by corner 0's y then x (rows) or x then y (columns), the higher
// order number first on ties; -1, 0 or 1.
int compareobjectsbyrow(PDFObject* a, PDFObject* b);
int compareobjectsbycolumn(PDFObject* a, PDFObject* b);
