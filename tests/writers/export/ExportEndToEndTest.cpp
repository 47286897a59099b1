// Whole conversions of pages built in memory and laid out by the layout pipeline, through the
// real RTF and Word writers, read back by LibreOffice: the words come back in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "DocWriter.h"
#include "ExportTestSupport.h"
#include "FakePages.h"
#include "LayoutPipeline.h"
#include "RTFWriter.h"
#include "ShellCommand.h"

namespace fs = std::filesystem;

namespace {

// Source text for both the pages and the expected words, so the two cannot drift apart.
// LayOutParagraphs turns it into positioned runs, LaidOutPages sends each page through the layout
// pipeline when the driver reads it, and ExportWithWriter hands the result to the RTF and the Word
// writer in turn. LibreOffice then converts both files to OpenDocument, and the words found there
// must equal these in order and number.
const char* const kParagraphs[] = {
    "Quarterly report",
    "The harbour office opened a second pier in March and the freight volume rose by a fifth over the "
    "previous quarter while the number of idle cranes fell to three.",
    "Night shifts were shortened after the union agreed to a rota of four teams with two days of rest.",
    "Outlook",
    "Prices for diesel are expected to stay level and the pilots ask for a new tender before the summer.",
};

// Words laid out as runs and space runs on lines of at most maxWidth twips, one paragraph after
// another with a blank line between them.
void LayOutParagraphs(PDFObjectDomain& root, int first, int last) {
  // Lines may reach 1440 + 8000 = 9440. A word 600 wide at x 9000 would end at 9600, so it starts
  // the next line at 1440, 300 further down.
  const int left = 1440, maxWidth = 8000, lineHeight = 300;
  int baseline = 1800;
  for (int p = first; p < last; ++p) {
    std::istringstream words(kParagraphs[p]);
    std::string word;
    int x = left;
    while (words >> word) {
      const std::u16string text = win::Utf8ToUtf16(word);
      const int w = RunWidth(text);
      // The first test keeps a word wider than the whole line where it is, instead of moving down
      // and leaving an empty line.
      if (x > left && x + w > left + maxWidth) {
        x = left;
        baseline += lineHeight;
      }
      // A word at the start of a line gets no space run before it, so a wrapped line begins
      // exactly at the left edge.
      if (x > left) {
        root.AddChild(MakeRun(u" ", x, baseline));
        x += RunWidth(u" ");
      }
      root.AddChild(MakeRun(text, x, baseline));
      x += w;
    }
    // A last line at 1800 puts the next paragraph at 2400, twice the step within a paragraph; that
    // gap is what sets paragraphs apart.
    baseline += 2 * lineHeight;
  }
}

class LaidOutPages : public FakePages {
 public:
  // The base class keeps its context private, so the pointer is held here again for the layout
  // page.
  LaidOutPages(DocumentContext* doc, std::vector<FakePage> pages) : FakePages(doc, std::move(pages)), doc_(doc) {}
  bool ReadPage(int index, int32_t* width, int32_t* height, const PageMargins* defaults,
                PageMargins* margins) override {
    // The base class builds a new root and fills it; a page it cannot read is never laid out.
    if (!FakePages::ReadPage(index, width, height, defaults, margins)) return false;
    RootDomain()->PrepareChildren(nullptr);
    LayoutPage page;
    page.root = RootDomain();
    page.context = doc_;
    page.width = *width;
    page.height = *height;
    PageReaderHooks hooks;
    // The margins go in holding the defaults, which the base class copied if both pointers were
    // given. The root stays owned by the base class and is replaced at the next read.
    return RunLayoutPipeline(page, hooks, margins);
  }

 private:
  DocumentContext* doc_;
};

// Splits at any white space, so line breaks and spacing may differ between the source and what is
// read back.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

class ExportEndToEnd : public ExportFolderTest {
 protected:
  // The base class demands a name, but the test below gives each output a path of its own.
  const char* OutputName() const override { return "unused"; }
};

TEST_F(ExportEndToEnd, LibreOfficeReadsTheWordsOfRtfAndDocOutputs) {
  std::vector<std::string> expected;
  for (const char* p : kParagraphs) {
    for (const std::string& w : Words(p)) expected.push_back(w);
  }
  struct Output {
    const char* name;
    PDFDocumentOutputType type;
    MSWordWriter* writer;
  };
  RTFWriter rtf;
  DocWriter doc;
  for (const Output& o : {Output{"by-rtf.rtf", PDFOUT_RTF, &rtf}, Output{"by-doc.doc", PDFOUT_DOC, &doc}}) {
    SCOPED_TRACE(o.name);
    DocumentContext context;
    // The end index is excluded: paragraphs 0 to 2 fill the first page, 3 and 4 the second.
    LaidOutPages pages(&context, {{12240, 15840, true, [](PDFObjectDomain& r) { LayOutParagraphs(r, 0, 3); }},
                                  {12240, 15840, true, [](PDFObjectDomain& r) { LayOutParagraphs(r, 3, 5); }}});
    ExportRequest request = Request(context, pages, {0, 1}, o.type);
    // The request holds just a pointer, so this string has to live until the conversion returns.
    const std::u16string path = win::Utf8ToUtf16((dir_ / o.name).string());
    request.outputPath = path.c_str();
    ExportOutcome outcome;
    ASSERT_TRUE(ExportWithWriter(*o.writer, request, &outcome)) << outcome.error;
    EXPECT_EQ(outcome.pagesRead, 2);
  }
  std::string words;
  // Only antiword's exit status counts; its text is shown if that is not 0.
  EXPECT_EQ(testsupport::Run("antiword -w 0 " + testsupport::Quote((dir_ / "by-doc.doc").string()), &words), 0) << words;
  // One LibreOffice call for both.
  const fs::path home = dir_ / "office";
  std::string log;
  const int status = testsupport::RunLibreOffice(dir_, home, "--convert-to odt by-rtf.rtf by-doc.doc", &log);
  // Without the converted files the checks below would have nothing to read.
  ASSERT_EQ(status, 0) << log;
  // Text boxes are frames to LibreOffice, which its plain-text export leaves out: the paragraphs
  // are read from the OpenDocument files, frames included.
  for (const char* name : {"by-rtf.odt", "by-doc.odt"}) {
    SCOPED_TRACE(name);
    std::string text;
    ASSERT_EQ(testsupport::Run("/usr/bin/python3 " EXPORT_TEST_DIR "/odt_paragraphs.py " +
                                   testsupport::Quote((dir_ / name).string()),
                               &text),
              0);
    // Comparing whole lists catches lost, doubled and reordered words alike.
    EXPECT_EQ(Words(text), expected) << text;
  }
}

}  // namespace
