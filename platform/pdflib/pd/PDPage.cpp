/*
 * Reads and changes the boxes, rotation and content of pages, and creates, copies and finds pages
 * in a document. A page handle joins the page's object to its document's data, and PageObject
 * refuses a null handle before that object is used. Getters take inherited values from the page
 * tree and fall back to a default when a value is missing or damaged; setters write on the page
 * itself. Created pages go through InsertPageObject, which returns the object that really stands
 * in the page tree.
 */
#include "internal/PDDocInternal.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>

namespace {

// The result means something only when valid comes back true. Corners given in the wrong order are
// put right, so left is at most right and bottom at most top.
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

// Normalised first, so the file gets the lower-left corner before the upper-right one whichever
// way the caller gave them.
QPDFObjectHandle ArrayFromRect(const ASFixedRect& box) {
  ASFixedRect r = box;
  ASFixedRectNormalize(&r);
  return QPDFObjectHandle::newFromRectangle(QPDFObjectHandle::Rectangle(
      FixedToDouble(r.left), FixedToDouble(r.bottom), FixedToDouble(r.right), FixedToDouble(r.top)));
}

ASFixedRect MediaBoxOf(QPDFObjectHandle page) {
  bool valid = false;
  ASFixedRect r = RectFromArray(QPDFPageObjectHelper(page).getMediaBox(false), &valid);
  // Tested after the conversion to ASFixed, so a box so thin that its sides round to the same
  // value is unusable too.
  if (!valid || r.left == r.right || r.top == r.bottom) {
    // A page without a usable media box is shown as US Letter by readers.
    r = ASFixedRect{0, Int16ToFixed(792), Int16ToFixed(612), 0};
  }
  return r;
}

// Brings an angle into 0, 90, 180 or 270: -90 gives 270 and 450 gives 90. An angle that is no
// multiple of 90, such as 45, counts as 0. The remainder of a negative number is negative in C++,
// hence the added 360.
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
    // The handle shares the document's data and has to be given back with PDPageRelease.
    return new PDPageRec{doc->data, doc, pages[pageNum], {}, 0, pageNum};
  });
}

// Frees the handle only; the page stays in the document.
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
      // The crop box is cut to the media box. With media 0 to 612 by 0 to 792, a crop of -10 to
      // 700 by 100 to 900 becomes 0 to 612 by 100 to 792.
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

namespace {

// A side of a rectangle as a number object and its value.
struct Side {
  QPDFObjectHandle number;
  double value = 0;
};

// The four sides of a rectangle array (left, bottom, right, top after normalising), as they are in the
// file; false unless it holds four finite numbers with some area.
bool SidesOf(QPDFObjectHandle box, Side sides[4]) {
  if (!box.isArray() || box.getArrayNItems() != 4) return false;
  Side raw[4];
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle n = box.getArrayItem(i);
    if (!n.isNumber() || !std::isfinite(n.getNumericValue())) return false;
    // Parsing the number's own text gives a direct copy that is free of the source document and
    // keeps its digits, with no rounding through ASFixed.
    raw[i] = {QPDFObjectHandle::parse(n.unparseResolved()), n.getNumericValue()};
  }
  // Opposite corners may be stored in either order: [612 792 0 0] gives the sides 0, 0, 612, 792.
  const bool xs = raw[0].value <= raw[2].value, ys = raw[1].value <= raw[3].value;
  sides[0] = xs ? raw[0] : raw[2];
  sides[2] = xs ? raw[2] : raw[0];
  sides[1] = ys ? raw[1] : raw[3];
  sides[3] = ys ? raw[3] : raw[1];
  return sides[0].value < sides[2].value && sides[1].value < sides[3].value;
}

}  // namespace

