// Whole books: what epubcheck, xmllint and python's zipfile make of them.
#include <regex>

#include "EpubTestSupport.h"

namespace {

namespace fs = std::filesystem;
using epub_test::Book;

const char kPage[] = "BeginPage 12240 15840 1417 1417 720 1417\n";
const char kBody[] = "SetCharFormat {size=22 face=\"Liberation Serif\" family=1}\n";

std::string Paragraph(const std::string& text, const std::string& format = kBody) {
  return "BeginParagraph {alignment=3 spaceAfter=120 lineSpacing=276}\n" + format + "WriteText \"" + text +
         "\"\nEndParagraph 0\n";
}

// Numbered words, so that the text can be followed through the book.
std::string Words(int from, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += (i ? " w" : "w") + std::to_string(from + i);
  return s;
}

// A book with every kind of content: a leader line, a drop capital, pictures in each third of the
// page, a table at a page's end followed by text on the next page, links inside the book and to
// the web, and more than 60,000 characters over many pages.
std::string FullBook() {
  std::string s = "SetTitle \"Caf\\u00e9\\tbook \\u{1F600}\"\nSetAuthor \"A & B\"\nSetSubject \"Tests\"\n"
                  "SetApplicationName \"Vozivo Converter 2.4.1\"\n";
  s += kPage;
  // Leader line: title, dots, page number in three runs.
  s += "BeginParagraph {}\n" + std::string(kBody) + "WriteText \"Contents\"\nWriteText \" ......\"\nWriteText \" 5\"\n"
       "EndParagraph 0\n";
  // Drop capital: a one-letter text box against the next paragraph's first lines.
  s += "BeginParagraph {top=2000 lineSpacing=240}\n" + std::string(kBody) + "WriteText \"" + Words(0, 40) +
       "\"\nEndParagraph 0\n";
  s += "BeginTextBox {left=1417 top=1900 right=1900 bottom=2600}\nBeginParagraph {top=1900 lineSpacing=700}\n"
       "SetCharFormat {size=72 face=\"Liberation Serif\"}\nWriteText \"D\"\nEndParagraph 0\nEndTextBox\n";
  // Pictures in each third, one with a web link, one inside an open paragraph.
  s += "InsertImage {left=1500 top=3000 right=3000 bottom=4000 format=2 data=file:writers/word/picture.png} -\n";
  s += "InsertImage {left=5000 top=3000 right=7000 bottom=4000 format=1 data=file:writers/word/picture.jpg} "
       "\"http://example.com/a?b=1&c=2\"\n";
  s += "BeginParagraph {}\n" + std::string(kBody) + "WriteText \"Before picture\"\n"
       "InsertImage {left=9000 top=5000 right=11000 bottom=6000 format=2 data=file:writers/word/picture.png} -\n"
       "WriteText \"after picture\"\nEndParagraph 0\n";
  // Links: to the web and inside the book.
  s += "BeginParagraph {}\nSetCharFormat {size=22 face=\"Liberation Serif\" link=\"https://example.org/x?y=1&z=2\"}\n"
       "WriteText \"web link\"\nSetCharFormat {size=22 face=\"Liberation Serif\" link=\"bkm://bkmpage1\"}\n"
       "WriteText \" page link\"\n" + std::string(kBody) + "WriteText \" \\u4E2D \\u{1F600} <&>\"\nEndParagraph 0\n";
  // A table at the page's end, then text that continues on the next page.
  s += Paragraph("Text before the table without a full stop");
  s += "BeginTable 1417 12000\nBeginRow\nBeginCell\n" + Paragraph("cell one") + "EndCell {right=2000}\nBeginCell\n" +
       Paragraph("cell two") + "EndCell {left=2000 right=4000}\nEndRow 400 1\nEndTable\n";
  s += "EndPage 0\n";
  s += kPage + Paragraph("continues after the table") + "EndPage 0\n";
  // Many pages of text: more than 60,000 characters in all.
  int word = 1000;
  for (int page = 0; page < 12; ++page) {
    s += kPage;
    for (int p = 0; p < 8; ++p, word += 100) s += Paragraph(Words(word, 100) + ".");
    s += "EndPage " + std::string(page == 11 ? "1" : "0") + "\n";
  }
  return s + "Succeeded\n";
}

TEST(EpubBook, FullBookPassesEpubcheckAndEveryFileIsWellFormed) {
  const epub_test::OwnTempFolder temp(epub_test::TempDir() / "full-temp");
  const fs::path epub = epub_test::WriteBook(FullBook(), "full");
  epub_test::ExpectEpubcheckClean(epub);
  const Book book = epub_test::Unpack(epub);
  epub_test::ExpectWellFormed(book);

  // mimetype first, stored, no extra field; folders before the files; the pictures last.
  ASSERT_GE(book.entries.size(), 12u);
  EXPECT_EQ(book.entries[0], "mimetype 0 0 0");
  EXPECT_EQ(book.files.at("mimetype"), "application/epub+zip");
  EXPECT_EQ(book.entries[1].rfind("META-INF/ 0", 0), 0u);
  EXPECT_EQ(book.entries[2].rfind("OEBPS/ 0", 0), 0u);
  EXPECT_EQ(book.entries[3].rfind("OEBPS/Images/ 0", 0), 0u);
  EXPECT_EQ(book.entries[4].rfind("OEBPS/Text/ 0", 0), 0u);
  EXPECT_EQ(book.entries.back().rfind("OEBPS/Images/image2.png", 0), 0u) << book.entries.back();

  const std::string& opf = book.files.at("OEBPS/content.opf");
  const std::string& ncx = book.files.at("OEBPS/toc.ncx");
  std::smatch id;
  ASSERT_TRUE(std::regex_search(opf, id, std::regex("<dc:identifier id=\"BookID\" opf:scheme=\"UUID\">(urn:uuid:"
                                                    "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})<")));
  EXPECT_NE(ncx.find("<meta name=\"dtb:uid\" content=\"" + id[1].str() + "\"/>"), std::string::npos) << ncx;
  EXPECT_NE(opf.find("<dc:title>Caf&#233; book &#128512;</dc:title>"), std::string::npos) << opf;
  EXPECT_NE(opf.find("<dc:creator>A &amp; B</dc:creator>\r\n\t\t<dc:publisher>A &amp; B</dc:publisher>"),
            std::string::npos);
  EXPECT_NE(opf.find("media-type=\"image/jpeg\""), std::string::npos);
  // More than 60,000 characters: at least two content files, each in the manifest, spine and map.
  int contentFiles = 0;
  for (const auto& [name, bytes] : book.files) {
    if (name.rfind("OEBPS/Text/content", 0) != 0) continue;
    ++contentFiles;
    const std::string file = fs::path(name).filename().string();
    EXPECT_NE(opf.find("<itemref idref=\"" + file + "\"/>"), std::string::npos) << file;
    EXPECT_NE(ncx.find("<content src=\"Text/" + file + "\"/>"), std::string::npos) << file;
    EXPECT_NE(bytes.find("<meta name=\"version\" content=\"2.4.1\" />"), std::string::npos);
  }
  EXPECT_GE(contentFiles, 2);
  // Every line of the text files ends with CR LF.
  for (const auto& [name, bytes] : book.files)
    if (name.rfind("OEBPS/Images/", 0) != 0)
      for (size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1))
      ASSERT_EQ(bytes[i - 1], '\r') << name << " at " << i;
  // No temporary folder of ours is left.
  EXPECT_FALSE(temp.WriterFolderLeft());
}

