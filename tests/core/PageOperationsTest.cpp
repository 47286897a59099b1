/*
 * Runs the page operations of PDFDocument (extract, delete, split, insert, merge, save with
 * security, copy one page) on generated PDFs and checks the files they write. The fixture writes a
 * five-page source into a temporary folder and opens it before each of its tests. A test then
 * calls one or more operations, and reads the results back with qpdf and through the marker number
 * on each page, so a list such as {1, 2, 4} shows which pages arrived and in what order. Failing
 * calls are checked too: they must return false and leave no output behind. The mask and
 * closed-document tests work without the fixture.
 */
#include "PDFDocument.h"

#include "Messages.h"

#include "../support/PdfFixtures.h"
#include "PageOperationsSupport.h"

#include <gtest/gtest.h>
#include <functional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

using namespace fixtures;

namespace {

using pagetests::Ranges;
using pagetests::U;

// Handed to the document as the callback's untyped data pointer, so it must stay alive for as long
// as that document may ask for a password.
struct PasswordCounter {
  std::u16string answer;
  int calls = 0;
};

// The password argument works both ways: it is read first, because the text "ERROR" means the
// tries are used up, and is otherwise overwritten with the answer. The call is counted before that
// test, so the closing "ERROR" call counts too: a wrong answer gives three tries plus one, 4
// calls.
bool CountingPassword(std::u16string* password, const char16_t*, void* data) {
  auto* counter = static_cast<PasswordCounter*>(data);
  ++counter->calls;
  if (*password == u"ERROR") return false;
  *password = counter->answer;
  return true;
}

class PageOperations : public ::testing::Test {
 protected:
  // Puts one feature on each page that needs telling apart, so a lost crop box, rotation, link or
  // field shows up on a known page. A failed ASSERT here keeps the test body from running on a
  // document that did not open.
  void SetUp() override {
    PdfOptions five;
    five.pages = 5;
    five.links = true;
    five.formField = true;
    five.cropSecondPage = true;
    five.rotateThirdPage = true;
    five.bookmarks = true;
    five.attachment = true;
    five.metadata = true;
    // Differs from the file name in its capital letter. The split tests expect names starting with
    // "five", so they would notice a base name taken from the title.
    five.title = "Five";
    WritePdf(dir / "five.pdf", five);
    ASSERT_TRUE(doc.Open(U(dir / "five.pdf").c_str(), nullptr));
  }

  // Every output must pass qpdf's check; returns its page markers.
  std::vector<int> Checked(const std::string& path, const std::string& password = "") {
    std::string report;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value; the markers are still read after a failed check.
    EXPECT_TRUE(QpdfCheckOk(path, password, &report)) << path << "\n" << report;
    return PageMarkers(path);
  }

  // Declared before doc, so doc is destroyed first, while the folder object still exists.
  TempFolder dir;
  PDFDocument doc;
};

}  // namespace

TEST_F(PageOperations, ExtractAndDelete) {
  auto r = Ranges(u"2-3");
  ASSERT_TRUE(doc.ExtractPages(U(dir / "ex.pdf").c_str(), static_cast<int>(r.size()), r.data()));
  EXPECT_EQ(Checked(dir / "ex.pdf"), (std::vector<int>{2, 3}));
  // The same ranges serve both operations, so the two results complement each other: 2 and 3 here,
  // 1, 4 and 5 there.
  ASSERT_TRUE(doc.DeletePages(U(dir / "del.pdf").c_str(), static_cast<int>(r.size()), r.data()));
  EXPECT_EQ(Checked(dir / "del.pdf"), (std::vector<int>{1, 4, 5}));

  // Beyond the last page selects up to it; a first page below 1 starts at page 1.
  std::vector<PageRange> wide{{0, 2}, {4, 99}};
  // {0, 2} becomes pages 1 and 2, and {4, 99} becomes pages 4 and 5, which leaves out just page 3.
  ASSERT_TRUE(doc.ExtractPages(U(dir / "wide.pdf").c_str(), 2, wide.data()));
  EXPECT_EQ(Checked(dir / "wide.pdf"), (std::vector<int>{1, 2, 4, 5}));

  // Deleting every page or extracting none writes nothing.
  auto all = Ranges(u"1-5");
  // The text "1-5" is a single range, hence the count of 1.
  EXPECT_FALSE(doc.DeletePages(U(dir / "none.pdf").c_str(), 1, all.data()));
  std::vector<PageRange> outside{{7, 9}};
  EXPECT_FALSE(doc.ExtractPages(U(dir / "none.pdf").c_str(), 1, outside.data()));
  // Both refused calls above were given this name, so one check covers them.
  EXPECT_FALSE(Exists(dir / "none.pdf"));
}

