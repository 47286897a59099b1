// The pages LibreOffice set from documents of known paragraphs, read through the page reader with
// its layout as a word-processor conversion reads them; the paragraphs it finds are compared with
// the source's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CFontEnumerator.h"
#include "DocumentContext.h"
#include "PageFonts.h"
#include "PageReader.h"
#include "ParagraphMeasure.h"

namespace {

using namespace paragraphs;

void ReadAndCompare(const std::string& name, Agreement& agreement) {
  const std::string base = std::string(PARAGRAPH_FIXTURES) + "/" + name;
  testsupport::OpenDocument doc(base + ".pdf");
  ASSERT_NE(doc.get(), nullptr) << name;
  // Words are measured with the installed faces that stand in for the page's fonts, as a
  // conversion does.
  CFontEnumerator::Instance().ScanInstalledFonts();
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
  std::string foundText, expectedText;
  const std::set<size_t> foundStarts = Starts(found, &foundText);
  const std::set<size_t> expectedStarts = Starts(ReadLines(base + ".expected"), &expectedText);
  // Every character once, in reading order (columns one after the other).
  EXPECT_EQ(foundText, expectedText) << name;
  Agreement one;
  one.Add(foundStarts, expectedStarts);
  agreement.Add(foundStarts, expectedStarts);
  std::printf("%s: paragraph starts: precision %.3f recall %.3f F1 %.3f (%zu found, %zu in the source)\n",
              name.c_str(), one.Precision(), one.Recall(), one.F1(), one.found, one.expected);
  reader.SetDocument(nullptr);
}

TEST(ReadPageParagraphs, EveryCharacterOnceInReadingOrder) {
  Agreement all;
  for (const char* name : {"single_column", "lists_and_indents", "two_columns"}) ReadAndCompare(name, all);
  std::printf("all pages: precision %.3f recall %.3f F1 %.3f\n", all.Precision(), all.Recall(), all.F1());
  EXPECT_EQ(all.Recall(), 1.0);  // no paragraph of the source runs into another
}

TEST(ReadPageParagraphs, ParagraphStartsAgreeWithTheSource) {
  Agreement all;
  for (const char* name : {"single_column", "lists_and_indents", "two_columns"}) ReadAndCompare(name, all);
  // A paragraph that runs on into the next column is two pieces on the page, so the measure is
  // taken over all the pages together.
  EXPECT_GE(all.F1(), 0.95);
}

}  // namespace
