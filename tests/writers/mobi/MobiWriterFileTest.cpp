// The book file: its byte layout, what libmobi's tools read back, and failures.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "MobiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using mobi_test::BigEndian;
using mobi_test::ReadFile;

std::string RunTool(const std::string& command, int* status = nullptr) {
  std::string out;
  const int code = testsupport::Run(command, &out);
  if (status != nullptr) *status = code;
  return out;
}

fs::path MakeJpeg(const std::string& name, const std::string& geometry) {
  const fs::path path = mobi_test::TempDir() / name;
  if (!fs::exists(path)) RunTool("convert -size " + geometry + " " + testsupport::Quote(path.string()));
  return path;
}

// A filler paragraph of n bytes of markup ("<p>" + n - 7 letters + "</p>").
std::string Filler(size_t n) {
  std::string words;
  while (words.size() < n - 7) words += "lorem ipsum dolor sit amet ";
  words.resize(n - 7);
  if (words.back() == ' ') words.back() = 'x';
  return "BeginParagraph {}\nWriteText \"" + words + "\"\nEndParagraph 0\n";
}

// Four pages of text (five records), two pictures, a web link and, placed so that its digits cross
// the boundary of the first and second records, a link to the third page.
std::string BookScript(size_t fillerBeforeLink) {
  return "SetTitle \"The B\\u00f6ok & Co\"\nSetSubject \"S\"\nSetAuthor \"A & B\"\n"
         "SetApplicationName \"Vozivo PDF 2.5\"\n"
         "BeginPage 12240 15840 1417 1417 720 1417\nSetCharFormat {size=0}\n" +
         Filler(fillerBeforeLink) +
         "BeginParagraph {}\nSetCharFormat {size=0 link=\"bkm://bkmpage2\"}\nWriteText \"to page three\"\n"
         "SetCharFormat {size=0 link=\"http://example.org/caf\\xc3\\xa9?a=1&b=2\"}\nWriteText \"web\"\n"
         "SetCharFormat {size=0}\nEndParagraph 0\nEndPage 0\n"
         "BeginPage 12240 15840 1417 1417 720 1417\n" +
         Filler(5000) +
         "InsertImage {left=0 top=0 right=2400 bottom=1200 format=1 data=file:" + MakeJpeg("one.jpg", "16x8 xc:red").string() +
         "} -\nEndPage 0\nBeginPage 12240 15840 1417 1417 720 1417\n" + Filler(6000) +
         "InsertImage {left=0 top=0 right=1200 bottom=1200 format=1 data=file:" +
         MakeJpeg("two.jpg", "8x8 gradient:blue-yellow").string() + "} \"bkm://bkmpage0\"\nEndPage 0\n"
         "BeginPage 12240 15840 1417 1417 720 1417\n" + Filler(4000) + "EndPage 1\n";
}

struct Book {
  std::string script;
  std::string stream;  // as written, links unresolved
  size_t digits = 0;   // where the page-three link's digits stand
};

Book BoundaryBook() {
  // Measure once, then move the link so that five of its digits end the first record.
  Book book;
  size_t filler = 3000;
  for (int pass = 0; pass < 2; ++pass) {
    book.script = BookScript(filler);
    book.stream = mobi_test::Stream(book.script);
    book.digits = book.stream.find("filepos=") + 8;
    filler += 4096 - 5 - book.digits;
  }
  return book;
}

