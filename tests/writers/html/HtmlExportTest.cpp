// The HTML export over synthetic pages: pages stacked in one file or one file per page, text lines,
// shapes as boxes, pictures cut to the page and saved once, and files that appear only whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "ExportTestSupport.h"
#include "FakePages.h"
#include "HtmlExport.h"
#include "HtmlShapeBoxes.h"
#include "PictureEncoding.h"
#include "RasterImage.h"
#include "RasterTypes.h"
#include "ShellCommand.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so the bytes come back as written, which the exact comparisons of heads, ends
// and untouched files need. A file that cannot be opened gives an empty string, in which a count
// is 0.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The search resumes one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa". The tests look for long style strings, where a count of 1 or 2 also shows
// that nothing was written twice.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A picture of 100 x 50 pixels, red in its left half and blue in its right, as PNG bytes.
struct Picture {
  // Builds the picture through the real encoder, so that the export gets bytes it can decode, cut
  // and encode again. The two halves differ in colour so that a test can tell which half a cut has
  // kept.
  explicit Picture(int32_t id) {
    // Three bytes per pixel and no padding between rows: a row is 300 bytes and the whole picture
    // 15000. Pixel (50, 1), the first blue one of the second row, starts at byte (100 + 50) * 3 =
    // 450.
    std::vector<uint8_t> pixels(100 * 3 * 50);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x) {
        uint8_t* p = &pixels[(y * 100 + x) * 3];
        p[0] = x < 50 ? 0 : 255;  // blue, green, red
        p[1] = 0;
        p[2] = x < 50 ? 255 : 0;
      }
    RasterImage image;
    image.CreateFromArray(pixels.data(), 100, 50, 24, 300, false);
    const std::vector<uint8_t> png = encode_image_to_memory(image, 2, 2, nullptr);
    // The encoded vector ends with the constructor, so its bytes move to a malloc buffer that this
    // struct owns and its destructor frees. Hand a Picture on by reference, as the tests do, so
    // that the buffer keeps one owner.
    data.encoded = static_cast<unsigned char*>(std::malloc(png.size()));
    std::memcpy(data.encoded, png.data(), png.size());
    data.encodedSize = static_cast<int32_t>(png.size());
    data.format = 2;
    data.width = 100;
    data.height = 50;
    // The id ends up in the name of the saved file: 12 becomes report12.png. Pictures used in the
    // same test need different ids.
    data.imageId = id;
  }
  ~Picture() { std::free(data.encoded); }
  // An upright picture object over the rectangle (twips).
  PDFImage* Place(int x, int y, int w, int h) {
    // The caller takes the new object and gives it to a page with AddChild. It is given the
    // address of this struct's data, so the Picture must live as long as the pages that use it.
    auto* image = new PDFImage();
    image->SetImageData(&data);
    // The scale is in points as 16.16 fixed point, and 20 twips are a point: 1440 twips give 72 *
    // 65536. The multiplication comes first to keep fractions of a point, so w and h must stay
    // below 32768 to fit an int.
    image->SetMatrix(ASFixedMatrix{w * 65536 / 20, 0, 0, h * 65536 / 20, 0, 0});
    // The corners run clockwise from the top left, with y growing downwards. The bounds are
    // updated after all four are set.
    PDFPoint* q = image->Quad();
    q[0] = {x, y};
    q[1] = {x + w, y};
    q[2] = {x + w, y + h};
    q[3] = {x, y + h};
    image->UpdateBounds();
    return image;
  }
  PDF_IMAGE_DATA data;
};

// Tidy's exit status is 1 for warnings and 2 for errors, so warnings are let through. The checks
// are EXPECTs because a gtest ASSERT cannot be used in a function that returns a value. Callers
// compare the returned log with the checker's output: a line naming the file, then the lines of
// text.
std::string Check(const fs::path& file, int expectedStatus = 0) {
  std::string log;
  EXPECT_LE(testsupport::Run("tidy -q -e " + testsupport::Quote(file.string()), &log), 1) << log;
  EXPECT_EQ(testsupport::Run("/usr/bin/python3 " HTML_TEST_DIR "/check_html.py " + testsupport::Quote(file.string()),
                             &log),
            expectedStatus)
      << log;
  return log;
}

