// The file as a whole: its parts in order, line ends, failures, reuse and the locale.
#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "DecimalCommaLocale.h"
#include "RTFTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::u16string Path16(const fs::path& path) {
  const std::string s = path.string();
  return std::u16string(s.begin(), s.end());
}

fs::path FreshDir(const std::string& name) {
  const fs::path dir = rtf_test::TempDir() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(RTFWriterFile, HeaderInformationTablesBodyInThatOrder) {
  const std::string rtf = rtf_test::WriteRtf(R"(
SetTitle "Tïtle {1}"
SetSubject "S"
SetAuthor "Ä"
SetKeywords "k"
SetApplicationName "The producer"
BeginPage 12240 15840 1417 1417 720 1417
WriteText "x"
EndPage 1
)");
  const std::regex layout(
      R"(\{\\rtf1\\ansi\\ansicpg1251\\uc1 \{\\info\{\\version1\}\{\\title T\\u239 \?tle \\\{1\\\}\})"
      R"(\{\\author \\u196 \?\}\{\\subject S\}\{\\keywords k\})"
      R"(\{\\creatim\\yr\d{4}\\mo\d+\\dy\d+\\hr\d+\\min\d+\\sec\d+\}\{\\revtim\\yr\d{4}\\mo\d+\\dy\d+\\hr\d+\\min\d+\\sec\d+\}\})"
      R"(\{\\fonttbl\{\\f0\\froman Times New Roman;\}\}\r\n\{\\colortbl;\}\r\n\{\\\*\\defchp \}\r\n)"
      R"(\\sectd\\paperw12240[^\r\n]*\r\n\\plain\r\n\{\\\*\\bkmstart bkmpage0\}x\{\\\*\\bkmend bkmpage0\}\r\n\\plain\r\n\})");
  EXPECT_TRUE(std::regex_match(rtf, layout)) << rtf;
  EXPECT_EQ(rtf.find("producer"), std::string::npos);  // kept, not written
  for (size_t i = rtf.find('\n'); i != std::string::npos; i = rtf.find('\n', i + 1))
    ASSERT_EQ(rtf[i - 1], '\r') << "bare line feed at " << i;
}

TEST(RTFWriterFile, TheOutputIsExactlyThePathGiven) {
  const fs::path dir = FreshDir("exact");
  RTFWriter w;
  EXPECT_FALSE(w.Open(Path16(dir / "missing" / "a.rtf").c_str(), 0));
  EXPECT_FALSE(w.Open(nullptr, 0));
  EXPECT_FALSE(w.Open(u"", 0));
  ASSERT_TRUE(w.Open(Path16(dir / "b.rtf").c_str(), 0));
  EXPECT_TRUE(w.Succeeded());
  EXPECT_TRUE(w.Close());
  const std::string first = rtf_test::ReadFile(dir / "b.rtf");
  EXPECT_TRUE(w.Close());  // a second Close does nothing
  EXPECT_EQ(rtf_test::ReadFile(dir / "b.rtf"), first);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"b.rtf"});
}

TEST(RTFWriterFile, CallsWithoutAnOpenOutputDoNothing) {
  RTFWriter w;
  w.BeginPage(100, 100, 0, 0, 0, 0);
  MSWordCharFormat format;
  w.SetCharFormat(&format);
  w.WriteText(u"x");
  w.EndPage(true);
  EXPECT_TRUE(w.Close());
}

TEST(RTFWriterFile, AFullDiskRefusesTheOpenAndLeavesTheDeviceAlone) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  RTFWriter w;
  EXPECT_FALSE(w.Open(u"/dev/full", 0));
  EXPECT_EQ(access("/dev/full", W_OK), 0);
}

// Writes a document while the file may not grow beyond 4 KB; exits 3 when the verdict was
// positive and Close then reported the failed write.
[[noreturn]] void WriteBeyondAFileSizeLimit(const std::u16string& path) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit = {4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
  RTFWriter w;
  if (!w.Open(path.c_str(), 0)) std::_Exit(1);
  w.BeginPage(12240, 15840, 0, 0, 0, 0);
  const std::u16string text(100000, u'a');
  w.WriteText(text.c_str());
  w.EndPage(true);
  const bool verdict = w.Succeeded();
  const bool closed = w.Close();
  std::_Exit(verdict && !closed ? 3 : 2);
}

TEST(RTFWriterFile, AFailedWriteIsNeverReportedAsSuccess) {
  const fs::path dir = FreshDir("limit");
  EXPECT_EXIT(WriteBeyondAFileSizeLimit(Path16(dir / "big.rtf")), testing::ExitedWithCode(3), "");
}

TEST(RTFWriterFile, AReusedWriterStartsEachDocumentAfresh) {
  const fs::path dir = FreshDir("reuse");
  RTFWriter w;
  for (const char* name : {"one.rtf", "two.rtf"}) {
    ASSERT_TRUE(w.Open(Path16(dir / name).c_str(), 0));
    if (std::string(name) == "one.rtf") {
      w.SetTitle(u"first");
      w.BeginPage(12240, 15840, 0, 0, 0, 0);
      MSWordCharFormat format;
      std::strcpy(format.faceName, "First");
      format.color = 0xFF;
      w.SetCharFormat(&format);
      w.WriteText(u"a");
      w.EndPage(false);  // a cancelled conversion: no last page
    } else {
      w.BeginPage(12240, 15840, 0, 0, 0, 0);
      w.EndPage(true);
    }
    ASSERT_TRUE(w.Close());
  }
  const std::string second = rtf_test::ReadFile(dir / "two.rtf");
  EXPECT_EQ(second.find("first"), std::string::npos) << second;
  EXPECT_EQ(second.find("First"), std::string::npos);
  EXPECT_NE(second.find("{\\colortbl;}"), std::string::npos);
  EXPECT_NE(second.find("\\sectd\\paperw12240"), std::string::npos);
  EXPECT_NE(second.find("{\\*\\bkmstart bkmpage0}"), std::string::npos);
}

TEST(RTFWriterFile, NumbersDoNotDependOnTheLocale) {
  const std::string script = R"(
BeginPage 30000 20000 -1417 1417 720 1417
SetCharFormat {size=21 face="A" color=0x123456 baselineShift=-7 horizontalScale=95 trailingSpacing=-15}
BeginFlowRegion 0 0 100 100
BeginParagraph {firstLineIndent=-1234567 lineSpacing=1250 lineSpacingBase=3}
WriteText "1234567.5"
EndParagraph 0
SetLineStyle 12345 3 0 1 655360 1 0x010203 32768
SetFillStyle 1 0x030201 4096 0 0 2 - 0
BeginPath
MoveTo -1000000 2000000
CurveTo 1 2 3 4 5 6
PaintPath 0 -
EndPage 1
)";
  const std::regex times(R"(\{\\(creatim|revtim)[^}]*\})");
  const std::string inC = std::regex_replace(rtf_test::WriteRtf(script, "c-locale"), times, "");
  const bool comma = testsupport::UseDecimalCommaLocale(rtf_test::TempDir());
  const std::string inGerman = std::regex_replace(rtf_test::WriteRtf(script, "de-locale"), times, "");
  std::setlocale(LC_ALL, "C");
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma could be made";
  EXPECT_EQ(inGerman, inC);
  EXPECT_NE(inC.find("\\sl100000\\slmult1"), std::string::npos) << inC;
}

}  // namespace
