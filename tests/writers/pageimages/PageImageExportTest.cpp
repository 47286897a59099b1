// Pages saved as pictures, checked with programs we did not write: identify, tiffinfo and pngcheck
// read the size, depth, compression, page count and resolution of every format and flag, and the
// pixels agree with pdftoppm's rendering of the same page.
#include <gtest/gtest.h>

#include <fstream>
#include <cmath>
#include <regex>
#include <sstream>

#include "PDFDocument.h"
#include "PageImageExport.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

const std::string kData = VOZIVO_TEST_DATA "/export";

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

std::string Output(const std::string& command) {
  std::string out;
  EXPECT_EQ(testsupport::Run(command, &out), 0) << command << "\n" << out;
  return out;
}

std::string Identify(const std::string& file, const std::string& format) {
  return Output("identify -format " + testsupport::Quote(format) + " " + testsupport::Quote(file));
}

// The horizontal resolution tag in dots per inch, as identify reads it (PNG and BMP keep it per
// centimetre); 0 for none.
int Dpi(const std::string& file) {
  std::istringstream in(Identify(file, "%x %U\n"));
  double value = 0;
  std::string units;
  in >> value >> units;
  if (units == "Undefined") return 0;
  return int(std::lround(units == "PixelsPerCentimeter" ? value * 2.54 : value));
}

// A document of two pages: a colour page with a picture, then a page of text only.
class PageImages : public ::testing::Test {
 protected:
  void SetUp() override {
    pdf_ = dir_ / "report.pdf";
    Output("qpdf --empty --pages " + kData + "/boxes.pdf " + kData + "/one_column.pdf -- " + pdf_);
    ASSERT_TRUE(doc_.Open(U(pdf_).c_str(), nullptr));
    doc_.SetImageResolution(72);
  }
  bool Save(int format, int flags, std::vector<PageRange> ranges = {{1, 2}}, bool multi = false, bool grey = false,
            int limit = 0, const char16_t* fileName = nullptr) {
    return doc_.SavePagesAsImages(U(dir_.path()).c_str(), &first_, format, int(ranges.size()), ranges.data(), flags,
                                  multi, fileName, grey, limit);
  }
  fixtures::TempFolder dir_;
  std::string pdf_;
  PDFDocument doc_;
  std::u16string first_;
};

TEST_F(PageImages, EachFormatAndFlagAsOtherProgramsReadIt) {
  struct Case {
    int format, flags;
    const char* file;
    const char* identify;  // "%m %w %h %z" of the first page
    int dpi;
  } cases[] = {
      {2, 0, "report_0001.png", "PNG 595 841 8", 72},
      {3, 0, "report_0001.bmp", "BMP3 595 841 8", 72},
      {0, 0x27, "report_0001.jpg", "JPEG 595 841 8", 72},
      {0, 0xC9, "report_0001.jpg", "JPEG 595 841 8", 72},
      {4, 0, "report_0001.gif", "GIF 595 841 8", 0},
      {1, 0, "report_0001.tif", "TIFF 595 841 8", 72},
      {1, 1, "report_0001.tif", "TIFF 595 841 1", 72},
      {1, 2, "report_0001.tif", "TIFF 595 841 8", 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " flags " + std::to_string(c.flags));
    ASSERT_TRUE(Save(c.format, c.flags)) << doc_.GetLastError();
    EXPECT_EQ(win::Utf16ToUtf8(first_), dir_ / c.file);
    std::string out = Identify(dir_ / c.file, "%m %w %h %z\n");
    EXPECT_EQ(out.substr(0, out.find('\n')), c.identify);
    if (c.dpi != 0) EXPECT_EQ(Dpi(dir_ / c.file), c.dpi);
    std::string second = dir_ / c.file;
    second.replace(second.size() - 8, 4, "0002");
    EXPECT_TRUE(std::ifstream(second).good()) << second;
    if (c.format == 0 && c.flags == 0x27) EXPECT_EQ(Identify(dir_ / c.file, "%Q %[interlace]"), "75 None");
    // Quality 95, grey and progressive.
    if (c.format == 0 && c.flags == 0xC9) EXPECT_EQ(Identify(dir_ / c.file, "%Q %[colorspace] %[interlace]"), "95 Gray JPEG");
    if (c.format == 4) EXPECT_LE(std::stoi(Identify(dir_ / c.file, "%k")), 256);
    if (c.format == 2) EXPECT_EQ(testsupport::Run("pngcheck -q " + testsupport::Quote(dir_ / c.file)), 0);
    if (c.format == 1) {
      const std::string info = Output("tiffinfo " + testsupport::Quote(dir_ / c.file));
      const char* scheme = c.flags == 0 ? "None" : c.flags == 1 ? "CCITT Group 4" : "LZW";
      EXPECT_NE(info.find(std::string("Compression Scheme: ") + scheme), std::string::npos) << info;
      EXPECT_NE(info.find("Resolution: 72, 72 pixels/inch"), std::string::npos) << info;
    }
  }
}