class HtmlExportTest : public ExportFolderTest {
 protected:
  const char* OutputName() const override { return "doc.htm"; }
  bool Export(DocumentContext& doc, ExportPageSource& pages, std::vector<int32_t> indices, bool onePerPage,
              ExportOutcome* outcome = nullptr) {
    ExportRequest r = Request(doc, pages, std::move(indices), PDFOUT_HTML);
    // The ampersand and the angle brackets must come out escaped in the TITLE element; the first
    // test compares the whole head.
    r.properties.title = u"Title & <more>";
    HtmlExportOptions options;
    options.onePerPage = onePerPage;
    // Differs from the output name on purpose of the checks: pages are named after doc.htm,
    // pictures after this title, so a listing tells which name was used for which.
    options.fileTitle = u"report";
    options.creationDate = "13/12/2026 06:00:00";
    return ExportHtml(r, options, outcome);
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    // Folders are listed as well, and a leftover temporary file would make the comparison fail.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(HtmlExportTest, OneFileStacksThePagesAndSavesAPictureOnce) {
  Picture picture(12);
  DocumentContext doc;
  auto page = [&](PDFObjectDomain& root) {
    root.AddChild(MakeRun(u"Hello", 1440, 2000));
    root.AddChild(picture.Place(1440, 2880, 1440, 720));
    // A fill of -1 means none. The colour has red in its low byte, so 0x0000FF becomes #ff0000,
    // and the line width of 12700 comes out as 1pt.
    root.AddChild(MakeRectPath(1440, 5000, 2000, 1000, -1, 0x0000FF, 12700));
  };
  // The heights differ so that the offset of the second page can be seen to come from the first
  // page's 15840 twips and not from its own 16838.
  FakePages pages(&doc, {{12240, 15840, true, page}, {12240, 16838, true, page}});
  ExportOutcome outcome;
  ASSERT_TRUE(Export(doc, pages, {0, 1}, false, &outcome)) << outcome.error;
  EXPECT_EQ(Files(), (std::vector<std::string>{"doc.htm", "report12.png"}));
  const std::string html = ReadAll(dir_ / "doc.htm");
  // A match sought backwards from position 0 can only lie at the start, so this tests that the
  // file begins with exactly this head.
  EXPECT_EQ(html.rfind("<!DOCTYPE HTML PUBLIC \"-//-//W3C//DTD HTML 4.0//EN\">\n<HTML>\n<HEAD>\n"
                       "<META name=\"creation-date\" content=\"13/12/2026 06:00:00\">\n"
                       "<TITLE>Title &amp; &lt;more&gt;</TITLE>\n</HEAD>\n<BODY ",
                       0),
            0u);
  // The two closing lines are 8 characters each with their line breaks, 16 together.
  EXPECT_EQ(html.substr(html.size() - 16), "</BODY>\n</HTML>\n");
  // The second page is 15840 twips (792 pt) lower: 144pt + 792pt.
  EXPECT_EQ(Count(html, "<IMG WIDTH=100 HEIGHT=50 style=\"left:72pt;top:144pt;width:72pt;height:36pt;\" "
                        "SRC=\"report12.png\">"), 1);
  EXPECT_EQ(Count(html, "<IMG WIDTH=100 HEIGHT=50 style=\"left:72pt;top:936pt;width:72pt;height:36pt;\" "
                        "SRC=\"report12.png\">"), 1);
  EXPECT_EQ(Count(html, ">Hello</p>"), 2);
  // The stroked rectangle drawn as a path: one box with a solid red border of 1 pt per page.
  EXPECT_EQ(Count(html, "border-style:solid;border-width:1pt;border-color:#ff0000;"), 2);
  const std::string text = Check(dir_ / "doc.htm");
  EXPECT_EQ(text, "== doc.htm\nHello\nHello\n");
}

TEST_F(HtmlExportTest, FilePerPageNamesEachFileAndStartsEachAtTheTop) {
  DocumentContext doc;
  auto page = [](PDFObjectDomain& root) { root.AddChild(MakeRect(1440, 1440, 1440, 1440, 0x00FF00)); };
  // The second page is marked as unreadable. The export still succeeds and the page keeps its
  // place in the numbering, so the third page is doc2.htm.
  FakePages pages(&doc, {{12240, 15840, true, page}, {12240, 15840, false, nullptr}, {12240, 15840, true, page}});
  ASSERT_TRUE(Export(doc, pages, {0, 1, 2}, true));
  EXPECT_EQ(Files(), (std::vector<std::string>{"doc.htm", "doc1.htm", "doc2.htm"}));
  for (const char* name : {"doc.htm", "doc2.htm"}) {
    const std::string html = ReadAll(dir_ / name);
    // The box is one twip larger than the 1440 given, because both edges count: 1441 / 20 =
    // 72.05pt. The top is 72pt in the third page's file too; with stacked pages it would be 72 + 2
    // * 792 = 1656pt.
    EXPECT_EQ(Count(html, "left:72pt;top:72pt;width:72.05pt;height:72.05pt;background-color:#00ff00;"
                          "border-style:none;"), 1)
        << html;
    Check(dir_ / name);
  }
  // The page that could not be read has a file without content.
  EXPECT_EQ(Count(ReadAll(dir_ / "doc1.htm"), "<SPAN"), 0);
  EXPECT_EQ(ReadAll(dir_ / "doc1.htm").substr(ReadAll(dir_ / "doc1.htm").size() - 16), "</BODY>\n</HTML>\n");
  // The number goes before the extension, which starts at the last dot of the file name. A dot in
  // a folder's name does not count, so "/a.b/c" gets the number at its end.
  EXPECT_EQ(HtmlPageFileName("/a.b/c", 2), "/a.b/c2");
  EXPECT_EQ(HtmlPageFileName("/a/c.x.htm", 11), "/a/c.x11.htm");
}

TEST_F(HtmlExportTest, PicturesAreCutToThePage) {
  Picture picture(3), beyond(4), below(5);
  DocumentContext doc;
  auto page = [&](PDFObjectDomain& root) {
    root.AddChild(picture.Place(12240 - 720, 1440, 1440, 720));  // half beyond the right edge
    root.AddChild(below.Place(1440, 15840 - 360, 1440, 720));     // half below the bottom
    root.AddChild(beyond.Place(13000, 1440, 1440, 720));         // wholly beyond
  };
  FakePages pages(&doc, {{12240, 15840, true, page}});
  ASSERT_TRUE(Export(doc, pages, {0}, false));
  // No report4.png: a picture wholly off the page is not saved, let alone referred to.
  EXPECT_EQ(Files(), (std::vector<std::string>{"doc.htm", "report3.png", "report5.png"}));
  const std::string html = ReadAll(dir_ / "doc.htm");
  // The picture starts at 11520 twips (576pt) and 720 of its 1440 twips are on the page, so 50 of
  // 100 pixel columns and 36 of 72 points remain. The pixels of the saved file are cut, not just
  // the size in the style.
  EXPECT_EQ(Count(html, "<IMG WIDTH=50 HEIGHT=50 style=\"left:576pt;top:72pt;width:36pt;height:36pt;\" "
                        "SRC=\"report3.png\">"), 1)
      << html;
  // Here 360 of 720 twips are above the page's foot, so 25 of 50 rows remain, 18pt high from 15480
  // / 20 = 774pt.
  EXPECT_EQ(Count(html, "<IMG WIDTH=100 HEIGHT=25 style=\"left:72pt;top:774pt;width:72pt;height:18pt;\" "
                        "SRC=\"report5.png\">"), 1)
      << html;
  Check(dir_ / "doc.htm");
  // What is left of the first is its red half.
  std::string colour;
  // ImageMagick prints the mean of red and of blue on a scale of 255. Pure red gives "255 0"; the
  // uncut picture would give about half of each.
  ASSERT_EQ(testsupport::Run("convert " + testsupport::Quote((dir_ / "report3.png").string()) +
                                 " -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.b)]' info:",
                             &colour),
            0);
  EXPECT_EQ(colour, "255 0");
}

TEST_F(HtmlExportTest, OnlyHorizontalPaintedTextIsWritten) {
  DocumentContext doc;
  auto page = [](PDFObjectDomain& root) {
    RunOptions down;
    down.orientation = 1;
    root.AddChild(MakeRun(u"down", 1440, 2000, down));
    PDFTextRun* outline = MakeRun(u"outline", 1440, 4000);
    // Text render mode 1 in PDF strokes the outlines of the glyphs without filling them; such a
    // run is left out.
    outline->renderMode = 1;
    root.AddChild(outline);
    root.AddChild(MakeRun(u"kept", 1440, 6000));
    root.AddChild(MakeLine(0, 0, 1000, 1000));  // slanted: nothing
  };
  FakePages pages(&doc, {{12240, 15840, true, page}});
  ASSERT_TRUE(Export(doc, pages, {0}, false));
  const std::string html = ReadAll(dir_ / "doc.htm");
  EXPECT_EQ(Count(html, "<p "), 1);
  // Shapes are written as SPAN elements, so none may come from the slanted line.
  EXPECT_EQ(Count(html, "<SPAN"), 0);
  EXPECT_EQ(Check(dir_ / "doc.htm"), "== doc.htm\nkept\n");
}

// A row cut by a column's foot, read on from the next column's head ("Bay") and a cell's word
// under it ("Wharf"): each piece stands where it was drawn, the pieces one after the other.
TEST_F(HtmlExportTest, ALineGoingOnElsewhereIsSetPieceByPieceWhereDrawn) {
  DocumentContext doc;
  auto page = [](PDFObjectDomain& root) {
    PDFTextRun* row[] = {MakeRun(u"Heron", 1440, 4680), MakeRun(u" ", 2040, 4680), MakeRun(u"Bay", 5040, 2000),
                         MakeRun(u" ", 5400, 2000), MakeRun(u"Wharf", 5040, 2280)};
    for (PDFTextRun* r : row) root.AddChild(r);
    // The chain makes the five runs one line of text although they stand in three places. "860"
    // shares the baseline of "Heron" but is not in the chain, so it must stay a paragraph of its
    // own.
    Chain({row[0], row[1], row[2], row[3], row[4]});
    root.AddChild(MakeRun(u"860", 3000, 4680));
  };
  FakePages pages(&doc, {{12240, 15840, true, page}});
  ASSERT_TRUE(Export(doc, pages, {0}, false));
  const std::string html = ReadAll(dir_ / "doc.htm");
  std::vector<std::string> lines;
  // Captures the position and the text of a paragraph. The text may hold no tag, so a line split
  // by inner markup would be missing from the list.
  const std::regex line("<p style=\"(left:[^;]*;top:[^;]*);[^\"]*\">([^<]*)</p>");
  for (auto m = std::sregex_iterator(html.begin(), html.end(), line); m != std::sregex_iterator(); ++m)
    lines.push_back((*m)[1].str() + " " + (*m)[2].str());
  // Tops: the baseline less the ascent (four fifths of 12 pt).
  EXPECT_EQ(lines, (std::vector<std::string>{"left:72pt;top:224.4pt Heron ", "left:252pt;top:90.4pt Bay ",
                                              "left:252pt;top:104.4pt Wharf", "left:150pt;top:224.4pt 860"}));
}

TEST_F(HtmlExportTest, StopKeepsFinishedFilesAndLeavesNoHalfFile) {
  { std::ofstream(dir_ / "doc1.htm") << "earlier"; }
  StoppingContext doc;
  doc.stopAtReport = 3;  // reports: start, file start, after page 1, [file start, after page 2] ...
  auto page = [](PDFObjectDomain& root) { root.AddChild(MakeRun(u"x", 1440, 2000)); };
  FakePages pages(&doc, {{12240, 15840, true, page}, {12240, 15840, true, page}, {12240, 15840, true, page}});
  ExportOutcome outcome;
  EXPECT_FALSE(Export(doc, pages, {0, 1, 2}, true, &outcome));
  EXPECT_EQ(outcome.error, "stopped");
  // The listing is the whole folder, so it also shows that no partial file was left under another
  // name.
  EXPECT_EQ(Files(), (std::vector<std::string>{"doc.htm", "doc1.htm"}));
  EXPECT_EQ(ReadAll(dir_ / "doc1.htm"), "earlier");
  Check(dir_ / "doc.htm");
}

TEST_F(HtmlExportTest, AnExportThatDoesNotFinishLeavesNoneOfItsPictures) {
  Picture first(1), second(2), third(3);
  // The inner lambda keeps a reference to the picture, not a copy, so the pictures must outlive
  // the page list built from them.
  auto pageWith = [](Picture& picture) {
    return [&picture](PDFObjectDomain& root) { root.AddChild(picture.Place(1440, 1440, 1440, 720)); };
  };
  const std::vector<FakePage> three = {{12240, 15840, true, pageWith(first)},
                                       {12240, 15840, true, pageWith(second)},
                                       {12240, 15840, true, pageWith(third)}};
  { std::ofstream(dir_ / "report3.png") << "mine"; }

  // Stopped after the second page of a file per page: the first file stays with its picture, the
  // second page's picture goes with its file, and a file that had the third's name is untouched.
  {
    StoppingContext doc;
    doc.stopAtReport = 4;  // start, file 1, after page 1, file 2, after page 2
    FakePages pages(&doc, three);
    ExportOutcome outcome;
    EXPECT_FALSE(Export(doc, pages, {0, 1, 2}, true, &outcome));
    EXPECT_EQ(outcome.error, "stopped");
    EXPECT_EQ(Files(), (std::vector<std::string>{"doc.htm", "report1.png", "report3.png"}));
    Check(dir_ / "doc.htm");
  }
  // Stopped after the last page of one file: no picture of it at all.
  fs::remove(dir_ / "doc.htm");
  fs::remove(dir_ / "report1.png");
  // The saved mark lies in the picture's data and outlasts an export. Without the reset the next
  // run could take the pictures as already written, and their absence from the folder would prove
  // nothing.
  first.data.saved = second.data.saved = third.data.saved = false;
  {
    StoppingContext doc;
    // With one file a page adds one report, with a file per page two. The same number therefore
    // falls after the last page here and after the second page above.
    doc.stopAtReport = 4;  // start, file, after pages 1, 2 and 3
    FakePages pages(&doc, three);
    EXPECT_FALSE(Export(doc, pages, {0, 1, 2}, false));
    EXPECT_EQ(Files(), (std::vector<std::string>{"report3.png"}));
    // This time the third page was reached, so its picture met a file of the same name: that file
    // is neither overwritten nor removed in the clean-up.
    EXPECT_EQ(ReadAll(dir_ / "report3.png"), "mine");
  }
  // The finished file cannot be put in place (a folder has its name): its pictures go too.
  first.data.saved = second.data.saved = third.data.saved = false;
  // The folder has something in it, so a plain remove could not clear it out of the way either.
  fs::create_directories(dir_ / "doc.htm" / "inside");
  {
    DocumentContext doc;
    FakePages pages(&doc, three);
    ExportOutcome outcome;
    EXPECT_FALSE(Export(doc, pages, {0, 1}, false, &outcome));
    EXPECT_NE(outcome.error.find("could not be moved into place"), std::string::npos) << outcome.error;
    EXPECT_EQ(Files(), (std::vector<std::string>{"doc.htm", "report3.png"}));
    EXPECT_TRUE(fs::is_directory(dir_ / "doc.htm" / "inside"));
  }
}

// A trace line, empty, before each page is read.
TEST_F(HtmlExportTest, AnEmptyTraceLineBeforeEachPage) {
  class TracingContext : public DocumentContext {
   public:
    void TraceMessage(const char* text) override { trace.push_back(text); }
    std::vector<std::string> trace;
  } doc;
  // The unreadable page in the middle gets its trace line and its read attempt like the others.
  FakePages pages(&doc, {{12240, 15840, true, nullptr}, {12240, 15840, false, nullptr}, {12240, 15840, true, nullptr}});
  ASSERT_TRUE(Export(doc, pages, {0, 1, 2}, false));
  EXPECT_EQ(doc.trace, (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(pages.reads, (std::vector<int>{0, 1, 2}));
}

// Three ways to have nothing to write: a page index in a document without pages, an empty list of
// pages, and an output folder that does not exist. The last also passes no outcome, which
// ExportHtml must accept.
TEST_F(HtmlExportTest, NothingToExportFailsWithoutAFile) {
  DocumentContext doc;
  FakePages none(&doc, {});
  EXPECT_FALSE(Export(doc, none, {0}, false));
  FakePages one(&doc, {{12240, 15840, true, nullptr}});
  EXPECT_FALSE(Export(doc, one, {}, false));
  ExportRequest r = Request(doc, one, {0}, PDFOUT_HTML);
  // The request holds a bare pointer to the path, so the string needs a name that lives until the
  // export returns.
  const std::u16string nowhere = win::Utf8ToUtf16((dir_ / "no" / "doc.htm").string());
  r.outputPath = nowhere.c_str();
  EXPECT_FALSE(ExportHtml(r, {}, nullptr));
  EXPECT_TRUE(Files().empty());
}

TEST(HtmlShapeBoxes, RectanglesAndStraightEdgesOnly) {
  // Corners of a rectangle 1000 wide and 500 high. Boxes count both edges, hence 1001 and 501 in
  // the expected values. A line of width 20 is centred on its path: at y = 100 the box starts at
  // 90 and is 21 high.
  const PDFPoint a{100, 100}, b{1100, 100}, c{1100, 600}, d{100, 600};
  struct Case {
    const char* name;
    bool filled, stroked;
    // Drives the collector with path calls alone, leaving Finish to the loop below.
    std::function<void(HtmlBoxCollector&)> path;
    std::vector<HtmlBox> expected;
  } cases[] = {
      {"stroked rectangle: move, three lines, close", false, true,
       [&](HtmlBoxCollector& k) { k.MoveTo(a); k.LineTo(b); k.LineTo(c); k.LineTo(d); k.ClosePath(); },
       {{100, 100, 1001, 501, false, 0xFF, true, 0xFF00, 20}}},
      {"filled rectangle closed after three points", true, false,
       [&](HtmlBoxCollector& k) { k.MoveTo(a); k.LineTo(b); k.LineTo(c); k.ClosePath(); },
       {}},
      {"filled rectangle segment", true, false, [&](HtmlBoxCollector& k) { const PDFPoint r[4] = {a, b, c, d}; k.Rect(r); },
       {{100, 100, 1001, 501, true, 0xFF, false, 0xFF00, 20}}},
      {"horizontal and vertical lines as filled boxes of the line's colour", false, true,
       [&](HtmlBoxCollector& k) { k.MoveTo(a); k.LineTo(b); k.MoveTo(d); k.LineTo(a); },
       {{100, 90, 1001, 21, true, 0xFF00, false, -1, 20}, {90, 100, 21, 501, true, 0xFF00, false, -1, 20}}},
      {"a slanted line", false, true, [&](HtmlBoxCollector& k) { k.MoveTo(a); k.LineTo(c); }, {}},
      {"a curve drops what was collected", false, true,
       [&](HtmlBoxCollector& k) { k.MoveTo(a); k.LineTo(b); k.CurveTo(); },
       {}},
      {"an open zigzag keeps its straight edges and goes on", false, true,
       [&](HtmlBoxCollector& k) { k.MoveTo(a); k.LineTo(b); k.LineTo({600, 300}); k.LineTo({600, 600}); k.LineTo(d); },
       {{100, 90, 1001, 21, true, 0xFF00, false, -1, 20}, {590, 300, 21, 301, true, 0xFF00, false, -1, 20},
        {100, 590, 501, 21, true, 0xFF00, false, -1, 20}}},
      {"unstroked lines give nothing", true, false, [&](HtmlBoxCollector& k) { k.MoveTo(a); k.LineTo(b); }, {}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // The same colours and width go to all cases: fill 0xFF, stroke 0xFF00, 20 wide. An edge
    // turned into a box is filled with the stroke colour, so 0xFF00 stands in the fill's place
    // there.
    HtmlBoxCollector k(t.filled, 0xFF, t.stroked, 0xFF00, 20);
    t.path(k);
    // Several paths end without being closed, so the collector must be told that the path is over
    // before its boxes are read.
    k.Finish();
    EXPECT_EQ(k.Boxes(), t.expected);
  }
}

}  // namespace
