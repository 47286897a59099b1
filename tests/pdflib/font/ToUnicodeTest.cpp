// ToUnicode maps read through the CMap parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CMap.h"
#include "../OracleRun.h"

namespace {

TEST(ToUnicode, EveryFormOfDestination) {
  CMapPtr map = CMap::Parse(R"(
    1 begincodespacerange <00> <FF> endcodespacerange
    6 beginbfchar
      <01> <0041>
      <02> <00660069>
      <03> <D835DC00>
      <04> /Aacute
      <05> <41>
      <06> <>
    endbfchar
    4 beginbfrange
      <10> <12> <0061>
      <20> <22> [<0058> <00590059>]
      <30> <31> <00660066>
      <40> <42> <00FF>
    endbfrange)");
  struct Case {
    uint32_t code;
    std::u16string text;
  } cases[] = {
      {0x01, u"A"},      {0x02, u"fi"},     {0x03, u"\U0001D400"}, {0x04, u"\u00C1"}, {0x05, u"A"},
      {0x06, u""},       {0x10, u"a"},      {0x12, u"c"},          {0x13, u""},       {0x20, u"X"},
      {0x21, u"YY"},     {0x22, u""},       {0x30, u"ff"},         {0x31, u"fg"},     {0x40, u"\u00FF"},
      {0x41, u"\u0100"}, {0x42, u"\u0101"}, {0x99, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(map->LookupUnicode(c.code, 1), c.text) << std::hex << c.code;
  EXPECT_TRUE(map->HasUnicode());
}

TEST(ToUnicode, CodeLengthsMixedByTheWriter) {
  CMapPtr map = CMap::Parse("1 beginbfchar <0041> <0042> endbfchar 1 beginbfrange <0000> <FFFF> <0000> endbfrange");
  EXPECT_EQ(map->LookupUnicode(0x41, 1), u"A");  // the two-byte map serves a one-byte code
  EXPECT_EQ(map->LookupUnicode(0x1234, 2), u"\u1234");
}

TEST(ToUnicode, LongDestinationsAreCut) {
  std::string text = "1 beginbfchar <01> <";
  for (int i = 0; i < 2000; ++i) text += "0041";
  text += "> endbfchar 1 beginbfrange <02> <03> [";
  for (int i = 0; i < 100000; ++i) text += "<0042> ";
  text += "] endbfrange";
  CMapPtr map = CMap::Parse(text);
  EXPECT_EQ(map->LookupUnicode(1, 1), std::u16string(256, u'A'));
  EXPECT_EQ(map->LookupUnicode(3, 1), u"B");
}

class ToUnicodeOracle : public ::testing::TestWithParam<int> {};

// Made-up maps of every entry kind read as pdfminer.six reads them.
TEST_P(ToUnicodeOracle, AgreesWithPdfminer) {
  std::string path = testing::TempDir() + "/tounicode_" + std::to_string(GetParam()) + ".txt";
  auto lines = RunOracle("tounicode_random.py", fixtures::Quote(path) + " " + std::to_string(GetParam()));
  ASSERT_GT(lines.size(), 100u);
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  CMapPtr map = CMap::Parse(text.str());
  int differences = 0;
  for (const auto& words : lines) {
    uint32_t code = std::stoul(words[0], nullptr, 16);
    std::string expected;
    for (size_t i = 1; i < words.size(); ++i) expected += (i > 1 ? " " : "") + words[i];
    std::string got = Utf16ToHex(map->LookupUnicode(code, 2));
    if (got != expected && ++differences < 5) ADD_FAILURE() << std::hex << code << ": " << got << " expected " << expected;
  }
  EXPECT_EQ(differences, 0);
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ToUnicodeOracle, ::testing::Values(1, 2, 3));

}  // namespace
