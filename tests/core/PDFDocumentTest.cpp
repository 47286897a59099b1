/*
 * Exercises PDFDocument on real files that the fixtures write into a temporary folder: opening,
 * information strings, failures, passwords, progress, defaults and page reading. Callbacks receive
 * their state through a void pointer, so each test keeps its own script or counter on the stack
 * and must keep it alive while the document may call back. Several tests reuse one document object
 * for a number of files, because opening replaces the former file while options and statistics
 * belong to the object.
 */
#include "PDFDocument.h"

#include "Messages.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "ReaderStatistics.h"

#include "../support/PdfFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fixtures;

namespace {

// Script and log of one password dialogue. The size of received is also the number of calls made.
struct PasswordScript {
  std::vector<std::u16string> answers;  // given in order; when they run out the callback gives up
  std::vector<std::u16string> received;
};

// Logs what the document passed in before overwriting it: empty text for a normal question,
// "ERROR" for the final notice. The index of the current call picks the answer, and false means
// giving up.
bool ScriptedPassword(std::u16string* password, const char16_t* path, void* data) {
  auto* script = static_cast<PasswordScript*>(data);
  script->received.push_back(*password);
  const size_t asked = script->received.size() - 1;
  if (*password == u"ERROR" || asked >= script->answers.size()) return false;
  *password = script->answers[asked];
  return true;
}

// Fixture paths are UTF-8 and the document takes UTF-16. The result is a temporary, so
// U(...).c_str() is valid only within the full expression that uses it.
std::u16string U(const std::string& s) { return utf8to16(s); }

}  // namespace

TEST(PDFDocumentOpen, InformationStringsAndNames) {
  TempFolder dir;
  PdfOptions o;
  o.pages = 2;
  // The length 10 is given because the bytes contain zeros, at which a plain C string would end.
  // The control character U+0001 is expected back as a space.
  o.title = std::string("\xfe\xff\x00T\x00\xe9\x00\x01\x20\xac", 10);  // "Té\x01€" in UTF-16BE
  o.author = "\x80 Ann\xe9\t ";                                          // PDFDocEncoding bullet and é
  WritePdf(dir / "Report.v2.pdf", o);
  PdfOptions blank;
  // Only blanks and a control character: this must count as having no title, which triggers the
  // fallback to the file name below.
  blank.title = " \x01\t ";
  WritePdf(dir / "blank.pdf", blank);
  PdfOptions oneByte;
  oneByte.title = "X";
  WritePdf(dir / "one.pdf", oneByte);

  PDFDocument doc;
  ASSERT_TRUE(doc.Open(U(dir / "Report.v2.pdf").c_str(), nullptr));
  EXPECT_EQ(doc.GetPageCount(), 2);
  EXPECT_EQ(std::u16string(doc.GetTitle()), u"Té €");
  // Byte 80 hex becomes the bullet, and the trailing tab and space are trimmed.
  EXPECT_EQ(std::u16string(doc.GetAuthor()), u"\u2022 Anné");
  // An absent entry gives null, not empty text, so callers have to test the pointer.
  EXPECT_EQ(doc.GetSubject(), nullptr);
  EXPECT_EQ(std::u16string(doc.GetFolder()), U(dir.path() + "/"));
  // Only the last extension is removed.
  EXPECT_EQ(std::u16string(doc.GetFileTitle()), u"Report.v2");
  doc.SetTitle(u"Other");
  EXPECT_EQ(std::u16string(doc.GetTitle()), u"Other");
  doc.SetAuthor(nullptr);
  EXPECT_EQ(doc.GetAuthor(), nullptr);

  // Opening again closes the first document; the title falls back to the file name.
  ASSERT_TRUE(doc.Open(U(dir / "blank.pdf").c_str(), nullptr));
  EXPECT_EQ(std::u16string(doc.GetTitle()), u"blank");
  EXPECT_FALSE(doc.GetInfoString("Title").has_value());
  ASSERT_TRUE(doc.Open(U(dir / "one.pdf").c_str(), nullptr));
  EXPECT_EQ(std::u16string(doc.GetTitle()), u"X");
  // The document may be reopened from its own path member.
  ASSERT_TRUE(doc.Open(doc.GetPath(), nullptr));
  // Open closes the current document, and closing empties the path, so the path passed in must be
  // taken over first. Three is the fixture's default page count, since oneByte sets none.
  EXPECT_EQ(doc.GetPageCount(), 3);

  doc.Close();
  // A second Close must do no harm. Afterwards the page count is -1, which differs from the 0 of
  // an open document without pages.
  doc.Close();
  EXPECT_EQ(doc.GetPageCount(), -1);
  EXPECT_EQ(doc.GetPDDoc(), nullptr);
  EXPECT_EQ(std::u16string(doc.GetPath()), u"");
  EXPECT_EQ(doc.GetTitle(), nullptr);
}

