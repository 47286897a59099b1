// The conversion driver over synthetic pages: order of writer calls, unreadable pages, stop
// requests, the writer's verdict and the output file that appears only when the conversion
// succeeded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ExportTestSupport.h"
#include "FakePages.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Drives ExportWithWriter, and in the last test ExportPlainText as well, over FakePages, and looks
// at the result from two sides: the calls kept by FileRecordingWriter, shortened by Structure, and
// the files left in the test's own folder. Request always sets the type to RTF in the document's
// options, so a test that wants another type has to change the options after that call.
// FileRecordingWriter makes a real file in Open, which lets the tests see whether it was moved to
// the output name or removed.
class ExportDriverTest : public ExportFolderTest {
 protected:
  const char* OutputName() const override { return "out.rtf"; }
  ExportRequest Request(DocumentContext& doc, ExportPageSource& pages, std::vector<int32_t> indices) {
    return ExportFolderTest::Request(doc, pages, std::move(indices), PDFOUT_RTF);
  }
  // Only what is left in the folder: the output, or nothing.
  std::vector<std::string> Files() const {
    // Directory order is unspecified and the names are not sorted, so compare this with at most
    // one expected name.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }
};

// Describe marks the line as both starting and ending its paragraph, so a page filled by this
// gives one BeginParagraph and one EndParagraph. The text "hi" reaches the writer as two WriteText
// calls, one a character.
void TextPage(PDFObjectDomain& root) {
  PDFTextRun* run = MakeRun(u"hi", 1440, 2000);
  Describe(run);
  PDFObjectDomain* d = MakeDomain({1000, 1000, 11000, 14000}, {run});
  d->SetFlowing(true);
  root.AddChild(d);
}

TEST_F(ExportDriverTest, CallOrderAndOutputMovedIntoPlace) {
  DocumentContext doc;
  FakePages pages(&doc, {{12240, 15840, true, TextPage}, {15840, 12240, true, nullptr}});
  ExportRequest r = Request(doc, pages, {0, 1});
  // Just these two properties are set, and the expected list holds a call for each of them and
  // none for other properties.
  r.properties.title = u"T";
  r.properties.keywords = u"K";
  FileRecordingWriter writer;
  ExportOutcome outcome;
  ASSERT_TRUE(ExportWithWriter(writer, r, &outcome)) << outcome.error;
  EXPECT_EQ(Structure(writer.calls),
            (Lines{"Open", "SetTitle", "SetKeywords", "SetApplicationName", "BeginPage", "BeginFlowRegion",
                   "BeginParagraph", "WriteText h", "WriteText i", "EndParagraph", "EndFlowRegion", "EndPage",
                   "BeginPage", "EndPage", "Succeeded", "Close"}));
  // RTF's page keeps a quarter inch under its last line: a word processor whose lines come out
  // taller runs into it rather than onto another page.
  EXPECT_EQ(writer.calls[4].numbers, (std::vector<int32_t>{12240, 15840, 1417, 1417, 720, 360}));
  // Structure drops the style calls, so the raw record is checked too: not even a style call may
  // follow Close.
  EXPECT_EQ(writer.calls.back().op, WriterOp::Close);
  // The writer was opened on a temporary name; only the final file is left.
  EXPECT_NE(*writer.calls[0].text, output_);
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.rtf"}));
  EXPECT_EQ(outcome.pagesRead, 2);
  EXPECT_EQ(doc.Statistics()[kStatsExportBase], 2);  // selected pages
}

TEST_F(ExportDriverTest, UnreadablePagesAreEmptyWithDefaultMarginsOrLeftOut) {
  DocumentContext doc;
  // Three kinds of page. The first fails but reports its size, so it is written as an empty page;
  // FakePages returns before running TextPage. The second fails with size 0 by 0 and is left out.
  // The third is readable and has no objects. That makes two BeginPage calls for three selected
  // pages.
  FakePages pages(&doc, {{12240, 15840, false, TextPage}, {0, 0, false, nullptr}, {12240, 15840, true, nullptr}});
  ExportRequest r = Request(doc, pages, {0, 1, 2});
  doc.Options().outputType = PDFOUT_EPUB;
  r.document = &doc;
  FileRecordingWriter writer;
  ASSERT_TRUE(ExportWithWriter(writer, r, nullptr));
  EXPECT_EQ(Structure(writer.calls), (Lines{"Open", "SetApplicationName", "BeginPage", "EndPage", "BeginPage",
                                            "EndPage", "Succeeded", "Close"}));
  // Call 2 is the BeginPage of the unreadable page: its size, then the margins, the left one first
  // and the bottom one last. FakePages copies no margins when it fails, so these are the driver's
  // own defaults.
  EXPECT_EQ(writer.calls[2].numbers, (std::vector<int32_t>{12240, 15840, 2834, 1417, 720, 1417}));
}

TEST_F(ExportDriverTest, NothingSelectedOrStoppedBeforeOpeningMakesNoCall) {
  DocumentContext doc;
  // The inner braces are one default page, readable and 12240 by 15840, so the empty selection is
  // the sole reason to fail here.
  FakePages pages(&doc, {{}});
  FileRecordingWriter writer;
  EXPECT_FALSE(ExportWithWriter(writer, Request(doc, pages, {}), nullptr));
  StoppingContext stopping;
  // Report 0 is the first one, so the driver has to ask for progress before it opens the writer.
  stopping.stopAtReport = 0;
  FakePages pages2(&stopping, {{}});
  EXPECT_FALSE(ExportWithWriter(writer, Request(stopping, pages2, {0}), nullptr));
  // Index 0 is selected in a document of no pages. FakePages::ReadPage would throw from at(), so
  // the driver must check the index against the page count first.
  FakePages empty(&doc, {});
  EXPECT_FALSE(ExportWithWriter(writer, Request(doc, empty, {0}), nullptr));
  // One writer serves all three attempts, so a call made by any of them shows here.
  EXPECT_TRUE(writer.calls.empty());
  EXPECT_TRUE(Files().empty());
}

TEST_F(ExportDriverTest, FailuresLeaveNoFileAndKeepWhatWasThere) {
  struct Case {
    const char* name;
    int stopAtReport;
    // What the writer answers from Open, Succeeded and Close.
    bool open, succeeded, close;
    // The last calls in Structure's form. Comparing just the end keeps the cases free of the page
    // content before it.
    Lines tail;
  };
  // Reports count from 0: report 1 comes after SetApplicationName, report 2 after the first
  // EndPage. A stop at report 3 still fails the conversion although Succeeded was called, and
  // Close is then called twice; FileRecordingWriter clears its file pointer, so the second Close
  // writes nothing. After a refused Open there is no Close at all.
  const Case cases[] = {
      {"open refused", -1, false, true, true, {"Open"}},
      {"stop after open", 1, true, true, true, {"SetApplicationName", "Close"}},
      {"stop after first page", 2, true, true, true, {"EndPage", "Close"}},
      {"stop after last page", 3, true, true, true, {"Succeeded", "Close", "Close"}},
      {"verdict false", -1, true, false, true, {"Succeeded", "Close"}},
      {"close failed", -1, true, true, false, {"Succeeded", "Close"}},
  };
  for (const Case& c : cases) {
    // Each case writes the earlier output afresh, in a block of its own so that the stream is
    // closed before the conversion starts.
    SCOPED_TRACE(c.name);
    { std::ofstream(dir_ / "out.rtf") << "earlier"; }
    StoppingContext doc;
    doc.stopAtReport = c.stopAtReport;
    FakePages pages(&doc, {{12240, 15840, true, TextPage}, {12240, 15840, true, TextPage}});
    FileRecordingWriter writer;
    writer.openResult = c.open;
    writer.succeededResult = c.succeeded;
    writer.closeResult = c.close;
    ExportOutcome outcome;
    EXPECT_FALSE(ExportWithWriter(writer, Request(doc, pages, {0, 1}), &outcome));
    EXPECT_FALSE(outcome.error.empty());
    Lines calls = Structure(writer.calls);
    // Stops the test before the subtraction below could step in front of the first call.
    ASSERT_GE(calls.size(), c.tail.size());
    EXPECT_EQ(Lines(calls.end() - c.tail.size(), calls.end()), c.tail);
    EXPECT_EQ(Files(), (std::vector<std::string>{"out.rtf"}));
    std::ifstream in(dir_ / "out.rtf");
    std::string kept;
    std::getline(in, kept);
    // FileRecordingWriter puts "recorded" into its file, so a replaced output would show that line
    // instead.
    EXPECT_EQ(kept, "earlier");
  }
}

// A known size is enough for an empty page beside a readable one, but not for a conversion in
// which no page could be read. The writer has been opened by then, so it must be closed and its
// temporary file removed.
TEST_F(ExportDriverTest, NoReadablePageIsAFailureWithoutOutput) {
  DocumentContext doc;
  FakePages pages(&doc, {{12240, 15840, false, TextPage}, {0, 0, false, nullptr}});
  FileRecordingWriter writer;
  ExportOutcome outcome;
  EXPECT_FALSE(ExportWithWriter(writer, Request(doc, pages, {0, 1}), &outcome));
  EXPECT_EQ(outcome.error, "no page could be read");
  EXPECT_EQ(Structure(writer.calls).back(), "Close");
  EXPECT_TRUE(Files().empty());
}

TEST_F(ExportDriverTest, OutputThatIsTheInputIsRefused) {
  const fs::path input = dir_ / "in.pdf";
  { std::ofstream(input) << "%PDF"; }
  DocumentContext doc;
  FakePages pages(&doc, {{}});
  ExportRequest r = Request(doc, pages, {0});
  const std::u16string in = win::Utf8ToUtf16(input.string());
  // Joining paths keeps the "." part, so the two strings differ but name one file; comparing the
  // strings would not notice. Both strings must outlive the request, which holds pointers into
  // them.
  const std::u16string sameByAnotherName = win::Utf8ToUtf16((dir_ / "." / "in.pdf").string());
  r.inputPath = in.c_str();
  r.outputPath = sameByAnotherName.c_str();
  FileRecordingWriter writer;
  ExportOutcome outcome;
  EXPECT_FALSE(ExportWithWriter(writer, r, &outcome));
  EXPECT_TRUE(writer.calls.empty());
  std::ifstream kept(input);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "%PDF");
}

