// The whole layout pipeline on synthetic pages, with a page reader that records its steps.
#include <gtest/gtest.h>

#include "ChainWalk.h"
#include "LayoutKit.h"
#include "LayoutPipeline.h"
#include "PageMargins.h"

namespace {

// Records the reader's steps and checks the tree after every stage.
class RecordingReader : public PageReaderHooks {
 public:
  // The pointer is only borrowed: in the tests with a page the root belongs to a TestPage declared
  // before the reader, so it outlives it. NoRootIsRefused passes null.
  explicit RecordingReader(PDFObjectDomain* root) : root_(root) {}

  void CountPageObjects(bool afterLayout) override { steps.push_back(afterLayout ? "CountAfter" : "CountBefore"); }
  void RasterizeDenseDrawing() override { steps.push_back("RasterizeDenseDrawing"); }
  void ReduceClipsToPage() override { steps.push_back("ReduceClipsToPage"); }
  void ShowClipGroups() override { steps.push_back("ShowClipGroups"); }
  void ApplyTargetRect() override { steps.push_back("ApplyTargetRect"); }
  void ReservedPageStage() override { steps.push_back("ReservedPageStage"); }
  void NormalizePageImages() override { steps.push_back("NormalizePageImages"); }
  void ClipPageObjects() override { steps.push_back("ClipPageObjects"); }
  void MergeImageStrips() override { steps.push_back("MergeImageStrips"); }
  void DumpDomain(const char* label) override { steps.push_back(std::string("Dump ") + label); }
  // Records whether the caller asked for margins at all and leaves them as they came in, so the
  // values a test passes are never changed here.
  void GetContentBounds(int width, int height, PageMargins* margins) override {
    steps.push_back(margins != nullptr ? "ContentBounds" : "ContentBounds (none)");
  }
  void RasterizeDensePage() override { steps.push_back("RasterizeDensePage"); }
  // Adds nothing to the steps, so the expected lists hold only the reader's real work. A fault is
  // stored under the stage's label instead of failing at once; the first entry then names the
  // earliest stage after which the tree was broken.
  void TraceStage(const char* label) override {
    const std::string fault = CheckDomainTree(root_, false);
    if (!fault.empty()) faults.push_back(std::string(label) + ": " + fault);
  }

  std::vector<std::string> steps;
  std::vector<std::string> faults;

 private:
  PDFObjectDomain* root_;
};

TEST(Pipeline, ReaderStepsComeInTheirPlaces) {
  TestPage page(PDFOUT_DOC);
  page.Add(MakeRun(u"Hello", 1440, 2000));
  // Each of these two options brings in a step of its own, ShowClipGroups and ApplyTargetRect; the
  // next test leaves both unset and expects neither.
  page.Context().Options().showClipGroups = true;
  page.Context().Options().targetRectOn = true;
  RecordingReader reader(&page.Root());
  PageMargins margins{1440, 1440, 1440, 1440};
  ASSERT_TRUE(RunLayoutPipeline(PageOf(page), reader, &margins));
  // The whole list is compared, so order and repeats both count: the content bounds are asked for
  // once before RasterizeDensePage and twice after the final dump.
  const std::vector<std::string> expected = {
      "CountBefore",      "ReduceClipsToPage", "ShowClipGroups",     "ApplyTargetRect", "ReservedPageStage",
      "NormalizePageImages", "RasterizeDenseDrawing", "ClipPageObjects", "MergeImageStrips",  "Dump TextRun",    "ContentBounds",
      "RasterizeDensePage", "CountAfter",       "Dump FinalTR",      "ContentBounds",   "ContentBounds"};
  EXPECT_EQ(reader.steps, expected);
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(reader.faults.empty()) << reader.faults.front();
}

TEST(Pipeline, OptionalReaderStepsFollowTheOptions) {
  TestPage page(PDFOUT_TEXT);
  page.Add(MakeRun(u"Hello", 1440, 2000));
  // Has to be switched off here: the test above leaves it alone and still gets MergeImageStrips.
  page.Context().Options().mergeImageStrips = false;
  RecordingReader reader(&page.Root());
  ASSERT_TRUE(RunLayoutPipeline(PageOf(page), reader, nullptr));
  for (const char* absent : {"ShowClipGroups", "ApplyTargetRect", "MergeImageStrips"})
    EXPECT_EQ(std::count(reader.steps.begin(), reader.steps.end(), absent), 0) << absent;
  // Without margins the three requests for the bounds are still made, each with a null pointer.
  EXPECT_EQ(std::count(reader.steps.begin(), reader.steps.end(), "ContentBounds (none)"), 3);
}

TEST(Pipeline, NoRootIsRefused) {
  RecordingReader reader(nullptr);
  EXPECT_FALSE(RunLayoutPipeline(LayoutPage{}, reader, nullptr));
}

// Two paragraphs of a plain page end as lines of text in every output type, and the tree stays
// sound after every stage.
TEST(Pipeline, PlainPageInEveryOutputType) {
  for (PDFDocumentOutputType type :
       {PDFOUT_RTF, PDFOUT_DOC, PDFOUT_TEXT, PDFOUT_HTML, PDFOUT_XLS, PDFOUT_EPUB, PDFOUT_MOBI}) {
    TestPage page(type);
    int baseline = 2000;
    for (const char16_t* line : {u"The quick brown", u"fox jumps over", u"the lazy dog."}) {
      int x = 1440;
      std::u16string text = line;
      size_t start = 0;
      while (start < text.size()) {
        // Cuts the line at its spaces and adds a run for each word, but none for the space: x just
        // moves on by a space's width. The space runs expected below must therefore come from the
        // pipeline.
        size_t end = text.find(u' ', start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string word = text.substr(start, end - start);
        page.Add(MakeRun(word, x, baseline));
        x += RunWidth(word) + RunWidth(u" ");
        start = end + 1;
      }
      baseline += 300;
    }
    RecordingReader reader(&page.Root());
    PageMargins margins{1440, 1440, 1440, 1440};
    // Plain text runs without margins, so the null case is taken through all stages too.
    ASSERT_TRUE(RunLayoutPipeline(PageOf(page), reader, type == PDFOUT_TEXT ? nullptr : &margins));
    EXPECT_TRUE(reader.faults.empty()) << type << ": " << reader.faults.front();
    std::string all = DumpTree(page.Root());
    for (const char* line : {"The| |quick| |brown", "fox| |jumps| |over", "the| |lazy| |dog."})
      EXPECT_NE(all.find(line), std::string::npos) << type << "\n" << all;
  }
}

}  // namespace
