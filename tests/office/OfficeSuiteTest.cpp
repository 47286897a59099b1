// The office suite itself (LibreOffice, headless): documents become PDFs that pdfinfo and pdftotext
// read back, failures leave no success and no file, links are recoloured in a copy that pdfminer
// reads, and numbered pictures become slides that the suite reads back. The suite starts once per
// test and the tests take turns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "CDocHyperlinksManager.h"
#include "CPptManager.h"
#include "OfficeError.h"
#include "OfficeLinkModel.h"
#include "OfficeSlideDeck.h"
#include "OfficeSuiteLock.h"
#include "ShellCommand.h"
#include "SlideFit.h"
#include "TextEncoding.h"
#include "WordAutomation.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Quote;


// Runs the real suite through print jobs, the link manager and the slide manager, and judges them
// by the files they leave as well as by what they return. The fixture gives a test its turn at the
// suite and a temporary folder; a test converts into that folder and reads the result back with a
// separate program. Ready-made inputs come from the test data folder, while damaged files and
// pictures are made on the spot. Where a test opens a batch, the batch is a local that spans its
// jobs and is destroyed before the fixture gives up the turn.
const fs::path kData = fs::path(VOZIVO_TEST_DATA) / "office";
const fs::path kScripts = OFFICE_TEST_SCRIPTS;

// The turn is taken when the fixture is constructed, before SetUp, and given back when it is
// destroyed, after TearDown, so the test body and the removal of its folder both fall inside the
// turn.
class OfficeSuiteTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body but not TearDown, so a machine without the suite
    // fails these tests instead of passing them unrun.
    ASSERT_FALSE(FindOfficeProgram().empty()) << "the office suite (LibreOffice) is not installed";
    std::string pattern = (fs::temp_directory_path() / "office-suite-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    // The path is still empty when SetUp stopped at its check for the suite, and then there is
    // nothing to remove.
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  std::string Out(const std::string& name) const { return (folder_ / name).string(); }
  static std::u16string U(const fs::path& path) { return win::Utf8ToUtf16(path.string()); }

  // The exit code is not looked at: a PDF that pdfinfo cannot read shows as -1, which equals no
  // expected page count.
  static int Pages(const std::string& pdf) {
    std::string out;
    testsupport::Run("pdfinfo " + Quote(pdf), &out);
    size_t at = out.find("Pages:");
    // The label is six characters long; stoi skips the blanks after it and stops at the line's
    // end, so "Pages:   2" gives 2.
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + 6));
  }
  // The lone dash makes pdftotext write to standard output instead of to a file, which would
  // itself count as a stray.
  static std::string Text(const std::string& pdf) {
    std::string out;
    testsupport::Run("pdftotext " + Quote(pdf) + " -", &out);
    return out;
  }
  // Files other than the ones named: a half-written or private file left behind.
  size_t Strays(std::set<std::string> expected) const {
    size_t strays = 0;
    // Names are compared without their folder, and a subfolder counts as one entry. An expected
    // file that is absent is not noticed here, only an extra one.
    for (auto& entry : fs::directory_iterator(folder_)) strays += expected.count(entry.path().filename().string()) ? 0 : 1;
    return strays;
  }

  OfficeSuiteTurn turn_;
  fs::path folder_;
};

}  // namespace

TEST_F(OfficeSuiteTest, DocumentsBecomePdfsWithTheirPagesAndText) {
  struct Case {
    const char* file;
    int pages;
    std::vector<const char*> words;
  };
  const Case cases[] = {
      {"twopages.doc", 2, {"Quarterly report alpha", "Second page bravo"}},
      {"twopages.docx", 2, {"Quarterly report alpha", "Second page bravo"}},
      {"twopages.rtf", 2, {"Quarterly report alpha", "Second page bravo"}},
      {"twopages.odt", 2, {"Quarterly report alpha", "Second page bravo"}},
      {"twopages.htm", 2, {"Quarterly report alpha", "Second page bravo"}},
      {"plain.txt", 1, {"Plain text document charlie", "Second line delta"}},
  };
  OfficeBatch batch;
  std::set<std::string> outputs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string output = Out(std::string(c.file) + ".pdf");
    // The name is noted before the export, so a failed document does not also show up as a stray.
    outputs.insert(fs::path(output).filename().string());
    WordPrintJob job(U(kData / c.file));
    bool done = job.SaveAsPdf(win::Utf8ToUtf16(output));
    EXPECT_TRUE(done) << job.LastError();
    // A failed export has no PDF to read; going on lets the remaining formats still be tried.
    if (!done) continue;
    EXPECT_EQ(Pages(output), c.pages);
    std::string text = Text(output);
    for (const char* words : c.words) EXPECT_NE(text.find(words), std::string::npos) << words << " in " << text;
  }
  EXPECT_EQ(Strays(outputs), 0u);
}

