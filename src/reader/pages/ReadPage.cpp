// Reading one page: the page matrix and size, the content walk, the annotations, the second pass
// turned by a quarter for vertical pages, and the layout pipeline.
#include <cmath>
#include <functional>
#include <new>
#include <numbers>
#include <thread>

#include "DocumentContext.h"
#include "LayoutPipeline.h"
#include "PDFTextRun.h"
#include "PageGeometry.h"
#include "PageReader.h"
#include "ReaderStatistics.h"

namespace {

// Pages larger than this many twips either way are read scaled down to it.
constexpr int kMaxPageTwips = 23820;

// The id under which the page content is given back: the thread's, top bit cleared.
int32_t ThreadClientId() {
  return static_cast<int32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0x7FFFFFFF);
}

// Entries are 16.16 fixed point, cut toward zero: the cosine of a quarter turn comes out as about
// 6e-17 and becomes exactly 0, so the matrix is 0, 65536, -65536, 0 and page edges stay on the
// axes.
ASFixedMatrix RotationBy(double angle) {
  auto entry = [](double v) { return static_cast<ASFixed>(std::trunc(v * 65536)); };
  return ASFixedMatrix{entry(std::cos(angle)), entry(std::sin(angle)), entry(-std::sin(angle)),
                       entry(std::cos(angle)), 0, 0};
}

// The page and its content as far as they are held; both given back when the pass ends, however it
// ends. The fonts load with the page's resources only while it is held: fonts met later (the
// document's whole list of fonts, another conversion) must not reach a page given back.
class HeldPage {
 public:
  HeldPage(int32_t* stats, PDFFontCollection* fonts) : stats_(stats), fonts_(fonts) {}
  HeldPage(const HeldPage&) = delete;
  HeldPage& operator=(const HeldPage&) = delete;
  // Covers the early returns of ReadPass. The fonts let go first, then the content, then the page
  // it came from, the last two each in a PDFLTry of its own so that a failed content release does
  // not keep the page.
  ~HeldPage() {
    fonts_->SetPage(nullptr);
    if (content_ != nullptr) PDFLTry([&] { PDPageReleasePDEContent(page_, 0); });
    if (page_ != nullptr) PDFLTry([&] { PDPageRelease(page_); });
  }
  PDPage page_ = nullptr;
  PDEContent content_ = nullptr;

  void Acquire(PDDoc doc, int pageIndex) {
    page_ = PDDocAcquirePage(doc, pageIndex);
    fonts_->SetPage(page_);
  }

  // The normal end of a pass: the content under the thread's id, then the page. When that fails
  // nothing further is tried.
  bool Release() {
    fonts_->SetPage(nullptr);
    const ASErrorCode error = PDFLTry([&] {
      PDPageReleasePDEContent(page_, ThreadClientId());
      content_ = nullptr;
      PDPageRelease(page_);
      page_ = nullptr;
    });
    // Cleared on failure as well, or the destructor would try to release the same objects again.
    content_ = nullptr;
    page_ = nullptr;
    if (error != kASErrNone) CountStatistic(stats_, kStatPageReleaseFailed);
    return error == kASErrNone;
  }

 private:
  int32_t* stats_;
  PDFFontCollection* fonts_;
};

}  // namespace

// Empties what a pass fills, so the turned pass starts afresh instead of adding to the upright
// one; also used to drop a half-read page when memory runs out.
void PageReader::ClearPass() {
  rootDomain_.Clear(true);
  clipCounter_ = 0;
  clipDomain_.Clear(true);
  clipIndex_.Clear();
  formStack_.clear();
  contentDepth_ = 0;
  if (context_ != nullptr) context_->ClearHighlights();
  if (context_ == nullptr || !context_->Options().keepImageData) images_.ClearPageImageData();
}

void PageReader::TraceStage(const char* label) {
  if (context_ != nullptr) context_->TraceStage(label);
}

