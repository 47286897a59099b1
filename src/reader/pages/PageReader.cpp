#include "PageReader.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "DocumentContext.h"
#include "PDDocEnumFonts.h"
#include "PDFImage.h"
#include "PDFShape.h"
#include "PageGeometry.h"
#include "ReaderStatistics.h"

namespace {

// Forms and appearances nest at most this deep (a form drawn inside itself ends sooner).
constexpr size_t kMaxFormDepth = 32;

// Every page frees its objects when the next one starts and then makes about as many again. By
// default the allocator hands the freed heap back to the system and faults it in anew for the next
// page, which costs more than reading the page; it is told to keep up to 64 MB for reuse instead.
// Setting that also stops the allocator from raising its threshold for mapping blocks of their own,
// which stays at 128 KB: the renderer's buffers of a few hundred KB, made and freed for each shape
// of a page drawn as a picture, were then mapped and faulted in afresh every time (hundreds of
// thousands of faults on a dense chart). The threshold is set to the highest it would reach itself.
void KeepFreedPageMemory() {
#if defined(__GLIBC__)
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
  });
#endif
}

// The page the fonts listed so far are on, lent to them while they load; the last one given back
// however the listing ends.
class PagesLentToFonts {
 public:
  PagesLentToFonts(PDDoc doc, PDFFontCollection& fonts) : doc_(doc), fonts_(fonts) {}
  ~PagesLentToFonts() { GiveBack(); }
  PagesLentToFonts(const PagesLentToFonts&) = delete;
  PagesLentToFonts& operator=(const PagesLentToFonts&) = delete;

  void Lend(int32_t index) {
    GiveBack();
    page_ = PDDocAcquirePage(doc_, index);
    fonts_.SetPage(page_);
  }

 private:
  void GiveBack() {
    fonts_.SetPage(nullptr);
    if (page_ != nullptr) PDFLTry([&] { PDPageRelease(page_); });
    page_ = nullptr;
  }
  PDDoc doc_;
  PDFFontCollection& fonts_;
  PDPage page_ = nullptr;
};

}  // namespace

PageReader::PageReader(DocumentContext* context) : context_(context), images_(context) {
  KeepFreedPageMemory();
  fontFiles_.SetOwner(context);
  fonts_.SetFontFileCollection(&fontFiles_);
  rootDomain_.SetDocument(context);
  clipDomain_.SetDocument(context);
}

PageReader::~PageReader() { ClearPageCaches(); }

void PageReader::SetDocument(PDDoc doc) {
  ClearPageCaches();
  doc_ = doc;
  pageCount_ = 0;
  if (doc != nullptr) PDFLTry([&] { pageCount_ = PDDocGetNumPages(doc); });
}

void PageReader::ClearPageCaches() {
  // The page objects give their clip shares back to the containers, so the root domain goes
  // first; both go before the fonts and pictures their objects point at.
  rootDomain_.Clear(true);
  clipCounter_ = 0;
  clipDomain_.Clear(true);
  clipIndex_.Clear();
  fontsById_.clear();
  directFonts_.clear();
  fonts_.Clear();
  fontFiles_.Clear();
  images_.ClearImageData();
}

bool PageReader::AddDocumentFonts() {
  if (doc_ == nullptr || pageCount_ <= 0) return true;
  // Each font loads with the first page it is on held: a Type 3 font reads its glyph procedures
  // with that page's resources, as when the pages themselves are read.
  struct Listing {
    PageReader* reader;
    PagesLentToFonts pages;
  } listing{this, PagesLentToFonts(doc_, fonts_)};
  const PDFontPageProc page = [](int32_t index, void* data) { static_cast<Listing*>(data)->pages.Lend(index); };
  const PDFontEnumProc add = [](PDFont font, void* data) {
    static_cast<Listing*>(data)->reader->FontFor(PDFontGetCosObj(font));
    return true;
  };
  return PDFLTry([&] { PDDocEnumFontsByPage(doc_, 0, pageCount_ - 1, page, add, &listing); }) == kASErrNone;
}

