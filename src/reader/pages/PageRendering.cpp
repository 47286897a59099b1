/*
 * Draws a page through the PDF library into a bottom-up bitmap and can put that bitmap in the
 * place of a page's shapes and images. RasterizeDensePage decides whether a page needs this, picks
 * a resolution from the cost of its soft masks, and asks RenderPageAsImage for the picture. That
 * copies the wanted kinds of content into a temporary one-page document, renders it with
 * RenderPageToDib and wraps the pixels as a PDFImage. The old graphics leave the root domain only
 * once the picture exists, so a failed rendering leaves the page's objects as they were.
 */
#include "PageRendering.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

#include "ASError.h"
#include "DocumentContext.h"
#include "PDFImage.h"
#include "PDFImageList.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDPageDrawToMemory.h"
#include "PackedBitmap.h"
#include "PageCopy.h"
#include "ReaderClipStatistics.h"

namespace {

// Pages of more shapes and images than this become one picture of their graphics.
constexpr int kDensePageObjects = 3500;

// The caller's limit, within the hard one.
int64_t PixelLimit(int maxPixels) {
  // Zero or less means the caller sets no limit of its own; RenderPageAsImage passes 0.
  return maxPixels > 0 ? std::min<int64_t>(maxPixels, kMaxPagePicturePixels) : kMaxPagePicturePixels;
}

// Both ends are inclusive, and the defaults take in every pixel, so an unset window whitens
// nothing.
struct Window {
  int64_t firstColumn = INT64_MIN, lastColumn = INT64_MAX;
  int64_t firstRow = INT64_MIN, lastRow = INT64_MAX;
  bool Contains(int64_t column, int64_t row) const {
    return column >= firstColumn && column <= lastColumn && row >= firstRow && row <= lastRow;
  }
};

// The target rectangle's pixels (rows from the top of the picture), when it limits the picture.
Window TargetWindow(const ASFixedMatrix& f, const ASFixedRect& b, int maxPixels, DocumentContext* context) {
  Window window;
  // The rectangle applies only to a caller that passes exactly this pixel limit. Pictures made by
  // RenderPageAsImage pass 0 and so are not cut to it.
  if (context == nullptr || !context->Options().targetRectOn || maxPixels != 25000000) return window;
  const int32_t* t = context->Options().targetRect;
  ASFixedPoint corners[2] = {{t[0], t[1]}, {t[2], t[3]}};
  for (ASFixedPoint& c : corners) ASFixedMatrixTransform(&c, &f, &c);
  // Differences are taken in 64 bits because two 16.16 coordinates can lie further apart than 32
  // bits hold. Division drops the fraction: an edge 2.5 pixels from the left of the box gives
  // column 2. Rows count from b.bottom, the smaller v, which is the top of the flipped page.
  window.firstColumn = (int64_t{std::min(corners[0].h, corners[1].h)} - b.left) / 65536;
  window.lastColumn = (int64_t{std::max(corners[0].h, corners[1].h)} - b.left) / 65536;
  window.firstRow = (int64_t{std::min(corners[0].v, corners[1].v)} - b.bottom) / 65536;
  window.lastRow = (int64_t{std::max(corners[0].v, corners[1].v)} - b.bottom) / 65536;
  return window;
}

// The renderer's rows (top first, R, G, B) into the bitmap's order (bottom first, B, G, R), with
// the pixels outside the window turned white.
void SettlePixels(uint8_t* pixels, int width, int height, int stride, int bytesPerPixel, const Window& window) {
  // The window is tested while the rows still run from the top, as its row numbers do; reversing
  // them first would whiten the wrong rows.
  for (int row = 0; row < height; ++row) {
    uint8_t* p = pixels + static_cast<size_t>(row) * stride;
    for (int column = 0; column < width; ++column, p += bytesPerPixel) {
      if (bytesPerPixel == 3) std::swap(p[0], p[2]);
      if (!window.Contains(column, row)) std::fill(p, p + bytesPerPixel, uint8_t{0xFF});
    }
  }
  // The two indexes meet in the middle, so with an odd height the middle row stays where it is.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels + static_cast<size_t>(top) * stride, pixels + static_cast<size_t>(top + 1) * stride,
                     pixels + static_cast<size_t>(bottom) * stride);
  }
}

// The far edge one pixel beyond near; near steps back a pixel where that edge would pass the
// largest coordinate.
ASFixed WidenToOnePixel(ASFixed& near) {
  // The largest whole pixel is 32767. A near edge there moves to 32766, so that the far edge
  // becomes 32767 and the addition cannot overflow. The caller's edge is changed through the
  // reference.
  if (near > INT32_MAX - 65536) near = INT32_MAX / 65536 * 65536 - 65536;
  return near + 65536;
}

