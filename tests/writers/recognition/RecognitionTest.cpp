// The hand-off to text recognition, driven through a module of our own: which documents look
// scanned, when the driver calls the module, the parameters and callbacks it gets, and an output
// that the recognised file replaces only when the module reports it complete.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CFontEnumerator.h"
#include "ExportTestSupport.h"
#include "FakePages.h"
#include "LayoutStatistics.h"
#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "PDFFont.h"
#include "PDFImage.h"
#include "PDFTextRun.h"
#include "Recognition.h"
#include "RecognitionStatistics.h"
#include "RecognisedText.h"
#include "SystemFonts.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, not as an error. The tests lean on this:
// when the module was not called there may be no log, and a search in the empty text simply finds
// nothing.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// In the first case 3 empty pages and 7 pictures make up all 10 selected pages, so the document
// counts as scanned. All 7 pictures are grey, so it counts as full page too; with 0 grey ones it
// does not. Blank pages alone are no scan, and neither are 9 pictures beside a page of text. A
// known creator needs just 2 pictures in 10 pages, but a single sub-domain rules it out, and so
// does a name that stops one letter short.
TEST(ScannedDocuments, BlankOrSinglePicturePagesOrAKnownCopier) {
  struct Case {
    const char* name;
    ScanCounters counters;  // selected, empty, single-image, grey single-image, sub-domains
    const char16_t* creator;
    bool scanned, fullPage;
  } cases[] = {
      {"three blank, seven pictures", {10, 3, 7, 7, 0}, nullptr, true, true},
      {"seven colour pictures", {10, 3, 7, 0, 0}, nullptr, true, false},
      {"ten blank pages", {10, 10, 0, 0, 0}, nullptr, false, false},
      {"nine pictures and a page of text", {10, 0, 9, 9, 4}, nullptr, false, false},
      {"copier without structure", {10, 0, 2, 0, 0}, u"Xerox WorkCentre 7855 v1", true, true},
      {"copier with one sub-domain", {10, 0, 2, 0, 1}, u"Xerox WorkCentre 7855 v1", false, false},
      {"another creator", {10, 0, 2, 0, 0}, u"Xerox WorkCentr", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LooksScanned(c.counters, c.creator), c.scanned);
    EXPECT_EQ(LooksScannedFullPage(c.counters, c.creator), c.fullPage);
  }
  // The code does not identify the output type by itself: DOC and HTML both give 0.
  const std::pair<PDFDocumentOutputType, int64_t> codes[] = {{PDFOUT_RTF, 2}, {PDFOUT_DOC, 0}, {PDFOUT_TEXT, 3},
                                                              {PDFOUT_XLS, 4}, {PDFOUT_EPUB, 5}, {PDFOUT_MOBI, 6},
                                                              {PDFOUT_HTML, 0}};
  for (const auto& [type, code] : codes) EXPECT_EQ(RecognitionFormatCode(type), code) << type;
}

// A document that names the test module as its recognition module.
class ModuleContext : public DocumentContext {
 public:
  // Set to false, the context names no module at all, which is how the "no module" cases are made.
  bool withModule = true;
  // Answers for kind 0 and refuses the other kinds. The path goes into the caller's buffer;
  // std::copy moves the characters alone, so the terminating zero is written separately.
  bool GetHelperModulePath(void*, char16_t* path, int kind) override {
    if (!withModule || kind != 0) return false;
    const std::u16string p = win::Utf8ToUtf16(RECOGNITION_TEST_MODULE);
    std::copy(p.begin(), p.end(), path);
    path[p.size()] = 0;
    return true;
  }
  // Goes up with BeginBusy and down with EndBusy, so 0 after an export means that the calls were
  // paired, also when they were nested.
  int busy = 0;
  void BeginBusy() override { ++busy; }
  void EndBusy() override { --busy; }
};