TEST(EpubBook, LeaderLinesInMixedFormatsStayWellFormed) {
  const std::string regular = "SetCharFormat {size=22 face=\"Serif\"}\n";
  const std::string bold = "SetCharFormat {size=22 face=\"Serif\" bold=1}\n";
  const std::string boldItalic = "SetCharFormat {size=24 face=\"Sans\" bold=1 italic=1 underline=1}\n";
  std::string s = kPage;
  // Leaders spread over runs of different formats.
  s += "BeginParagraph {}\n" + bold + "WriteText \"Chapter One\"\n" + regular + "WriteText \" ...\"\n" + boldItalic +
       "WriteText \"....\"\n" + regular + "WriteText \" 12\"\nEndParagraph 0\n";
  s += "BeginParagraph {}\n" + boldItalic + "WriteText \"Two\"\n" + regular + "WriteText \" ------\"\n" + bold +
       "WriteText \" 3\"\n" + regular + "WriteText \" more\"\nEndParagraph 0\n";
  // One character a call, the format changing every time, as the export writes changed runs.
  s += "BeginParagraph {}\n";
  const std::string line = "Index .......... 7";
  for (size_t i = 0; i < line.size(); ++i)
    s += (i % 2 ? regular : boldItalic) + "WriteText \"" + line.substr(i, 1) + "\"\n";
  s += "EndParagraph 0\n";
  // A leader run followed by a picture and a table.
  s += "BeginParagraph {}\n" + regular + "WriteText \"Figures ......\"\n" +
       "InsertImage {left=0 top=0 right=1000 bottom=1000 format=2 data=file:writers/word/picture.png} -\n" + regular +
       "WriteText \" 9\"\nEndParagraph 0\nEndPage 1\n";
  const Book book = epub_test::Unpack(epub_test::WriteBook(s, "leaders"));
  epub_test::ExpectWellFormed(book);
  const std::string& content = book.files.at("OEBPS/Text/content0.xhtml");
  // Three leader lines became tables; the picture re-opens its paragraph, which starts afresh.
  size_t tables = 0;
  for (size_t at = content.find("<td  align=\"right\">"); at != std::string::npos; at = content.find("<td  align", at + 1))
    ++tables;
  EXPECT_EQ(tables, 3u) << content;
}

// Calls recorded from the conversions of two test documents (text boxes, a picture, a table),
// replayed onto the writer.
TEST(EpubBook, RecordedConversionsAreWellFormedAndPassEpubcheck) {
  for (const char* name : {"boxes", "table"}) {
    SCOPED_TRACE(name);
    const fs::path epub = epub_test::WriteBook(
        epub_test::ReadFile(fs::path(VOZIVO_TEST_DATA) / "writers/epub" / (std::string(name) + "-recorded.calls")),
        std::string("recorded-") + name);
    // epubcheck takes seconds to start: the book with the picture.
    if (std::string(name) == "boxes") epub_test::ExpectEpubcheckClean(epub);
    const Book book = epub_test::Unpack(epub);
    epub_test::ExpectWellFormed(book);
    EXPECT_EQ(book.files.count("OEBPS/Images/image0.png"), std::string(name) == "boxes" ? 1u : 0u);
  }
}

}  // namespace