TEST_F(PageOperations, CopiedPagesKeepCropRotationAnnotationsAndFields) {
  // Leaving out page 4 moves source page 5 to index 3 of the output, so links must follow the
  // copied page object and not the old page number.
  auto r = Ranges(u"1-3, 5");
  ASSERT_TRUE(doc.ExtractPages(U(dir / "out.pdf").c_str(), static_cast<int>(r.size()), r.data()));
  EXPECT_EQ(Checked(dir / "out.pdf"), (std::vector<int>{1, 2, 3, 5}));
  QPDF q;
  q.processFile((dir / "out.pdf").c_str());
  std::vector<QPDFObjectHandle> pages = q.getAllPages();
  ASSERT_EQ(pages.size(), 4u);
  // The copy's media box takes over the crop box, 200 by 300 points with its corner still at 50,
  // 60. Page 1, which has no crop box, keeps its full 300 by 400.
  EXPECT_EQ(pages[1].getKey("/MediaBox").unparse(), "[ 50 60 250 360 ]");  // the source's crop box
  EXPECT_EQ(pages[0].getKey("/MediaBox").unparse(), "[ 0 0 300 400 ]");
  EXPECT_EQ(pages[2].getKey("/Rotate").getIntValue(), 90);
  // Page 1 links to page 5 and back, across the copy.
  EXPECT_EQ(pages[0].getKey("/Annots").getArrayItem(0).getKey("/Dest").getArrayItem(0).getObjGen(),
            pages[3].getObjGen());
  EXPECT_EQ(pages[3].getKey("/Annots").getArrayItem(0).getKey("/Dest").getArrayItem(0).getObjGen(),
            pages[0].getObjGen());
  // Page 2 reached page 3 through a named destination, which the copy does not carry: now explicit.
  QPDFObjectHandle named = pages[1].getKey("/Annots").getArrayItem(0).getKey("/A").getKey("/D");
  // Fatal on purpose: the lines below index into the destination, which makes sense just for an
  // array and not for a name.
  ASSERT_TRUE(named.isArray());
  EXPECT_EQ(named.getArrayItem(0).getObjGen(), pages[2].getObjGen());
  EXPECT_EQ(named.getArrayItem(1).getName(), "/Fit");
  QPDFAcroFormDocumentHelper form(q);
  // The field must be reachable through the form of the new document, not merely be present as an
  // annotation on its page.
  EXPECT_EQ(form.getFormFields().size(), 1u);
}

TEST_F(PageOperations, SplitNamesAndOutputList) {
  std::u16string names;
  auto all = Ranges(u"1-5");
  ASSERT_TRUE(doc.SplitToSinglePages(U(dir.path()).c_str(), 1, all.data(), &names));
  std::u16string expected;
  for (int i = 1; i <= 5; ++i) {
    std::string name = dir / ("five_page[" + std::to_string(i) + "].pdf");
    // The list ends each path with "|", the last one included, so the expected text is built the
    // same way.
    expected += U(name) + u"|";
    EXPECT_EQ(Checked(name), (std::vector<int>{i}));
  }
  EXPECT_EQ(names, expected);

  TempFolder odd, even, chunks;
  // This folder ends in a slash and the others do not; both spellings must give the same kind of
  // path.
  ASSERT_TRUE(doc.SplitOddPages(U(odd.path() + "/").c_str(), &names));
  EXPECT_EQ(odd.Files(), (std::vector<std::string>{"five_page[1].pdf", "five_page[3].pdf", "five_page[5].pdf"}));
  ASSERT_TRUE(doc.SplitEvenPages(U(even.path()).c_str(), &names));
  EXPECT_EQ(even.Files(), (std::vector<std::string>{"five_page[2].pdf", "five_page[4].pdf"}));
  // The string still held the odd pages' paths before this call, so the match also shows that a
  // split replaces the list instead of adding to it.
  EXPECT_EQ(names, U(even / "five_page[2].pdf") + u"|" + U(even / "five_page[4].pdf") + u"|");
  // Five pages in twos give 1-2, 3-4 and a short last file, which is still named as a range: 5-5.
  ASSERT_TRUE(doc.SplitEveryNPages(U(chunks.path()).c_str(), 2, &names));
  EXPECT_EQ(chunks.Files(),
            (std::vector<std::string>{"five_page[1-2].pdf", "five_page[3-4].pdf", "five_page[5-5].pdf"}));
  EXPECT_EQ(Checked(chunks / "five_page[3-4].pdf"), (std::vector<int>{3, 4}));
  EXPECT_FALSE(doc.SplitEveryNPages(U(chunks.path()).c_str(), 0, &names));
}