TEST(PDFDocumentOpen, DamagedAndMissingFilesFailCleanly) {
  TempFolder dir;
  PdfOptions o;
  o.pages = 5;
  WritePdf(dir / "good.pdf", o);
  const std::string bytes = ReadBytes(dir / "good.pdf");
  WriteBytes(dir / "notpdf.pdf", "GIF89a this is a picture, not a document");
  // Cut before its first page: no scan of it finds one (a file cut later opens with the pages it has).
  ASSERT_NE(bytes.find("/Page"), std::string::npos);
  WriteBytes(dir / "truncated.pdf", bytes.substr(0, bytes.find("/Page")));
  WriteBytes(dir / "empty.pdf", "");
  std::string garbled = bytes;
  // The first 20 bytes stay intact, so the PDF header survives and the file is reported as
  // damaged, not as something other than a PDF.
  for (size_t i = 20; i < garbled.size(); i += 7) garbled[i] = '#';
  WriteBytes(dir / "garbled.pdf", garbled);

  WriteBytes(dir / "notes.pdf", "Shopping list\nmilk\n");

  // Said once and plainly: the file is empty, is no PDF, or is damaged beyond repair.
  const struct {
    const char* name;
    const char* says;  // after "cannot open PATH: "; null: anything but empty
  } cases[] = {{"empty.pdf", "the file is empty"},
               {"notpdf.pdf", "the file is not a PDF file"},
               {"notes.pdf", "the file is not a PDF file"},
               {"truncated.pdf", "the file is damaged and could not be repaired"},
               {"garbled.pdf", "the file is damaged and could not be repaired"},
               {"missing.pdf", nullptr},
               {".", nullptr}};
  // A fresh document per case, so no error text is left over from the case before. The "." entry
  // opens the folder itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PDFDocument doc;
    EXPECT_FALSE(doc.Open(U(dir / c.name).c_str(), nullptr));
    EXPECT_EQ(doc.GetPageCount(), -1);
    EXPECT_EQ(std::u16string(doc.GetPath()), u"");
    if (c.says)
      EXPECT_EQ(doc.GetLastError(), "cannot open " + (dir / c.name) + ": " + c.says);
    else
      EXPECT_FALSE(doc.GetLastError().empty());
  }
  PDFDocument doc;
  EXPECT_FALSE(doc.Open(nullptr, nullptr));
}

