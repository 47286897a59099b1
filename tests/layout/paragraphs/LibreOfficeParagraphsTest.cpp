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
#include "TextEncoding.h"

namespace {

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

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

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

std::vector<std::string> SplitWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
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

// The page's paragraphs as the writers see them: every chain of text, domain by domain in tree
// order, with its run texts joined.
void CollectParagraphs(PDFObjectDomain& domain, std::vector<std::string>& out) {
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_DOMAIN) {
      CollectParagraphs(*static_cast<PDFObjectDomain*>(o), out);
    } else if (o->GetType() == PDFOBJ_TEXTRUN && o->GetPrev() == nullptr) {
      std::u16string text;
      for (auto* r = static_cast<PDFTextRun*>(o); r != nullptr; r = r->NextRun()) text += r->text;
      const std::string utf8 = Utf8(text);
      if (!SplitWords(utf8).empty()) out.push_back(utf8);
    }
  }
}

void SetWords(TestPage& page, const std::vector<Word>& words) {
  for (const Word& w : words) {
    const std::u16string text = win::Utf8ToUtf16(w.text);
    page.Add(MakeRun(text, w.x, w.baseline, {.size = w.size, .font = FontFor(w, text.size())}));
  }
}

struct Agreement {
  double precision = 0, recall = 0, f1 = 0;
};

// Paragraph starts as positions in the page's characters other than white space (the first
// paragraph's start left out: it always agrees). Spaces are left out of the comparison: whether a
// gap between words became a space run is the run chains' concern, not the paragraphs'.
std::set<size_t> Starts(const std::vector<std::string>& paragraphs, std::string* characters) {
  std::set<size_t> starts;
  for (const std::string& p : paragraphs) {
    if (!characters->empty()) starts.insert(characters->size());
    for (const std::string& w : SplitWords(p)) *characters += w;
  }
  return starts;
}

Agreement Compare(const std::set<size_t>& found, const std::set<size_t>& expected) {
  size_t both = 0;
  for (size_t s : found) both += expected.count(s);
  Agreement a;
  a.precision = found.empty() ? 1.0 : static_cast<double>(both) / found.size();
  a.recall = expected.empty() ? 1.0 : static_cast<double>(both) / expected.size();
  a.f1 = a.precision + a.recall > 0 ? 2 * a.precision * a.recall / (a.precision + a.recall) : 0;
  return a;
}

struct PageParagraphs {
  std::set<size_t> found, expected;
};

// Lays out the page of one fixture; the paragraph starts it found and those of the source.
PageParagraphs LayOut(const std::string& name) {
  const std::string base = std::string(PARAGRAPH_FIXTURES) + "/" + name;
  const std::vector<Word> words = ReadWords(base + ".words");
  const std::vector<std::string> expected = ReadLines(base + ".expected");
  EXPECT_FALSE(words.empty()) << name;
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
  EXPECT_TRUE(RunLayoutPipeline(layout, reader, &margins)) << name;
  std::vector<std::string> found;
  CollectParagraphs(page.Root(), found);
  PageParagraphs result;
  std::string foundText, expectedText;
  result.found = Starts(found, &foundText);
  result.expected = Starts(expected, &expectedText);
  // Every character once, in reading order (columns one after the other).
  EXPECT_EQ(foundText, expectedText) << name << "\n" << DumpTree(page.Root());
  const Agreement a = Compare(result.found, result.expected);
  std::printf("%s: paragraph starts: precision %.3f recall %.3f F1 %.3f (%zu found, %zu in the source)\n",
              name.c_str(), a.precision, a.recall, a.f1, result.found.size(), result.expected.size());
  return result;
}

// A paragraph that runs on into the next column is two pieces on the page (each column is a
// domain of its own), so the measure is taken over all the pages together.
TEST(LibreOfficeParagraphs, ParagraphStartsAgreeWithTheSource) {
  size_t found = 0, expected = 0, both = 0;
  for (const char* name : {"single_column", "lists_and_indents", "two_columns"}) {
    const PageParagraphs p = LayOut(name);
    found += p.found.size();
    expected += p.expected.size();
    for (size_t s : p.found) both += p.expected.count(s);
  }
  ASSERT_GT(found, 0u);
  ASSERT_GT(expected, 0u);
  const double precision = static_cast<double>(both) / found, recall = static_cast<double>(both) / expected;
  const double f1 = 2 * precision * recall / (precision + recall);
  std::printf("all pages: precision %.3f recall %.3f F1 %.3f\n", precision, recall, f1);
  EXPECT_GE(f1, 0.95);
}

}  // namespace
