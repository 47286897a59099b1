#pragma once
// Pictures of pages: a page (or a copy of it holding only chosen kinds of content) rendered into a
// packed bitmap, and that bitmap wrapped as a page image.
#include <functional>

#include "ASFixed.h"
#include "PDDoc.h"
#include "RasterTypes.h"

class DocumentContext;
class PDFImage;
class PDFImageList;

// The most pixels a page picture may have, whatever the caller asks for.
inline constexpr int64_t kMaxPagePicturePixels = int64_t{1} << 26;

// Page pageIndex of doc at dpi (matrix, when given, applied after the scale) as a new packed
// bitmap (24-bit B, G, R, or 8-bit grey), white where nothing is drawn, rows bottom-up as bitmaps
// keep them; null when the page cannot be drawn or has more pixels than maxPixels (0: no limit of
// the caller's) or the hard limit. The caller frees it. With a target rectangle in the context's
// options and maxPixels 25000000, pixels outside the target come out white. drawFlags go to the
// renderer (kPDDrawNoSoftMasks).
BITMAPINFOHEADER* RenderPageToDib(PDDoc doc, int pageIndex, const ASFixedMatrix* matrix, int dpi, bool smooth,
                                  bool grey, int maxPixels, DocumentContext* context, uint32_t drawFlags = 0);

// A new document holding a copy of one page of source with the kinds of content the switches keep
// (keepRotatedText: text that is not horizontal as well); the caller closes it. Null on failure.
PDDoc CreateSinglePageDoc(PDDoc source, int pageIndex, bool keepPaths, bool keepImages, bool keepText,
                          bool keepRotatedText);

// The page rendered (with its text when keepText) as a new image object over a PNG record of
// images, owned by the caller; null when there is no page to render or the rendering fails.
PDFImage* RenderPageAsImage(PDDoc doc, int pageIndex, const ASFixedMatrix* matrix, int dpi, bool keepText,
                            PDFImageList* images, DocumentContext* context, uint32_t drawFlags = 0);

// The resolution and renderer flags of a picture of a page of widthPoints x heightPoints whose
// contents select a soft mask softMaskUses times: the renderer draws each use's mask over the whole
// picture, so many uses lower the resolution, and past the lowest the masks are left out.
struct PagePictureChoice {
  int dpi = 0;
  uint32_t drawFlags = 0;
};
PagePictureChoice ChoosePagePicture(double widthPoints, double heightPoints, int64_t softMaskUses, int dpi);

// How often page pageIndex selects a soft mask, with its crop box's size in points; 0 when the page
// cannot be read.
int64_t PageSoftMaskUses(PDDoc doc, int pageIndex, double* widthPoints, double* heightPoints);

class PDFObjectDomain;

// A page of more than 3500 shapes and images, in every format but plain text (and, for HTML with
// page pictures on, any page with graphics) keeps its text runs and gets its graphics replaced by one picture of them covering the
// page (width x height twips; rotation: the reading pass's). contentBounds runs once the graphics
// are gone, before the picture comes. False when the page stays as it was. graphicsOnly: only a page
// holding nothing but shapes and images is taken (the decision can then come as soon as the page is
// read: no text waits for the layout its graphics would shape).
bool RasterizeDensePage(PDFObjectDomain* root, PDDoc doc, int pageIndex, int width, int height,
                        const ASFixedMatrix* rotation, PDFImageList* images, DocumentContext* context,
                        const std::function<void()>& contentBounds, bool graphicsOnly = false);
