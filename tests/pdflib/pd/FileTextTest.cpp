// The text of a damaged file as the salvage of its objects reads it: indexed in one pass, each
// look-up answering as a search of the whole text would.
#include "pd/internal/FileText.h"

#include "../../support/PdfFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace fixtures;

namespace {

// Where the last header of og stands as a search of the text finds it: "n g obj" with no digit
// before it and no letter or digit after it.
qpdf_offset_t SearchedHeader(const std::string& text, QPDFObjGen og) {
  const std::string header = std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj";
  for (size_t at = text.rfind(header); at != std::string::npos; at = at > 0 ? text.rfind(header, at - 1) : at) {
    const size_t after = at + header.size();
    if ((at == 0 || !std::isdigit(static_cast<unsigned char>(text[at - 1]))) &&
        (after == text.size() || !std::isalnum(static_cast<unsigned char>(text[after]))))
      return static_cast<qpdf_offset_t>(at);
    if (at == 0) break;
  }
  return -1;
}

}  // namespace

// Texts made of the pieces headers are made of, and of what damages them (leading zeros, doubled
// spaces, a letter after "obj", a digit before the number): the index finds each object's last
// header where a search finds it, in the file and in bytes read in its place.
TEST(FileText, HeadersStandWhereASearchFindsThem) {
  const char* const pieces[] = {"1", "12", "0", "00", "3", " ", " ", "  ", "obj", "obj", "x", "\n", "(", "endobj", "9"};
  std::mt19937 random(11);
  TempFolder dir;
  for (int round = 0; round < 200; ++round) {
    std::string text;
    while (text.size() < 400) text += pieces[random() % std::size(pieces)];
    const std::string path = dir / "text.pdf";
    WriteBytes(path, text);
    FileText file(path, nullptr);
    FileText patched("", std::make_shared<const std::string>(text));
    std::vector<QPDFObjGen> expected;
    for (int number : {0, 1, 2, 3, 9, 12, 13, 112, 1212, 9999})
      for (int generation : {0, 1, 3, 9, 12}) {
        const QPDFObjGen og(number, generation);
        const qpdf_offset_t at = SearchedHeader(text, og);
        ASSERT_EQ(file.LastHeader(og), at) << text << "\n" << og.unparse(' ');
        ASSERT_EQ(patched.LastHeader(og), at);
        if (at >= 0) expected.push_back(og);
      }
    // Every object with a header is among those listed (which may hold numbers asked of neither).
    const std::vector<QPDFObjGen> listed = file.ObjectsWithHeaders();
    ASSERT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    for (QPDFObjGen og : expected) ASSERT_TRUE(std::binary_search(listed.begin(), listed.end(), og));
  }
}

// A file too large to hold whole is read piece by piece: keywords across the pieces are found once,
// where they stand; pieces read are as long as the file holds; its headers are not searched.
TEST(FileText, AFileTooLargeToHoldIsIndexedPieceByPiece) {
  TempFolder dir;
  const std::string path = dir / "large.pdf";
  const size_t size = kMaxScannedFileBytes + 4096;
  constexpr size_t kMegabyte = 1 << 20;
  // (place, word): across the ends of the first and second megabytes, ending at the third's, at the end.
  const std::vector<std::pair<size_t, std::string>> words = {
      {100, "1 0 obj"},
      {kMegabyte - 4, "endstream"},
      {2 * kMegabyte - 3, "endobj"},
      {3 * kMegabyte - 9, "endstream"},
      {5 * kMegabyte + 7, "endobj"},
      {size - 9, "endstream"}};
  {
    std::ofstream out(path, std::ios::binary);
    for (const auto& [at, word] : words) {
      out.seekp(static_cast<std::streamoff>(at));
      out << word;
    }
  }
  ASSERT_EQ(std::filesystem::file_size(path), size);
  FileText file(path, nullptr);
  EXPECT_EQ(file.FindEndstream(0, size), kMegabyte - 4);
  EXPECT_EQ(file.FindEndstream(0, kMegabyte + 4), std::string::npos) << "it ends past the limit";
  EXPECT_EQ(file.FindEndstream(kMegabyte - 3, size), 3 * kMegabyte - 9);
  EXPECT_EQ(file.FindEndstream(3 * kMegabyte - 8, size), size - 9);
  EXPECT_EQ(file.FindEndstream(size - 8, size), std::string::npos);
  EXPECT_EQ(file.FindEndobj(0, size), 2 * kMegabyte - 3);
  EXPECT_EQ(file.FindEndobj(2 * kMegabyte - 2, size), 5 * kMegabyte + 7);
  EXPECT_EQ(file.FindEndobj(5 * kMegabyte + 8, size), std::string::npos);
  EXPECT_EQ(file.Read(kMegabyte - 4, 9), "endstream");
  EXPECT_EQ(file.Read(size - 9, 1000), "endstream");
  EXPECT_EQ(file.Read(size, 10), "");
  EXPECT_EQ(file.LastHeader(QPDFObjGen(1, 0)), -1);
  EXPECT_TRUE(file.ObjectsWithHeaders().empty());
}