TEST(PDFDocumentOpen, PasswordProcedure) {
  TempFolder dir;
  PdfOptions user;
  user.revision = 4;
  user.userPassword = "open";
  user.ownerPassword = "boss";
  WritePdf(dir / "user.pdf", user);
  PdfOptions owner;
  owner.revision = 3;
  owner.ownerPassword = "boss";
  WritePdf(dir / "owner.pdf", owner);
  const std::u16string path = U(dir / "user.pdf");

  {  // Three wrong passwords: four calls, the last with "ERROR".
    // The fourth answer would be right but is never used: after a, b and c have failed, the fourth
    // call carries "ERROR" and the script returns false without answering.
    PasswordScript script{{u"a", u"b", u"c", u"open"}, {}};
    PDFDocument doc;
    doc.SetPasswordCallback(ScriptedPassword, &script);
    EXPECT_FALSE(doc.Open(path.c_str(), nullptr));
    EXPECT_EQ(script.received, (std::vector<std::u16string>{u"", u"", u"", u"ERROR"}));
  }
  {  // Giving up at once: no "ERROR" call.
    PasswordScript script;
    PDFDocument doc;
    doc.SetPasswordCallback(ScriptedPassword, &script);
    EXPECT_FALSE(doc.Open(path.c_str(), nullptr));
    EXPECT_EQ(script.received.size(), 1u);
  }
  {  // Right on the second try; the owner password works as well.
    // Either password opens the file. Two logged calls show that the dialogue ends with the first
    // right answer.
    for (const char16_t* right : {u"open", u"boss"}) {
      PasswordScript script{{u"wrong", right}, {}};
      PDFDocument doc;
      doc.SetPasswordCallback(ScriptedPassword, &script);
      EXPECT_TRUE(doc.Open(path.c_str(), nullptr));
      EXPECT_EQ(script.received.size(), 2u);
      EXPECT_EQ(doc.GetPageCount(), 3);
    }
  }
  {  // Only an owner password: opens without asking.
    // With an empty user password, the standard security handler opens the file without a
    // question; the owner password matters only for changing its protection.
    PasswordScript script;
    PDFDocument doc;
    doc.SetPasswordCallback(ScriptedPassword, &script);
    EXPECT_TRUE(doc.Open(U(dir / "owner.pdf").c_str(), nullptr));
    EXPECT_TRUE(script.received.empty());
  }
  {  // No callback: an encrypted file cannot be opened.
    PDFDocument doc;
    EXPECT_FALSE(doc.Open(path.c_str(), nullptr));
    // Called directly, the procedure must refuse a null document handle as well as null callback
    // data.
    EXPECT_FALSE(DocumentAuthProc(nullptr, &doc));
    EXPECT_FALSE(DocumentAuthProc(doc.GetPDDoc(), nullptr));
  }
}

TEST(PDFDocumentProgress, CallbackBusyCounterAndStop) {
  struct Calls {
    int count = 0;
    bool answer = true;
  } calls;
  // The lambda captures nothing, so it converts to a plain function pointer; the counter reaches
  // it through data.
  auto progress = [](void* data, int, int, bool) {
    auto* c = static_cast<Calls*>(data);
    ++c->count;
    return c->answer;
  };
  PDFDocument doc;
  // Without a callback the answer is true, meaning carry on.
  EXPECT_TRUE(doc.ReportProgress(1, 2));
  doc.SetProgressCallback(progress, &calls);
  EXPECT_TRUE(doc.ReportProgress(1, 2));
  EXPECT_EQ(calls.count, 1);
  doc.BeginBusy();
  calls.answer = false;
  // While busy, the callback is skipped and the answer is true: the count stays at 1 although the
  // callback would now say stop. After EndBusy the same callback is asked again and its false
  // comes through.
  EXPECT_TRUE(doc.ReportProgress(1, 2));
  EXPECT_EQ(calls.count, 1);
  doc.EndBusy();
  EXPECT_FALSE(doc.ReportProgress(2, 2));
  EXPECT_EQ(calls.count, 2);
}

TEST(PDFDocumentOptions, DefaultsStatisticsAndHelpers) {
  PDFDocument doc;
  EXPECT_EQ(doc.GetImageResolution(), 300);
  EXPECT_TRUE(doc.GetRenderOption());
  EXPECT_EQ(doc.GetOutputType(), PDFOUT_NONE);
  EXPECT_TRUE(doc.GetWriterResult());
  EXPECT_FALSE(doc.GetHelperModulePath(nullptr, nullptr, 0));
  EXPECT_FALSE(HelperModulePathProc(nullptr, nullptr, &doc, 1));
  EXPECT_FALSE(HelperModulePathProc(nullptr, nullptr, nullptr, 1));
  // Statistics() gives access to the live counters. The copy starts filled with -1, so the 0 read
  // from slot 0 proves that CopyStatistics wrote there too.
  doc.Statistics()[7] = 5;
  std::vector<int32_t> copy(kStatisticsCount, -1);
  doc.CopyStatistics(copy.data());
  EXPECT_EQ(copy[7], 5);
  EXPECT_EQ(copy[0], 0);
  doc.ResetStatistics();
  doc.CopyStatistics(copy.data());
  EXPECT_EQ(copy[7], 0);
  EXPECT_DOUBLE_EQ(VectorAngle(1, 0), 0);
  EXPECT_NEAR(VectorAngle(-1, 0), 3.14159265, 1e-6);
  // Angles are in radians and counted upwards from 0: (0, -1) gives three quarters of a turn,
  // about 4.712, not minus a quarter.
  EXPECT_NEAR(VectorAngle(0, -1), 3 * 3.14159265 / 2, 1e-6);
}