// Releases the page on every way out, including after a library error. The release has its own
// PDFLTry so that an error in it does not leave the destructor.
struct PageHolder {
  PDPage page = nullptr;
  ~PageHolder() {
    if (page != nullptr) PDFLTry([&] { PDPageRelease(page); });
  }
};

}  // namespace

// Gives a bitmap the caller owns, freed with std::free, or null on any failure. Early returns
// inside the guarded block leave dib null and error zero, so they too end in null.
BITMAPINFOHEADER* RenderPageToDib(PDDoc doc, int pageIndex, const ASFixedMatrix* matrix, int dpi, bool smooth,
                                  bool grey, int maxPixels, DocumentContext* context, uint32_t drawFlags) {
  if (doc == nullptr || pageIndex < 0 || dpi <= 0) return nullptr;
  PageHolder holder;
  BITMAPINFOHEADER* dib = nullptr;
  const ASErrorCode error = PDFLTry([&] {
    holder.page = PDDocAcquirePage(doc, pageIndex);
    ASFixedRect crop;
    PDPageGetCropBox(holder.page, &crop);
    ASFixedMatrix f;
    PDPageGetFlippedMatrix(holder.page, &f);
    // Pixels per point in 16.16 form, with the fraction cut off: 300 dpi gives 273066, about
    // 4.1667.
    const ASFixed s = static_cast<ASFixed>(static_cast<int64_t>(dpi * (1.0 / 72.0) * 65536.0));
    const ASFixedMatrix scale{s, 0, 0, s, 0, 0};
    ASFixedMatrixConcat(&f, &f, &scale);
    if (matrix != nullptr) ASFixedMatrixConcat(&f, &f, matrix);
    ASFixedRect b;
    ASFixedMatrixTransformRect(&b, &f, &crop);
    // Edges are cut to whole pixels toward zero: 100.7 becomes 100 and -0.7 becomes 0. A narrow
    // page can thus end up with both edges equal, which the widening below puts right.
    b.left = b.left / 65536 * 65536;
    b.right = b.right / 65536 * 65536;
    b.top = b.top / 65536 * 65536;
    b.bottom = b.bottom / 65536 * 65536;
    // A page smaller than a pixel at this resolution still gets one pixel each way, as other
    // renderers give it; only a page without area has none.
    if (crop.right != crop.left && crop.top != crop.bottom) {
      if (int64_t{b.right} - b.left < 65536) b.right = WidenToOnePixel(b.left);
      if (int64_t{b.top} - b.bottom < 65536) b.top = WidenToOnePixel(b.bottom);
    }
    const int64_t width = (int64_t{b.right} - b.left) / 65536;
    const int64_t height = (int64_t{b.top} - b.bottom) / 65536;
    if (width <= 0 || height <= 0) {
      CountStatistic(context, kStatRenderEmptyBox);
      return;
    }
    // Checked before anything is allocated; the product is formed in 64 bits.
    if (width * height > PixelLimit(maxPixels)) {
      CountStatistic(context, kStatRenderTooManyPixels);
      return;
    }
    const ASAtom space = ASAtomFromString(grey ? "DeviceGray" : "DeviceRGB");
    int32_t size = 0;
    // Without a buffer the call only reports the bytes needed. It has its own guard so that a
    // failure gets its own count; size 0 then takes the next branch as well, and both counters
    // rise.
    if (PDFLTry([&] {
          size = PDPageDrawContentsToMemory(holder.page, 1, &f, nullptr, 0, space, 8, &b, nullptr, 0, nullptr,
                                            nullptr);
        }) != 0) {
      CountStatistic(context, kStatRenderSizeFailed);
      size = 0;
    }
    if (size <= 0) {
      CountStatistic(context, kStatRenderNoSize);
      return;
    }
    int stride = 0;
    const int bytesPerPixel = grey ? 1 : 3;
    BITMAPINFOHEADER* made = newdib(static_cast<int>(width), static_cast<int>(height), 8 * bytesPerPixel, &stride);
    if (made == nullptr) return;
    // The library writes straight into the bitmap's memory, so its total must match exactly, row
    // padding included. Five RGB pixels, for example, take 15 bytes but fill a 16-byte bitmap row.
    if (static_cast<int64_t>(stride) * height != size) {
      // The renderer's rows must be the bitmap's rows.
      std::free(made);
      CountStatistic(context, kStatRenderFailed);
      return;
    }
    uint8_t* pixels = DibPixels(made);
    // Whatever the page does not paint stays white.
    std::fill(pixels, pixels + size, uint8_t{0xFF});
    // Handed over before drawing, so that the error path below can free the bitmap if drawing
    // fails.
    dib = made;
    PDPageDrawContentsToMemory(holder.page, 65 | drawFlags, &f, nullptr, smooth ? 7 : 0, space, 8, &b, pixels, size, nullptr,
                               nullptr);
    SettlePixels(pixels, static_cast<int>(width), static_cast<int>(height), stride, bytesPerPixel,
                 TargetWindow(f, b, maxPixels, context));
  });
  if (error != 0) {
    CountStatistic(context, kStatRenderFailed);
    std::free(dib);
    return nullptr;
  }
  return dib;
}