// Looks at the text runs the first pass left in rootDomain_, so it must be called before the next
// ReadPass clears them. *rotation is written only when the answer is true.
bool PageReader::NeedsTurnedPass(ASFixedMatrix* rotation) const {
  if (context_ != nullptr && !context_->Options().rotateVerticalText) return false;
  int runs = 0;
  int down = 0;  // about 270 degrees
  int up = 0;    // about 90 degrees
  for (int i = 0; i < rootDomain_.GetChildCount(); ++i) {
    PDFObject* o = rootDomain_.GetChild(i);
    if (o == nullptr || o->GetType() != PDFOBJ_TEXTRUN) continue;
    ++runs;
    const int32_t orientation = static_cast<PDFTextRun*>(o)->orientation;
    if (orientation == 1) ++down;
    if (orientation == 2) ++up;
  }
  // Integer division: 10 runs need 7 turned the same way, 2 runs need 1, and a single run gives 0
  // and so cannot turn the page.
  const int threshold = 3 * runs / 4;
  if (threshold < 1 || (down < threshold && up < threshold)) return false;
  *rotation = RotationBy(down >= up ? std::numbers::pi / 2 : -std::numbers::pi / 2);
  return true;
}

// The order matters: the geometry sets the matrices and size that the content walk and the
// annotations use, and the page stays held until both are through. A failing stage is counted and
// ends the pass, and held then gives back whatever was acquired.
PageReader::PassResult PageReader::ReadPass(int pageIndex, PageSize* size) {
  ClearPass();
  int32_t* stats = context_ != nullptr ? context_->Statistics() : nullptr;
  if (doc_ == nullptr || pageIndex < 0 || pageIndex >= pageCount_) {
    CountStatistic(stats, kStatPageRefused);
    return PassResult::kFailed;
  }
  HeldPage held(stats, &fonts_);
  if (PDFLTry([&] { held.Acquire(doc_, pageIndex); }) != kASErrNone) {
    CountStatistic(stats, kStatPageAcquireFailed);
    return PassResult::kFailed;
  }

  ASFixedRect cropBox;
  ASFixedRect mediaBox;
  ASFixedMatrix flipped;
  if (PDFLTry([&] {
        PDPageGetCropBox(held.page_, &cropBox);
        PDPageGetMediaBox(held.page_, &mediaBox);
        PDPageGetFlippedMatrix(held.page_, &flipped);
      }) != kASErrNone) {
    CountStatistic(stats, kStatPageBoxFailed);
    return PassResult::kFailed;
  }
  SettlePageGeometry(context_ != nullptr && context_->Options().useMediaBox ? mediaBox : cropBox, flipped, size);

  if (PDFLTry([&] { held.content_ = PDPageAcquirePDEContent(held.page_, 0); }) != kASErrNone ||
      held.content_ == nullptr) {
    CountStatistic(stats, kStatContentAcquireFailed);
    return PassResult::kFailed;
  }
  const ASErrorCode walk = PDFLTry([&] {
    ReadContent(held.content_, &pageMatrix_, fixedOne, fixedOne, nullptr, true, PDFBLEND_NORMAL);
  });
  if (walk != kASErrNone) {
    CountStatistic(stats, walk == kASErrNoMemory ? kStatPageOutOfMemory : kStatContentWalkFailed);
    return PassResult::kFailed;
  }
  const ASErrorCode annotations = PDFLTry([&] {
    fonts_.ClearNames();
    enumeratedFontDicts_.clear();
    ReadFormFields(held.page_);
    ReadAnnotations(held.page_, &pageMatrix_, &twipsMatrix_, size->width, size->height);
  });
  if (annotations != kASErrNone) {
    CountStatistic(stats, annotations == kASErrNoMemory ? kStatPageOutOfMemory : kStatAnnotationsFailed);
    return PassResult::kFailed;
  }
  // A failed release makes the pass fail even though its content was read completely.
  return held.Release() ? PassResult::kRead : PassResult::kFailed;
}

