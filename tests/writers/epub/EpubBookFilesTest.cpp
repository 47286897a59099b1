// The book's files around the content: metadata, the empty book, content files cut by size, the
// style sheet, and what happens to the output and the temporary folder when things fail.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <regex>

#include "EpubTestSupport.h"

namespace {

namespace fs = std::filesystem;
using epub_test::Book;

// Opens a page in a writer script. It ends in a newline so that further commands can be appended
// directly.
const char kPage[] = "BeginPage 12240 15840 1417 1417 720 1417\n";


TEST(EpubBookFiles, EmptyBookHasOneContentFileAndTheDefaultTitle) {
  const fs::path epub = epub_test::WriteBook("", "empty");
  epub_test::ExpectEpubcheckClean(epub);
  const Book book = epub_test::Unpack(epub);
  // The comparison covers the order as well as the entries themselves: the EPUB container format
  // wants mimetype to come first in the archive.
  const std::vector<std::string> entries = {"mimetype 0 0 0",
                                            "META-INF/ 0 0 0",
                                            "OEBPS/ 0 0 0",
                                            "OEBPS/Text/ 0 0 0",
                                            "META-INF/container.xml 8 0 2",
                                            "OEBPS/content.opf 8 0 2",
                                            "OEBPS/toc.ncx 8 0 2",
                                            "OEBPS/Text/stylesheet.css 8 0 2",
                                            "OEBPS/Text/content0.xhtml 8 0 2"};
  EXPECT_EQ(book.entries, entries);
  const std::string& content = book.files.at("OEBPS/Text/content0.xhtml");
  EXPECT_NE(content.find("<title>Unknown</title>"), std::string::npos);
  EXPECT_NE(content.find("<body>\r\n<p>&nbsp;</p>\r\n</body>\r\n</html>"), std::string::npos) << content;
  // Nothing may follow the closing tag, not even a line break.
  EXPECT_EQ(content.substr(content.size() - 7), "</html>");
  const std::string& opf = book.files.at("OEBPS/content.opf");
  EXPECT_NE(opf.find("<dc:title>Unknown</dc:title>"), std::string::npos);
  EXPECT_EQ(opf.find("dc:creator"), std::string::npos);
  EXPECT_EQ(opf.find("Images/"), std::string::npos);
  EXPECT_NE(book.files.at("OEBPS/toc.ncx").find("<text>section1</text>"), std::string::npos);
  EXPECT_EQ(book.files.at("OEBPS/Text/stylesheet.css"),
            "/*Orvane Soft CSS File*/\r\n.sgc-1 {text-align: center}\r\n.sgc-2 {text-align: right}\r\n"
            ".uline {text-decoration: underline}\r\n.strike {text-decoration: line-through}\r\n"
            ".italic {font-style: italic}\r\n.bold {font-weight: bold}\r\n.dropcap {float: left}\r\n");
}

TEST(EpubBookFiles, StyleRulesAndMetadataAreWrittenOnce) {
  // The title's accent must come out as a numeric reference and its tab as a space. Of the three
  // application names only the one with spaces ends in a version, and the later "NoSpace" must not
  // wipe out 1.2.3. The third character format repeats the first, so it reuses style0 and no
  // style2 appears. Size 22 against 24 gives 91.7%, and the colour 0x0000FF keeps red in its low
  // byte, hence #ff0000.
  const std::string script = std::string("SetTitle \"T\\u00e9\\tx\"\nSetApplicationName \"NoSpace\"\n") +
                             "SetApplicationName \"X Y 1.2.3\"\nSetApplicationName \"NoSpace\"\nSetSubject \"S <1>\"\n" +
                             kPage + "BeginParagraph {}\nSetCharFormat {size=24 face=\"Times New Roman\"}\nWriteText \"H\"\n" +
                             "SetCharFormat {size=22 face=\"Arial\" color=0x0000FF}\nWriteText \"i\"\n" +
                             "SetCharFormat {size=24 face=\"Times New Roman\"}\nWriteText \"!\"\nEndParagraph 0\nEndPage 1\n";
  const Book book = epub_test::Unpack(epub_test::WriteBook(script, "styles"));
  const std::string& css = book.files.at("OEBPS/Text/stylesheet.css");
  EXPECT_NE(css.find(".dropcap {float: left}\r\n.style0\r\n{\r\n\tcolor: #000000;\r\n\tfont-size: 100.0%;\r\n"
                     "\tfont-family: \"Times New Roman\";\r\n}\r\n.style1\r\n{\r\n\tcolor: #ff0000;\r\n\tfont-size: "
                     "91.7%;\r\n\tfont-family: \"Arial\";\r\n}\r\n"),
            std::string::npos)
      << css;
  EXPECT_EQ(css.find(".style2"), std::string::npos);
  const std::string& content = book.files.at("OEBPS/Text/content0.xhtml");
  EXPECT_NE(content.find("<title>T&#233; x</title>"), std::string::npos) << content;
  EXPECT_NE(content.find("<meta name=\"version\" content=\"1.2.3\" />"), std::string::npos);
  EXPECT_NE(book.files.at("OEBPS/content.opf").find("<dc:subject>S &lt;1&gt;</dc:subject>"), std::string::npos);
  EXPECT_NE(book.files.at("OEBPS/toc.ncx").find("<text>T&#233; x</text>"), std::string::npos);
}

TEST(EpubBookFiles, ContentFilesEndAtThePageWhereTheyPassSixtyThousandCharacters) {
  // Pages of 50 paragraphs; plain text, so each paragraph is its tag, its text and "</p>".
  const std::string tag =
      "\n<p style=\"text-align: left; margin-top: 0.000em; margin-bottom: 0.000em; line-height: 0.000em; \">";
  const std::string line(98, 'x');
  std::string script;
  std::vector<long> pageSizes;
  for (int page = 1; page <= 14; ++page) {
    script += kPage;
    long size = 0;
    for (int p = 0; p < 50; ++p) {
      const std::string text = "p" + std::to_string(page) + " " + line + ".";
      script += "BeginParagraph {}\nWriteText \"" + text + "\"\nEndParagraph 0\n";
      // The 4 is the length of "</p>". The tag has 98 characters and the text 102 on pages 1 to 9,
      // so a paragraph counts 204 and a page 10,200. From page 10 on, the longer number makes that
      // 10,250.
      size += static_cast<long>(tag.size() + text.size() + 4);
    }
    pageSizes.push_back(size);
    script += "EndPage " + std::string(page == 14 ? "1" : "0") + "\n";
  }
  // The file each page belongs in: a file ends with the page during which it passed 60,000.
  std::vector<int> expectedFile;
  int file = 0;
  long count = 0;
  // Works out the cuts independently of the writer. Six pages reach 61,200, so file 0 holds pages
  // 1 to 6. Pages 7 to 12 reach 61,350 and fill file 1, and pages 13 and 14 go to file 2. The page
  // that crosses the limit stays in the file it began in.
  for (long size : pageSizes) {
    expectedFile.push_back(file);
    count += size;
    if (count > 60000) {
      ++file;
      count = 0;
    }
  }
  const Book book = epub_test::Unpack(epub_test::WriteBook(script, "cut", 0x8));
  for (int page = 1; page <= 14; ++page) {
    const std::string name = "OEBPS/Text/content" + std::to_string(expectedFile[page - 1]) + ".xhtml";
    ASSERT_EQ(book.files.count(name), 1u) << name;
    const std::string& content = book.files.at(name);
    // The trailing space keeps the marker of page 1 from also matching pages 10 to 14.
    const std::string marker = "p" + std::to_string(page) + " ";
    size_t n = 0;
    for (size_t at = content.find(marker); at != std::string::npos; at = content.find(marker, at + 1)) ++n;
    EXPECT_EQ(n, 50u) << "page " << page << " whole in " << name;
  }
  const int lastFile = expectedFile.back();
  EXPECT_GE(lastFile, 1);
  // The last file stays under the limit, so no further file is started after it.
  EXPECT_EQ(book.files.count("OEBPS/Text/content" + std::to_string(lastFile + 1) + ".xhtml"), 0u);
  EXPECT_NE(book.files.at("OEBPS/toc.ncx").find("<navPoint id=\"content1.xhtml\" playOrder=\"2\">"), std::string::npos);
  epub_test::ExpectWellFormed(book);
}

TEST(EpubBookFiles, FailedPackingKeepsTheEarlierBookAndLeavesNothingBehind) {
  const fs::path dir = epub_test::TempDir() / "failing";
  fs::create_directories(dir);
  const fs::path output = dir / "book.epub";
  // The stream is closed at the end of the statement, so the old content is on disk before the
  // writer starts.
  std::ofstream(output) << "earlier book";
  EpubWriter writer;
  ASSERT_TRUE(writer.Open(epub_test::Path16(output).c_str(), 0));
  const std::string folder = writer.TemporaryFolder();
  ASSERT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << "private to its owner";
  writer.BeginPage(12240, 15840, 0, 0, 0, 0);
  const MSWordParaFormat para;
  writer.BeginParagraph(&para);
  writer.WriteText(u"words");
  writer.EndParagraph(false);
  writer.EndPage(true);
  // Files may not grow past 2,000 bytes: each book file fits, the whole book does not.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered; the hard one stays, so the process is allowed to raise it
  // again.
  small.rlim_cur = 2000;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool closed = writer.Close();
  // Restored before any expectation runs, so that the rest of the program can write larger files
  // again.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(fs::exists(folder)) << "the temporary folder is removed in every case";
  EXPECT_EQ(epub_test::ReadFile(output), "earlier book");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no partial book";
}

TEST(EpubBookFiles, OutputIsReplacedOnlyWhenTheBookIsComplete) {
  const fs::path dir = epub_test::TempDir() / "replace";
  fs::create_directories(dir);
  const fs::path output = dir / "book.epub";
  std::ofstream(output) << "earlier book";
  // Gives the writer a temporary folder of its own for this test, so that the last check sees only
  // what this writer left.
  const epub_test::OwnTempFolder temp(epub_test::TempDir() / "replace-temp");
  EpubWriter writer;
  EXPECT_FALSE(writer.Open(nullptr, 0));
  EXPECT_FALSE(writer.Open(u"", 0));
  ASSERT_TRUE(writer.Open(epub_test::Path16(output).c_str(), 0));
  EXPECT_EQ(epub_test::ReadFile(output), "earlier book") << "untouched until Close";
  EXPECT_TRUE(writer.Succeeded());
  EXPECT_TRUE(writer.Close());
  // Closing is also harmless after an Open that was refused, as the end of the test shows.
  EXPECT_TRUE(writer.Close()) << "a second Close does nothing";
  // ZIP archives begin with these two letters, so the old text has been replaced by a packed book.
  EXPECT_EQ(epub_test::ReadFile(output).substr(0, 2), "PK");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // A missing folder: the book is refused at once and nothing is left.
  EXPECT_FALSE(writer.Open(epub_test::Path16(dir / "missing" / "b.epub").c_str(), 0));
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_TRUE(writer.Close());
  EXPECT_FALSE(temp.WriterFolderLeft());
}

TEST(EpubBookFiles, AFileFilledByTheLastPageIsFollowedByAnEmptyOne) {
  std::string script = kPage;
  // The 700 paragraphs far exceed 60,000 characters, but they all sit on one page and a file is
  // only cut at the end of a page. Everything lands in content0, and the cut after the last page
  // opens content1, which gets the placeholder paragraph of an empty book.
  for (int p = 0; p < 700; ++p) script += "BeginParagraph {}\nWriteText \"" + std::string(90, 'a') + "\"\nEndParagraph 0\n";
  script += "EndPage 1\n";
  const Book book = epub_test::Unpack(epub_test::WriteBook(script, "filled", 0x8));
  EXPECT_NE(book.files.at("OEBPS/Text/content0.xhtml").find(std::string(90, 'a')), std::string::npos);
  EXPECT_NE(book.files.at("OEBPS/Text/content1.xhtml").find("<body>\r\n<p>&nbsp;</p>\r\n</body>"), std::string::npos);
  EXPECT_NE(book.files.at("OEBPS/content.opf").find("<itemref idref=\"content1.xhtml\"/>"), std::string::npos);
}

TEST(EpubBookFiles, AReopenedWriterStartsANewBook) {
  const fs::path first = epub_test::TempDir() / "first.epub";
  const fs::path second = epub_test::TempDir() / "second.epub";
  EpubWriter writer;
  // Fills everything that could leak into the next book: title, author, a character style and an
  // image.
  const std::string firstScript = std::string("SetTitle \"First\"\nSetAuthor \"Someone\"\n") + kPage +
                                  "BeginParagraph {}\nSetCharFormat {size=30 face=\"Big\"}\nWriteText \"one\"\nEndParagraph 0\n"
                                  "InsertImage {left=0 top=0 right=100 bottom=100 format=2 data=file:writers/word/picture.png} -\n"
                                  "EndPage 1\n";
  ASSERT_TRUE(writer.Open(epub_test::Path16(first).c_str(), 0));
  ReplayWriterScript(ParseWriterScript(firstScript, VOZIVO_TEST_DATA), writer);
  ASSERT_TRUE(writer.Close());
  // The same writer object is opened again after a completed Close; title, images and styles must
  // all start afresh.
  ASSERT_TRUE(writer.Open(epub_test::Path16(second).c_str(), 0));
  ReplayWriterScript(ParseWriterScript(std::string(kPage) + "BeginParagraph {}\nSetCharFormat {size=24 face=\"Small\"}\n"
                                       "WriteText \"two\"\nEndParagraph 0\nEndPage 1\n",
                                       VOZIVO_TEST_DATA),
                     writer);
  ASSERT_TRUE(writer.Close());
  const Book book = epub_test::Unpack(second);
  EXPECT_EQ(book.files.count("OEBPS/Images/image0.png"), 0u);
  const std::string& opf = book.files.at("OEBPS/content.opf");
  EXPECT_NE(opf.find("<dc:title>Unknown</dc:title>"), std::string::npos) << opf;
  EXPECT_EQ(opf.find("Someone"), std::string::npos);
  EXPECT_EQ(opf.find("image"), std::string::npos);
  const std::string& css = book.files.at("OEBPS/Text/stylesheet.css");
  EXPECT_EQ(css.find("Big"), std::string::npos) << css;
  // Style numbering begins at 0 again, so the second book's first format takes the name that the
  // first book used for another font.
  EXPECT_NE(css.find(".style0\r\n{\r\n\tcolor: #000000;\r\n\tfont-size: 100.0%;\r\n\tfont-family: \"Small\";"),
            std::string::npos) << css;
  const std::string& content = book.files.at("OEBPS/Text/content0.xhtml");
  EXPECT_EQ(content.find("one"), std::string::npos);
  EXPECT_NE(content.find("two"), std::string::npos);
  // The first book is read last, to show that writing the second did not touch it.
  EXPECT_NE(epub_test::Unpack(first).files.at("OEBPS/content.opf").find("<dc:title>First</dc:title>"), std::string::npos);
}

}  // namespace
