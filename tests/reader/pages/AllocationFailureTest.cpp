// Memory running out while a page is read: that page fails, nothing escapes, and the next page reads
// as if nothing had happened. Allocations of this program fail on purpose once armed.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "DocumentContext.h"
#include "PDFShape.h"
#include "PageReader.h"
#include "ReaderFixtures.h"
#include "ReaderStatistics.h"

namespace {

// Allocations left before one fails; negative: none fails.
thread_local long allocationsLeft = -1;

}  // namespace

void BeforeEachAllocation() {
  if (allocationsLeft == 0) throw std::bad_alloc();
  if (allocationsLeft > 0) --allocationsLeft;
}

#include "ReplacedOperatorNew.h"

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef UNDER_ADDRESS_SANITIZER
// qpdf leaks the value of a new object when the allocation of the handle that is to own it fails:
// LeakSanitizer reports the value as a direct leak with no handle of ours holding it, allocated
// inside QPDFObjectHandle::getKey for a missing key (a new null: our calls in PDPageGetNumAnnots and
// PDPageGetCropBox) or inside one of its new... constructors (newName for the default colour space).
// It happens only when memory runs out inside qpdf and is not ours to mend, so it is not reported;
// a handle we leaked would still show in every other test program. qpdf is built without frame
// pointers, so its callers are only found by the slow unwinder, which this program therefore uses.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:QPDFObjectHandle::getKey\nleak:QPDFObjectHandle::new\n";
}
#endif

namespace {

TEST(AllocationFailure, FailsThePageAloneWhereverItHappens) {
  const char* resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  std::string content = "BT /F1 12 Tf 72 700 Td (Some words on the page) Tj ET ";
  for (int i = 0; i < 20; ++i) content += std::to_string(10 + 20 * i) + " 100 15 15 re f ";
  std::vector<layer::PageSpec> pages{layer::PageSpec(content, resources), layer::PageSpec("5 5 10 10 re f")};
  fixtures::TempFolder dir;
  layer::WritePages(dir / "doc.pdf", pages);
  PDDoc doc = layer::OpenDoc(dir / "doc.pdf");
  DocumentContext context;
  context.Options().outputType = PDFOUT_DOC;
  int failures = 0;
  {
    PageReader reader(&context);
    reader.SetDocument(doc);
    const PageMargins given{1440, 1440, 1440, 1440};
    // How many allocations a whole read takes; then failures spread over all of them.
    PageMargins found;
    allocationsLeft = 1L << 40;
    ASSERT_TRUE(reader.ReadPage(0, nullptr, nullptr, &given, &found));
    const long total = (1L << 40) - allocationsLeft;
    allocationsLeft = -1;
    ASSERT_GT(total, 100);
    for (long budget = 0; budget < total; budget += std::max(1L, total / 150)) {
      PageMargins found;
      allocationsLeft = budget;
      const bool read = reader.ReadPage(0, nullptr, nullptr, &given, &found);
      allocationsLeft = -1;
      if (!read) ++failures;
      // The next page is read normally.
      ASSERT_TRUE(reader.ReadPageObjects(1, nullptr, nullptr)) << budget;
      PDFObjectDomain& root = reader.RootDomain();
      ASSERT_EQ(root.GetChildCount(), 1) << budget;
      EXPECT_EQ(root.GetChild(0)->GetType(), PDFOBJ_SHAPE);
    }
    reader.SetDocument(nullptr);
  }
  PDDocClose(doc);
  EXPECT_GE(failures, 100);
  EXPECT_GE(context.Statistics()[kStatPageOutOfMemory] + context.Statistics()[kStatContentWalkFailed], 1);
}

// Memory running out while the document's fonts are listed: the listing says it failed (and what it
// left is released), or every font it listed serves the pages whole.
TEST(AllocationFailure, ListingTheDocumentsFontsFailsWithoutHarm) {
  const char* resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  std::vector<layer::PageSpec> pages{layer::PageSpec("BT /F1 12 Tf 72 700 Td (Words) Tj ET", resources),
                                     layer::PageSpec("BT /F1 12 Tf 72 700 Td (More) Tj ET", resources)};
  fixtures::TempFolder dir;
  layer::WritePages(dir / "doc.pdf", pages);
  PDDoc doc = layer::OpenDoc(dir / "doc.pdf");
  DocumentContext context;
  {
    PageReader reader(&context);
    reader.SetDocument(doc);
    allocationsLeft = 1L << 40;
    ASSERT_TRUE(reader.AddDocumentFonts());
    const long total = (1L << 40) - allocationsLeft;
    allocationsLeft = -1;
    int failures = 0;
    for (long budget = 0; budget < total; budget += std::max(1L, total / 100)) {
      reader.ClearPageCaches();
      allocationsLeft = budget;
      const bool listed = reader.AddDocumentFonts();
      allocationsLeft = -1;
      // What a failed listing left is released, as the export does before it stops.
      if (!listed) reader.ClearPageCaches();
      failures += !listed;
      ASSERT_TRUE(reader.ReadPageObjects(1, nullptr, nullptr)) << budget;
      ASSERT_EQ(reader.RootDomain().GetChildCount(), 4) << budget;  // M, o, r, e
    }
    EXPECT_GE(failures, 1);
    reader.SetDocument(nullptr);
  }
  PDDocClose(doc);
}

}  // namespace
