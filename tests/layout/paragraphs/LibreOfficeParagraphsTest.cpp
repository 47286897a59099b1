// The words of pages that LibreOffice set from documents of known paragraphs (their places read
// back by pdfminer, see tests/data/layout/paragraphs/make_fixtures.py) go through the whole layout
// pipeline; the paragraphs it finds are compared with the source's.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LayoutKit.h"
#include "LayoutPipeline.h"
#include "PageMargins.h"
#include "ParagraphMeasure.h"
#include "TextEncoding.h"

namespace {

using namespace paragraphs;

constexpr int kA4Width = 11906, kA4Height = 16838;

struct Word {
  int x, baseline, size, width;
  std::string text;
};

// Liberation Sans with one advance for every character, the one that gives the word its width.
PDFFont* FontFor(const Word& w, size_t characters) {
  SyntheticFontMetrics m;
  m.familyName = "Liberation Sans";
  m.advance = static_cast<int32_t>((w.width * 1000.0) / (static_cast<double>(characters) * w.size) + 0.5);
  m.spaceWidth = 278;
  m.ascent = 905;
  m.descent = -212;
  return KitFont(m);
}

// The words of a fixture set on a page.
void SetWords(TestPage& page, const std::vector<Word>& words);

std::vector<Word> ReadWords(const std::string& path) {
  std::vector<Word> words;
  for (const std::string& line : ReadLines(path)) {
    std::istringstream in(line);
    Word w;
    in >> w.x >> w.baseline >> w.size >> w.width;
    std::getline(in >> std::ws, w.text);
    words.push_back(w);
  }
  return words;
}

// The reader's content margins, widened to its defaults.
class MarginReader : public PageReaderHooks {
 public:
  explicit MarginReader(PDFObjectDomain* root) : root_(root) {}
  void GetContentBounds(int width, int height, PageMargins* margins) override {
    if (margins == nullptr) return;
    const PageMargins defaults{1440, 1440, 1440, 1440};
    root_->GetContentMargins(PDFRect{0, 0, width, height}, margins, &defaults);
  }

 private:
  PDFObjectDomain* root_;
};

void SetWords(TestPage& page, const std::vector<Word>& words) {
  for (const Word& w : words) {
    const std::u16string text = win::Utf8ToUtf16(w.text);
    page.Add(MakeRun(text, w.x, w.baseline, {.size = w.size, .font = FontFor(w, text.size())}));
  }
}

// Lays out the page of one fixture and adds its paragraph starts to the agreement.
void LayOut(const std::string& name, Agreement& agreement) {
  const std::string base = std::string(PARAGRAPH_FIXTURES) + "/" + name;
  const std::vector<Word> words = ReadWords(base + ".words");
  const std::vector<std::string> expected = ReadLines(base + ".expected");
  ASSERT_FALSE(words.empty()) << name;
  TestPage page(PDFOUT_DOC, kA4Width, kA4Height);
  SetWords(page, words);
  page.Prepare();
  MarginReader reader(&page.Root());
  PageMargins margins{1440, 1440, 1440, 1440};
  LayoutPage layout;
  layout.root = &page.Root();
  layout.context = &page.Context();
  layout.width = kA4Width;
  layout.height = kA4Height;
  ASSERT_TRUE(RunLayoutPipeline(layout, reader, &margins)) << name;
  std::vector<std::string> found;
  CollectParagraphs(page.Root(), found);
  std::string foundText, expectedText;
  const std::set<size_t> foundStarts = Starts(found, &foundText);
  const std::set<size_t> expectedStarts = Starts(expected, &expectedText);
  // Every character once, in reading order (columns one after the other).
  EXPECT_EQ(foundText, expectedText) << name << "\n" << DumpTree(page.Root());
  Agreement one;
  one.Add(foundStarts, expectedStarts);
  agreement.Add(foundStarts, expectedStarts);
  std::printf("%s: paragraph starts: precision %.3f recall %.3f F1 %.3f (%zu found, %zu in the source)\n",
              name.c_str(), one.Precision(), one.Recall(), one.F1(), one.found, one.expected);
}

// A paragraph that runs on into the next column is two pieces on the page (each column is a
// domain of its own), so the measure is taken over all the pages together.
TEST(LibreOfficeParagraphs, ParagraphStartsAgreeWithTheSource) {
  Agreement all;
  for (const char* name : {"single_column", "lists_and_indents", "two_columns"}) LayOut(name, all);
  ASSERT_GT(all.found, 0u);
  ASSERT_GT(all.expected, 0u);
  std::printf("all pages: precision %.3f recall %.3f F1 %.3f\n", all.Precision(), all.Recall(), all.F1());
  EXPECT_GE(all.F1(), 0.95);
}

}  // namespace
