#include "PageCopy.h"

#include "ContentCopy.h"
#include "PDEContent.h"
#include "PDPageSetPDEContent.h"

namespace {

// Releases an acquired page on every path.
class PageHolder {
 public:
  explicit PageHolder(PDPage page) : page_(page) {}
  ~PageHolder() { PDPageRelease(page_); }
  PageHolder(const PageHolder&) = delete;
  PageHolder& operator=(const PageHolder&) = delete;
  PDPage get() const { return page_; }

 private:
  PDPage page_;
};

}  // namespace

void CopyPageByKind(PDDoc target, int afterIndex, PDDoc source, int pageIndex, bool keepPaths, bool keepImages,
                    bool keepText, bool extra) {
  const bool whole = keepPaths && keepImages && keepText && !extra;
  PageHolder from(PDDocAcquirePage(source, pageIndex));
  const int32_t rotation = PDPageGetRotate(from.get());
  if (whole) {
    // The whole page comes along; what the source showed (its crop box) becomes the new page, with
    // its numbers as they are (boxes of any size, no rounding).
    PageHolder to(PDDocCopyPage(target, afterIndex, from.get()));
    PDPageSetMediaBoxToCropBoxOf(to.get(), from.get());
    PDPageSetRotate(to.get(), rotation);
    return;
  }
  ASFixedRect crop;
  PDPageGetCropBox(from.get(), &crop);
  PageHolder to(PDDocCreatePage(target, afterIndex, crop));
  PDPageSetRotate(to.get(), rotation);
  CopyPageContentByKind(from.get(), to.get(), keepPaths, keepImages, keepText, extra);
}

void CopyPageContentByKind(PDPage from, PDPage to, bool keepPaths, bool keepImages, bool keepText, bool extra) {
  PDEContent source = PDPageAcquirePDEContent(from, 0);
  PDEContent copy = nullptr;
  try {
    copy = PDPageAcquirePDEContent(to, 0);
    const ASFixedMatrix identity;
    CopyContentByKind(source, copy, &identity, keepPaths, keepImages, keepText, extra);
    PDPageSetPDEContent(to, 0);
  } catch (...) {
    if (copy) PDPageReleasePDEContent(to, 0);
    PDPageReleasePDEContent(from, 0);
    throw;
  }
  PDPageReleasePDEContent(to, 0);
  PDPageReleasePDEContent(from, 0);
}