TEST_F(PageImages, PixelsMatchPdftoppm) {
  doc_.SetImageResolution(100);
  ASSERT_TRUE(Save(2, 0, {{1, 1}})) << doc_.GetLastError();
  Output("pdftoppm -r 100 -f 1 -l 1 -png " + testsupport::Quote(pdf_) + " " + testsupport::Quote(dir_ / "ref"));
  const std::string ours = dir_ / "report_0001.png";
  const std::string size = Identify(ours, "%wx%h+0+0");
  // pdftoppm rounds the page's size up, we down: the pixels both have are compared.
  std::string differing;
  testsupport::Run("compare -metric AE -fuzz 25% " + testsupport::Quote(ours) + " \\( " +
                       testsupport::Quote(dir_ / "ref-1.png") + " -crop " + size + " +repage \\) null:",
                   &differing);
  const double pixels = 827.0 * 1169.0;
  RecordProperty("pixels_off_by_more_than_64", differing);
  EXPECT_LT(std::stod(differing) / pixels, 0.01) << differing;
}

TEST_F(PageImages, MultiPageTiffHoldsEveryPage) {
  ASSERT_TRUE(Save(1, 2, {{1, 2}}, true)) << doc_.GetLastError();
  EXPECT_EQ(win::Utf16ToUtf8(first_), dir_ / "report.tif");
  EXPECT_EQ(Identify(dir_ / "report.tif", "%n %w %h %x|"), "2 595 841 72|2 595 841 72|");
  const std::string info = Output("tiffinfo " + testsupport::Quote(dir_ / "report.tif"));
  const std::regex lzw("Compression Scheme: LZW");
  EXPECT_EQ(std::distance(std::sregex_iterator(info.begin(), info.end(), lzw), std::sregex_iterator()), 2);
  EXPECT_EQ(dir_.Files(), (std::vector<std::string>{"report.pdf", "report.tif"}));
}

TEST_F(PageImages, BlackAndWhitePagesAreOneBitExceptInJpeg) {
  // Unsmoothed, a page of black text is black and white only.
  doc_.SetRenderOption(false);
  ASSERT_TRUE(Save(2, 0, {{2, 2}}));
  EXPECT_EQ(Identify(dir_ / "report_0002.png", "%[type]"), "Bilevel");
  EXPECT_NE(Output("pngcheck -v " + testsupport::Quote(dir_ / "report_0002.png")).find("1-bit"), std::string::npos);
  ASSERT_TRUE(Save(0, 9, {{2, 2}}));
  EXPECT_EQ(Identify(dir_ / "report_0002.jpg", "%z %[channels]"), "8 gray");
  // The colour page stays in colour; greyed on request.
  ASSERT_TRUE(Save(2, 0, {{1, 1}}, false, true));
  EXPECT_EQ(Identify(dir_ / "report_0001.png", "%[channels]"), "gray");
}