// Pages that save a small file as their picture, noting the folder it went to.
class PicturePages : public FakePages {
 public:
  using FakePages::FakePages;
  // The folder has to be examined here, during the call, because it is removed before the export
  // returns. Each page overwrites both notes, so after a run they describe the last page's call.
  bool SavePageImage(int index, bool, const std::string& folder, std::string* path) override {
    struct stat info {};
    // True when the folder exists and its permission bits are exactly 0700, that is, open to its
    // owner alone. If stat fails, the comparison is skipped and the result is false.
    folderPrivate = ::stat(folder.c_str(), &info) == 0 && (info.st_mode & 0777) == 0700;
    folderSeen = folder;
    *path = folder + "/page" + std::to_string(index) + ".png";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller gets its path.
    std::ofstream(*path) << "png";
    return true;
  }
  std::string folderSeen;
  bool folderPrivate = false;
};

// Makes a page count as a scan through the document's counters alone; no picture object is added
// to the domain. Counting the page as grey too is what makes the module's log say "grey 1".
void ScannedPage(DocumentContext* doc, PDFObjectDomain&) {
  doc->Count(kStatSingleImagePage);
  doc->Count(kStatGreySingleImagePage);
}

// The module is steered and watched through environment variables: one chooses how it behaves,
// another names the file it logs to. TearDown clears both so that later tests in the process do
// not inherit them. The log lies in the base class's folder, hence the base is set up first and
// torn down last.
class RecognitionFallback : public ExportFolderTest {
 protected:
  const char* OutputName() const override { return "out.rtf"; }
  void SetUp() override {
    ExportFolderTest::SetUp();
    log_ = (dir_ / "module.log").string();
    ::setenv("VOZIVO_TEST_RECOGNITION_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("VOZIVO_TEST_RECOGNITION_LOG");
    ::unsetenv("VOZIVO_TEST_RECOGNITION");
    ExportFolderTest::TearDown();
  }
  // Sorted, since a directory iterator gives its entries in no particular order. Folders are
  // listed as well as files, so a temporary folder left behind would show up.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string log_;
};

// Two pages go through the whole export once per case. What the output file holds tells who wrote
// it: "recorded" is the recording writer's text, "recognised" the module's. The log tells
// separately whether the module was called, which matters when it was called and failed and the
// writer's output stayed.
TEST_F(RecognitionFallback, WhenTheModuleIsCalledAndWhatTheOutputIs) {
  struct Case {
    const char* name;
    // 0 converts first and then recognises if the pages look scanned, 1 recognises in place of the
    // writer, 2 never recognises. With 1 there is no writer's output to fall back on, so a failing
    // module makes the export fail.
    int ocrMode;
    bool scanned, withModule;
    const char* module;     // VOZIVO_TEST_RECOGNITION
    const char* output;     // the output file afterwards; null: none
    bool result, called;
  } cases[] = {
      {"scan, module succeeds: its file replaces the writer's", 0, true, true, "ok", "recognised\npage 0\npage 1\n",
       true, true},
      {"scan, module fails: the writer's output stays", 0, true, true, "fail", "recorded\n", true, true},
      {"scan, module claims success without a file: the writer's stays", 0, true, true, "nofile", "recorded\n", true,
       true},
      {"scan, no module", 0, true, false, "ok", "recorded\n", true, false},
      {"text pages are not recognised", 0, false, true, "ok", "recorded\n", true, false},
      {"never recognise", 2, true, true, "ok", "recorded\n", true, false},
      {"always recognise: no writer", 1, false, true, "ok", "recognised\npage 0\npage 1\n", true, true},
      {"always recognise, module fails: nothing", 1, false, true, "fail", nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so a file from the case before could pass for this one's result.
    // Removing a file that does not exist is not an error, as happens in the first case.
    fs::remove(dir_ / "out.rtf");
    fs::remove(log_);
    ::setenv("VOZIVO_TEST_RECOGNITION", c.module, 1);
    ModuleContext doc;
    doc.withModule = c.withModule;
    // Run for each page as it is read. A scanned page raises the counters and stays without
    // objects, while a text page gets one run and raises none of the scan counters here.
    auto fill = [&](PDFObjectDomain& root) {
      if (c.scanned)
        ScannedPage(&doc, root);
      else
        root.AddChild(MakeRun(u"text", 1440, 2000));
    };
    // Sizes are in 1440ths of an inch: 12240 x 15840 is 8.5 x 11 inches. Both pages are filled
    // alike, so either all of the document looks scanned or none of it.
    PicturePages pages(&doc, {{12240, 15840, true, fill}, {12240, 15840, true, fill}});
    ExportRequest r = Request(doc, pages, {0, 1}, PDFOUT_RTF);
    r.properties.title = u"Scan";
    doc.Options().ocrMode = c.ocrMode;
    FileRecordingWriter writer;
    ExportOutcome outcome;
    EXPECT_EQ(ExportWithWriter(writer, r, &outcome), c.result) << outcome.error;
    if (c.output == nullptr)
      EXPECT_FALSE(fs::exists(dir_ / "out.rtf"));
    else
      EXPECT_EQ(ReadAll(dir_ / "out.rtf"), c.output);
    const std::string log = ReadAll(log_);
    EXPECT_EQ(log.find("called") != std::string::npos, c.called) << log;
    // Looks at the start of the expected text only. A null output is turned into an empty string
    // first, as a std::string must not be made from null. When the module fails after a scan, the
    // export succeeds and the module was called, yet the text starts with "recorded", so the flag
    // must be false.
    EXPECT_EQ(outcome.recognised, c.result && c.called && std::string(c.output ? c.output : "").rfind("recognised", 0) == 0);
    // Nothing is left beside the output but the module's log.
    for (const std::string& name : Files()) EXPECT_TRUE(name == "out.rtf" || name == "module.log") << name;
    // Calls that end in "fail" or "nofile" are judged by their output above; the parameters,
    // pictures and clean-up are checked where the module ran to its end.
    if (std::string(c.module) == "ok" && c.called) {
      // Grey pictures of the whole page make a grey recognition.
      const std::string called = std::string("format 2 pages 2 grey ") + (c.scanned ? "1" : "0") +
                                 " producer Producer 1.0 title Scan context 2048";
      EXPECT_NE(log.find(called), std::string::npos) << log;
      EXPECT_NE(log.find("picture 0 1\npicture 1 1\n"), std::string::npos) << log;
      EXPECT_TRUE(pages.folderPrivate);
      EXPECT_FALSE(fs::exists(pages.folderSeen));  // removed after the run
      EXPECT_EQ(doc.busy, 0);
    }
  }
}

// The statistics tell an attempt from a failure: a scan without a module counts 1 attempt and 0
// failures, a failing module 1 and 1. Recognition in place of the writer counts no attempt, yet
// its result class and figures are still recorded.
TEST_F(RecognitionFallback, WhatTheModuleReportsGoesIntoTheStatistics) {
  struct Case {
    const char* name;
    int ocrMode;
    bool withModule;
    const char* module;       // VOZIVO_TEST_RECOGNITION
    const char* resultClass;  // VOZIVO_TEST_RECOGNITION_CLASS
    int32_t attempts, failures, firstByte, secondByte;
    // Classes up to 9 have a counter each, found by adding the class to the first one: class 3 is
    // kStatRecognitionResultClass + 3. Class 12 has none and goes to kStatRecognitionResultOther.
    int resultCounter;        // the one result counter at 1; -1 none
    bool reported;            // the module's figures copied
  } cases[] = {
      {"a scan recognised", 0, true, "ok", "3", 1, 0, 0, 0, kStatRecognitionResultClass + 3, true},
      {"a result class beyond 9", 0, true, "ok", "12", 1, 0, 0, 0, kStatRecognitionResultOther, true},
      {"the module fails", 0, true, "fail", "3", 1, 1, 0, 1, -1, false},
      {"no module: the attempt still counts", 0, false, "ok", "3", 1, 0, 0, 0, -1, false},
      {"always recognise: no attempt after converting", 1, true, "ok", "0", 0, 0, 0, 0, kStatRecognitionResultClass,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::setenv("VOZIVO_TEST_RECOGNITION", c.module, 1);
    ::setenv("VOZIVO_TEST_RECOGNITION_CLASS", c.resultClass, 1);
    // A new context for each case, since the counters belong to the document and would otherwise
    // add up from case to case.
    ModuleContext doc;
    doc.withModule = c.withModule;
    doc.Options().ocrMode = c.ocrMode;
    PicturePages pages(&doc, {{12240, 15840, true, [&](PDFObjectDomain& root) { ScannedPage(&doc, root); }}});
    FileRecordingWriter writer;
    ExportWithWriter(writer, Request(doc, pages, {0}, PDFOUT_RTF), nullptr);
    const int32_t* s = doc.Statistics();
    EXPECT_EQ(s[kStatRecognitionAttempts], c.attempts);
    EXPECT_EQ(s[kStatRecognitionFailures], c.failures);
    EXPECT_EQ(s[kStatRecognitionFailedFirst], c.firstByte);
    EXPECT_EQ(s[kStatRecognitionFailedSecond], c.secondByte);
    // Runs over the whole block of result counters, so a result counted twice under different
    // classes is caught too. It relies on kStatRecognitionResultOther coming after the numbered
    // classes.
    for (int k = kStatRecognitionResultClass; k <= kStatRecognitionResultOther; ++k)
      EXPECT_EQ(s[k], k == c.resultCounter ? 1 : 0) << k - kStatRecognitionResultClass;
    // The expected figures are all different, 101, 102 and so on, so one copied into the wrong
    // place would be noticed. Without a successful run they must all still be 0.
    for (int i = 0; i < kRecognitionReportedValues; ++i)
      EXPECT_EQ(s[kStatRecognitionReported + i], c.reported ? 101 + i : 0) << i;
  }
  ::unsetenv("VOZIVO_TEST_RECOGNITION_CLASS");
}

// A stop during recognition counts as the module's failure and not as the export's: the export
// still returns true and the writer's file stays.
TEST_F(RecognitionFallback, StopFromTheProgressCallbackFailsTheModule) {
  ::setenv("VOZIVO_TEST_RECOGNITION", "ok", 1);
  struct StoppingModuleContext : ModuleContext {
    // Says stop only to progress reported while recognising with a total of 1000. Other progress,
    // such as that of the conversion before it, gets true, so the writer can finish its file.
    bool ReportProgress(int, int total, bool recognising) override { return !(recognising && total == 1000); }
  } doc;
  PicturePages pages(&doc, {{12240, 15840, true, [&](PDFObjectDomain& root) { ScannedPage(&doc, root); }}});
  ExportRequest r = Request(doc, pages, {0}, PDFOUT_DOC);
  FileRecordingWriter writer;
  EXPECT_TRUE(ExportWithWriter(writer, r, nullptr));
  EXPECT_EQ(ReadAll(dir_ / "out.rtf"), "recorded\n");
  EXPECT_NE(ReadAll(log_).find("format 0 pages 1 grey 1"), std::string::npos);
  EXPECT_NE(ReadAll(log_).find("stopped"), std::string::npos);
}

TEST(RecognitionPages, APageForTheModuleIsA300DpiPngAndTheSettingsStay) {
  fixtures::TempFolder dir;
  PDFDocument doc;
  ASSERT_TRUE(doc.Open(win::Utf8ToUtf16(VOZIVO_TEST_DATA "/export/boxes.pdf").c_str(), nullptr));
  // Both settings are chosen to differ from what the module's picture needs. At 72 dpi the picture
  // would be far smaller than the size expected below, and finding both values unchanged
  // afterwards shows that the call did not leave its own behind.
  doc.SetImageResolution(72);
  doc.SetRenderOption(false);
  std::string path;
  ASSERT_TRUE(doc.SavePageForRecognition(0, false, dir.path(), &path)) << doc.GetLastError();
  EXPECT_EQ(path, dir / "boxes_0001.png");
  std::string size;
  ASSERT_EQ(testsupport::Run("identify -format '%m %w %h' " + testsupport::Quote(path), &size), 0);
  EXPECT_EQ(size, "PNG 2480 3506");  // A4 at 300 dpi, rounded down
  EXPECT_EQ(doc.GetImageResolution(), 72);
  EXPECT_FALSE(doc.GetRenderOption());
  // The document has a single page, so index 5 is out of range and must be refused.
  EXPECT_FALSE(doc.SavePageForRecognition(5, false, dir.path(), &path));
}

// A document whose recognition module is the test module.
class RecognisingDocument : public PDFDocument {
 public:
  bool GetHelperModulePath(void*, char16_t* path, int kind) override {
    if (kind != 0) return false;
    const std::u16string p = win::Utf8ToUtf16(RECOGNITION_TEST_MODULE);
    std::copy(p.begin(), p.end(), path);
    path[p.size()] = 0;
    return true;
  }
};

// The page is read first and then recognised, and the root domain must afterwards hold what the
// module delivered instead of what was read. The second half does the same with a failing module
// and with a document that names none.
TEST_F(RecognitionFallback, ARecognisedPageReplacesThePageObjects) {
  ::setenv("VOZIVO_TEST_RECOGNITION", "ok", 1);
  RecognisingDocument doc;
  ASSERT_TRUE(doc.Open(win::Utf8ToUtf16(VOZIVO_TEST_DATA "/export/boxes.pdf").c_str(), nullptr));
  ASSERT_TRUE(doc.ReadPage(0, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(doc.ImportOcrPage(0));
  PDFObjectDomain* root = doc.GetRootDomain();
  std::u16string text;
  int pictures = 0;
  for (int i = 0; i < root->GetChildCount(); ++i) {
    PDFObject* o = root->GetChild(i);
    if (o->GetType() == PDFOBJ_IMAGE) {
      ++pictures;
      // Positions are in 1440ths of an inch: the picture starts 1 inch from the left and spans
      // 2880 to 3600, that is, from 2 to 2.5 inches.
      EXPECT_EQ(o->Quad()[0].x, 1440);
      EXPECT_EQ(o->Quad()[0].y, 3600);
      EXPECT_EQ(o->Quad()[2].y, 2880);
    } else if (o->GetType() == PDFOBJ_TEXTRUN) {
      auto* run = static_cast<PDFTextRun*>(o);
      // Joined in child order, so the comparison with "Hi" below checks the order of the
      // characters as well, and that no text of the original page is left among them.
      text += run->text;
      EXPECT_TRUE(run->recognised);
      EXPECT_NE(run->font, nullptr);
      EXPECT_EQ(run->origin.y, 1440);
    }
  }
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(text, u"Hi");
  const std::string log = ReadAll(log_);
  EXPECT_NE(log.find("called ok format 0 pages 1 grey 0"), std::string::npos) << log;
  EXPECT_NE(log.find("picture 0 1"), std::string::npos) << log;
  EXPECT_NE(log.find("released"), std::string::npos) << log;
  // A module that fails leaves the page as it was read.
  ::setenv("VOZIVO_TEST_RECOGNITION", "fail", 1);
  // Read again so that the comparison starts from the page's own objects and not from those the
  // successful recognition put there.
  ASSERT_TRUE(doc.ReadPage(0, nullptr, nullptr, nullptr, nullptr));
  const int objects = doc.GetRootDomain()->GetChildCount();
  EXPECT_FALSE(doc.ImportOcrPage(0));
  EXPECT_EQ(doc.GetRootDomain()->GetChildCount(), objects);
  // A plain PDFDocument lacks the override that names the test module, so there is nothing to
  // recognise with.
  PDFDocument plain;
  ASSERT_TRUE(plain.Open(win::Utf8ToUtf16(VOZIVO_TEST_DATA "/export/boxes.pdf").c_str(), nullptr));
  EXPECT_FALSE(plain.ImportOcrPage(0));
}

const std::string kFixtureFonts = VOZIVO_TEST_DATA "/pdfmodel/fonts/installed";

// The machine's installed fonts in the process's catalogue, whatever an earlier case left there.
void UseMachineFonts() {
  CFontEnumerator::Instance().Clear();
  CFontEnumerator::Instance().ScanInstalledFonts();
}

// Installed fonts of only these files (linked into a folder of their own) while it lives; the
// machine's own again after it, so that no later case finds a catalogue of files gone.
class InstallOnly {
 public:
  // The links keep the files' own names, so two files of the same name cannot be installed
  // together: creating the second link would throw. The folder must be declared before this
  // object. It is then destroyed after it, and the catalogue is back on the machine's fonts before
  // the linked files vanish.
  InstallOnly(const fixtures::TempFolder& dir, const std::vector<std::string>& files) {
    fs::create_directory(dir / "fonts");
    for (const std::string& f : files) fs::create_symlink(f, dir / ("fonts/" + fs::path(f).filename().string()));
    CFontEnumerator::Instance().ScanFolders({dir / "fonts"});
  }
  ~InstallOnly() { UseMachineFonts(); }
  // A copy would restore the machine's fonts when it was destroyed, while the original was still
  // meant to be in force.
  InstallOnly(const InstallOnly&) = delete;
  InstallOnly& operator=(const InstallOnly&) = delete;
};

// A web font made of a fixture font: installed, and no PDF can embed it.
std::string WebFont(const fixtures::TempFolder& dir) {
  // The script writes its fonts into the given folder, which must outlive the use of the returned
  // path. If the script fails, the test is marked as failed but the path is still returned, as a
  // function with a result cannot use the ASSERT macros.
  std::string log;
  const std::string command = "/usr/bin/python3 " + testsupport::Quote(VOZIVO_TEST_DATA "/../support/make_font_kinds.py") +
                              " " + testsupport::Quote(dir.path()) + " " + testsupport::Quote(kFixtureFonts + "/sans.ttf") +
                              " /usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
  EXPECT_EQ(testsupport::Run(command, &log), 0) << log;
  return dir / "sans.woff";
}

std::string BaseFontOf(const PDFFont* font) { return font != nullptr ? font->GetFaceName() : std::string("(none)"); }

// The web font is there as a trap: it carries the name looked for but cannot be embedded. The
// search has to pass over it to the next face, and give no font when there is nothing else.
TEST(RecognitionPages, RecognisedTextTakesTheBestFaceThatCanBeEmbedded) {
  fixtures::TempFolder dir;
  const std::string web = WebFont(dir);
  const std::string urw = "/usr/share/fonts/";
  struct Case {
    const char* name;
    std::vector<std::string> files;
    int fontKind;         // of the recognised character
    const char* face;     // expected in the font's name; null: no font
  } cases[] = {
      {"OpenType CFF behind a web font named Arial", {web, urw + "opentype/urw-base35/NimbusSans-Regular.otf"}, 2,
       "Nimbus"},
      {"Type 1 behind a web font named Arial", {web, urw + "type1/urw-base35/NimbusSans-Regular.t1"}, 2, "Nimbus"},
      {"a face of a collection", {kFixtureFonts + "/pair.ttc"}, 3, "Courier"},
      {"nothing but a web font", {web}, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps the links of one case out of the next; the web font itself
    // stays in the outer folder, which lives through all of them.
    fixtures::TempFolder fonts;
    InstallOnly installed(fonts, c.files);
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(win::Utf8ToUtf16(VOZIVO_TEST_DATA "/export/boxes.pdf").c_str(), nullptr));
    RecognisedCharacter r;
    r.fontKind = c.fontKind;
    r.size = 12;
    PDFFont* font = doc.CreateSystemFont(RecognisedCharacterFont(r));
    if (c.face == nullptr) {
      EXPECT_EQ(font, nullptr) << BaseFontOf(font);
      continue;
    }
    ASSERT_NE(font, nullptr);
    EXPECT_NE(BaseFontOf(font).find(c.face), std::string::npos) << BaseFontOf(font);
    EXPECT_TRUE(font->IsEmbedded());
  }
}

// Compares pointers: asking again for the same face must give the very same font object. Boldness
// selects another face and so another object, while size does not.
TEST(RecognitionPages, EachFaceIsEmbeddedOnceForTheDocument) {
  fixtures::TempFolder fonts;
  InstallOnly installed(fonts, {kFixtureFonts + "/sans.ttf", kFixtureFonts + "/sans-bold.ttf"});
  PDFDocument doc;
  ASSERT_TRUE(doc.Open(win::Utf8ToUtf16(VOZIVO_TEST_DATA "/export/boxes.pdf").c_str(), nullptr));
  RecognisedCharacter r;
  r.fontKind = 2;
  r.size = 12;
  PDFFont* regular = doc.CreateSystemFont(RecognisedCharacterFont(r));
  r.bold = true;
  PDFFont* bold = doc.CreateSystemFont(RecognisedCharacterFont(r));
  // Bold is taken back before the size changes, so that the next request differs from the first in
  // size alone.
  r.bold = false;
  r.size = 9;
  PDFFont* smaller = doc.CreateSystemFont(RecognisedCharacterFont(r));
  r.size = 12;
  PDFFont* again = doc.CreateSystemFont(RecognisedCharacterFont(r));
  ASSERT_NE(regular, nullptr);
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(bold, regular);
  EXPECT_EQ(smaller, regular);  // another size of the same face
  EXPECT_EQ(again, regular);
}

TEST_F(RecognitionFallback, CharactersWithoutAFontAreCountedAndAnOverlappedOneMeasuresTheNext) {
  ::setenv("VOZIVO_TEST_RECOGNITION", "ok", 1);
  fixtures::TempFolder fonts;
  {
    // The inner block ends this catalogue and its document before the second half installs a
    // usable font. With just a web font there is no face to embed, so the H and the i are both
    // dropped and counted, and the picture alone is left on the page.
    InstallOnly webOnly(fonts, {WebFont(fonts)});
    RecognisingDocument doc;
    ASSERT_TRUE(doc.Open(win::Utf8ToUtf16(VOZIVO_TEST_DATA "/export/boxes.pdf").c_str(), nullptr));
    ASSERT_TRUE(doc.ReadPage(0, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(doc.ImportOcrPage(0));
    PDFObjectDomain* root = doc.GetRootDomain();
    EXPECT_EQ(root->GetChildCount(), 1);  // the picture
    for (int i = 0; i < root->GetChildCount(); ++i) EXPECT_NE(root->GetChild(i)->GetType(), PDFOBJ_TEXTRUN);
    EXPECT_EQ(doc.Statistics()[kStatRecognitionCharactersWithoutFont], 2);
  }
  // The module's H (1.0 to 1.12 inch) reaches into its i (from 1.1): cut back to 1.1 and widened
  // by the side bearings of both glyphs.
  fixtures::TempFolder sans;
  InstallOnly installed(sans, {kFixtureFonts + "/sans.ttf"});
  RecognisingDocument doc;
  ASSERT_TRUE(doc.Open(win::Utf8ToUtf16(VOZIVO_TEST_DATA "/export/boxes.pdf").c_str(), nullptr));
  ASSERT_TRUE(doc.ReadPage(0, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(doc.ImportOcrPage(0));
  EXPECT_EQ(doc.Statistics()[kStatRecognitionCharactersWithoutFont], 0);
  PDFTextRun* h = nullptr;
  PDFObjectDomain* root = doc.GetRootDomain();
  for (int i = 0; i < root->GetChildCount(); ++i)
    if (root->GetChild(i)->GetType() == PDFOBJ_TEXTRUN && static_cast<PDFTextRun*>(root->GetChild(i))->text == u"H")
      h = static_cast<PDFTextRun*>(root->GetChild(i));
  ASSERT_NE(h, nullptr);
  // The expected box is worked out with the same font call, in inches. The H starts as 1.0 to 1.1,
  // which is 1440 to 1584 in page units. The first call widens it for the H, and the second widens
  // that result further for the i, so the calls build on each other.
  double left = 1.0, right = 1.1;
  ASSERT_TRUE(h->font->OffsetByGlyphBox(u'H', &left, &right, 12));
  const double alone = right;
  ASSERT_TRUE(h->font->OffsetByGlyphBox(u'i', &left, &right, 12));
  // Guards the check below, which tolerates 1 unit. As the i's share is more than 5 units, a box
  // widened for the H alone could not pass by accident.
  ASSERT_GT((right - alone) * 1440, 5);  // the i's bearings make a difference worth seeing
  EXPECT_NEAR(h->Quad()[0].x, left * 1440, 1);
  EXPECT_NEAR(h->Quad()[1].x, right * 1440, 1);
}

TEST(RecognitionPages, RecognisedTextGetsAnInstalledFontOfTheDocument) {
  UseMachineFonts();
  PDFDocument doc;
  ASSERT_TRUE(doc.Open(win::Utf8ToUtf16(VOZIVO_TEST_DATA "/export/boxes.pdf").c_str(), nullptr));
  RecognisedCharacter sans;
  sans.fontKind = 2;
  sans.bold = true;
  sans.size = 12;
  PDFFont* font = doc.CreateSystemFont(RecognisedCharacterFont(sans));
  ASSERT_NE(font, nullptr);
  // A space width other than 0 shows that the font came with usable metrics and is more than a
  // name.
  EXPECT_NE(font->GetSpaceWidth(), 0);
  // A document that was never opened has nothing to add a font to, and must return null.
  PDFDocument closed;
  EXPECT_EQ(closed.CreateSystemFont(RecognisedCharacterFont(sans)), nullptr);
}

}  // namespace
