/*
 * Pins down what becomes of a PDF link annotation and of a default appearance string such as
 * "/Helv 12 Tf 0 g". A fixture writes a small PDF with one annotation per table row, and each
 * annotation then goes through GetLinkTarget, FilterLinkTarget and FinishLinkTarget, where an
 * empty string means no link. The other tests call the filter, the character check and
 * ParseDefaultAppearance directly. Some refusals are also counted in the DocumentContext, so an
 * expected count depends on everything that ran earlier on the same context.
 */
#include "LinkTargets.h"

#include <gtest/gtest.h>

#include "DefaultAppearance.h"
#include "DocumentContext.h"
#include "PDAnnot.h"
#include "ReaderFixtures.h"
#include "ReaderStatistics.h"

namespace {

// The word PAGE3 in an annotation stands for a reference to the third page; SetUp fills it in,
// because object numbers are known only while the PDF is being built.
struct LinkCase {
  const char* annotation;  // the annotation's entries besides /Type, /Subtype and /Rect
  const char* target;      // what a link keeps, "" for none
};

// Page 1 holds one link annotation per case; the document has three pages, a "Dests" name tree
// naming page 3 "Dest-3" and an old catalogue "Dests" dictionary naming page 2 "Old-2".
const LinkCase kLinks[] = {
    {"/A << /S /URI /URI (mailto:someone@example.com) >>", "mailto:someone@example.com"},
    {"/A << /S /URI /URI (http:example.com/a) >>", "http://example.com/a"},
    {"/A << /S /URI /URI (http://example.com/kept) >>", "http://example.com/kept"},
    {"/A << /S /URI /URI (https://example.com/x?y=1&z=%41) >>", "https://example.com/x?y=1&z=%41"},
    {"/A << /S /URI /URI (http://example.com/a b) >>", ""},    // a space
    {"/A << /S /URI /URI (http://example.com/a,b) >>", ""},    // a comma
    {"/A << /S /URI /URI (http://example.com/%zz) >>", ""},    // a broken escape
    {"/A << /S /URI /URI (http://x.org/p#one#two#three) >>", "http://x.org/p#one"},
    {"/A << /S /URI /URI (www.example.com) >>", "http://www.example.com"},
    {"/A << /S /URI /URI (nothing-here) >>", ""},  // no scheme
    {"/A << /S /URI /URI 12 >>", ""},
    {"/A << /S /GoTo /D [PAGE3 /Fit] >>", "bkm://bkmpage2"},
    {"/A << /S /GoTo /D (Dest-3) >>", "bkm://bkmpage2"},
    {"/A << /S /GoTo /D /Dest-3 >>", ""},  // a go-to naming its destination by a name gives none
    {"/Dest /Old-2", "bkm://bkmpage1"},
    {"/Dest (Dest-3)", "bkm://bkmpage2"},
    {"/Dest [0 /Fit]", ""},  // a page number, not a page
    {"/Dest (Missing)", ""},
    {"/A << /S /Launch /F (x.exe) >>", ""},
};

class LinkDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<layer::PageSpec> pages(3, layer::PageSpec("0 0 m"));
    // The callback edits the document before it is saved; the reader under test then opens the
    // finished file, not these objects.
    layer::WritePages(dir_ / "links.pdf", pages, [](QPDF& q) {
      std::vector<QPDFObjectHandle> all = q.getAllPages();
      QPDFObjectHandle annots = QPDFObjectHandle::newArray();
      for (const LinkCase& c : kLinks) {
        std::string entries = c.annotation;
        const std::string page3 = std::to_string(all[2].getObjectID()) + " 0 R";
        // 5 is the length of "PAGE3". With a page object numbered 7, "[PAGE3 /Fit]" becomes "[7 0
        // R /Fit]". Only the first occurrence in a row is replaced.
        if (size_t at = entries.find("PAGE3"); at != std::string::npos) entries.replace(at, 5, page3);
        annots.appendItem(q.makeIndirectObject(QPDFObjectHandle::parse(
            &q, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] " + entries + " >>")));
      }
      all[0].replaceKey("/Annots", annots);
      QPDFObjectHandle tree = QPDFObjectHandle::parse(&q, "<< /Names [(Dest-3) [" +
                                                              std::to_string(all[2].getObjectID()) + " 0 R /Fit]] >>");
      QPDFObjectHandle names = QPDFObjectHandle::newDictionary();
      names.replaceKey("/Dests", tree);
      q.getRoot().replaceKey("/Names", names);
      // Here the destination array sits under /D in a dictionary of its own, while the name tree
      // above holds the bare array, so both forms of a named destination are covered.
      q.getRoot().replaceKey("/Dests", QPDFObjectHandle::parse(&q, "<< /Old-2 << /D [" +
                                                                       std::to_string(all[1].getObjectID()) +
                                                                       " 0 R /XYZ 0 0 0] >> >>"));
    });
    doc_ = layer::OpenDoc(dir_ / "links.pdf");
    page_ = PDDocAcquirePage(doc_, 0);
  }
  void TearDown() override {
    // The page belongs to the open document, so it is released before the document is closed.
    PDPageRelease(page_);
    PDDocClose(doc_);
  }

  fixtures::TempFolder dir_;
  PDDoc doc_ = nullptr;
  PDPage page_ = nullptr;
  DocumentContext context_;
};

TEST_F(LinkDocument, TargetsAreResolvedCheckedAndTidied) {
  // Row i of the table is checked against annotation i, so the counts must agree and SetUp must
  // append the annotations in table order.
  ASSERT_EQ(PDPageGetNumAnnots(page_), int32_t(std::size(kLinks)));
  for (int32_t i = 0; i < PDPageGetNumAnnots(page_); ++i) {
    const CosObj annot = PDAnnotGetCosObj(PDPageGetAnnot(page_, i));
    std::string target = FilterLinkTarget(GetLinkTarget(doc_, annot, &context_), PDFOUT_DOC, &context_);
    // An empty target is already the final answer for "no link", so it skips the finishing step.
    if (!target.empty()) target = FinishLinkTarget(target, &context_);
    EXPECT_EQ(target, kLinks[i].target) << kLinks[i].annotation;
  }
  // These are totals over the whole table, so a new row may change them. One row has more than one
  // "#" and loses the text from the second one on; one row has an action that is neither URI nor
  // GoTo.
  EXPECT_EQ(context_.Statistics()[kStatLinkCutAtHash], 1);
  EXPECT_EQ(context_.Statistics()[kStatLinkNotUrlText], 2);
  EXPECT_EQ(context_.Statistics()[kStatActionOther], 1);
}

// The same file address is kept for PDFOUT_DOC and dropped for the two book formats, while a
// bookmark inside the document passes for a book too.
TEST(LinkTargets, FilesAreNoLinksInBooks) {
  DocumentContext context;
  EXPECT_EQ(FilterLinkTarget("file:///tmp/a.pdf", PDFOUT_DOC, &context), "file:///tmp/a.pdf");
  EXPECT_EQ(FilterLinkTarget("file:///tmp/a.pdf", PDFOUT_EPUB, &context), "");
  EXPECT_EQ(FilterLinkTarget("file:///tmp/a.pdf", PDFOUT_MOBI, &context), "");
  EXPECT_EQ(FilterLinkTarget("bkm://bkmpage4", PDFOUT_MOBI, &context), "bkm://bkmpage4");
}

// Empty text is refused as well, and so is the two-byte UTF-8 form of an accented letter. Capitals
// are accepted.
TEST(LinkTargets, UrlTextIsPlainAscii) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"", false},        {"http://a.b/c?d=e&f=g#h", true}, {"a b", false}, {"a!b", false},
               {"a\"b", false},    {"a<b", false},                     {"a\\b", false}, {"a^b", false},
               {"a`b", false},     {"a{b", false},                     {"a|b", false},  {"\xC3\xA9", false},
               {"~user_x-1", true}, {"MAILTO:X@Y.Z", true}};
  for (const Case& c : cases) EXPECT_EQ(isurltext(c.text), c.ok) << c.text;
}