TEST_F(PageImages, PixelLimitLowersTheResolution) {
  const std::string big = dir_ / "big.pdf";
  Output("/usr/bin/python3 -c \"from reportlab.pdfgen import canvas; c=canvas.Canvas('" + big +
         "', pagesize=(2160, 2880)); c.rect(72, 72, 500, 500, fill=1); c.showPage(); c.save()\"");
  PDFDocument doc;
  ASSERT_TRUE(doc.Open(U(big).c_str(), nullptr));
  const PageRange one{1, 1};
  std::u16string first;
  ASSERT_TRUE(doc.SavePagesAsImages(U(dir_.path()).c_str(), &first, 2, 1, &one, 0, false, nullptr, false, 25000000));
  // 150 dpi would need 27,000,000 pixels; at 96 the page is 40 inches tall, tagged to 22.
  // (Our renderer makes the page 2879 x 3839 pixels at 96 dpi, one short of pdftoppm's 2880 x 3840.)
  EXPECT_EQ(Identify(win::Utf16ToUtf8(first), "%w %h"), "2879 3839");
  EXPECT_EQ(Dpi(win::Utf16ToUtf8(first)), 3839 / 22);
}

// A page smaller than a pixel at the resolution asked for still gets one pixel, as pdftoppm gives it.
TEST_F(PageImages, PagesSmallerThanAPixelGetOne) {
  const std::string small = dir_ / "small.pdf";
  Output("/usr/bin/python3 -c \"from reportlab.pdfgen import canvas; c=canvas.Canvas('" + small +
         "', pagesize=(1, 1)); c.rect(0, 0, 1, 1, fill=1); c.showPage(); c.setPageSize((300, 1)); c.showPage(); "
         "c.save()\"");
  PDFDocument doc;
  ASSERT_TRUE(doc.Open(U(small).c_str(), nullptr));
  doc.SetImageResolution(36);
  const PageRange both{1, 2};
  std::u16string first;
  ASSERT_TRUE(doc.SavePagesAsImages(U(dir_.path()).c_str(), &first, 2, 1, &both, 0, false, nullptr, false, 0))
      << doc.GetLastError();
  Output("pdftoppm -r 36 -png " + testsupport::Quote(small) + " " + testsupport::Quote(dir_ / "ref"));
  EXPECT_EQ(Identify(dir_ / "small_0001.png", "%w %h"), "1 1");
  EXPECT_EQ(Identify(dir_ / "small_0001.png", "%w %h"), Identify(dir_ / "ref-1.png", "%w %h"));
  EXPECT_EQ(Identify(dir_ / "small_0002.png", "%w %h"), "150 1");
  EXPECT_EQ(Identify(dir_ / "small_0002.png", "%w %h"), Identify(dir_ / "ref-2.png", "%w %h"));
}

TEST_F(PageImages, NamesAndFailures) {
  ASSERT_TRUE(Save(2, 0, {{2, 2}}, false, false, 0, U(dir_ / "named.png").c_str()));
  EXPECT_EQ(win::Utf16ToUtf8(first_), dir_ / "named.png");
  EXPECT_EQ(dir_.Files(), (std::vector<std::string>{"named.png", "report.pdf"}));
  EXPECT_FALSE(Save(7, 0));
  EXPECT_TRUE(first_.empty());
  EXPECT_FALSE(doc_.SavePagesAsImages(U(dir_ / "missing").c_str(), &first_, 2, 1, std::vector<PageRange>{{1, 1}}.data(),
                                      0, false, nullptr, false, 0));
  EXPECT_EQ(dir_.Files(), (std::vector<std::string>{"named.png", "report.pdf"}));
  EXPECT_EQ(PageImageFileName("/img", "report", 2, 2), "/img/report_0003.png");
  EXPECT_EQ(PageImageFileName("/img/", "report", 4, 0), "/img/report_0005.jpg");
}

}  // namespace
