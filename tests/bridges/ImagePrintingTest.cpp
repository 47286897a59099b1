/*
 * Tests image printing in two layers. The geometry tests check pure calculations: paper size,
 * placement on the page and document name. The CUPS tests make pictures with ImageMagick, print
 * them through a PrinterSession to the suite's own daemon, and let RunPrinterExchange take the
 * printer's side and write the PDF. That PDF is then taken apart with command-line tools, and its
 * page sizes and pixels are compared with the source frames. The daemon is shared by the suite,
 * while each test has a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "CupsDaemon.h"
#include "PrintGeometry.h"
#include "PrinterExchange.h"
#include "PrinterSession.h"
#include "StopSignal.h"
#include "TextEncoding.h"

using namespace printertest;

namespace {

// Paper sizes are in tenths of a millimetre, page and placement in millimetres. For 100x400 pixels
// on 210x297, filling the width would need a height of 840, so the height decides: the width
// becomes 297 / 4 = 74.25 and the left margin (210 - 74.25) / 2 = 67.875. Truncation shows in 100
// pixels, which are 264.58 and give 264.
TEST(PrintGeometry, PaperAndPlacementOfImages) {
  struct Case {
    uint32_t W, H;
    float HS, VS;
    PaperSize paper;
    PageRect where;
  } cases[] = {
      // The paper the image asks for, kept by the printer: the image fills it.
      {960, 480, 254, 127, {2540, 1270}, {0, 0, 254, 127}},
      // A square on A4: across the width, centred down the page.
      {100, 100, 210, 297, {264, 264}, {0, 43.5f, 210, 210}},
      // Too tall for the page across its width: the height fills it, centred across.
      {100, 400, 210, 297, {264, 1058}, {67.875f, 0, 74.25f, 297}},
      // Pixels x 254 / 96 truncates.
      {1, 7, 10, 10, {2, 18}, {4.2857f, 0, 1.4286f, 10}},
  };
  for (const Case& c : cases) {
    PaperSize paper = PaperSizeForImage(c.W, c.H);
    EXPECT_EQ(paper.width, c.paper.width) << c.W;
    EXPECT_EQ(paper.length, c.paper.length) << c.H;
    auto where = FitImageOnPage(float(c.W), float(c.H), c.HS, c.VS);
    ASSERT_TRUE(where.has_value());
    EXPECT_NEAR(where->x, c.where.x, 1e-3) << c.W << "x" << c.H;
    EXPECT_NEAR(where->y, c.where.y, 1e-3) << c.W << "x" << c.H;
    EXPECT_NEAR(where->width, c.where.width, 1e-3) << c.W << "x" << c.H;
    EXPECT_NEAR(where->height, c.where.height, 1e-3) << c.W << "x" << c.H;
  }
  // A zero side of the image or the page gives no placement at all, where the scaling would
  // otherwise divide by zero or shrink the picture to nothing.
  EXPECT_FALSE(FitImageOnPage(0, 10, 210, 297));
  EXPECT_FALSE(FitImageOnPage(10, 0, 210, 297));
  EXPECT_FALSE(FitImageOnPage(10, 10, 0, 297));
}

// Only the last dot of the file name itself starts an extension: the one in the folder "me.d" does
// not count, nor does a dot that begins the name.
TEST(PrintGeometry, DocumentIsNamedAfterTheFileWithoutFolderOrExtension) {
  EXPECT_EQ(PrintDocumentName(u"/home/me/Report.final.pdf"), "Report.final");
  EXPECT_EQ(PrintDocumentName(u"/home/me.d/README"), "README");
  EXPECT_EQ(PrintDocumentName(u".hidden"), ".hidden");
}

// Returns what the command wrote to standard output. The exit status is dropped and a command that
// could not be started gives an empty string, so callers judge the text alone; those that want
// error messages add 2>&1.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ImageMagick's reading of a picture: red, green, blue bytes, top row first.
std::string RawPixels(const std::string& image, const std::string& out) {
  // The quotes also keep the shell from treating a frame selector such as three.tif[0] as a file
  // pattern. A failed conversion returns an empty string, which MaxDifference counts as a
  // mismatch.
  if (std::system(("convert '" + image + "' -alpha off -depth 8 rgb:'" + out + "'").c_str()) != 0) return "";
  return ReadBytes(out);
}

// Gives the largest difference between two bytes at the same place. Unequal sizes or empty input
// give 1000, above the 255 that real bytes can reach, so two failed conversions never pass as
// equal pictures. The casts to uint8_t matter where char is signed: 0xFF and 0x00 must differ by
// 255 and not by 1.
int MaxDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 1000;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
  return worst;
}

class ImagePrintingOnCups : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SuiteCupsDaemon::Start(); }
  static void TearDownTestSuite() { SuiteCupsDaemon::Stop(); }
  void SetUp() override {
    // A machine that cannot print fails these tests: they never pass by not running.
    ASSERT_TRUE(SuiteCupsDaemon::Installed()) << "no CUPS daemon (cups-daemon) is installed";
    ASSERT_TRUE(SuiteCupsDaemon::Started()) << SuiteCupsDaemon::ErrorLog();
    char pattern[] = "/tmp/vozivo-printing-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  void Make(const std::string& arguments) {
    // The cd applies only to the shell that system starts, so file names in the arguments land in
    // the test's folder and the test's own working directory stays as it was.
    ASSERT_EQ(std::system(("cd '" + folder_ + "' && convert " + arguments).c_str()), 0) << arguments;
  }

  // Prints with `print`, serves the printer side, and checks the PDF's pages against the sources:
  // one page per frame (the frame's size at 96 pixels per inch) whose picture is the frame.
  void PrintAndCheck(const std::function<void(PrinterSession&)>& print, const std::vector<std::string>& frames,
                     int tolerance) {
    const std::string output = folder_ + "/printed.pdf";
    PrinterPipes pipes;
    PrinterSession session;
    print(session);
    std::vector<std::pair<int, int>> progress;
    PrinterExchangeHooks hooks;
    hooks.waitLimitMs = 30000;
    hooks.pageProgress = [&](int page, int count) { progress.emplace_back(page, count); };
    ASSERT_TRUE(RunPrinterExchange(pipes, win::Utf8ToUtf16(output), hooks)) << SuiteCupsDaemon::ErrorLog();
    const int n = int(frames.size());
    std::vector<std::pair<int, int>> expected;
    // Progress has to come once for each page, in order and with the full count: three frames give
    // (1,3), (2,3), (3,3).
    for (int page = 1; page <= n; ++page) expected.emplace_back(page, n);
    EXPECT_EQ(progress, expected);

    // Given a page range, pdfinfo prints a size line for each page. The upper end lies far above
    // any page count here, so surplus pages are listed too and fail the count below.
    std::string info = Capture("pdfinfo -f 1 -l 1000 '" + output + "' 2>&1");
    std::regex pageSize(R"(Page +(\d+) size: +([\d.]+) x ([\d.]+) pts)");
    std::vector<std::pair<double, double>> sizes;
    for (auto it = std::sregex_iterator(info.begin(), info.end(), pageSize); it != std::sregex_iterator(); ++it)
      sizes.emplace_back(std::stod((*it)[2]), std::stod((*it)[3]));
    ASSERT_EQ(int(sizes.size()), n) << info;
    ASSERT_EQ(std::system(("cd '" + folder_ + "' && pdfimages -png printed.pdf got").c_str()), 0);
    for (int i = 0; i < n; ++i) {
      std::string source = folder_ + "/" + frames[size_t(i)];
      std::string geometry = Capture("identify -format '%w %h' '" + source + "'");
      unsigned w = 0, h = 0;
      ASSERT_EQ(std::sscanf(geometry.c_str(), "%u %u", &w, &h), 2) << source;
      PaperSize paper = PaperSizeForImage(w, h);
      // Tenths of a millimetre become points: 254 to the inch and 72 points to the inch. A frame
      // 96 pixels wide gives 254 and so 72 points. Going through PaperSizeForImage applies the
      // same truncation to the expected size as to the printed one.
      EXPECT_NEAR(sizes[size_t(i)].first, paper.width / 254.0 * 72, 0.01) << "page " << i + 1;
      EXPECT_NEAR(sizes[size_t(i)].second, paper.length / 254.0 * 72, 0.01) << "page " << i + 1;
      char extracted[64];
      // pdfimages numbers its files from 000 in page order, so with one picture on each page the
      // index of the file is that of the frame.
      std::snprintf(extracted, sizeof extracted, "/got-%03d.png", i);
      EXPECT_LE(MaxDifference(RawPixels(folder_ + extracted, folder_ + "/a.rgb"), RawPixels(source, folder_ + "/b.rgb")),
                tolerance)
          << "page " << i + 1;
    }
  }

  std::string folder_;
};

// The three frames differ in size and orientation, so the paper has to change within one job: the
// pages should measure 72x36, 36x72 and 144x72 points. The zero tolerance demands that each pixel
// comes through unchanged.
TEST_F(ImagePrintingOnCups, ThreeFrameTiffGivesThreePagesOfTheFramesSizes) {
  Make("-size 96x48 gradient:red-blue -size 48x96 gradient:green-yellow -size 192x96 pattern:checkerboard "
       "-depth 8 -type TrueColor three.tif");
  std::string tiff = folder_ + "/three.tif";
  PrintAndCheck([&](PrinterSession& s) { s.PrintImageFile(win::Utf8ToUtf16(tiff).c_str()); },
                {"three.tif[0]", "three.tif[1]", "three.tif[2]"}, 0);
}

TEST_F(ImagePrintingOnCups, AnimatedGifGivesAPagePerFrame) {
  Make("-size 96x72 gradient:red-blue gradient:yellow-green +dither -colors 32 -loop 0 two.gif");
  std::string gif = folder_ + "/two.gif";
  PrintAndCheck([&](PrinterSession& s) { s.PrintImageFile(win::Utf8ToUtf16(gif).c_str()); },
                {"two.gif[0]", "two.gif[1]"}, 0);
}

// The two images differ in shape as well as content, so a swapped order would fail on page size.
// JPEG decoders may round differently, hence a tolerance of 2 levels per colour byte where the
// TIFF and GIF tests allow none.
TEST_F(ImagePrintingOnCups, ListOfTwoJpegsIsOneJobFirstImageFirst) {
  Make("-size 144x96 gradient:orange-navy -quality 90 first.jpg");
  Make("-size 96x192 gradient:white-black -quality 90 second.jpg");
  std::vector<std::u16string> list = {win::Utf8ToUtf16(folder_ + "/first.jpg"), win::Utf8ToUtf16(folder_ + "/second.jpg")};
  PrintAndCheck([&](PrinterSession& s) { s.PrintImageFiles(list, win::Utf8ToUtf16(folder_ + "/printed.pdf").c_str()); },
                {"first.jpg", "second.jpg"}, 2);
}

// Each list starts with a printable image, so the error has to come from the second file and the
// good one must not leave a job behind. The wide picture needs 12400 x 254 / 96 = 32808 tenths of
// a millimetre, just over the 32767 that a signed 16-bit field holds.
TEST_F(ImagePrintingOnCups, ImagesThatCannotBePrintedFailAndCancelTheJob) {
  Make("-size 20x20 xc:red good.png");
  // Wider than a device mode's 16-bit paper field can hold at 96 pixels per inch.
  Make("-size 12400x1 xc:blue wide.png");
  std::ofstream(folder_ + "/bad.png") << "not a picture";
  struct Case {
    const char* second;
    const char* error;
  } cases[] = {{"bad.png", "invalid image"}, {"missing.png", "invalid image"}, {"wide.png", "image frame too large for a page"}};
  for (const Case& c : cases) {
    PrinterSession session;
    std::vector<std::u16string> list = {win::Utf8ToUtf16(folder_ + "/good.png"), win::Utf8ToUtf16(folder_ + "/" + c.second)};
    try {
      session.PrintImageFiles(list, u"out.pdf");
      ADD_FAILURE() << "printed " << c.second;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.error) << c.second;
    }
    // Nothing was left on the queue.
    EXPECT_EQ(Capture("lpstat -o DarevaDava_PDF_Printer_demo"), "") << c.second;
  }
}

}  // namespace
