/*
 * Checks the settings file of a print job from both sides: through the getters and setters of
 * PrinterJobSettings, and as the exact bytes on disk. The fixture gives a test a folder of its
 * own, in which job.ini does not exist until something writes it. The cases cover defaults,
 * foreign spellings, rewriting in place and refused values.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PrinterJobSettings.h"
#include "PrivateProfile.h"
#include "TextEncoding.h"

namespace {

class PrinterJobSettingsTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp makes gtest skip the test's body, so no test runs without its folder.
  void SetUp() override {
    char pattern[] = "/tmp/vozivo-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    file_ = folder_ + "/job.ini";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Reads in binary, so that the line ends can be compared byte by byte.
  std::string Text() {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Replaces the whole file; the temporary stream is closed before the next statement reads it.
  void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  // A new object at each call, so a value read through it cannot come from a field of an earlier
  // one.
  PrinterJobSettings Settings() { return PrinterJobSettings(win::Utf8ToUtf16(file_)); }

  std::string folder_, file_;
};

TEST_F(PrinterJobSettingsTest, MissingFileReadsAsDefaults) {
  PrinterJobSettings settings = Settings();
  EXPECT_EQ(settings.GetDocumentName(), u"");
  EXPECT_FALSE(settings.IsPreprocessByMainApp());
  EXPECT_TRUE(settings.IsPreprocessingOk());
  EXPECT_EQ(settings.GetPreprocessFile(), u"");
  EXPECT_EQ(settings.GetPdfFile(), u"");
}

TEST_F(PrinterJobSettingsTest, EveryKeyRoundTripsIntoItsSection) {
  PrinterJobSettings settings = Settings();
  ASSERT_TRUE(settings.SetDocumentName(u"Quarterly report \u00e9t\u00e9"));
  ASSERT_TRUE(settings.SetPreprocessByMainApp(true));
  ASSERT_TRUE(settings.SetPreprocessFile(u"/home/me/My Files/x.ps"));
  ASSERT_TRUE(settings.SetPdfFile(u"/home/me/out.pdf"));
  ASSERT_TRUE(settings.SetPreprocessingOk(false));
  EXPECT_EQ(settings.GetDocumentName(), u"Quarterly report \u00e9t\u00e9");
  EXPECT_TRUE(settings.IsPreprocessByMainApp());
  // Stored in quotation marks because of the blank, and read back with them.
  EXPECT_EQ(settings.GetPreprocessFile(), u"\"/home/me/My Files/x.ps\"");
  EXPECT_EQ(settings.GetPdfFile(), u"/home/me/out.pdf");
  EXPECT_FALSE(settings.IsPreprocessingOk());
  EXPECT_EQ(Text(),
            "[Document]\r\nName=Quarterly report \xc3\xa9t\xc3\xa9\r\nPreprocessingResult=Cancel\r\n"
            "[Preprocess]\r\nByMainApp=1\r\nFile0=\"/home/me/My Files/x.ps\"\r\n[PDF]\r\nFile0=/home/me/out.pdf\r\n");
  ASSERT_TRUE(settings.SetPreprocessingOk(true));
  EXPECT_TRUE(settings.IsPreprocessingOk());
  ASSERT_TRUE(settings.SetPreprocessByMainApp(false));
  EXPECT_FALSE(settings.IsPreprocessByMainApp());
}

// Section and key names match in any case, and blanks around a value are dropped while those
// inside stay. ByMainApp=7x counts as true and "zero" as false. File0 under [Other] is not the
// PDF's, and of two [PDF] sections the first wins.
TEST_F(PrinterJobSettingsTest, FilesOtherProgramsWroteAreReadTheWayTheyMean) {
  struct Case {
    const char* file;
    bool ok;
    bool byMainApp;
    std::u16string pdf;
  } cases[] = {
      {"[document]\npreprocessingresult=cancel\n[PDF]\nFILE0 = /a b.pdf \n", true, false, u"/a b.pdf"},
      {"[Document]\r\nPreprocessingResult=Cancel\r\n[Preprocess]\r\nByMainApp=7x\r\n", false, true, u""},
      {"; a comment\n[Other]\nFile0=/wrong.pdf\n[Preprocess]\nByMainApp=zero\n", true, false, u""},
      {"[PDF]\nFile0=/first.pdf\n[PDF]\nFile0=/second.pdf\n", true, false, u"/first.pdf"},
  };
  for (const Case& c : cases) {
    Write(c.file);
    PrinterJobSettings settings = Settings();
    EXPECT_EQ(settings.IsPreprocessingOk(), c.ok) << c.file;
    EXPECT_EQ(settings.IsPreprocessByMainApp(), c.byMainApp) << c.file;
    EXPECT_EQ(settings.GetPdfFile(), c.pdf) << c.file;
  }
}

// The file is written with LF but comes back with CRLF on all lines. The comment, the foreign key
// Extra and the empty line keep their places.
TEST_F(PrinterJobSettingsTest, WritingKeepsOtherLinesAndReplacesTheKeyInPlace) {
  Write("; kept\n[PDF]\nFile0=/old.pdf\nExtra=1\n\n[Document]\nName=x\n");
  ASSERT_TRUE(Settings().SetPdfFile(u"/new.pdf"));
  ASSERT_TRUE(Settings().SetDocumentName(u"y"));
  EXPECT_EQ(Text(), "; kept\r\n[PDF]\r\nFile0=/new.pdf\r\nExtra=1\r\n\r\n[Document]\r\nName=y\r\n");
}

// A line break in a value would start a new line of the file, here a second [PDF] section. An
// equals sign in a key is refused too: "File0=x" with the value y would read back as File0 with
// the value x=y.
TEST_F(PrinterJobSettingsTest, LineBreaksInValuesAreRefusedAndChangeNothing) {
  ASSERT_TRUE(Settings().SetPdfFile(u"/safe.pdf"));
  const std::string before = Text();
  EXPECT_FALSE(Settings().SetDocumentName(u"evil\r\n[PDF]\r\nFile0=/etc/passwd"));
  EXPECT_FALSE(Settings().SetPreprocessFile(u"/tmp/a\nb.ps"));
  EXPECT_FALSE(WritePrivateProfileText(file_, u"PDF", u"File0=x", u"y"));
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(Settings().GetPdfFile(), u"/safe.pdf");
}

// The path has 1 + 1000 + 8 = 1009 characters and must come back whole.
TEST_F(PrinterJobSettingsTest, LongValuesAreNotCutShort) {
  std::u16string path = u"/" + std::u16string(1000, u'd') + u"/out.pdf";
  ASSERT_TRUE(Settings().SetPdfFile(path.c_str()));
  EXPECT_EQ(Settings().GetPdfFile(), path);
}

// The setter reports the failure by its result, without throwing, and a later read gives the
// default.
TEST_F(PrinterJobSettingsTest, AFolderThatCannotBeWrittenGivesFalse) {
  PrinterJobSettings settings(u"/nonexistent-folder/job.ini");
  EXPECT_FALSE(settings.SetPdfFile(u"/a.pdf"));
  EXPECT_EQ(settings.GetPdfFile(), u"");
}

}  // namespace