TEST(MobiWriterFile, LibmobiReadsTheBookBack) {
  const Book book = BoundaryBook();
  ASSERT_EQ(book.digits, 4096u - 5);
  MobiWriter writer;
  const fs::path path = mobi_test::WriteBook(book.script, "book.mobi", writer);

  int status = 0;
  const std::string meta = RunTool("mobimeta " + testsupport::Quote(path.string()), &status);
  EXPECT_EQ(status, 0) << meta;
  EXPECT_NE(meta.find("Title: The B\xC3\xB6ok & Co\n"), std::string::npos) << meta;
  EXPECT_NE(meta.find("Author: A & B\n"), std::string::npos) << meta;
  EXPECT_NE(meta.find("Subject: S\n"), std::string::npos) << meta;
  EXPECT_NE(meta.find("Publisher: 2.5\n"), std::string::npos) << meta;

  // The text decompressed by libmobi is the stream, the link's digits now the third page's start.
  const fs::path out = mobi_test::FreshDir("book-out");
  const std::string q = " -o " + testsupport::Quote(out.string()) + " " + testsupport::Quote(path.string());
  RunTool("mobitool -d" + q, &status);
  ASSERT_EQ(status, 0);
  const std::string rawml = ReadFile(out / "book.rawml");
  std::string expected = book.stream + "<mbp:pagebreak/></body></html>";
  std::vector<size_t> pageStarts;
  for (size_t at = 0; (at = expected.find("<p>", at)) != std::string::npos; at += 3) pageStarts.push_back(at);
  ASSERT_EQ(expected.compare(book.digits, 10, "0000000000"), 0);
  char digits[16];
  // Page three begins where its filler paragraph does: the fourth paragraph of the book.
  std::snprintf(digits, sizeof digits, "%.10zu", pageStarts.at(3));
  expected.replace(book.digits, 10, digits);
  const size_t back = expected.find("filepos=0000000000>");
  ASSERT_NE(back, std::string::npos);
  expected.replace(back + 8, 10, "0000000040");  // the picture's link to the first page
  EXPECT_EQ(rawml.size(), expected.size());
  EXPECT_TRUE(rawml == expected) << rawml.substr(4000, 200);
  EXPECT_GT(rawml.size(), 3 * 4096u);

  // Records: 0, five text records each ending in its trailing byte, two pictures byte-equal (the
  // last followed by the zero byte that ends the pictures), FLIS, FCIS and the end record.
  RunTool("mobitool -r" + q, &status);
  ASSERT_EQ(status, 0);
  const fs::path records = out / "book_records";
  const size_t textRecords = (expected.size() + 4095) / 4096;
  ASSERT_EQ(textRecords, 5u);
  for (size_t k = 1; k <= textRecords; ++k) {
    const std::string r = ReadFile(records / ("record_" + std::to_string(k) + "_uid_" + std::to_string(k)));
    ASSERT_FALSE(r.empty()) << k;
    EXPECT_EQ(r.back(), '\0') << k;
  }
  EXPECT_EQ(ReadFile(records / "record_6_uid_6"), ReadFile(mobi_test::TempDir() / "one.jpg"));
  EXPECT_EQ(ReadFile(records / "record_7_uid_7"), ReadFile(mobi_test::TempDir() / "two.jpg") + '\0');
  EXPECT_EQ(ReadFile(records / "record_8_uid_8").substr(0, 4), "FLIS");
  EXPECT_EQ(ReadFile(records / "record_9_uid_9").substr(0, 4), "FCIS");
  EXPECT_EQ(ReadFile(records / "record_10_uid_10"), "\xE9\x8E\x0D\x0A");
  EXPECT_FALSE(fs::exists(records / "record_11_uid_11"));

  // Its reconstruction resolves the links to anchors and the record indexes to the pictures.
  RunTool("mobitool -s" + q, &status);
  ASSERT_EQ(status, 0);
  const fs::path markup = out / "book_markup";
  const std::string html = ReadFile(markup / "part00000.html");
  EXPECT_NE(html.find("<a href=\"http://example.org/caf%C3%A9?a=1&amp;b=2\">web</a>"), std::string::npos);
  std::snprintf(digits, sizeof digits, "%.10zu", pageStarts.at(3));
  EXPECT_NE(html.find("<a id=\"" + std::string(digits) + "\"></a>"), std::string::npos);
  EXPECT_NE(html.find("<img src=\"resource00000.jpg\""), std::string::npos);
  EXPECT_EQ(ReadFile(markup / "resource00000.jpg"), ReadFile(mobi_test::TempDir() / "one.jpg"));
  EXPECT_EQ(ReadFile(markup / "resource00001.jpg"), ReadFile(mobi_test::TempDir() / "two.jpg") + '\0');
  // The byte after the last picture does not keep it from decoding.
  EXPECT_EQ(RunTool("identify -format '%m %w %h' " + testsupport::Quote((markup / "resource00001.jpg").string())),
            "JPEG 8 8");
}