TEST_F(OfficeSuiteTest, FailuresGiveAClearErrorAndNeverAStalePdf) {
  OfficeBatch batch;
  std::string stale = Out("report.pdf");
  const std::string staleBytes = "%PDF-1.4\n% an old export\n";
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a job
  // looks at the path.
  std::ofstream(stale, std::ios::binary) << staleBytes;
  // Reads the file afresh at each call and compares all of its bytes, so a replaced, shortened or
  // deleted file counts as not kept.
  auto staleKept = [&] {
    std::stringstream bytes;
    bytes << std::ifstream(stale, std::ios::binary).rdbuf();
    return bytes.str() == staleBytes;
  };

  // Missing: a clear error before the suite is asked anything.
  try {
    WordPrintJob job(U(folder_ / "missing.docx"));
    ADD_FAILURE() << "a missing document opened";
  } catch (const OfficeError& error) {
    EXPECT_NE(std::string(error.what()).find("does not exist"), std::string::npos) << error.what();
  }

  // Damaged: half a .docx and a compound file of noise do not open.
  std::string good;
  {
    std::stringstream bytes;
    bytes << std::ifstream(kData / "twopages.docx", std::ios::binary).rdbuf();
    good = bytes.str();
  }
  // A .docx is a zip archive with its directory at the end, so the first half has lost the list of
  // its parts.
  std::ofstream(Out("damaged.docx"), std::ios::binary) << good.substr(0, good.size() / 2);
  std::ofstream(Out("noise.doc"), std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(3000, '\x7F');
  for (const char* damaged : {"damaged.docx", "noise.doc"}) {
    SCOPED_TRACE(damaged);
    // Refusal may come in two ways: the constructor or the export throws, or the export returns
    // false with an error text. Declared outside the try, the flag stays false in both.
    bool exported = false;
    try {
      WordPrintJob job(U(folder_ / damaged));
      exported = job.SaveAsPdf(win::Utf8ToUtf16(stale));
      if (!exported) EXPECT_FALSE(job.LastError().empty());
    } catch (const OfficeError& error) {
      EXPECT_EQ(std::string(error.what()), "The document is damaged: " + Out(damaged));
    }
    EXPECT_FALSE(exported);
    EXPECT_TRUE(staleKept());
  }
  EXPECT_EQ(Strays({"report.pdf", "damaged.docx", "noise.doc"}), 0u);

  // A good export replaces the old file only once it is complete.
  WordPrintJob job(U(kData / "plain.txt"));
  // The target is the same path the failed exports were pointed at, so this also shows that they
  // left it usable.
  ASSERT_TRUE(job.SaveAsPdf(win::Utf8ToUtf16(stale))) << job.LastError();
  EXPECT_FALSE(staleKept());
  EXPECT_NE(Text(stale).find("charlie"), std::string::npos);
}

TEST_F(OfficeSuiteTest, SuiteThatDoesNotAnswerInTimeIsEndedAndTheNextJobStartsAFreshOne) {
  OfficeOptions impatient;
  // One millisecond is too short for a call to the suite, so the limit is sure to run out.
  impatient.callLimitMs = 1;
  try {
    WordPrintJob job(U(kData / "twopages.docx"), impatient);
    ADD_FAILURE() << "a call within a millisecond";
  } catch (const OfficeError& error) {
    EXPECT_NE(std::string(error.what()).find("in time"), std::string::npos) << error.what();
  }
  // This job has the default options again; it could not succeed if it were handed the suite that
  // was just ended.
  WordPrintJob job(U(kData / "plain.txt"));
  EXPECT_TRUE(job.SaveAsPdf(win::Utf8ToUtf16(Out("after.pdf")))) << job.LastError();
}

TEST_F(OfficeSuiteTest, PrinterTheSuiteDoesNotKnowIsRefusedAndTheOldOneKept) {
  OfficeBatch batch;
  WordApplication word;
  WordDocument document(&word, U(kData / "plain.txt"));
  std::u16string before = document.GetActivePrinter();
  try {
    // The constructor has to throw. The scope's destructor then never runs, so the unchanged
    // printer checked below is not the work of a restore on leaving the scope.
    WordActivePrinterScope scope(document, u"No_Such_Printer_On_This_Machine");
    ADD_FAILURE() << "an unknown printer was taken";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("virtual PDF printer"), std::string::npos);
  }
  EXPECT_EQ(document.GetActivePrinter(), before);
}