// Combines a y mirror, the page's flipped matrix and the pass's rotation_ into the page matrix,
// then sends the box through it, so width and height already belong to the turned page.
void PageReader::SettlePageGeometry(ASFixedRect box, const ASFixedMatrix& flipped, PageSize* size) {
  twipsMatrix_ = ASFixedMatrix{fixedOne, 0, 0, -fixedOne, 0, 0};
  ASFixedMatrix m;
  ASFixedMatrixConcat(&m, &twipsMatrix_, &flipped);
  ASFixedMatrixConcat(&m, &rotation_, &m);
  ASFixedMatrixTransformRect(&box, &m, &box);
  pageZoom_ = 1.0;
  pageBox_ = box;
  pageMatrix_ = m;
  // Moves the box's top left corner to 0,0 with y growing downward: for a box of 612 x 792 points
  // at the origin, h is 0 and v is 792, and the point (72, 720) lands on (72, 72).
  twipsMatrix_.h = -box.left;
  twipsMatrix_.v = box.top;

  const double w = (static_cast<double>(box.right) - box.left) * 20 / 65536;
  const double h = (static_cast<double>(box.top) - box.bottom) * 20 / 65536;
  const int W = TruncateToInt32(w);
  const int H = TruncateToInt32(h);
  if (W > kMaxPageTwips || H > kMaxPageTwips) {
    // A side of no length cannot be what is too large: only the other one decides.
    const double byWidth = W > kMaxPageTwips ? double(kMaxPageTwips) / W : 1.0;
    const double byHeight = H > kMaxPageTwips ? double(kMaxPageTwips) / H : 1.0;
    // The smaller factor serves both sides, which keeps the proportions: 2382 x 1000 points are
    // 47640 x 20000 twips, the zoom is 0.5 and the page becomes 23820 x 10000.
    pageZoom_ = std::min(byWidth, byHeight);
    CountStatistic(context_, kStatPageScaled);
  }
  size->width = TruncateToInt32(w * pageZoom_);
  size->height = TruncateToInt32(h * pageZoom_);
  pageWidth_ = size->width;
  pageHeight_ = size->height;
  const PDFRect frame{0, 0, size->width, size->height};
  rootDomain_.SetPageFrame(frame, size->width, size->height, pageZoom_);
  clipDomain_.SetPageFrame(frame, size->width, size->height, pageZoom_);
}

bool PageReader::ReadPasses(int pageIndex, PageSize* size) {
  textRunCounter_ = 0;
  rootDomain_.SetDocument(context_);
  rotation_ = ASFixedMatrix();
  pageIndex_ = pageIndex;
  // The turn goes in through the page matrix, so a vertical page is read again from the start with
  // rotation_ set, and the size of the second pass replaces the first. The second result is not
  // tested for another turn.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      if (!NeedsTurnedPass(&rotation_)) break;
      CountStatistic(context_, kStatPageSecondPass);
    }
    if (ReadPass(pageIndex, size) != PassResult::kRead) return false;
  }
  return true;
}

bool PageReader::ReadPage(int pageIndex, int* outWidth, int* outHeight, const PageMargins* defaultMargins,
                          PageMargins* outMargins) {
  PageSize size;
  // The out sizes get their starting values here so that they are set even when reading fails. The
  // real ones follow before the layout, so a layout that runs out of memory returns false with
  // them already delivered.
  if (outWidth != nullptr) *outWidth = size.width;
  if (outHeight != nullptr) *outHeight = size.height;
  defaultMargins_ = defaultMargins;
  try {
    if (!ReadPasses(pageIndex, &size)) return false;
    if (outWidth != nullptr) *outWidth = size.width;
    if (outHeight != nullptr) *outHeight = size.height;
    const LayoutPage page{&rootDomain_, &clipDomain_, context_, &twipsMatrix_, size.width, size.height};
    RunLayoutPipeline(page, *this, outMargins);
  } catch (const std::bad_alloc&) {
    CountStatistic(context_, kStatPageOutOfMemory);
    ClearPass();
    return false;
  }
  return true;
}

bool PageReader::ReadPageObjects(int pageIndex, int* outWidth, int* outHeight) {
  PageSize size;
  try {
    if (!ReadPasses(pageIndex, &size)) return false;
    // No layout pipeline runs here; the objects are only prepared, with the twips matrix the last
    // pass left behind.
    rootDomain_.PrepareChildren(&twipsMatrix_);
    clipDomain_.PrepareChildren(&twipsMatrix_);
  } catch (const std::bad_alloc&) {
    CountStatistic(context_, kStatPageOutOfMemory);
    ClearPass();
    return false;
  }
  // Unlike in ReadPage, the out sizes stay untouched on failure.
  if (outWidth != nullptr) *outWidth = size.width;
  if (outHeight != nullptr) *outHeight = size.height;
  return true;
}
