// Pages that draw one long measured curve (a plot), made by reportlab and by Ghostscript: the Word
// document is written whole and read back by olefile, antiword and LibreOffice with the page's
// text; a path longer than Word draws whole costs the user a log line naming its page, never the
// document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineLog.h"
#include "OlefileDump.h"
#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

std::vector<std::string>& Logged() {
  static std::vector<std::string> lines;
  return lines;
}

struct LogCapture {
  LogCapture() {
    Logged().clear();
    SetEngineLogSink([](const char* line) { Logged().push_back(line); });
  }
  ~LogCapture() { SetEngineLogSink(nullptr); }
};

struct LongPathCase {
  const char* kind;
  int points;
  bool pointsWritten;  // within what the drawing layer writes point by point
};

constexpr LongPathCase kCases[] = {
    {"curve-reportlab", 10000, true},
    {"curve-ghostscript", 10000, true},
    {"curve-reportlab", 300000, false},
};

std::string Name(const LongPathCase& c) { return std::string(c.kind) + "-" + std::to_string(c.points); }

bool MakePage(const std::string& kind, int points, const std::string& pdf) {
  return testsupport::Run("/usr/bin/python3 " VOZIVO_TEST_DATA "/../support/make_long_paths.py " + kind + " " +
                          testsupport::Quote(pdf) + " --points " + std::to_string(points)) == 0;
}

TEST(LongPathConversion, WordDocumentOfALongCurveIsWrittenAndReadBackWithThePageText) {
  fixtures::TempFolder dir;
  for (const LongPathCase& c : kCases) {
    SCOPED_TRACE(Name(c));
    const std::string pdf = dir / Name(c) + ".pdf";
    const std::string out = dir / Name(c) + ".doc";
    ASSERT_TRUE(MakePage(c.kind, c.points, pdf));
    LogCapture log;
    {
      PDFDocument doc;
      ASSERT_TRUE(doc.Open(win::Utf8ToUtf16(pdf).c_str(), nullptr));
      const PageRange all{1, 1};
      EXPECT_TRUE(doc.ConvertToDoc(win::Utf8ToUtf16(out).c_str(), 1, &all)) << doc.GetLastError();
    }
    std::string said;
    for (const std::string& line : Logged()) said += line + "\n";
    EXPECT_NE(said.find("Word document page 1: drawing simplified, 1 path(s)"), std::string::npos) << said;
    EXPECT_NE(said.find(c.pointsWritten ? "; 0 of them" : "; 1 of them"), std::string::npos) << said;

    const testsupport::OlefileDump dump = testsupport::ReadWithOlefile(out);
    ASSERT_TRUE(dump.ok) << dump.output;
    ASSERT_EQ(dump.streams.count("WordDocument"), 1u) << dump.output;
    ASSERT_EQ(dump.streams.count("1Table"), 1u) << dump.output;
    // The drawing lives in the table stream: four bytes a point when the points are written.
    if (c.pointsWritten) {
      EXPECT_GT(dump.streams.at("1Table").size, 4u * c.points);
    } else {
      EXPECT_LT(dump.streams.at("1Table").size, 4u * 65535);
    }
    std::string text;
    ASSERT_EQ(testsupport::Run("antiword -w 0 " + testsupport::Quote(out), &text), 0) << text;
    EXPECT_NE(text.find("Measured response of the test rig"), std::string::npos) << text;
    EXPECT_NE(text.find("Figure 1: amplitude over time"), std::string::npos) << text;
  }
  // One LibreOffice call reads both documents; a repair prompt would fail the headless conversion.
  std::string office;
  ASSERT_EQ(testsupport::ConvertWithLibreOffice(dir.path(), "txt:Text", {".doc"}, &office), 0) << office;
  for (const LongPathCase& c : kCases) {
    std::string text;
    testsupport::Run("cat " + testsupport::Quote(dir / Name(c) + ".txt"), &text);
    EXPECT_NE(text.find("Measured response of the test rig"), std::string::npos) << Name(c) << ": " << office;
    EXPECT_NE(text.find("Figure 1: amplitude over time"), std::string::npos) << Name(c);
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