TEST_F(OfficeSuiteTest, LinksAreRecolouredInACopyThatMatchesItsRecords) {
  OfficeBatch batch;
  CDocHyperlinksManager manager([](const std::u16string& path) { return OpenOfficeLinkModel(path); });
  std::string copy = manager.GetHyperlinksFromDoc(U(kData / "links.fodt"));
  // The path of the copy is the result, and an empty one means failure; the rest of the test
  // depends on it.
  ASSERT_FALSE(copy.empty());
  // This counts links, while the records are split further by colour: three links give nine
  // records.
  EXPECT_EQ(manager.GetCount(), 3);
  const auto& records = manager.GetHyperlinksInfo();
  // "our website" in one colour, "redblue" one record per character, "the chapter" to the bookmark.
  ASSERT_EQ(records.size(), 1u + 7u + 1u);
  EXPECT_EQ(records[0].address, "https://example.org/docs");
  EXPECT_EQ(records[0].displayText, u"our website");
  EXPECT_EQ(records[0].textColor, 0xFF0000);  // #0000ff as Word keeps it
  // Colours are 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 blue: records 1 to 3 are the letters
  // of "red", 4 to 7 those of "blue".
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(records[i].textColor, i <= 3 ? 0x0000FF : 0xFF0000) << i;
  const HyperlinkColorRecord& jump = records[8];
  EXPECT_EQ(jump.isBookmarkLink, 1);
  EXPECT_EQ(jump.name, u"chapter");
  EXPECT_EQ(jump.textColor, 0x008000);
  EXPECT_EQ(jump.targetColor, 0);
  // A set drops duplicates, so nine record markers and the bookmark's own make ten only if no two
  // are alike. A shared marker would leave two records indistinguishable in the print.
  std::set<int32_t> markers;
  for (const auto& record : records) markers.insert(record.markerColor);
  markers.insert(jump.targetMarkerColor);
  EXPECT_EQ(markers.size(), records.size() + 1);

  std::string linkFile = HyperlinkFilePath(folder_.string(), copy);
  std::string error;
  ASSERT_TRUE(WriteHyperlinkFile(linkFile, records, error)) << error;
  // The file is four bytes followed by records of one fixed size, so its length follows from their
  // number.
  EXPECT_EQ(fs::file_size(linkFile), 4 + records.size() * HYPERLINK_RECORD_SIZE);

  // The copy, printed, shows each link's text in its record's marker colour.
  std::string pdf = Out("copy.pdf");
  {
    WordPrintJob job(win::Utf8ToUtf16(copy));
    ASSERT_TRUE(job.SaveAsPdf(win::Utf8ToUtf16(pdf))) << job.LastError();
  }
  std::string lines;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " + Quote((kScripts / "pdf_char_colours.py").string()) + " " + Quote(pdf), &lines), 0) << lines;
  // Red sits in the lowest byte and is written first: 0x008000 becomes "0,128,0".
  auto rgb = [](int32_t bgr) {
    return std::to_string(bgr & 0xFF) + "," + std::to_string((bgr >> 8) & 0xFF) + "," + std::to_string((bgr >> 16) & 0xFF);
  };
  std::string website;
  // The reader leaves blanks out, so "our website" is ten characters and its single marker must
  // appear ten times in a row.
  for (int i = 0; i < 10; ++i) website += (i ? ";" : "") + rgb(records[0].markerColor);
  EXPECT_NE(lines.find("Visitourwebsiteforhelp."), std::string::npos) << lines;
  EXPECT_NE(lines.find(website), std::string::npos) << lines;
  std::string redblue;
  for (int i = 1; i <= 7; ++i) redblue += (i > 1 ? ";" : "") + rgb(records[i].markerColor);
  EXPECT_NE(lines.find(redblue), std::string::npos) << lines;
  // The bookmark's first character carries its own marker, the rest of it keeps its colour.
  EXPECT_NE(lines.find("Chapterheading|" + rgb(jump.targetMarkerColor) + ";0,0,0"), std::string::npos) << lines;
}

