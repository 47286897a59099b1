// Pages whose running text holds words in a typewriter face, where the space beside such a word is
// a gap narrower than half the typewriter face's own space, and a control of kerned, ligatured and
// tight typewriter words: read through the page reader, every printed word comes out whole and
// apart, in order. Lines inside a tall brace or bar that pdflatex or groff eqn builds of glyph pieces
// read in order too, the pieces no words. A Type 1 subset whose program gives every glyph one
// placeholder advance, and whose descriptor writes the descent as a positive depth, spaces its words
// by the font dictionary's widths and keeps its descenders on their line. Bitmap (Type 3) faces of
// dvips keep a typewriter period and lower-case italic words whole, and a bold f whose ink hangs into
// a narrow space stays apart from the next word. Character spacing that parts words (taken back
// between letters by the text's own adjustments, or figures set a column apart) parts them, and
// spacing that tracks letters, wide or tight, by character spacing or by LibreOffice's even
// adjustments, keeps each word whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFontEnumerator.h"
#include "DocumentContext.h"
#include "PageFonts.h"
#include "PageReader.h"
#include "ParagraphMeasure.h"

namespace {

using namespace paragraphs;

std::vector<std::string> Words(const std::vector<std::string>& paragraphs) {
  std::vector<std::string> words;
  for (const std::string& p : paragraphs)
    for (const std::string& w : SplitWords(p)) words.push_back(w);
  return words;
}

std::vector<std::string> ReadWords(const std::string& base) {
  testsupport::OpenDocument doc(base + ".pdf");
  EXPECT_NE(doc.get(), nullptr) << base;
  if (doc.get() == nullptr) return {};
  CFontEnumerator::Instance().ScanInstalledFonts();
  DocumentContext context;
  context.Options().outputType = PDFOUT_TEXT;
  PageReader reader(&context);
  reader.SetDocument(doc.get());
  const PageMargins defaults{1440, 1440, 1440, 1440};
  PageMargins margins;
  int width = 0, height = 0;
  EXPECT_TRUE(reader.ReadPage(0, &width, &height, &defaults, &margins)) << base;
  std::vector<std::string> found;
  CollectParagraphs(reader.RootDomain(), found);
  reader.SetDocument(nullptr);
  return Words(found);
}

TEST(WordGaps, EveryPrintedWordComesOutWholeAndApart) {
  for (const char* name : {"typewriter_pdflatex", "typewriter_libreoffice", "tight_letters", "braced_pdflatex",
                           "braced_groff", "placeholder_widths_libreoffice", "typewriter_type3_dvips",
                           "overhang_type3_dvips", "char_spacing_reportlab", "letter_spacing_libreoffice"}) {
    const std::string base = std::string(WORDGAP_FIXTURES) + "/" + name;
    EXPECT_EQ(ReadWords(base), Words(ReadLines(base + ".words"))) << name;
  }
}

}  // namespace
