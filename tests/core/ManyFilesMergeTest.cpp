// Merging more files than the process may hold open at once.
#include "PDFDocument.h"

#include "../support/PdfFixtures.h"
#include "PageOperationsSupport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace fixtures;

namespace {

using pagetests::U;

// Lowers the limit of open files for one test and restores it.
class OpenFileLimit {
 public:
  explicit OpenFileLimit(rlim_t limit) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = std::min(limit, saved_.rlim_cur);
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(ManyFilesMerge, MoreFilesThanMayBeOpenAtOnce) {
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
  const std::string out = dir / "merged.pdf";
  {
    OpenFileLimit limit(160);
    PDFDocument merger;
    ASSERT_TRUE(merger.MergeFiles(U(out).c_str(), items.data(), kFiles)) << merger.GetLastError();
  }
  std::string report;
  EXPECT_TRUE(QpdfCheckOk(out, "", &report)) << report;
  std::vector<int> expected;
  for (int i = 0; i < kFiles; ++i) expected.push_back(i % 3 + 1);
  EXPECT_EQ(PageMarkers(out), expected);
}

}  // namespace