// The copy holds the chosen page as its page 0. The caller owns it and must close it with
// PDDocClose; when copying fails it is closed here and null is returned.
PDDoc CreateSinglePageDoc(PDDoc source, int pageIndex, bool keepPaths, bool keepImages, bool keepText,
                          bool keepRotatedText) {
  if (source == nullptr) return nullptr;
  PDDoc doc = nullptr;
  if (PDFLTry([&] { doc = PDDocCreate(); }) != 0 || doc == nullptr) return nullptr;
  if (PDFLTry([&] { CopyPageByKind(doc, -1, source, pageIndex, keepPaths, keepImages, keepText, keepRotatedText); }) !=
      0) {
    PDFLTry([&] { PDDocClose(doc); });
    return nullptr;
  }
  return doc;
}

// The caller owns the returned image. Null also comes back when the options ask for the media box,
// since the renderer above works from the crop box.
PDFImage* RenderPageAsImage(PDDoc doc, int pageIndex, const ASFixedMatrix* matrix, int dpi, bool keepText,
                            PDFImageList* images, DocumentContext* context, uint32_t drawFlags) {
  if (doc == nullptr || images == nullptr) return nullptr;
  const ConversionOptions* options = context != nullptr ? &context->Options() : nullptr;
  if (options != nullptr && options->useMediaBox) return nullptr;
  int32_t pages = 0;
  if (PDFLTry([&] { pages = PDDocGetNumPages(doc); }) != 0 || pages <= 0) return nullptr;
  // Without options, paths and images are both kept and the drawing is smoothed.
  const bool keepPaths = options == nullptr || options->readPaths;
  const bool keepImages = options == nullptr || options->readImages;
  const bool html = options != nullptr && options->outputType == PDFOUT_HTML;
  PDDoc single = CreateSinglePageDoc(doc, pageIndex, keepPaths, keepImages, keepText, html);
  if (single == nullptr) return nullptr;
  const bool smooth = options == nullptr || options->renderOption;
  BITMAPINFOHEADER* dib = RenderPageToDib(single, 0, matrix, dpi, smooth, false, 0, context, drawFlags);
  // Closed before the result is looked at, so a failed rendering does not leave the copy open; the
  // bitmap has its own pixels.
  PDFLTry([&] { PDDocClose(single); });
  if (dib == nullptr) return nullptr;
  const int32_t width = dib->biWidth;
  const int32_t height = dib->biHeight;
  PDF_IMAGE_DATA* data = create_image_data(-1, dib, width, height, 24, -1, nullptr, 0, 0, true, dpi, images);
  if (data == nullptr) return nullptr;
  auto* image = new (std::nothrow) PDFImage;
  if (image == nullptr) return nullptr;
  image->SetInterpolate(true);
  image->SetImageData(data);
  return image;
}

// Tries full resolution, then half, then half without soft masks. A 612 x 792 point page has about
// 8.4 million pixels at 300 dpi, so up to 4 mask uses fit the budget; 5 to 19 fit at 150 dpi, and
// from 20 on the masks are dropped. With no mask uses the page's size does not matter.
PagePictureChoice ChoosePagePicture(double widthPoints, double heightPoints, int64_t softMaskUses, int dpi) {
  // Mask uses times pixels the renderer gets through in about two seconds.
  constexpr double kMaskPixelBudget = 4e7;
  const double pixelsAtOneDpi = std::max(0.0, widthPoints) * std::max(0.0, heightPoints) / (72.0 * 72.0);
  for (int choice : {dpi, dpi / 2}) {
    if (static_cast<double>(softMaskUses) * pixelsAtOneDpi * choice * choice <= kMaskPixelBudget)
      return {choice, 0};
  }
  return {dpi / 2, kPDDrawNoSoftMasks};
}