TEST_F(PageOperations, SplitNeverReplacesFilesAndNeedsAPage) {
  TempFolder out;
  // Takes the second of the three names an odd split needs. A split that tested each name just
  // before writing it would already have left five_page[1].pdf in the folder.
  WriteBytes(out / "five_page[3].pdf", "mine");
  // Filled beforehand to show that a failed split empties the list, so a caller cannot mistake old
  // paths for new ones.
  std::u16string names = u"stale";
  EXPECT_FALSE(doc.SplitOddPages(U(out.path()).c_str(), &names));
  EXPECT_EQ(names, u"");
  EXPECT_EQ(out.Files(), (std::vector<std::string>{"five_page[3].pdf"}));  // nothing written
  EXPECT_EQ(ReadBytes(out / "five_page[3].pdf"), "mine");
  EXPECT_NE(doc.GetLastError().find("already exists"), std::string::npos);

  std::vector<PageRange> none{{8, 9}};
  EXPECT_FALSE(doc.SplitToSinglePages(U(out.path()).c_str(), 1, none.data(), &names));
  EXPECT_FALSE(doc.SplitToSinglePages(u"", 1, none.data(), &names));
  PdfOptions single;
  single.pages = 1;
  WritePdf(dir / "one.pdf", single);
  PDFDocument one;
  ASSERT_TRUE(one.Open(U(dir / "one.pdf").c_str(), nullptr));
  EXPECT_FALSE(one.SplitEvenPages(U(out.path()).c_str(), &names));
  EXPECT_EQ(out.Files().size(), 1u);
}

