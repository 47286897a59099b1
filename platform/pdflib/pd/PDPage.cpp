#include "internal/PDDocInternal.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

ASFixedRect RectFromArray(QPDFObjectHandle box, bool* valid) {
  *valid = false;
  ASFixedRect r;
  if (!box.isRectangle()) return r;
  QPDFObjectHandle::Rectangle d = box.getArrayAsRectangle();
  r.left = FloatToASFixed(d.llx);
  r.bottom = FloatToASFixed(d.lly);
  r.right = FloatToASFixed(d.urx);
  r.top = FloatToASFixed(d.ury);
  ASFixedRectNormalize(&r);
  *valid = true;
  return r;
}

QPDFObjectHandle ArrayFromRect(const ASFixedRect& box) {
  ASFixedRect r = box;
  ASFixedRectNormalize(&r);
  return QPDFObjectHandle::newFromRectangle(QPDFObjectHandle::Rectangle(
      FixedToDouble(r.left), FixedToDouble(r.bottom), FixedToDouble(r.right), FixedToDouble(r.top)));
}

ASFixedRect MediaBoxOf(QPDFObjectHandle page) {
  bool valid = false;
  ASFixedRect r = RectFromArray(QPDFPageObjectHelper(page).getMediaBox(false), &valid);
  if (!valid || r.left == r.right || r.top == r.bottom) {
    // A page without a usable media box is shown as US Letter by readers.
    r = ASFixedRect{0, Int16ToFixed(792), Int16ToFixed(612), 0};
  }
  return r;
}

int NormalizedRotation(long long angle) {
  angle %= 360;
  if (angle < 0) angle += 360;
  return (angle % 90 == 0) ? static_cast<int>(angle) : 0;
}

}  // namespace

QPDFObjectHandle& PageObject(PDPage page) {
  if (page == nullptr || !page->data) ASRaise(kASErrBadParm, "null page");
  return page->page;
}

PDPage PDDocAcquirePage(PDDoc doc, int32_t pageNum) {
  return PDFLGuard([&] {
    PDDocData& data = DocData(doc);
    const std::vector<QPDFObjectHandle>& pages = data.Q().getAllPages();
    if (pageNum < 0 || static_cast<size_t>(pageNum) >= pages.size())
      ASRaise(kASErrBadParm, "page " + std::to_string(pageNum) + " out of range");
    return new PDPageRec{doc->data, doc, pages[pageNum], {}, 0};
  });
}

void PDPageRelease(PDPage page) { delete page; }

PDDoc PDPageGetDoc(PDPage page) {
  return PDFLGuard([&] {
    PageObject(page);
    return page->doc;
  });
}

void PDPageGetMediaBox(PDPage page, ASFixedRect* box) {
  PDFLGuard([&] { *box = MediaBoxOf(PageObject(page)); });
}

void PDPageGetCropBox(PDPage page, ASFixedRect* box) {
  PDFLGuard([&] {
    QPDFObjectHandle p = PageObject(page);
    ASFixedRect media = MediaBoxOf(p);
    bool valid = false;
    ASFixedRect crop = RectFromArray(QPDFPageObjectHelper(p).getAttribute("/CropBox", false), &valid);
    if (valid) {
      crop.left = std::max(crop.left, media.left);
      crop.right = std::min(crop.right, media.right);
      crop.bottom = std::max(crop.bottom, media.bottom);
      crop.top = std::min(crop.top, media.top);
    }
    // Readers ignore a crop box that leaves nothing of the page.
    *box = (valid && crop.left < crop.right && crop.bottom < crop.top) ? crop : media;
  });
}

void PDPageSetMediaBox(PDPage page, const ASFixedRect* box) {
  PDFLGuard([&] { PageObject(page).replaceKey("/MediaBox", ArrayFromRect(*box)); });
}

int32_t PDPageGetRotate(PDPage page) {
  return PDFLGuard([&] {
    QPDFObjectHandle r = QPDFPageObjectHelper(PageObject(page)).getAttribute("/Rotate", false);
    if (r.isInteger()) return NormalizedRotation(r.getIntValue());
    if (r.isNumber()) {
      double v = r.getNumericValue();
      if (std::isfinite(v) && std::fabs(v) < 1e9) return NormalizedRotation(std::llround(v));
    }
    return 0;
  });
}

void PDPageSetRotate(PDPage page, int32_t angle) {
  PDFLGuard([&] { PageObject(page).replaceKey("/Rotate", QPDFObjectHandle::newInteger(NormalizedRotation(angle))); });
}