// If the library fails, the count stays 0, which ChoosePagePicture takes as full resolution; sizes
// not yet read keep the caller's values.
int64_t PageSoftMaskUses(PDDoc doc, int pageIndex, double* widthPoints, double* heightPoints) {
  PageHolder holder;
  int64_t uses = 0;
  PDFLTry([&] {
    holder.page = PDDocAcquirePage(doc, pageIndex);
    ASFixedRect crop;
    PDPageGetCropBox(holder.page, &crop);
    *widthPoints = std::abs(FixedToDouble(crop.right) - FixedToDouble(crop.left));
    *heightPoints = std::abs(FixedToDouble(crop.top) - FixedToDouble(crop.bottom));
    uses = PDPageCountSoftMaskUses(holder.page);
  });
  return uses;
}

// True means the graphics were taken out of root, even if no picture took their place; false means
// root is unchanged. With graphicsOnly the page is left alone unless every child is a shape or an
// image.
bool RasterizeDensePage(PDFObjectDomain* root, PDDoc doc, int pageIndex, int width, int height,
                        const ASFixedMatrix* rotation, PDFImageList* images, DocumentContext* context,
                        const std::function<void()>& contentBounds, bool graphicsOnly) {
  if (root == nullptr || context == nullptr) return false;
  const ConversionOptions& options = context->Options();
  if (options.outputType == PDFOUT_TEXT) return false;
  int graphics = 0;
  int heads = 0;
  bool afterUnfilled = false;
  for (int i = 0; i < root->GetChildCount(); ++i) {
    PDFObject* o = root->GetChild(i);
    if (o == nullptr || (o->GetType() != PDFOBJ_SHAPE && o->GetType() != PDFOBJ_IMAGE)) continue;
    ++graphics;
    // Only the first object of a linked chain counts, so a chain weighs as one.
    if (o->GetPrev() != nullptr) continue;
    // Before the shapes are joined, a run of unfilled shapes counts as the one chain it may become;
    // filled shapes and images are never joined.
    const bool unfilled = graphicsOnly && o->GetType() == PDFOBJ_SHAPE && !static_cast<PDFShape*>(o)->IsFilled();
    // With graphicsOnly, the unlinked sequence unfilled, unfilled, filled, unfilled counts as 3.
    if (!unfilled || !afterUnfilled) ++heads;
    afterUnfilled = unfilled;
  }
  if (graphicsOnly && graphics != root->GetChildCount()) return false;
  const bool html = options.outputType == PDFOUT_HTML;
  // HTML keeps straight edges only, so a dense drawing shows there only as a picture, as elsewhere.
  const bool dense = options.rasterizeDensePages && heads > kDensePageObjects;
  // Either more than 3500 heads with the dense option on, or HTML output with page pictures on and
  // at least one graphic.
  if (!dense && !(html && options.htmlPagePictures && heads > 0)) return false;
  CountStatistic(context, kStatRasterisedPages);
  // Text objects stay in root, so drawing text into the picture too would show it twice. Only when
  // root holds nothing but graphics is the text drawn.
  const bool keepText = root->GetChildCount() == graphics;
  double widthPoints = 0, heightPoints = 0;
  const int64_t maskUses = PageSoftMaskUses(doc, pageIndex, &widthPoints, &heightPoints);
  const PagePictureChoice choice = ChoosePagePicture(widthPoints, heightPoints, maskUses, html ? 96 : 300);
  PDFImage* image = RenderPageAsImage(doc, pageIndex, rotation, choice.dpi, keepText, images, context, choice.drawFlags);
  // A quarter of the pixels of a 300 dpi attempt may fit where that one did not. A choice already
  // at 150 would only repeat the same attempt.
  if (image == nullptr && !html && choice.dpi > 150)
    image = RenderPageAsImage(doc, pageIndex, rotation, 150, keepText, images, context, choice.drawFlags);
  if (image == nullptr) return false;
  image->SetImageMatrix(ASFixedMatrix{fixedOne, 0, 0, -fixedOne, 0, 0});
  // The corners are set straight to the whole page, in the order top left, top right, bottom
  // right, bottom left, with y growing downwards.
  PDFPoint* q = image->Quad();
  q[0] = {0, 0};
  q[1] = {width, 0};
  q[2] = {width, height};
  q[3] = {0, height};
  image->UpdateBounds();
  image->SetOrderNumber(INT32_MIN);
  root->RemoveNonTextObjects();
  // Must run after the graphics are gone and before the picture is added: the picture spans the
  // whole page and would otherwise set the content bounds.
  if (contentBounds) contentBounds();
  PDF_IMAGE_DATA* data = image->GetImageData();
  // An entirely white picture adds nothing and is dropped. Root takes the image only when AddChild
  // succeeds; otherwise it is deleted here.
  if (data == nullptr || data->singleColor == 0xFFFFFF || !root->AddChild(image)) delete image;
  return true;
}