TEST_F(OfficeSuiteTest, TwelvePicturesBecomeTwelveSlidesPlacedByTheFit) {
  // Pictures of four shapes, three of each, drawn by ImageMagick.
  const std::pair<int, int> sizes[] = {{600, 800}, {800, 600}, {1600, 400}, {300, 900}};
  for (int n = 1; n <= 12; ++n) {
    // The shapes repeat every four pictures: 1, 5 and 9 are 600 by 800. The readback below uses
    // the same formula.
    auto [w, h] = sizes[(n - 1) % 4];
    std::string path = Out(NumberedImageName(n));
    ASSERT_EQ(testsupport::Run("convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:orange " + Quote(path)), 0);
  }
  std::string ppt = Out("deck.ppt");
  std::vector<int> progress;
  {
    // The block ends the manager and the batch before the second suite opens the finished deck.
    OfficeBatch batch;
    CPptManager manager([] { return NewOfficeSlideDeck(); });
    manager.SetNotifyWindow([&](int percent) { progress.push_back(percent); });
    ASSERT_TRUE(manager.AddImagesToSlides(folder_.string(), ppt, 1, 0x00FFFF, 2, 5));
  }
  ASSERT_EQ(progress.size(), 12u + 4u);
  EXPECT_EQ(progress.back(), 100);
  // The suite, started apart with a profile of its own, reads the presentation back.
  std::string home = Out("readback");
  std::string out;
  ASSERT_EQ(testsupport::RunLibreOffice(folder_, home, "--convert-to fodp deck.ppt", &out), 0) << out;
  std::string frames;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " + Quote((kScripts / "fodp_frames.py").string()) + " " + Quote(Out("deck.fodp")), &frames), 0)
      << frames;
  std::istringstream lines(frames);
  std::string line;
  int slide = 0;
  // The script prints "page" at the start of a slide, then a line of left, top, width and height
  // for a frame on it.
  while (std::getline(lines, line)) {
    if (line == "page") {
      ++slide;
      continue;
    }
    // A frame before the first "page" would give the index -1 below, outside the array.
    ASSERT_GE(slide, 1);
    auto [w, h] = sizes[(slide - 1) % 4];
    SlidePlacement expect;
    // The expected place comes from the same fit function for a 720 by 540 slide, so this checks
    // that the deck carries the fit through, not the fit's own arithmetic.
    ASSERT_TRUE(FitPictureOnSlide(720, 540, w, h, expect));
    std::istringstream numbers(line);
    double x, y, width, height;
    numbers >> x >> y >> width >> height;
    SCOPED_TRACE("slide " + std::to_string(slide) + ": " + line);
    // Within a pixel (0.75 point at 96 per inch).
    EXPECT_NEAR(x, expect.left, 0.75);
    EXPECT_NEAR(y, expect.top, 0.75);
    EXPECT_NEAR(width, expect.width, 0.75);
    EXPECT_NEAR(height, expect.height, 0.75);
  }
  EXPECT_EQ(slide, 12);
}
