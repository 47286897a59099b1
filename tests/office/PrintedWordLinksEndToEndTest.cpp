// A Word document printed because the suite's own export failed, as a user's program drives it: the
// suite prints a recoloured copy on the test's own spooler and our backend, the printer side, puts
// the links back from the hyperlink file. The PDF's link annotations (pdfminer) lie over the link
// text (pdftotext), and no character is drawn in a marker colour. A link to a bookmark that marks
// a place goes to that place by the suite's export and by the print alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "CupsDaemon.h"
#include "HyperlinkColorRecord.h"
#include "KnownFolders.h"
#include "OfficeSuite.h"
#include "OfficeSuiteLock.h"
#include "PrintLinksDocument.h"
#include "PrintPdfTask.h"
#include "RunFolder.h"
#include "TextEncoding.h"

namespace {

namespace fs = std::filesystem;
using printertest::SuiteCupsDaemon;

// While the printer side reports pages, the hyperlink file lies in the temporary folder.
struct LinkFileReader : Receiver {
  std::vector<HyperlinkColorRecord> records;
  std::string error;
  int pages = 0;
  int OnNotify(int, Sender*) override { return 0; }
  void OnProgress(int, int, bool) override {
    if (pages++ > 0) return;
    for (auto& entry : fs::directory_iterator(win::GetTempFolder()))
      if (entry.path().filename().string().rfind("Microsoft Word - __", 0) == 0)
        ReadHyperlinkFile(entry.path().string(), records, error);
  }
};

// The task's temporary files go to a folder of the case, so that none another run left is read.
class TemporaryFolderOfTheCase {
 public:
  explicit TemporaryFolderOfTheCase(const fs::path& folder) {
    fs::create_directory(folder);
    if (const char* old = getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolderOfTheCase() {
    if (old_.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

class PrintedWordLinks : public testing::Test {
 protected:
  static void SetUpTestSuite() { SuiteCupsDaemon::Start(); }
  static void TearDownTestSuite() { SuiteCupsDaemon::Stop(); }

  // The document into output by the task, printed when the export is to fail.
  static void Convert(const fs::path& input, const fs::path& output, bool exportFails, LinkFileReader& receiver) {
    // A machine that cannot print fails this case: it never passes by not running.
    ASSERT_TRUE(SuiteCupsDaemon::Installed() && SuiteCupsDaemon::Started())
        << "no CUPS daemon of the test's own: " << SuiteCupsDaemon::ErrorLog();
    ASSERT_FALSE(FindOfficeProgram().empty()) << "the office suite (LibreOffice) is not installed";
    PrintPdfTask task(win::Utf8ToUtf16(input.string()).c_str(), win::Utf8ToUtf16(output.string()).c_str(), &receiver);
    PrintPdfTaskSetup setup;
    setup.wordExportFails = exportFails;
    task.SetSetup(setup);
    std::string failure;
    std::thread worker([&] {
      try {
        task.Run();
      } catch (const std::exception& e) {
        failure = e.what();
      }
    });
    worker.join();
    ASSERT_EQ(failure, "") << SuiteCupsDaemon::ErrorLog();
    ASSERT_TRUE(task.Succeeded());
  }
};

}  // namespace

TEST_F(PrintedWordLinks, ThePrintedPdfHasTheDocumentsLinksOverTheirTextInTheirOwnColours) {
  OfficeSuiteTurn turn;
  testsupport::RunFolder folder("printed-links");
  TemporaryFolderOfTheCase temporary(folder.path() / "tmp");
  const fs::path output = folder.path() / "printlinks.pdf";
  LinkFileReader receiver;
  ASSERT_NO_FATAL_FAILURE(Convert(fs::path(VOZIVO_TEST_DATA) / "office" / "printlinks.docx", output, true, receiver));
  EXPECT_EQ(receiver.pages, 2);
  // The survey and soundings links a record each, "Map" one a letter, the bookmark's one.
  ASSERT_EQ(receiver.records.size(), 6u) << receiver.error;

  ExpectPrintLinksDocumentLinks(output.string());
  std::vector<PdfCharLine> lines;
  std::string error;
  ASSERT_TRUE(ReadPdfCharColours(output.string(), 1, lines, &error)) << error;
  ExpectPrintLinksDocumentColours(lines);
  for (const HyperlinkColorRecord& record : receiver.records) {
    EXPECT_EQ(CharsColoured(lines, RgbText(record.markerColor)), "") << RgbText(record.markerColor);
    if (record.isBookmarkLink) {
      EXPECT_EQ(CharsColoured(lines, RgbText(record.targetMarkerColor)), "");
    }
  }
  // The copy and the hyperlink file are gone with the job.
  EXPECT_TRUE(fs::is_empty(folder.path() / "tmp"));
  EXPECT_EQ(printertest::CupsDaemon::UnfinishedJobs(), "");
}

TEST_F(PrintedWordLinks, ALinkToABookmarkThatMarksAPlaceGoesToItsPageAndHeightExportedOrPrinted) {
  // The place lies before "forty", low on the second page; the link is on the first.
  OfficeSuiteTurn turn;
  struct Case {
    const char* document;
    bool printed;
  } cases[] = {{"placelinks.docx", false}, {"placelinks.docx", true}, {"placelinks.doc", false}, {"placelinks.doc", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.document) + (c.printed ? " printed" : " exported"));
    testsupport::RunFolder folder("place-links");
    TemporaryFolderOfTheCase temporary(folder.path() / "tmp");
    const fs::path output = folder.path() / "placelinks.pdf";
    LinkFileReader receiver;
    ASSERT_NO_FATAL_FAILURE(Convert(fs::path(VOZIVO_TEST_DATA) / "office" / c.document, output, c.printed, receiver));
    if (c.printed) {
      ASSERT_EQ(receiver.records.size(), 1u) << receiver.error;
      EXPECT_EQ(receiver.records[0].isBookmarkLink, 1);
    }
    testsupport::ExpectLinksOverTheirWords(output.string(), {{0, "the moorings list", "#1"}});
    double wordTop = -1;
    for (const testsupport::PdfWord& word : testsupport::ReadPdfWordBoxes(output.string()))
      if (word.box.page == 1 && word.text == "forty") wordTop = word.box.y1;
    ASSERT_GT(wordTop, 0) << "\"forty\" is not on the second page";
    const std::vector<testsupport::PdfLinkArea> areas = testsupport::ReadPdfLinkAreas(output.string());
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_TRUE(areas[0].top.has_value());
    // The lines are some 14 points apart.
    EXPECT_NEAR(*areas[0].top, wordTop, 3);
  }
}