PDFFont* PageReader::FontFor(CosObj fontDict) {
  const int32_t id = CosObjGetID(fontDict);
  if (id == 0) return DirectFontFor(fontDict);
  if (auto known = fontsById_.find(id); known != fontsById_.end()) return known->second;
  PDFFont* font = fonts_.FindOrCreate(fontDict, context_);
  fontsById_.emplace(id, font);
  return font;
}

PDFFont* PageReader::DirectFontFor(CosObj fontDict) {
  // Fonts written into the resources without an object number are known by the dictionary itself:
  // two of one name may differ in encoding or widths. Past this many on a page the rest are found
  // by name, so a hostile page cannot make a font per text element.
  constexpr size_t kMaxDirectFonts = 256;
  for (const auto& [dict, font] : directFonts_)
    if (CosObjEqual(dict, fontDict)) return font;
  if (directFonts_.size() >= kMaxDirectFonts) return fonts_.FindOrCreate(fontDict, context_);
  PDFFont* font = fonts_.Create(fontDict, context_);
  directFonts_.emplace_back(fontDict, font);
  return font;
}

void PageReader::AppendToRoot(PDFObject* object) {
  if (object == nullptr) return;
  if (!rootDomain_.AddChild(object)) {
    delete object;
    throw std::bad_alloc();
  }
}

bool PageReader::EnterForm(CosObj form) {
  int32_t id = 0;
  PDFLTry([&] { id = CosObjGetID(form); });
  const bool recursive = id != 0 && std::find(formStack_.begin(), formStack_.end(), id) != formStack_.end();
  if (recursive || formStack_.size() >= kMaxFormDepth) {
    CountStatistic(context_, kStatFormTooDeep);
    return false;
  }
  formStack_.push_back(id);
  return true;
}

void PageReader::LeaveForm() {
  if (!formStack_.empty()) formStack_.pop_back();
}

bool PageReader::ReplaceImageData(PDFImage* image, const ASFixedMatrix* matrix, PDF_IMAGE_DATA* data) {
  imagedatarelease(image->GetImageData());
  image->SetImageMatrix(*matrix);
  image->Transform(&twipsMatrix_, pageZoom_);
  image->SetGenerated(true);
  image->SetImageData(data);
  return true;
}

void PageReader::CountPageObjects(bool afterLayout) {
  const int shapes = afterLayout ? kStatShapesAfterLayout : kStatShapesBeforeLayout;
  const int segments = afterLayout ? kStatSegmentsAfterLayout : kStatSegmentsBeforeLayout;
  const int images = afterLayout ? kStatImagesAfterLayout : kStatImagesBeforeLayout;
  if (context_ == nullptr) return;
  int32_t* stats = context_->Statistics();
  for (int i = 0; i < rootDomain_.GetChildCount(); ++i) {
    PDFObject* o = rootDomain_.GetChild(i);
    if (o == nullptr) continue;
    if (o->GetType() == PDFOBJ_SHAPE) {
      ++stats[shapes];
      stats[segments] += static_cast<PDFShape*>(o)->GetSegmentCount();
    } else if (o->GetType() == PDFOBJ_IMAGE) {
      ++stats[images];
    }
  }
}

void PageReader::ApplyTargetRect() {
  if (context_ == nullptr || !context_->Options().targetRectOn) return;
  const int32_t* t = context_->Options().targetRect;
  PDFPoint corners[2];
  for (int i = 0; i < 2; ++i) {
    const ASFixedPoint p{t[2 * i], t[2 * i + 1]};
    ASFixedPoint onPage;
    ASFixedPoint inTwips;
    ASFixedMatrixTransform(&onPage, &pageMatrix_, &p);
    ASFixedMatrixTransform(&inTwips, &twipsMatrix_, &onPage);
    corners[i] = FixedPointToTwips(inTwips.h, inTwips.v, pageZoom_);
  }
  rootDomain_.RemoveObjectsOutside(std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                                   std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y));
}

void PageReader::GetContentBounds(int width, int height, PageMargins* margins) {
  if (margins == nullptr || defaultMargins_ == nullptr) return;
  rootDomain_.GetContentMargins(PDFRect{0, 0, width, height}, margins, defaultMargins_);
}