TEST(MobiWriterFile, HeaderLayout) {
  MobiWriter writer;
  std::string script = "SetAuthor \"abcdefghi\"\nBeginPage 12240 15840 0 0 0 0\nSetCharFormat {size=0}\n";
  // 10,000 bytes of text in all: the head, the filler and the tail.
  script += Filler(10000 - 40 - 30);
  const fs::path path = mobi_test::WriteBook(script, "My Book.mobi", writer);
  const std::string b = ReadFile(path);
  ASSERT_GT(b.size(), 400u);
  EXPECT_EQ(b.substr(0, 32), "My Book" + std::string(25, '\0'));
  EXPECT_EQ(b.substr(60, 8), "BOOKMOBI");
  const uint32_t records = BigEndian(b, 76, 2);
  EXPECT_EQ(records, 7u);  // record 0, three text records, FLIS, FCIS, the end
  EXPECT_EQ(BigEndian(b, 68, 4), records);
  for (uint32_t k = 0; k < records; ++k) EXPECT_EQ(BigEndian(b, 83 + 8 * k, 3), k);
  const uint32_t r0 = BigEndian(b, 78, 4);
  EXPECT_EQ(r0, 80 + 8 * records);
  const uint32_t exthLength = 12 + 8 + 9;  // one record of nine bytes
  EXPECT_EQ(BigEndian(b, 86, 4) - r0, 244 + exthLength + 2048);  // record 0's size
  const struct {
    size_t offset;
    int bytes;
    uint32_t value;
  } fields[] = {
      {0, 2, 2},    {4, 4, 10000}, {8, 2, 3},    {10, 2, 4096},         {12, 4, 0},     {20, 4, 228},
      {24, 4, 2},   {28, 4, 65001}, {36, 4, 5},   {40, 4, 0xFFFFFFFF},   {80, 4, 4},     {84, 4, 244 + exthLength + 1},
      {88, 4, 7},   {92, 4, 9},    {104, 4, 5},  {108, 4, 4},           {128, 4, 0x40}, {164, 4, 0xFFFFFFFF},
      {240, 4, 1},  {248, 4, exthLength}, {252, 4, 1}, {256, 4, 100},   {260, 4, 17},
  };
  for (const auto& f : fields) EXPECT_EQ(BigEndian(b, r0 + f.offset, f.bytes), f.value) << "at " << f.offset;
  EXPECT_EQ(b.substr(r0 + 16, 4), "MOBI");
  EXPECT_EQ(b.substr(r0 + 244, 4), "EXTH");
  EXPECT_EQ(b.substr(r0 + 264, 9), "abcdefghi");
  EXPECT_EQ(b.substr(r0 + 244 + exthLength, 10), std::string("\0Unknown\0\0", 10));
  EXPECT_EQ(b.substr(b.size() - 4), "\xE9\x8E\x0D\x0A");
  EXPECT_EQ(BigEndian(b, 78 + 8 * (records - 1), 4), b.size() - 4);
}

TEST(MobiWriterFile, NamesAndTitlesAreCutAtTheirSize) {
  const std::string forty(40, 'n');
  const std::string longTitle = std::string(2044, 't') + "\xC3\xA9\xC3\xA9";  // 2,048 bytes
  const struct {
    std::string file;
    std::string title;
    std::string expectedName;
    std::string expectedTitle;
  } cases[] = {
      {forty + ".mobi", "", std::string(31, 'n'), "Unknown"},
      {std::string(30, 'x') + "\xC3\xA9.mobi", "", std::string(30, 'x'), "Unknown"},  // not inside a character
      {"t.mobi", longTitle, "t", std::string(2044, 't')},
  };
  for (const auto& c : cases) {
    MobiWriter writer;
    std::string script;
    if (!c.title.empty()) {
      std::string escaped;
      for (unsigned char ch : c.title) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", ch);
        escaped += ch < 0x80 ? std::string(1, static_cast<char>(ch)) : std::string(hex);
      }
      script = "SetTitle \"" + escaped + "\"\n";
    }
    const fs::path path = mobi_test::WriteBook(script + "WriteText \"x\"", c.file, writer);
    const std::string b = ReadFile(path);
    ASSERT_GT(b.size(), 80u) << c.file;
    EXPECT_EQ(b.substr(0, 32), c.expectedName + std::string(32 - c.expectedName.size(), '\0'));
    const uint32_t r0 = BigEndian(b, 78, 4);
    EXPECT_EQ(BigEndian(b, r0 + 88, 4), c.expectedTitle.size());
    EXPECT_EQ(b.substr(r0 + BigEndian(b, r0 + 84, 4), c.expectedTitle.size() + 2), c.expectedTitle + '\0' + '\0');
    EXPECT_EQ(BigEndian(b, 78 + 8, 4) - r0, 244 + 12 + 2048u);  // the name's area did not grow
    // libmobi shows long titles cut, but reads them.
    const std::string meta = RunTool("mobimeta " + testsupport::Quote(path.string()));
    EXPECT_NE(meta.find("Title: " + c.expectedTitle.substr(0, 1000)), std::string::npos) << meta.substr(0, 100);
  }
}

