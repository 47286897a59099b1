#include "Encodings.h"

#include <gtest/gtest.h>
#include <qpdf/QUtil.hh>

#include <map>

#include "GlyphList.h"
#include "../OracleRun.h"

namespace {

const std::map<std::string, PDEncoding> kByOracleName = {
    {"standard", PDEncoding::kStandard}, {"macroman", PDEncoding::kMacRoman}, {"winansi", PDEncoding::kWinAnsi},
    {"pdfdoc", PDEncoding::kPDFDoc},     {"symbol", PDEncoding::kSymbol},     {"zapfdingbats", PDEncoding::kZapfDingbats},
};

TEST(Encodings, AgreeWithReportlabCodeForCode) {
  auto lines = RunOracle("encodings.py");
  ASSERT_FALSE(lines.empty());
  std::map<PDEncoding, std::map<int, std::string>> theirs;
  for (const auto& w : lines)
    if (w[0] == "enc") theirs[kByOracleName.at(w[1])][std::stoi(w[2])] = w[3];
  ASSERT_EQ(theirs.size(), 6u);
  for (const auto& [encoding, codes] : theirs) {
    const char* const* ours = EncodingGlyphNames(encoding);
    for (int code = 0; code < 256; ++code) {
      auto it = codes.find(code);
      std::string expected = it == codes.end() ? "" : it->second;
      std::string got = ours[code] ? ours[code] : "";
      EXPECT_EQ(got, expected) << "encoding " << int(encoding) << " code " << code;
    }
  }
}

// pdfminer.six lists the no-break space as a row of its own and repeats "space" for its second codes;
// the Latin character set names each character once, with its first code.
TEST(Encodings, LatinSetAgreesWithPdfminer) {
  auto lines = RunOracle("encodings.py");
  std::map<std::string, std::vector<int>> theirs;
  for (const auto& w : lines) {
    if (w[0] == "latin" && w[1] != "nbspace" && !theirs.count(w[1]))
      theirs[w[1]] = {std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4]), std::stoi(w[5])};
  }
  auto latin = LatinCharacterSet();
  ASSERT_EQ(latin.size(), theirs.size());
  for (size_t i = 0; i < latin.size(); ++i) {
    const LatinCharacter& c = latin[i];
    if (i > 0) {
      EXPECT_LT(std::string(latin[i - 1].name), std::string(c.name));
    }
    ASSERT_TRUE(theirs.count(c.name)) << c.name;
    EXPECT_EQ(std::vector<int>({c.standard, c.macRoman, c.winAnsi, c.pdfDoc}), theirs[c.name]) << c.name;
  }
}

// Every named PDFDocEncoding code means what qpdf takes it to mean.
TEST(Encodings, PdfDocNamesMatchQpdfsReading) {
  const char* const* names = EncodingGlyphNames(PDEncoding::kPDFDoc);
  for (int code = 0; code < 256; ++code) {
    if (!names[code]) continue;
    std::string utf8 = QUtil::pdf_doc_to_utf8(std::string(1, char(code)));
    std::u16string expected = GlyphNameToUnicode(names[code]);
    ASSERT_EQ(expected.size(), 1u) << names[code];
    EXPECT_EQ(QUtil::toUTF8(expected[0]), utf8) << "code " << code << " " << names[code];
  }
}

TEST(Encodings, NamesOfPredefinedEncodings) {
  PDEncoding e;
  EXPECT_TRUE(EncodingFromName("WinAnsiEncoding", &e));
  EXPECT_EQ(e, PDEncoding::kWinAnsi);
  EXPECT_TRUE(EncodingFromName("MacRomanEncoding", &e));
  EXPECT_EQ(e, PDEncoding::kMacRoman);
  EXPECT_FALSE(EncodingFromName("MacExpertEncoding", &e));
  EXPECT_FALSE(EncodingFromName("Identity-H", &e));
}

}  // namespace
