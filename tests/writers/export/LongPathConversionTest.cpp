// Pages that draw one long measured curve (a plot), made by reportlab and by Ghostscript: the Word
// document is written whole and read back by olefile, antiword and LibreOffice with the page's
// text and its curve; a path longer than Word draws whole costs the user a log line naming its
// page, never the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineLogCapture.h"
#include "OlefileDump.h"
#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

struct LongPathCase {
  const char* kind;
  int points;
  int shapes;  // the curve as shapes within what one holds
};

constexpr LongPathCase kCases[] = {
    {"curve-reportlab", 10000, 1},
    {"curve-ghostscript", 10000, 1},
    {"curve-reportlab", 300000, 4},
};

std::string Name(const LongPathCase& c) { return std::string(c.kind) + "-" + std::to_string(c.points); }

// The share of dark pixels inside the plot area of the pages' curve (points from the page's top
// left: 70 to 542 across, 162 to 582 down, inside the area's edges), rendered by pdftoppm.
double InkInPlot(const std::string& pdf) {
  if (testsupport::Run("pdftoppm -r 40 -gray -singlefile " + testsupport::Quote(pdf) + " " +
                       testsupport::Quote(pdf + "-ink")) != 0)
    return -1;
  std::ifstream file(pdf + "-ink.pgm", std::ios::binary);
  const std::string pgm((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int width = 0, height = 0, depth = 0, used = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &depth, &used) != 3 || depth != 255) return -1;
  const size_t start = size_t(used) + 1;
  if (pgm.size() < start + size_t(width) * size_t(height)) return -1;
  const double scale = 40.0 / 72;
  int ink = 0, all = 0;
  for (int y = int(162 * scale); y < int(582 * scale); ++y)
    for (int x = int(70 * scale); x < int(542 * scale); ++x, ++all)
      ink += uint8_t(pgm[start + size_t(y) * size_t(width) + size_t(x)]) < 200;
  return all > 0 ? double(ink) / all : -1;
}

bool MakePage(const std::string& kind, int points, const std::string& pdf) {
  return testsupport::Run("/usr/bin/python3 " VOZIVO_TEST_DATA "/../support/make_long_paths.py " + kind + " " +
                          testsupport::Quote(pdf) + " --points " + std::to_string(points)) == 0;
}

TEST(LongPathConversion, WordDocumentOfALongCurveIsWrittenAndReadBackWithThePageText) {
  fixtures::TempFolder dir;
  for (const LongPathCase& c : kCases) {
    SCOPED_TRACE(Name(c));
    const std::string pdf = dir / Name(c) + "-page.pdf";
    const std::string out = dir / Name(c) + ".doc";
    ASSERT_TRUE(MakePage(c.kind, c.points, pdf));
    EngineLogCapture log;
    {
      PDFDocument doc;
      ASSERT_TRUE(doc.Open(win::Utf8ToUtf16(pdf).c_str(), nullptr));
      const PageRange all{1, 1};
      EXPECT_TRUE(doc.ConvertToDoc(win::Utf8ToUtf16(out).c_str(), 1, &all)) << doc.GetLastError();
    }
    const std::string said = EngineLogCapture::All();
    EXPECT_NE(said.find("Word document page 1: drawing simplified, 1 path(s)"), std::string::npos) << said;
    EXPECT_NE(said.find(c.shapes == 1 ? "; 0 of them" : "; 1 of them (more than 65535 points) written as several shapes, "
                                                       "with 0 filled"),
              std::string::npos)
        << said;

    const testsupport::OlefileDump dump = testsupport::ReadWithOlefile(out);
    ASSERT_TRUE(dump.ok) << dump.output;
    ASSERT_EQ(dump.streams.count("WordDocument"), 1u) << dump.output;
    ASSERT_EQ(dump.streams.count("1Table"), 1u) << dump.output;
    // The drawing lives in the table stream: four bytes a point, every piece's points written.
    EXPECT_GT(dump.streams.at("1Table").size, 4u * std::min(c.points, 65528 * (c.shapes - 1) + 1));
    std::string text;
    ASSERT_EQ(testsupport::Run("antiword -w 0 " + testsupport::Quote(out), &text), 0) << text;
    EXPECT_NE(text.find("Measured response of the test rig"), std::string::npos) << text;
    EXPECT_NE(text.find("Figure 1: amplitude over time"), std::string::npos) << text;
  }
  // One LibreOffice call sets every document; a repair prompt would fail the headless conversion.
  std::string office;
  ASSERT_EQ(testsupport::ConvertToPdfWithLibreOffice(dir.path(), {".doc"}, &office), 0) << office;
  for (const LongPathCase& c : kCases) {
    std::string text;
    ASSERT_EQ(testsupport::Run("pdftotext " + testsupport::Quote(dir / Name(c) + ".pdf") + " -", &text), 0) << office;
    EXPECT_NE(text.find("Measured response of the test rig"), std::string::npos) << Name(c) << ": " << office;
    EXPECT_NE(text.find("Figure 1: amplitude over time"), std::string::npos) << Name(c);
    // The curve is drawn: ink inside the plot area, where a path set as its box leaves at most its
    // edge (or all of it, when filled).
    const double ink = InkInPlot(dir / Name(c) + ".pdf");
    EXPECT_GT(ink, 0.02) << Name(c);
    EXPECT_LT(ink, 0.5) << Name(c);
  }
}

// A long curve and a map of many paths (Ghostscript's, and the same map redrawn by cairo) convert
// in every format of the writers.
TEST(LongPathConversion, CurvesAndMapsConvertInEveryFormat) {
  fixtures::TempFolder dir;
  const struct {
    const char* kind;
    const char* options;
  } pages[] = {{"curve-reportlab", "--points 20000"},
               {"map-ghostscript", "--points 200 --paths 100"},
               {"map-cairo", "--points 200 --paths 100"}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.kind);
    const std::string pdf = dir / (std::string(page.kind) + ".pdf");
    ASSERT_EQ(testsupport::Run("/usr/bin/python3 " VOZIVO_TEST_DATA "/../support/make_long_paths.py " +
                               std::string(page.kind) + " " + testsupport::Quote(pdf) + " " + page.options),
              0);
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(win::Utf8ToUtf16(pdf).c_str(), nullptr));
    const PageRange all{1, 1};
    const auto out = [&](const char* extension) {
      return win::Utf8ToUtf16(dir / (std::string(page.kind) + "." + extension));
    };
    EXPECT_TRUE(doc.ConvertToText(out("txt").c_str(), 1, &all)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToRtf(out("rtf").c_str(), 1, &all)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToDoc(out("doc").c_str(), 1, &all)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToXls(out("xls").c_str(), 1, &all)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToEpub(out("epub").c_str(), 1, &all)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToMobi(out("mobi").c_str(), 1, &all)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToHtml(out("html").c_str(), 1, &all, 0, false)) << doc.GetLastError();
    std::u16string first;
    EXPECT_TRUE(doc.SavePagesAsImages(win::Utf8ToUtf16(dir.path()).c_str(), &first, 2, 1, &all, 0, false,
                                      out("png").c_str(), false, 0))
        << doc.GetLastError();
    std::string text;
    ASSERT_EQ(testsupport::Run("antiword -w 0 " + testsupport::Quote(dir / (std::string(page.kind) + ".doc")), &text),
              0)
        << text;
    EXPECT_NE(text.find(std::string(page.kind).rfind("map", 0) == 0 ? "Regions of the survey area"
                                                                     : "Measured response of the test rig"),
              std::string::npos)
        << text;
  }
}

}  // namespace