TEST(MobiWriterFile, LinksToPagesNeverBegunKeepTheirZeros) {
  MobiWriter writer;
  const fs::path path = mobi_test::WriteBook(
      "BeginPage 12240 15840 0 0 0 0\nSetCharFormat {size=0 link=\"bkm://bkmpage1\"}\nWriteText \"a\"\n"
      "SetCharFormat {size=0 link=\"bkm://bkmpage-1\"}\nWriteText \"b\"\n"
      "SetCharFormat {size=0 link=\"bkm://bkmpage0\"}\nWriteText \"c\"\nWriteText \"filepos=0000000000\"",
      "links.mobi", writer);
  const fs::path out = mobi_test::FreshDir("links-out");
  RunTool("mobitool -d -o " + out.string() + " " + path.string());
  const std::string rawml = ReadFile(out / "links.rawml");
  EXPECT_NE(rawml.find("<a filepos=0000000000>a</a><a filepos=0000000000>b</a><a filepos=0000000040>c</a>"
                       "<a filepos=0000000040>filepos=0000000000</a>"),
            std::string::npos)
      << rawml;
}

TEST(MobiWriterFile, AnOutputThatCannotBeMadeIsRefused) {
  const fs::path dir = mobi_test::FreshDir("refused");
  MobiWriter w;
  EXPECT_FALSE(w.Open(mobi_test::Path16(dir / "missing" / "a.mobi").c_str(), 0));
  EXPECT_FALSE(w.Open(nullptr, 0));
  EXPECT_FALSE(w.Open(u"", 0));
  // Calls without an open book change nothing.
  w.BeginPage(100, 100, 0, 0, 0, 0);
  w.BeginParagraph(nullptr);
  w.WriteText(u"x");
  w.EndParagraph(false);
  w.BeginTable(0, 0);
  MSWordImage image;
  const uint8_t byte = 1;
  image.data = &byte;
  image.dataSize = 1;
  w.InsertImage(&image, "bkm://bkmpage0");
  EXPECT_TRUE(w.TextStream().empty());
  EXPECT_TRUE(w.Close());
  EXPECT_TRUE(fs::is_empty(dir));
}

// Writes a book while files may not grow beyond 4 KB; exits 3 when Close reported the failed
// write and left no file.
[[noreturn]] void WriteBeyondAFileSizeLimit(const fs::path& path) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit = {4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
  MobiWriter w;
  if (!w.Open(mobi_test::Path16(path).c_str(), 0)) std::_Exit(1);
  w.BeginPage(12240, 15840, 0, 0, 0, 0);
  std::u16string text;
  for (int i = 0; i < 20000; ++i) text += static_cast<char16_t>(u'a' + (i * 7919) % 26);
  w.WriteText(text.c_str());
  const bool closed = w.Close();
  std::_Exit(!closed && !fs::exists(path) ? 3 : 2);
}

TEST(MobiWriterFile, AFailedWriteFailsTheCloseAndLeavesNoFile) {
  const fs::path dir = mobi_test::FreshDir("limit");
  EXPECT_EXIT(WriteBeyondAFileSizeLimit(dir / "big.mobi"), testing::ExitedWithCode(3), "");
}

TEST(MobiWriterFile, AReusedWriterStartsEachBookAfreshAndLeavesTheProcessGeneratorAlone) {
  const fs::path dir = mobi_test::FreshDir("reuse");
  std::srand(5);
  const int expectedRand = std::rand();
  std::srand(5);
  MobiWriter w;
  std::vector<std::string> books;
  std::ofstream(dir / "two.mobi") << "what was there before";
  for (const char* name : {"one.mobi", "two.mobi"}) {
    ASSERT_TRUE(w.Open(mobi_test::Path16(dir / name).c_str(), 0));
    if (books.empty()) {
      w.SetAuthor(u"First");
      w.BeginPage(12240, 15840, 0, 0, 0, 0);
      MSWordImage image;
      const uint8_t bytes[] = {0xFF, 0xD8, 0xFF, 0xD9};
      image.data = bytes;
      image.dataSize = sizeof bytes;
      w.InsertImage(&image, "bkm://bkmpage0");
    }
    EXPECT_TRUE(w.Succeeded());
    EXPECT_TRUE(w.Close());
    EXPECT_TRUE(w.Close());  // a second Close does nothing
    books.push_back(ReadFile(dir / name));
  }
  EXPECT_EQ(std::rand(), expectedRand);
  const std::string& second = books[1];
  const uint32_t r0 = BigEndian(second, 78, 4);
  EXPECT_EQ(BigEndian(second, 76, 2), 5u);  // record 0, one text record, FLIS, FCIS, the end
  EXPECT_EQ(BigEndian(second, r0 + 252, 4), 0u);  // no EXTH records
  EXPECT_EQ(second.find("First"), std::string::npos);
  EXPECT_NE(BigEndian(books[0], BigEndian(books[0], 78, 4) + 32, 4), BigEndian(second, r0 + 32, 4))
      << "the same unique id twice";
}

}  // namespace