// Writes the visible area of source as the media box of page, which may be in another document. It
// follows the same rules as PDPageGetCropBox but works on the numbers as the file has them, so no
// precision is lost. A /CropBox of page itself is not touched.
void PDPageSetMediaBoxToCropBoxOf(PDPage page, PDPage source) {
  PDFLGuard([&] {
    QPDFObjectHandle from = PageObject(source);
    QPDFObjectHandle to = PageObject(page);
    Side media[4], crop[4];
    if (!SidesOf(QPDFPageObjectHelper(from).getMediaBox(false), media)) {
      // Shown as US Letter, as PDPageGetMediaBox says.
      to.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 612 792]"));
      return;
    }
    // The whole media box stands unless a usable crop box replaces it below.
    Side shown[4] = {media[0], media[1], media[2], media[3]};
    if (SidesOf(QPDFPageObjectHelper(from).getAttribute("/CropBox", false), crop)) {
      Side clipped[4];
      for (int i = 0; i < 4; ++i) {
        const bool low = i < 2;  // left and bottom: the larger one; right and top: the smaller one
        // With media sides 0 and 612 and crop sides 10 and 700, left becomes 10 and right stays
        // 612. On a tie the media box's number is taken.
        clipped[i] = (low ? crop[i].value > media[i].value : crop[i].value < media[i].value) ? crop[i] : media[i];
      }
      // A crop box that leaves nothing of the page is ignored.
      if (clipped[0].value < clipped[2].value && clipped[1].value < clipped[3].value)
        for (int i = 0; i < 4; ++i) shown[i] = clipped[i];
    }
    QPDFObjectHandle box = QPDFObjectHandle::newArray();
    for (const Side& side : shown) box.appendItem(side.number);
    to.replaceKey("/MediaBox", box);
  });
}

int32_t PDPageGetRotate(PDPage page) {
  return PDFLGuard([&] {
    QPDFObjectHandle r = QPDFPageObjectHelper(PageObject(page)).getAttribute("/Rotate", false);
    if (r.isInteger()) return NormalizedRotation(r.getIntValue());
    if (r.isNumber()) {
      double v = r.getNumericValue();
      // The bound keeps llround within its range, where the result is defined. A real such as 90.0
      // is accepted and 89.6 rounds to 90.
      if (std::isfinite(v) && std::fabs(v) < 1e9) return NormalizedRotation(std::llround(v));
    }
    return 0;
  });
}

void PDPageSetRotate(PDPage page, int32_t angle) {
  PDFLGuard([&] { PageObject(page).replaceKey("/Rotate", QPDFObjectHandle::newInteger(NormalizedRotation(angle))); });
}

// Positions count from 0. In a document of three pages, 0 puts the page at index 1, while 2 or
// anything larger appends it.
QPDFObjectHandle InsertPageObject(PDDocData& target, int32_t afterPageNum, QPDFObjectHandle page) {
  QPDF& q = target.Q();
  const std::vector<QPDFObjectHandle>& pages = q.getAllPages();
  const int64_t count = static_cast<int64_t>(pages.size());
  if (afterPageNum < PDLastPage) ASRaise(kASErrBadParm, "insert position");
  if (afterPageNum == PDLastPage || afterPageNum >= count - 1) {
    q.addPage(page, false);
    // Read back from the page list, because qpdf may insert a copy instead of the object passed
    // in, for instance when that page is already in the tree or belongs to another document.
    return q.getAllPages().back();
  }
  if (afterPageNum == PDBeforeFirstPage) {
    q.addPage(page, true);
    return q.getAllPages().front();
  }
  // The handle is copied out before the insertion, since pages refers to qpdf's own list, which
  // the insertion changes.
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
    // Made indirect because the page tree refers to its pages by object number.
    QPDFObjectHandle added = InsertPageObject(data, afterPageNum, q.makeIndirectObject(page));
    return new PDPageRec{doc->data, doc, added, {}, 0};
  });
}

void PDPageDrawRGBImage(PDPage page, const std::string& rgb, int32_t width, int32_t height, double left,
                        double bottom, double drawWidth, double drawHeight) {
  PDFLGuard([&] {
    // The order of the tests matters: a width of 0 is caught before the division, and the product
    // is formed only once the division has matched height, so it cannot overflow. For 2 by 3
    // pixels, 18 bytes pass; 19 bytes also divide to 3 but fail the exact comparison.
    if (width <= 0 || height <= 0 || rgb.size() / 3 / size_t(width) != size_t(height) ||
        rgb.size() != size_t(width) * size_t(height) * 3)
      ASRaise(kASErrBadParm, "picture samples do not match its size");
    QPDFObjectHandle pageObject = PageObject(page);
    QPDF& q = page->data->Q();
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&q);
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    // The two nulls stand for no filter and no decode parameters: the samples go in as they are.
    image.replaceStreamData(rgb, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());

    QPDFObjectHandle resources = pageObject.getKey("/Resources");
    if (!resources.isDictionary()) {
      resources = QPDFObjectHandle::newDictionary();
      pageObject.replaceKey("/Resources", resources);
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) {
      xobjects = QPDFObjectHandle::newDictionary();
      resources.replaceKey("/XObject", xobjects);
    }
    std::string name;
    // Takes the first free name, so pictures already on the page keep theirs: with /Im0 present
    // the new one is /Im1.
    for (int n = 0; name.empty() || xobjects.hasKey(name); ++n) name = "/Im" + std::to_string(n);
    xobjects.replaceKey(name, image);

    // Numbers written without the locale: a decimal comma would break the content stream.
    auto number = [](double value) {
      char text[64];
      auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4).ptr;
      return std::string(text, end);
    };
    // An image is painted into the unit square, so the matrix scales it to the drawn size and
    // moves it to left and bottom. The q and Q pair keeps that matrix from affecting other
    // content. For 200 by 100 at (50, 60) the matrix is 200 0 0 100 50 60, each written number
    // having four decimals.
    const std::string placement = "q " + number(drawWidth) + " 0 0 " + number(drawHeight) + " " + number(left) +
                                  " " + number(bottom) + " cm " + name + " Do Q\n";
    // The false appends the stream after the existing contents, so the picture is painted over
    // them.
    QPDFPageObjectHelper(pageObject).addPageContents(QPDFObjectHandle::newStream(&q, placement), false);
  });
}

