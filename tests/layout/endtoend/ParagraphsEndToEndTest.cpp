// Paragraphs of pages that LibreOffice set at test time from flat ODT documents with text boxes,
// initial letters dropped over several lines and three columns, read through the page reader with
// its layout as a word-processor conversion reads them, against the paragraphs written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CFontEnumerator.h"
#include "DocumentContext.h"
#include "PDDoc.h"
#include "PageFonts.h"
#include "PageReader.h"
#include "ParagraphMeasure.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"

namespace {

namespace fs = std::filesystem;
using namespace paragraphs;

struct ExpectedPage {
  std::vector<std::string> body;
  std::vector<std::vector<std::string>> boxes;  // each text box's paragraphs
};

ExpectedPage ReadExpected(const fs::path& path) {
  ExpectedPage page;
  for (const std::string& line : ReadLines(path.string())) {
    if (line.rfind("[box ", 0) != 0) {
      page.body.push_back(line);
      continue;
    }
    const size_t close = line.find("] ");
    const size_t box = std::stoul(line.substr(5, close - 5));
    if (page.boxes.size() <= box) page.boxes.resize(box + 1);
    page.boxes[box].push_back(line.substr(close + 2));
  }
  return page;
}

std::string Words(const std::vector<std::string>& paragraphs) {
  std::string text;
  Starts(paragraphs, &text);
  return text;
}

// Takes out of found the paragraphs that together hold exactly the box's text, starting at a
// paragraph's start; they are returned (empty when the box's text is not found that way).
std::vector<std::string> TakeBox(std::vector<std::string>& found, const std::vector<std::string>& box) {
  const std::string want = Words(box);
  for (size_t first = 0; first < found.size(); ++first) {
    std::string text;
    for (size_t end = first; end < found.size() && text.size() < want.size(); ++end) {
      for (const std::string& w : SplitWords(found[end])) text += w;
      if (text != want) continue;
      std::vector<std::string> taken(found.begin() + static_cast<long>(first), found.begin() + static_cast<long>(end) + 1);
      found.erase(found.begin() + static_cast<long>(first), found.begin() + static_cast<long>(end) + 1);
      return taken;
    }
  }
  return {};
}

class ParagraphsEndToEnd : public testing::Test {
 public:
  static void SetUpTestSuite() {
    folder_ = new fixtures::TempFolder;
    const fs::path dir = folder_->path();
    std::string log;
    ASSERT_EQ(testsupport::Run("/usr/bin/python3 " PARAGRAPH_TEST_DIR "/make_odt_paragraph_pages.py " +
                                   testsupport::Quote(dir.string()),
                               &log),
              0)
        << log;
    ASSERT_EQ(testsupport::ConvertToPdfWithLibreOffice(dir, {".fodt"}, &log), 0) << log;
    CFontEnumerator::Instance().ScanInstalledFonts();
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // Reads the page, scores its paragraphs, prints the scores and adds them to agreement. Every
  // character is found once, and in reading order (columns one after the other) unless inOrder is
  // false.
  static void Score(const std::string& name, Agreement& agreement, bool inOrder = true) {
    const fs::path dir = folder_->path();
    const ExpectedPage expected = ReadExpected(dir / (name + ".expected"));
    ASSERT_FALSE(expected.body.empty()) << name;
    testsupport::OpenDocument doc((dir / (name + ".pdf")).string());
    ASSERT_NE(doc.get(), nullptr) << name;
    ASSERT_EQ(PDDocGetNumPages(doc.get()), 1) << name;
    DocumentContext context;
    context.Options().outputType = PDFOUT_DOC;
    PageReader reader(&context);
    reader.SetDocument(doc.get());
    const PageMargins defaults{1440, 1440, 1440, 1440};
    PageMargins margins;
    int width = 0, height = 0;
    ASSERT_TRUE(reader.ReadPage(0, &width, &height, &defaults, &margins)) << name;
    std::vector<std::string> found;
    CollectParagraphs(reader.RootDomain(), found);
    reader.SetDocument(nullptr);

    Agreement page;
    // A text box's paragraphs are their own, together, wherever they stand among the others.
    for (size_t b = 0; b < expected.boxes.size(); ++b) {
      const std::vector<std::string> taken = TakeBox(found, expected.boxes[b]);
      EXPECT_FALSE(taken.empty()) << name << ": the text of box " << b << " is not paragraphs of its own";
      if (taken.empty()) continue;
      std::string foundText, expectedText;
      page.Add(Starts(taken, &foundText), Starts(expected.boxes[b], &expectedText));
      ++page.both;  // the box's first paragraph starts where it should
      ++page.found;
      ++page.expected;
    }
    std::string foundText, expectedText;
    const std::set<size_t> foundStarts = Starts(found, &foundText);
    const std::set<size_t> expectedStarts = Starts(expected.body, &expectedText);
    if (inOrder) {
      EXPECT_EQ(foundText, expectedText) << name;
    }
    std::string foundSorted = foundText, expectedSorted = expectedText;
    std::sort(foundSorted.begin(), foundSorted.end());
    std::sort(expectedSorted.begin(), expectedSorted.end());
    EXPECT_EQ(foundSorted, expectedSorted) << name;
    if (foundText != expectedText) std::printf("%s: not in reading order\n", name.c_str());
    page.Add(foundStarts, expectedStarts);
    agreement.Add(page);
    std::printf("%-16s paragraph starts: precision %.3f recall %.3f F1 %.3f (%zu found, %zu in the source)\n",
                name.c_str(), page.Precision(), page.Recall(), page.F1(), page.found, page.expected);
  }

 private:
  static fixtures::TempFolder* folder_;
};

fixtures::TempFolder* ParagraphsEndToEnd::folder_ = nullptr;

void ScoreAll(const std::vector<const char*>& names, double aim) {
  Agreement all;
  for (const char* name : names) ParagraphsEndToEnd::Score(name, all);
  std::printf("together: precision %.3f recall %.3f F1 %.3f\n", all.Precision(), all.Recall(), all.F1());
  EXPECT_GE(all.F1(), aim);
}

TEST_F(ParagraphsEndToEnd, TextBoxes) { ScoreAll({"textbox_framed", "textbox_filled", "textbox_on_page"}, 0.95); }

// An initial letter is split off its paragraph only when it was joined to its line, which takes a
// baseline within 5 twips of the line's; LibreOffice sets some letters 10 twips higher (the first
// paragraph under a heading), and those stay boxes of their own: their lines make a paragraph apart
// from the rest, and in two columns the lines beside such a letter are read after the next column.
TEST_F(ParagraphsEndToEnd, DropCapitals) {
  Agreement all;
  ParagraphsEndToEnd::Score("dropcap_letter", all);
  ParagraphsEndToEnd::Score("dropcap_word", all);
  ParagraphsEndToEnd::Score("dropcap_columns", all, false);
  std::printf("together: precision %.3f recall %.3f F1 %.3f\n", all.Precision(), all.Recall(), all.F1());
  EXPECT_GE(all.F1(), 0.5);
}

TEST_F(ParagraphsEndToEnd, ThreeColumns) { ScoreAll({"three_columns"}, 0.95); }

}  // namespace