// The document reads its pages through its own page reader: the options set on the document
// reach it, its counters land in the document's statistics, and reopening reads the new file.
TEST(PDFDocumentReading, OptionsStatisticsAndReopening) {
  fixtures::TempFolder dir;
  PdfOptions o;
  o.cropSecondPage = true;
  WritePdf(dir / "three.pdf", o);
  PdfOptions one;
  one.pages = 1;
  WritePdf(dir / "one.pdf", one);

  PDFDocument doc;
  int w = 0, h = 0;
  EXPECT_FALSE(doc.ReadPage(0, &w, &h, nullptr, nullptr));  // nothing open
  // The size is filled in even when the call fails, so the return value, not the size, tells
  // whether a page was read.
  EXPECT_EQ(w, 11520);
  ASSERT_TRUE(doc.Open(U(dir / "three.pdf").c_str(), nullptr));
  ASSERT_TRUE(doc.ReadPage(0, &w, &h, nullptr, nullptr));
  std::string text;
  // A std::function, because the lambda calls itself: domains nest, and text runs can lie at any
  // depth. Null children are skipped. Narrowing to char is enough for the ASCII marker searched
  // for.
  std::function<void(PDFObjectDomain*)> collect = [&](PDFObjectDomain* domain) {
    for (int i = 0; i < domain->GetChildCount(); ++i) {
      PDFObject* child = domain->GetChild(i);
      if (child == nullptr) continue;
      if (child->GetType() == PDFOBJ_DOMAIN) collect(static_cast<PDFObjectDomain*>(child));
      if (child->GetType() == PDFOBJ_TEXTRUN)
        for (char16_t u : static_cast<PDFTextRun*>(child)->text) text += char(u);
    }
  };
  collect(doc.GetRootDomain());
  EXPECT_NE(text.find("MARKER-PAGE-1"), std::string::npos) << text;

  ASSERT_TRUE(doc.ReadPage(1, &w, &h, nullptr, nullptr));
  EXPECT_EQ(w, 4000);  // the crop box
  EXPECT_EQ(h, 6000);
  // The same page is read again without reopening, so the new option must apply from the next
  // read. Sizes are in twentieths of a point: the 300 by 400 point media box gives 6000 by 8000.
  doc.SetConversionOptions(0, true, true, true, true, true, true, false, /*useMediaBox=*/true, true, true, 0, 0);
  ASSERT_TRUE(doc.ReadPage(1, &w, &h, nullptr, nullptr));
  EXPECT_EQ(w, 6000);
  EXPECT_EQ(h, 8000);

  // Page indexes start at zero, so 3 is just past the end. The refusal counter reads 2 because the
  // call made before any file was open counts too; opening a file does not reset it.
  EXPECT_FALSE(doc.ReadPage(3, &w, &h, nullptr, nullptr));
  EXPECT_EQ(doc.Statistics()[kStatPageRefused], 2);

  ASSERT_TRUE(doc.Open(U(dir / "one.pdf").c_str(), nullptr));
  // Index 1 was valid in the three-page file. Its refusal here shows that nothing of the former
  // file is still used.
  EXPECT_FALSE(doc.ReadPage(1, &w, &h, nullptr, nullptr));
  EXPECT_TRUE(doc.ReadPage(0, &w, &h, nullptr, nullptr));
  doc.ClearPageCaches();
  EXPECT_EQ(doc.GetRootDomain()->GetChildCount(), 0);
  doc.Close();
  EXPECT_FALSE(doc.ReadPage(0, &w, &h, nullptr, nullptr));
}