// Every split, merge and insert that fails says why.
TEST_F(PageOperations, FailuresSayWhy) {
  TempFolder out;
  WriteBytes(out / "five_page[3].pdf", "mine");
  PdfOptions single;
  single.pages = 1;
  WritePdf(dir / "one.pdf", single);
  PDFDocument one, closed, stopping;
  ASSERT_TRUE(one.Open(U(dir / "one.pdf").c_str(), nullptr));
  ASSERT_TRUE(stopping.Open(U(dir / "one.pdf").c_str(), nullptr));
  // A progress callback that returns false asks the operation to stop, which drives the "stopped"
  // cases below.
  stopping.SetProgressCallback([](void*, int, int, bool) { return false; }, nullptr);
  const std::u16string onePath = U(dir / "one.pdf"), merged = U(out / "merged.pdf");
  // An end of 0 means up to the last page, so this selects the whole document whatever its length.
  const PageRange all{1, 0};
  // Holds bare pointers to the path and the range, so both are named variables that outlive the
  // calls and not temporaries.
  const MergeItem item{onePath.c_str(), 1, &all};
  const std::u16string folder = U(out.path());
  std::vector<PageRange> outside{{8, 9}};
  std::u16string names, base;
  // One row per failure. Despite its name, split holds any operation, merges and inserts included,
  // and says is a fragment of the expected message, so the full wording may change around it.
  struct Case {
    const char* what;
    PDFDocument* document;
    std::function<bool(PDFDocument&)> split;
    const char* says;
  } cases[] = {
      {"no folder", &doc, [&](PDFDocument& d) { return d.SplitOddPages(u"", &names); }, "no folder"},
      {"null folder", &doc, [&](PDFDocument& d) { return d.SplitEvenPages(nullptr, &names); }, "no folder"},
      {"no name", &doc, [&](PDFDocument& d) { return d.MakeSplitBaseName(folder.c_str(), nullptr); }, "no place"},
      {"no page per file", &doc, [&](PDFDocument& d) { return d.SplitEveryNPages(folder.c_str(), 0, &names); },
       "at least one page"},
      {"no page selected", &doc,
       [&](PDFDocument& d) { return d.SplitToSinglePages(folder.c_str(), 1, outside.data(), &names); },
       "no page is selected"},
      {"name taken", &doc, [&](PDFDocument& d) { return d.SplitOddPages(folder.c_str(), &names); }, "already exists"},
      {"no even page", &one, [&](PDFDocument& d) { return d.SplitEvenPages(folder.c_str(), &names); }, "no even page"},
      {"nothing open", &closed, [&](PDFDocument& d) { return d.SplitOddPages(folder.c_str(), &names); },
       "no document is open"},
      {"nothing open, base name", &closed, [&](PDFDocument& d) { return d.MakeSplitBaseName(folder.c_str(), &base); },
       "no document is open"},
      {"nothing to merge", &closed, [&](PDFDocument& d) { return d.MergeFiles(merged.c_str(), &item, 0); },
       "nothing to merge"},
      {"merge stopped", &stopping, [&](PDFDocument& d) { return d.MergeFiles(merged.c_str(), &item, 1); }, "stopped"},
      {"insert stopped", &stopping,
       [&](PDFDocument& d) { return d.InsertPages(merged.c_str(), onePath.c_str(), 1, &all, 0); }, "stopped"},
      {"insert before the first page", &one,
       [&](PDFDocument& d) { return d.InsertPages(merged.c_str(), onePath.c_str(), 1, &all, -1); }, "insert after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.split(*c.document));
    // Read straight after the call, because several rows share one document and the next failure
    // sets another message.
    EXPECT_NE(c.document->GetLastError().find(c.says), std::string::npos) << c.document->GetLastError();
  }
  // The file put there at the start is still alone: neither a split page nor merged.pdf was
  // written by any row.
  EXPECT_EQ(out.Files(), (std::vector<std::string>{"five_page[3].pdf"}));
}

TEST_F(PageOperations, InsertAtEveryPosition) {
  PdfOptions source;
  source.pages = 2;
  source.revision = 4;
  // A user password makes opening the source depend on the callback, which lets the test count how
  // often it is asked for.
  source.userPassword = "pw";
  WritePdf(dir / "src.pdf", source);
  // Source markers are 1 and 2 as well: tell them apart by the page counts around them.
  PasswordCounter counter{u"pw"};
  doc.SetPasswordCallback(CountingPassword, &counter);
  auto all = Ranges(u"1-2");
  // after is the page number to insert behind: 0 puts the pages in front, 5 puts them at the end,
  // and 99 is taken as the end too. Each insert starts from the five pages of the open document,
  // not from the previous output.
  struct Case {
    int after;
    std::vector<int> markers;
  } cases[] = {{0, {1, 2, 1, 2, 3, 4, 5}}, {5, {1, 2, 3, 4, 5, 1, 2}}, {2, {1, 2, 1, 2, 3, 4, 5}},
               {99, {1, 2, 3, 4, 5, 1, 2}}};
  int n = 0;
  for (const Case& c : cases) {
    std::string out = dir / ("ins" + std::to_string(n++) + ".pdf");
    ASSERT_TRUE(doc.InsertPages(U(out).c_str(), U(dir / "src.pdf").c_str(), 1, all.data(), c.after));
    EXPECT_EQ(Checked(out), c.markers) << c.after;
  }
  // Four inserts, one question each: the password is neither remembered between calls nor asked
  // for twice within one.
  EXPECT_EQ(counter.calls, 4);
  // One page inserted after page 3 gives 1, 2, 3, 2, 4, 5, an order that no other position
  // produces, so this pins down the exact place.
  auto second = Ranges(u"2");
  ASSERT_TRUE(doc.InsertPages(U(dir / "one.pdf").c_str(), U(dir / "src.pdf").c_str(), 1, second.data(), 3));
  EXPECT_EQ(Checked(dir / "one.pdf"), (std::vector<int>{1, 2, 3, 2, 4, 5}));
  EXPECT_FALSE(doc.InsertPages(U(dir / "bad.pdf").c_str(), U(dir / "missing.pdf").c_str(), 1, all.data(), 1));
  // Position 0 is the lowest accepted; -1 is refused and not treated as the front.
  EXPECT_FALSE(doc.InsertPages(U(dir / "bad.pdf").c_str(), U(dir / "src.pdf").c_str(), 1, all.data(), -1));
  EXPECT_FALSE(Exists(dir / "bad.pdf"));
}

TEST_F(PageOperations, MergeRunsFallbackAndSameFileRefusal) {
  PdfOptions other;
  other.pages = 3;
  other.revision = 3;
  other.userPassword = "pw";
  other.bookmarks = true;
  WritePdf(dir / "other.pdf", other);
  PasswordCounter counter{u"pw"};
  // Has no document open: a merge takes its pages from the listed files.
  PDFDocument merger;
  merger.SetPasswordCallback(CountingPassword, &counter);
  auto first = Ranges(u"1-2, 4");
  // Written in reverse, yet the merged markers end in 1, 3: within one item the pages come out in
  // document order.
  auto second = Ranges(u"3, 1");
  const std::u16string fivePath = U(dir / "five.pdf"), otherPath = U(dir / "other.pdf");
  MergeItem items[] = {{fivePath.c_str(), static_cast<int>(first.size()), first.data()},
                       {otherPath.c_str(), static_cast<int>(second.size()), second.data()}};
  ASSERT_TRUE(merger.MergeFiles(U(dir / "merged.pdf").c_str(), items, 2));
  EXPECT_EQ(Checked(dir / "merged.pdf"), (std::vector<int>{1, 2, 4, 1, 3}));
  // Just other.pdf is encrypted, and its password is asked for once even though its two pages form
  // separate runs.
  EXPECT_EQ(counter.calls, 1);
  {
    QPDF q;
    q.processFile((dir / "merged.pdf").c_str());
    std::vector<std::string> titles;
    for (auto& item : QPDFOutlineDocumentHelper(q).getTopLevelOutlines()) titles.push_back(item.getTitle());
    // "Chapter" of five.pdf leads to page 3, which was left out: its sections move up. other.pdf's
    // pages 1 and 3 are two runs, each with its own bookmarks.
    EXPECT_EQ(titles, (std::vector<std::string>{"Bookmark 1", "Bookmark 2", "Section 1", "Section 2", "Bookmark 4",
                                                "Bookmark 1", "Section 1", "Bookmark 3", "Chapter"}));
  }

  // When inserting fails the merge is built page by page, without asking for passwords again.
  counter.calls = 0;
  // This switch is not tied to one document, so it has to be turned off again before the test can
  // end. The direct merge must fail under it, while MergeFiles must still succeed by its fallback.
  PDDocSimulateInsertPagesFailure(true);
  EXPECT_FALSE(merger.MergeFilesByInsertPages(U(dir / "m2.pdf").c_str(), items, 2));
  EXPECT_FALSE(Exists(dir / "m2.pdf"));
  // Cleared again so that the failed direct merge above does not count towards the merge below.
  counter.calls = 0;
  // The result is kept and asserted after the switch is reset; an ASSERT here could leave the
  // function with the simulated failure still on and upset later tests.
  const bool merged = merger.MergeFiles(U(dir / "m2.pdf").c_str(), items, 2);
  PDDocSimulateInsertPagesFailure(false);
  ASSERT_TRUE(merged);
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(Checked(dir / "m2.pdf"), (std::vector<int>{1, 2, 4, 1, 3}));

  // The output may not be one of the inputs, under any name; nothing is written.
  const std::string before = ReadBytes(dir / "five.pdf");
  ::symlink((dir / "five.pdf").c_str(), (dir / "alias.pdf").c_str());
  EXPECT_FALSE(merger.MergeFiles(U(dir / "five.pdf").c_str(), items, 2));
  // The symbolic link has another name but leads to five.pdf, so comparing path texts would not be
  // enough to recognise the input.
  EXPECT_FALSE(merger.MergeFiles(U(dir / "alias.pdf").c_str(), items, 2));
  EXPECT_EQ(ReadBytes(dir / "five.pdf"), before);
  EXPECT_NE(merger.GetLastError().find("one of the input files"), std::string::npos);

  // A damaged item or a refused password: failure, no output.
  WriteBytes(dir / "broken.pdf", "%PDF-1.4\n1 0 obj garbage");
  const std::u16string brokenPath = U(dir / "broken.pdf");
  // The good item comes first, so the failure is met at the second one and must still leave no
  // m3.pdf. The count of 1 uses just the first range, 1-2.
  MergeItem bad[] = {items[0], {brokenPath.c_str(), 1, first.data()}};
  EXPECT_FALSE(merger.MergeFiles(U(dir / "m3.pdf").c_str(), bad, 2));
  counter.answer = u"wrong";
  counter.calls = 0;
  EXPECT_FALSE(merger.MergeFiles(U(dir / "m3.pdf").c_str(), items, 2));
  EXPECT_EQ(counter.calls, 4);  // three tries and "ERROR", once
  EXPECT_FALSE(Exists(dir / "m3.pdf"));
}

// Saves the open document at each security level and checks three things: what qpdf reports about
// the encryption, which passwords open the file, and that the parts outside the pages are kept.
TEST_F(PageOperations, SecurityRewritesTheDocumentItself) {
  struct Case {
    PdfEncryptionLevel level;
    const char* user;
    const char* owner;
    bool allowPrint;
    std::vector<std::string> shown;
    std::string stored;  // the user password's bytes in the file: PDFDocEncoding
  } cases[] = {
      {PdfEncryptionRC4_40, "caf\xc3\xa9", "", true, {"R = 2", "print low resolution: allowed"}, "caf\xe9"},
      {PdfEncryptionRC4_128, "", "boss", false,
       {"R = 3", "print low resolution: not allowed", "print high resolution: not allowed", "modify forms: allowed"},
       ""},
      {PdfEncryptionAES_128, "open", "boss", true, {"R = 4", "AESv2", "print high resolution: allowed"}, "open"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::string out = dir / ("sec" + std::to_string(n++) + ".pdf");
    ASSERT_TRUE(doc.SaveWithSecurity(U(out).c_str(), c.user, c.owner, c.level, c.allowPrint, true, true, true, true,
                                     true));
    // The owner password is preferred where there is one; the first row has none, so its user
    // password is used.
    const std::string password = *c.owner ? c.owner : c.user;
    EXPECT_TRUE(QpdfCheckOk(out, password));  // qpdf turns the typed UTF-8 into the stored bytes
    // Opens with the user password as stored. In the second row that is empty, so the file must
    // open without a password although it has an owner password.
    EXPECT_EQ(PageMarkers(out, c.stored), Seq(1, 5));
    const std::string shown = ShowEncryption(out, password);
    for (const std::string& s : c.shown) EXPECT_NE(shown.find(s), std::string::npos) << s << "\n" << shown;
    // Without a password the check passes just for the second row; the other two have a user
    // password and must fail here.
    EXPECT_EQ(QpdfCheckOk(out), *c.user == 0);  // a user password is needed to open
    QPDF q;
    q.processFile(out.c_str(), c.stored.c_str());
    // The fixture gave the source bookmarks, an attachment, metadata, a form field and links. A
    // file assembled from copied pages alone could lose the parts that hang on the document and
    // not on a page.
    EXPECT_TRUE(QPDFOutlineDocumentHelper(q).hasOutlines());
    EXPECT_TRUE(QPDFEmbeddedFileDocumentHelper(q).hasEmbeddedFiles());
    EXPECT_TRUE(q.getRoot().getKey("/Metadata").isStream());
    EXPECT_EQ(QPDFAcroFormDocumentHelper(q).getFormFields().size(), 1u);
    QPDFObjectHandle firstPage = q.getAllPages()[0];
    EXPECT_TRUE(firstPage.getKey("/Annots").isArray());
  }
  // Level 0 writes the document without security.
  ASSERT_TRUE(doc.SaveWithSecurity(U(dir / "plain.pdf").c_str(), "x", "y", PdfEncryptionNone, true, true, true, true,
                                   true, true));
  // The passwords "x" and "y" were passed as well, so the level alone decides and they are
  // ignored.
  EXPECT_NE(ShowEncryption(dir / "plain.pdf").find("File is not encrypted"), std::string::npos);

  // Passwords that cannot be written are refused, with a message and no file.
  EXPECT_FALSE(doc.SaveWithSecurity(U(dir / "bad.pdf").c_str(), "\xe5\xaf\x86", "", PdfEncryptionAES_128, true, true,
                                    true, true, true, true));
  EXPECT_NE(doc.GetLastError().find("cannot represent"), std::string::npos);
  const std::string longPassword(256, 'a');
  EXPECT_FALSE(doc.SaveWithSecurity(U(dir / "bad.pdf").c_str(), longPassword.c_str(), "", PdfEncryptionRC4_128, true,
                                    true, true, true, true, true));
  // These passwords are plain; what is refused here is the output path, which is the file the
  // document was opened from.
  EXPECT_FALSE(doc.SaveWithSecurity(U(dir / "five.pdf").c_str(), "a", "b", PdfEncryptionRC4_128, true, true, true,
                                    true, true, true));
  EXPECT_FALSE(Exists(dir / "bad.pdf"));
}

TEST(PageOperationsMask, RangesToMaskAndIndices) {
  std::vector<PageRange> r{{0, 2}, {4, 0}, {9, 7}};
  // For six pages {0, 2} marks 1 and 2, {4, 0} runs from 4 to the last page, and {9, 7} lies
  // beyond the end and marks nothing. Page 3 is left as the one 0 in the mask.
  EXPECT_EQ(PDFDocument::BuildPageMask(6, 3, r.data()), (std::vector<uint8_t>{1, 1, 0, 1, 1, 1}));
  EXPECT_TRUE(PDFDocument::BuildPageMask(0, 3, r.data()).empty());
  // Ranges count pages from 1 but the indices count from 0, so pages 1 and 2 come back as 0 and 1.
  EXPECT_EQ(PDFDocument::GetSelectedPageIndices(6, 1, r.data()), (std::vector<int32_t>{0, 1}));
  // A null range pointer is accepted together with a count of 0.
  EXPECT_TRUE(PDFDocument::GetSelectedPageIndices(6, 0, nullptr).empty());
}

TEST(PageOperationsClosed, NothingOpenNothingWritten) {
  TempFolder dir;
  PDFDocument doc;
  std::vector<PageRange> r{{1, 1}};
  std::u16string names;
  EXPECT_EQ(doc.BuildDocumentFromPages(1, r.data(), false), nullptr);
  EXPECT_FALSE(doc.ExtractPages(U(dir / "a.pdf").c_str(), 1, r.data()));
  EXPECT_FALSE(doc.SplitOddPages(U(dir.path()).c_str(), &names));
  EXPECT_FALSE(doc.SaveWithSecurity(U(dir / "a.pdf").c_str(), "", "", PdfEncryptionNone, true, true, true, true, true,
                                    true));
  EXPECT_FALSE(doc.MergeFiles(U(dir / "a.pdf").c_str(), nullptr, 0));
  EXPECT_FALSE(doc.SaveAndClose(nullptr, U(dir / "a.pdf").c_str(), 33, 50));
  // Covers the calls above together, as each output was directed into this folder.
  EXPECT_TRUE(dir.Files().empty());
}

TEST_F(PageOperations, CopyPageWithoutTextKeepsEverythingElse) {
  // Page 2 has its crop box inside the media box: the copy shows what the source showed, as the
  // whole-page copy does, but without its marker text.
  const std::string before = ReadBytes(dir / "five.pdf");
  PDDoc out = nullptr;
  // Library calls go through PDFLTry, which hands back an error code that can be compared with
  // kASErrNone.
  ASSERT_EQ(PDFLTry([&] { out = PDDocCreate(); }), kASErrNone);
  // Pages are counted from 0 here, so 1 is page 2, and -1 places the copy before the first page of
  // the empty target. The third of the four flags is off, which leaves the text out; the next call
  // has it on, and its page keeps marker 3.
  ASSERT_TRUE(doc.CopyPage(out, -1, doc.GetPDDoc(), 1, true, true, false, false));
  ASSERT_TRUE(doc.CopyPage(out, 0, doc.GetPDDoc(), 2, true, true, true, false));
  ASSERT_TRUE(doc.SaveAndClose(out, U(dir / "notext.pdf").c_str(), 33, 50));
  EXPECT_EQ(Checked(dir / "notext.pdf"), (std::vector<int>{0, 3}));  // 0: a page without a marker
  std::string info;
  fixtures::Run("pdfinfo -f 1 -l 2 " + Quote(dir / "notext.pdf"), &info);
  // 200 x 300 is the size of page 2's crop box, 250 - 50 by 360 - 60, not of its larger media box.
  // The spaces must match pdfinfo's columns exactly.
  EXPECT_NE(info.find("Page    1 size:  200 x 300 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 rot:   90"), std::string::npos) << info;
  // Leaving out text must act on the copy; the source file has to stay the same byte for byte.
  EXPECT_EQ(ReadBytes(dir / "five.pdf"), before);
  // A page that cannot be had fails without writing.
  ASSERT_EQ(PDFLTry([&] { out = PDDocCreate(); }), kASErrNone);
  // Index 9 is past the last one, 4, of the five-page source.
  EXPECT_FALSE(doc.CopyPage(out, -1, doc.GetPDDoc(), 9, false, true, true, false));
  // This target never reaches SaveAndClose, so the test closes it itself.
  PDFLTry([&] { PDDocClose(out); });
}