TEST(DefaultAppearance, FontSizeAndColourForms) {
  struct Case {
    const char* da;
    bool ok;
    const char* font;
    ASFixed size;
    // Colours are 0x00BBGGRR: "1 0 0 rg" is pure red and gives 0x0000FF, and the CMYK yellow "0 0
    // 1 0 k" gives red plus green, 0x00FFFF.
    int32_t colour;
  } cases[] = {
      {"/Helv 0 Tf 0 g", true, "Helv", 0, 0x000000},
      {"/Helv 12 Tf 1 0 0 rg", true, "Helv", 12 * fixedOne, 0x0000FF},
      {"/F1 9.5 Tf 0 0 0 1 k", true, "F1", 9 * fixedOne + fixedHalf, 0x000000},
      {" /Cour  8  Tf\n1 g 0 0 1 0 k ", true, "Cour", 8 * fixedOne, 0x00FFFF},  // the grey is ignored
      {"0 g /Helv 12 Tf", false, "", 0, -1},  // colour first
      {"/Helv 12 Tf", false, "Helv", 0, -1},  // no colour
      {"/Helv 12 Tf 0 0 0 g", false, "Helv", 0, -1},
      {"/Helv 12 Tf 0 x", false, "Helv", 0, -1},
      {"/Helv 1e3 Tf 0 g", false, "Helv", 0, -1},
      {"Helv 12 Tf 0 g", false, "", 0, -1},
      {"/Helv 12 TF 0 g", false, "", 0, -1},
      {"/Helv 12 Tf 0 g \xE9", false, "", 0, -1},
  };
  DocumentContext context;
  for (const Case& c : cases) {
    DefaultAppearance da;
    EXPECT_EQ(ParseDefaultAppearance(c.da, &da, nullptr, &context), c.ok) << c.da;
    // After a refusal nothing in da is compared, so the font, size and colour columns count only
    // in rows that parse.
    if (!c.ok) continue;
    EXPECT_EQ(da.fontName, c.font) << c.da;
    EXPECT_EQ(da.size, c.size) << c.da;
    EXPECT_EQ(da.colour, c.colour) << c.da;
  }
}

TEST(DefaultAppearance, LongAndManyTokensAreRefusedSafely) {
  DocumentContext context;
  DefaultAppearance da;
  // A 125-character name fits (with its slash 126); one more does not.
  const std::string name(125, 'N');
  EXPECT_TRUE(ParseDefaultAppearance("/" + name + " 10 Tf 0 g", &da, nullptr, &context));
  EXPECT_EQ(da.fontName, name);
  EXPECT_FALSE(ParseDefaultAppearance("/" + name + "N 10 Tf 0 g", &da, nullptr, &context));
  EXPECT_EQ(context.Statistics()[kStatDATokenTooLong], 1);
  // Three tokens plus forty zeros make 43, with no colour operator among them; the refusal must be
  // counted as too many tokens.
  std::string many = "/F 10 Tf";
  for (int i = 0; i < 40; ++i) many += " 0";
  EXPECT_FALSE(ParseDefaultAppearance(many, &da, nullptr, &context));
  EXPECT_EQ(context.Statistics()[kStatDATooManyTokens], 1);
  // A very long string of blanks holds no token at all and must simply be refused.
  EXPECT_FALSE(ParseDefaultAppearance(std::string(100000, ' '), &da, nullptr, &context));
}

}  // namespace