// For DOC the second argument decides: 0 and 1 give 1417 at the side checked, 2 gives 720.
TEST_F(ExportDriverTest, DefaultMarginsByOutput) {
  EXPECT_EQ(DefaultExportMargins(PDFOUT_MOBI, 0).left, 2834);
  EXPECT_EQ(DefaultExportMargins(PDFOUT_DOC, 0).left, 1417);
  EXPECT_EQ(DefaultExportMargins(PDFOUT_DOC, 1).right, 1417);
  EXPECT_EQ(DefaultExportMargins(PDFOUT_DOC, 2).right, 720);
}

}  // namespace

// The document's trace hooks hear a line before each page and a mark after it; the highlight list
// of an earlier conversion is emptied when a conversion starts. Both drivers alike.
class TracingContext : public DocumentContext {
 public:
  // Both hooks add to one list, so the order between them can be checked; the prefix tells a stage
  // mark from a message.
  void TraceMessage(const char* text) override { trace.push_back(text); }
  void TraceStage(const char* text) override { trace.push_back(std::string("stage ") + text); }
  std::vector<std::string> trace;
};

TEST_F(ExportDriverTest, TraceLinesNameTheDocumentAndEachPage) {
  for (bool plainText : {false, true}) {
    TracingContext doc;
    FakePages pages(&doc, {{12240, 15840, true, TextPage}, {12240, 15840, true, nullptr}, {12240, 15840, true, nullptr}});
    // Indices 0 and 2 must be traced as pages 1 and 3: the number is the place in the document
    // plus one, not the place in the selection.
    ExportRequest r = Request(doc, pages, {0, 2});
    r.inputPath = u"/in/doc.pdf";
    doc.Highlights().push_back(tHighlightedRect{1, 2, 3, 4, 0xFF});
    FileRecordingWriter writer;
    ASSERT_TRUE(plainText ? ExportPlainText(r, nullptr) : ExportWithWriter(writer, r, nullptr)) << plainText;
    EXPECT_EQ(doc.trace, (std::vector<std::string>{"====  (/in/doc.pdf, page 1) ===", "stage ",
                                                   "====  (/in/doc.pdf, page 3) ===", "stage "}))
        << plainText;
    EXPECT_TRUE(doc.Highlights().empty()) << plainText;
    // The second round, with the other driver, starts without the first one's output.
    std::filesystem::remove(dir_ / OutputName());
  }
}
