// The HTML export lists the fonts of all pages before it reads the first page of a file; when that
// fails, the export stops: no file of it, and nothing of the document's pages kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ExportTestSupport.h"
#include "FakePages.h"
#include "HtmlExport.h"

namespace fs = std::filesystem;

namespace {

// Pages that tell the order of what the export asks of them; listing the fonts fails from the
// failAt-th time on (counted from 1, 0 never).
class ListingPages : public FakePages {
 public:
  ListingPages(DocumentContext* context, int pages, int failAt)
      : FakePages(context, std::vector<FakePage>(size_t(pages))), failAt_(failAt) {}
  bool ReadPage(int index, int32_t* width, int32_t* height, const PageMargins* defaults,
                PageMargins* margins) override {
    steps.push_back("read " + std::to_string(index));
    return FakePages::ReadPage(index, width, height, defaults, margins);
  }
  void ClearPageCaches() override { steps.push_back("clear"); }
  bool EnumDocumentFonts() override {
    steps.push_back("fonts");
    return ++listings_ != failAt_;
  }
  std::vector<std::string> steps;

 private:
  int failAt_;
  int listings_ = 0;
};

class HtmlExportFonts : public ExportFolderTest {
 protected:
  const char* OutputName() const override { return "book.htm"; }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(HtmlExportFonts, FontsOfAllPagesAreListedBeforeEachFilesFirstPage) {
  struct Case {
    const char* name;
    bool onePerPage;
    int failAt;
    bool exported;
    std::vector<std::string> steps, files;
  } cases[] = {
      {"one file", false, 0, true, {"clear", "fonts", "read 0", "read 1"}, {"book.htm"}},
      {"file per page",
       true,
       0,
       true,
       {"clear", "fonts", "read 0", "clear", "fonts", "read 1"},
       {"book.htm", "book1.htm"}},
      {"failing at once", false, 1, false, {"clear", "fonts", "clear"}, {}},
      {"failing for the second file",
       true,
       2,
       false,
       {"clear", "fonts", "read 0", "clear", "fonts", "clear"},
       {"book.htm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    DocumentContext doc;
    ListingPages pages(&doc, 2, c.failAt);
    ExportOutcome outcome;
    HtmlExportOptions options;
    options.onePerPage = c.onePerPage;
    EXPECT_EQ(ExportHtml(Request(doc, pages, {0, 1}, PDFOUT_HTML), options, &outcome), c.exported);
    EXPECT_EQ(pages.steps, c.steps);
    EXPECT_EQ(Files(), c.files);
    EXPECT_EQ(outcome.error, c.exported ? "" : "the fonts of the document could not be listed");
  }
}

}  // namespace
