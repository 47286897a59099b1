// The hyperlink model over documents the suite opens: links in table cells and in tables within
// them are found in document order and the colours of cell text are avoided, and characters past
// the 32,767th of a link are read and painted where they are. pdfminer reads the recoloured copies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "CDocHyperlinksManager.h"
#include "OfficeLinkModel.h"
#include "OfficeSuiteLock.h"
#include "PdfCharColours.h"
#include "TextEncoding.h"
#include "WordAutomation.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t BLUE = 0xFF0000;  // Word keeps blue in the high byte
constexpr int32_t GREEN = 0x008000;
constexpr int32_t RED = 0x0000FF;

// Gives each test a folder of its own and a way to print a copy and read its colours back. As a
// member, turn_ is constructed before SetUp and destroyed after TearDown, so it covers the whole
// test, including the removal of the folder.
class OfficeLinkModelTest : public testing::Test {
 protected:
  void SetUp() override {
    // A missing suite fails the test instead of skipping it. The assertion leaves SetUp at once
    // with folder_ still empty, and since TearDown runs even then, it checks for that.
    ASSERT_FALSE(FindOfficeProgram().empty()) << "LibreOffice is not installed; these tests need it (scripts/deps.txt)";
    std::string pattern = (fs::temp_directory_path() / "office-links-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  static std::u16string U(const fs::path& path) { return win::Utf8ToUtf16(path.string()); }

  // The copy printed to PDF by the suite, read back by pdfminer from firstPage on.
  std::vector<PdfCharLine> PrintedColours(const std::string& copy, bool lastPagesOnly = false) {
    const std::string pdf = (folder_ / "copy.pdf").string();
    WordPrintJob job(win::Utf8ToUtf16(copy));
    // ASSERT_ macros can't be used in a function that returns a value, so a failure is noted here
    // and the reading goes on.
    EXPECT_TRUE(job.SaveAsPdf(win::Utf8ToUtf16(pdf))) << job.LastError();
    int first = 1;
    // Reading starts at the last page but one: "Pages: 40" gives 39. max keeps a document of one
    // page at 1 instead of 0, and if pdfinfo prints no such line, reading starts at the first
    // page.
    if (lastPagesOnly) {
      std::string info;
      testsupport::Run("pdfinfo " + testsupport::Quote(pdf), &info);
      const size_t at = info.find("Pages:");
      if (at != std::string::npos) first = std::max(1, std::stoi(info.substr(at + 6)) - 1);
    }
    std::vector<PdfCharLine> lines;
    std::string error;
    EXPECT_TRUE(ReadPdfCharColours(pdf, first, lines, &error)) << error;
    return lines;
  }

  OfficeSuiteTurn turn_;
  fs::path folder_;
};

// Builds a colour the way Word stores it, red in the lowest byte: Triple(0x21, 0x41, 0x61) is
// 0x614121.
int32_t Triple(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

// The text collected from the PDF is compared without blanks, so "first link" has to become
// "firstlink".
std::string Blankless(std::string text) {
  std::erase(text, ' ');
  return text;
}

}  // namespace

// Runs the manager over a real document and checks the result twice: in the records, and in the
// printed copy, where colours are read character by character.
TEST_F(OfficeLinkModelTest, LinksInTableCellsAndNestedTablesAreRecolouredInDocumentOrder) {
  OfficeBatch batch;
  // The first colour drawn is the one of a cell's text (#0a0b0c), which must be refused.
  std::vector<int> draws = {0x0A, 0x0B, 0x0C};
  // Triple i holds 0x20 + i, 0x40 + i and 0x60 + i, so a marker tells which draw it came from.
  // Once the first colour is refused, link 1 gets triple 1, link 2 triple 2 and so on.
  for (int i = 1; i <= 6; ++i) draws.insert(draws.end(), {0x20 + i, 0x40 + i, 0x60 + i});
  size_t next = 0;
  HyperlinkHooks hooks;
  hooks.random = [&] { return draws.at(next++ % draws.size()); };
  // Declared after batch, hooks, draws and next, the manager is destroyed before them, so what its
  // hooks refer to is still there.
  CDocHyperlinksManager manager([](const std::u16string& path) { return OpenOfficeLinkModel(path); }, hooks);
  const std::string copy = manager.GetHyperlinksFromDoc(U(fs::path(VOZIVO_TEST_DATA) / "office" / "tablelinks.fodt"));
  ASSERT_FALSE(copy.empty());

  struct Expect {
    const char* text;
    const char* address;
    int32_t colour;
  };
  // The order is that of the document: the link before the table, a cell's link, the two of the
  // table nested in it, the next cell's, then the one after the table.
  const Expect expected[] = {
      {"first link", "https://example.org/before", BLUE}, {"alpha link", "https://example.org/a1", GREEN},
      {"inner one", "https://example.org/inner1", BLUE},  {"inner two", "https://example.org/inner2", BLUE},
      {"beta link", "https://example.org/b2", GREEN},     {"last link", "https://example.org/after", BLUE},
  };
  EXPECT_EQ(manager.GetCount(), 6);
  const auto& records = manager.GetHyperlinksInfo();
  ASSERT_EQ(records.size(), std::size(expected));
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(win::Utf16ToUtf8(records[i].displayText), expected[i].text);
    EXPECT_EQ(records[i].address, expected[i].address);
    EXPECT_EQ(records[i].textColor, expected[i].colour);
    // Links count from 1 as the triples do. Had the cell's colour been accepted, or had the links
    // been visited in another order, the markers would not match these numbers.
    const int n = static_cast<int>(i) + 1;
    EXPECT_EQ(records[i].markerColor, Triple(0x20 + n, 0x40 + n, 0x60 + n));
  }

  // Printed, each link's text shows its marker, and the cell's own text keeps its colour.
  const std::vector<PdfCharLine> lines = PrintedColours(copy);
  for (size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(CharsColoured(lines, RgbText(records[i].markerColor)), Blankless(expected[i].text));
  // 0x0A, 0x0B, 0x0C in decimal: only the cell's own words may show this colour, which would fail
  // if a link had taken it as its marker.
  EXPECT_EQ(CharsColoured(lines, "10,11,12"), "oddcolouredwords");
}

TEST_F(OfficeLinkModelTest, CharactersPastTheSixteenBitLimitAreReadAndPaintedWhereTheyAre) {
  // A link of 65,999 characters with a red X past 32,767 and one past 65,535 (the suite's cursor
  // takes a 16-bit count), then a short link near the end.
  std::string linkText;
  // 16,500 times four characters less the final blank makes 65,999.
  for (int i = 0; i < 16500; ++i) linkText += "lnk ";
  linkText.pop_back();
  // Positions count from 1, so the index is one less. 32,898 and 65,898 both leave 2 when divided
  // by 4, which is the k of "lnk "; the assertion below guards this sum if the length or the
  // positions change.
  const int oddFirst = 32899, odd = 65899;
  for (int at : {oddFirst, odd}) {
    ASSERT_EQ(linkText[at - 1], 'k');
    linkText[at - 1] = 'X';
  }
  std::string spans;
  size_t from = 0;
  // Cuts the text at each X: blue runs of 32,898, 32,999 and 100 characters with a red X between
  // them. When no X is left, x is set to the end, so the last run is written and from then passes
  // the end and stops the loop.
  for (size_t x = linkText.find('X'); from < linkText.size(); x = linkText.find('X', from)) {
    if (x == std::string::npos) x = linkText.size();
    spans += "<text:span text:style-name=\"B\">" + linkText.substr(from, x - from) + "</text:span>";
    if (x < linkText.size()) spans += "<text:span text:style-name=\"R\">X</text:span>";
    from = x + 1;
  }
  const fs::path source = folder_ / "long.fodt";
  std::ofstream(source)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
         "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
         "<office:automatic-styles>"
         "<style:style style:name=\"B\" style:family=\"text\"><style:text-properties fo:color=\"#0000ff\"/></style:style>"
         "<style:style style:name=\"R\" style:family=\"text\"><style:text-properties fo:color=\"#ff0000\"/></style:style>"
         "<style:style style:name=\"G\" style:family=\"text\"><style:text-properties fo:color=\"#008000\"/></style:style>"
         "</office:automatic-styles>\n<office:body><office:text>\n"
         "<text:p>Long links follow.</text:p>\n"
         "<text:p><text:a xlink:type=\"simple\" xlink:href=\"https://example.org/long\">"
      << spans
      << "</text:a> tail.</text:p>\n"
         "<text:p>Near the end: <text:a xlink:type=\"simple\" xlink:href=\"https://example.org/end\">"
         "<text:span text:style-name=\"G\">final link</text:span></text:a>.</text:p>\n"
         "</office:text></office:body></office:document>\n";

  OfficeBatch batch;
  const std::string copy = (folder_ / "copy.doc").string();
  const int32_t oddMarker = 0x3355AA, finalMarker = 0x66CC11;
  {
    // The model lives only in this block, so the source document is let go before the copy is
    // printed.
    std::unique_ptr<LinkDocModel> model = OpenOfficeLinkModel(U(source));
    ASSERT_EQ(model->HyperlinkCount(), 2);
    EXPECT_EQ(model->GetHyperlink(1).address, u"https://example.org/long");
    // Cut to 16 bits, 65,999 would come out as 463.
    EXPECT_EQ(model->HyperlinkCharCount(1), static_cast<int>(linkText.size()));
    // The neighbours of each X are checked too, so a position off by one shows. Cut to 16 bits,
    // 65,899 would be 363, a blue character, and the red would be missed.
    const std::pair<int, int32_t> colours[] = {{1, BLUE},   {oddFirst - 1, BLUE}, {oddFirst, RED}, {oddFirst + 1, BLUE},
                                               {odd - 1, BLUE}, {odd, RED},        {odd + 1, BLUE}};
    for (auto [at, colour] : colours) EXPECT_EQ(model->HyperlinkCharColor(1, at), colour) << at;
    EXPECT_EQ(model->GetHyperlink(2).textToDisplay, u"final link");
    EXPECT_EQ(model->HyperlinkCharColor(2, 1), GREEN);
    // Only the far X is painted and the first keeps its red. The far one is followed by just 100
    // characters of the link and two short pieces of text, so it falls on the pages read below.
    model->SetHyperlinkCharColor(1, odd, oddMarker, RED);
    model->SetHyperlinkColor(2, finalMarker, GREEN);
    model->SaveCopy(copy);
  }
  // On the last pages only the far X carries its marker, and no red is left there.
  const std::vector<PdfCharLine> lines = PrintedColours(copy, true);
  EXPECT_EQ(CharsColoured(lines, RgbText(oddMarker)), "X");
  EXPECT_EQ(CharsColoured(lines, RgbText(RED)), "");
  EXPECT_EQ(CharsColoured(lines, RgbText(finalMarker)), "finallink");
}

TEST_F(OfficeLinkModelTest, ABookmarkThatMarksAPlaceHasTheCharacterPrintedThere) {
  // Each place's character has its own colour: the one after it, the one before it at the end of
  // its paragraph, the first after it past a blank; a bookmark of text keeps its text.
  const fs::path source = folder_ / "places.fodt";
  std::ofstream(source)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
         "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
         "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
         "<office:automatic-styles>"
         "<style:style style:name=\"B\" style:family=\"text\"><style:text-properties fo:color=\"#0000ff\"/></style:style>"
         "<style:style style:name=\"R\" style:family=\"text\"><style:text-properties fo:color=\"#ff0000\"/></style:style>"
         "<style:style style:name=\"G\" style:family=\"text\"><style:text-properties fo:color=\"#008000\"/></style:style>"
         "</office:automatic-styles>\n<office:body><office:text>\n"
         "<text:p>Before <text:bookmark text:name=\"within\"/><text:span text:style-name=\"B\">after</text:span></text:p>\n"
         "<text:p>Ends here<text:span text:style-name=\"R\">.</text:span><text:bookmark text:name=\"end\"/></text:p>\n"
         "<text:p><text:bookmark text:name=\"blank\"/> <text:span text:style-name=\"G\">x</text:span>y</text:p>\n"
         "<text:p><text:bookmark-start text:name=\"text\"/>Whole<text:bookmark-end text:name=\"text\"/></text:p>\n"
         "</office:text></office:body></office:document>\n";
  OfficeBatch batch;
  std::unique_ptr<LinkDocModel> model = OpenOfficeLinkModel(U(source));
  ASSERT_EQ(model->BookmarkCount(), 4);
  // "within" gets the a of "after", "end" the full stop before it, "blank" the x behind the blank.
  // "text" keeps its five characters, whose colour reads as 0 because the source gives them none.
  const std::map<std::u16string, std::pair<int, int32_t>> expected = {
      {u"within", {1, BLUE}}, {u"end", {1, RED}}, {u"blank", {1, GREEN}}, {u"text", {5, 0}}};
  // Bookmarks are looked up by name, so the test doesn't depend on the order in which the model
  // lists them.
  for (int b = 1; b <= 4; ++b) {
    const std::u16string name = model->BookmarkName(b);
    SCOPED_TRACE(win::Utf16ToUtf8(name));
    // Stops at an unknown name, for which at() below would throw.
    ASSERT_EQ(expected.count(name), 1u);
    EXPECT_EQ(model->BookmarkCharCount(b), expected.at(name).first);
    EXPECT_EQ(model->BookmarkCharColor(b, 1), expected.at(name).second);
  }
}