PDPage PDDocCopyPage(PDDoc doc, int32_t afterPageNum, PDPage page) {
  return PDFLGuard([&] {
    PDDocData& data = DocData(doc);
    // Comes before page->data is used below, since it is what refuses a null page.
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
    *matrix = PDFlippedMatrixFor(crop, PDPageGetRotate(page));
  });
}

// Maps user space, where y grows upward, to a space with its origin at the top-left corner of the
// page as shown and y growing downward. With a crop box of 0, 0, 612, 792, the corner that lands
// on (0, 0) is (0, 792) for rotation 0, (0, 0) for 90, (612, 0) for 180 and (612, 792) for 270.
ASFixedMatrix PDFlippedMatrixFor(const ASFixedRect& crop, int32_t rotate) {
  const ASFixed l = crop.left, b = crop.bottom, r = crop.right, t = crop.top;
  switch (rotate) {
    case 90: return {0, fixedOne, fixedOne, 0, -b, -l};     // (y - b, x - l)
    case 180: return {-fixedOne, 0, 0, fixedOne, r, -b};    // (r - x, y - b)
    case 270: return {0, -fixedOne, -fixedOne, 0, t, r};    // (t - y, r - x)
    default: return {fixedOne, 0, 0, -fixedOne, -l, t};     // (x - l, t - y)
  }
}

CosObj PDPageGetCosObj(PDPage page) {
  return PDFLGuard([&] { return CosWrap(PageObject(page)); });
}

// Returns the nearest usable value, starting at the page itself, or null when there is none. If a
// page's /Rotate is a name and its parent has 90, the damaged value is passed over and 90 comes
// back.
QPDFObjectHandle InheritedPageAttribute(QPDFObjectHandle page, const char* key) {
  // The page tree's /Parent links, followed a bounded number of steps: a loop among them ends the walk.
  constexpr int kMaxTreeDepth = 64;
  // A value of the wrong kind (damage) counts as absent, as readers take it.
  const std::string_view name = key;
  auto usable = [&](QPDFObjectHandle v) {
    if (name == "/Resources") return v.isDictionary();
    // Matches /MediaBox, /CropBox and the other keys that end in Box.
    if (name.size() > 4 && name.substr(name.size() - 3) == "Box") return v.isArray();
    if (name == "/Rotate") return v.isNumber();
    return !v.isNull();
  };
  std::set<QPDFObjGen> visited;
  QPDFObjectHandle node = page;
  for (int depth = 0; depth < kMaxTreeDepth && node.isDictionary(); ++depth) {
    // Ends the walk at the first node met twice. Direct nodes have no object number to compare, so
    // only the step limit stops a chain of those.
    if (node.isIndirect() && !visited.insert(node.getObjGen()).second) break;
    QPDFObjectHandle value = SalvagedValue(node.getKey(key));
    if (usable(value)) return value;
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
    // A page in the tree is an indirect dictionary owned by a document, so anything else gets -1
    // without a search.
    if (!page.isInitialized() || !page.isDictionary() || !page.isIndirect() || page.getOwningQPDF() == nullptr)
      return -1;
    QPDF& q = *page.getOwningQPDF();
    (void)q.getAllPages();
    try {
      // findPage throws when the object is not among the document's pages, and the handler turns
      // that into -1.
      return q.findPage(page.getObjGen());
    } catch (const std::exception&) {
      return -1;  // a dictionary that is not in the page tree
    }
  });
}
