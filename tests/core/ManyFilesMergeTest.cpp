// Merging more files than the process may hold open at once.
#include "PDFDocument.h"

#include "OpenFileLimit.h"

#include "../support/LoweredOpenFileLimit.h"
#include "../support/PdfFixtures.h"
#include "PageOperationsSupport.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

using pagetests::U;

// Inputs stay open while the limit of open files allows (the program raises it at start, as here);
// past it the least recently read are closed and reopened when read again: about once each for the
// pages' streams at the save, never once for every read.
TEST(ManyFilesMerge, InputsStayOpenWithinTheLimitAndAreReopenedOnlyPastIt) {
  TempFolder dir;
  constexpr int kFiles = 300;
  std::vector<std::u16string> paths;
  std::vector<PageRange> last;  // each file's last page: 1, 2, 3, 1, 2, 3, ...
  for (int i = 0; i < kFiles; ++i) {
    PdfOptions o;
    o.pages = i % 3 + 1;
    const std::string path = dir / ("in" + std::to_string(i) + ".pdf");
    WritePdf(path, o);
    paths.push_back(U(path));
    last.push_back({o.pages, o.pages});
  }
  std::vector<MergeItem> items;
  for (int i = 0; i < kFiles; ++i) items.push_back({paths[i].c_str(), 1, &last[i]});
  std::vector<int> expected;
  for (int i = 0; i < kFiles; ++i) expected.push_back(i % 3 + 1);
  ASSERT_GT(win::RaiseOpenFileLimit(), kFiles + 100) << "the hard limit of open files is too low for this test";

  struct Case {
    const char* name;
    rlim_t limit;
    int64_t mostOpens;
  } cases[] = {{"all held", RLIM_INFINITY, kFiles}, {"past the limit", 160, 2 * kFiles}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir / (std::string(c.name) + ".pdf");
    const int64_t before = PDDocFileOpenCount();
    {
      LoweredOpenFileLimit limit(c.limit);
      PDFDocument merger;
      ASSERT_TRUE(merger.MergeFiles(U(out).c_str(), items.data(), kFiles)) << merger.GetLastError();
    }
    const int64_t opens = PDDocFileOpenCount() - before;
    EXPECT_GE(opens, kFiles);
    EXPECT_LE(opens, c.mostOpens);
    std::string report;
    EXPECT_TRUE(QpdfCheckOk(out, "", &report)) << report;
    EXPECT_EQ(PageMarkers(out), expected);
  }
}

}  // namespace