QPDFObjectHandle InsertPageObject(PDDocData& target, int32_t afterPageNum, QPDFObjectHandle page) {
  QPDF& q = target.Q();
  const std::vector<QPDFObjectHandle>& pages = q.getAllPages();
  const int64_t count = static_cast<int64_t>(pages.size());
  if (afterPageNum < PDLastPage) ASRaise(kASErrBadParm, "insert position");
  if (afterPageNum == PDLastPage || afterPageNum >= count - 1) {
    q.addPage(page, false);
    return q.getAllPages().back();
  }
  if (afterPageNum == PDBeforeFirstPage) {
    q.addPage(page, true);
    return q.getAllPages().front();
  }
  QPDFObjectHandle reference = pages[afterPageNum];
  q.addPageAt(page, false, reference);
  return q.getAllPages()[afterPageNum + 1];
}

PDPage PDDocCreatePage(PDDoc doc, int32_t afterPageNum, ASFixedRect mediaBox) {
  return PDFLGuard([&] {
    PDDocData& data = DocData(doc);
    QPDF& q = data.Q();
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", ArrayFromRect(mediaBox));
    page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, ""));
    QPDFObjectHandle added = InsertPageObject(data, afterPageNum, q.makeIndirectObject(page));
    return new PDPageRec{doc->data, doc, added, {}, 0};
  });
}

PDPage PDDocCopyPage(PDDoc doc, int32_t afterPageNum, PDPage page) {
  return PDFLGuard([&] {
    PDDocData& data = DocData(doc);
    QPDFObjectHandle source = PageObject(page);
    QPDFObjectHandle added = CopyPageWhole(data, afterPageNum, page->data, source);
    return new PDPageRec{doc->data, doc, added, {}, 0};
  });
}

void PDPageGetFlippedMatrix(PDPage page, ASFixedMatrix* matrix) {
  PDFLGuard([&] {
    if (matrix == nullptr) ASRaise(kASErrBadParm, "null matrix");
    ASFixedRect crop;
    PDPageGetCropBox(page, &crop);
    const ASFixed l = crop.left, b = crop.bottom, r = crop.right, t = crop.top;
    switch (PDPageGetRotate(page)) {
      case 90: *matrix = {0, fixedOne, fixedOne, 0, -b, -l}; break;     // (y - b, x - l)
      case 180: *matrix = {-fixedOne, 0, 0, fixedOne, r, -b}; break;    // (r - x, y - b)
      case 270: *matrix = {0, -fixedOne, -fixedOne, 0, t, r}; break;    // (t - y, r - x)
      default: *matrix = {fixedOne, 0, 0, -fixedOne, -l, t}; break;     // (x - l, t - y)
    }
  });
}

CosObj PDPageGetCosObj(PDPage page) {
  return PDFLGuard([&] { return CosWrap(PageObject(page)); });
}

QPDFObjectHandle InheritedPageAttribute(QPDFObjectHandle page, const char* key) {
  // The page tree's /Parent links, followed a bounded number of steps: a loop among them ends the walk.
  constexpr int kMaxTreeDepth = 64;
  std::set<QPDFObjGen> visited;
  QPDFObjectHandle node = page;
  for (int depth = 0; depth < kMaxTreeDepth && node.isDictionary(); ++depth) {
    if (node.isIndirect() && !visited.insert(node.getObjGen()).second) break;
    QPDFObjectHandle value = node.getKey(key);
    if (!value.isNull()) return value;
    node = node.getKey("/Parent");
  }
  return QPDFObjectHandle::newNull();
}

CosObj PDPageGetCosResources(PDPage page) {
  return PDFLGuard([&] {
    QPDFObjectHandle resources = InheritedPageAttribute(PageObject(page), "/Resources");
    return resources.isDictionary() ? CosWrap(resources) : CosObj();
  });
}

int32_t PDPageNumFromCosObj(CosObj pageObj) {
  return PDFLGuard([&]() -> int32_t {
    QPDFObjectHandle page = CosHandle(pageObj);
    if (!page.isInitialized() || !page.isDictionary() || !page.isIndirect() || page.getOwningQPDF() == nullptr)
      return -1;
    QPDF& q = *page.getOwningQPDF();
    (void)q.getAllPages();
    try {
      return q.findPage(page.getObjGen());
    } catch (const std::exception&) {
      return -1;  // a dictionary that is not in the page tree
    }
  });
}
