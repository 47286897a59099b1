// Documents whose fonts say nothing of their characters give back their known text through the
// glyph templates: subset TrueType programs with meaningless glyph names and no ToUnicode maps, and
// a Type 3 font drawn from bitmaps of a known font. pdfminer.six lists the character codes on the
// pages; our fonts give their text.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GlyphTemplateBuild.h"
#include "PageFonts.h"
#include "ShellCommand.h"

namespace {

const std::string kData = VOZIVO_TEST_DATA "/glyphs/";

struct ShownCode {
  std::string font;
  uint32_t code;
};

// The codes pdfminer.six finds on the pages, in order, with their fonts' names.
std::vector<ShownCode> PdfminerCodes(const std::string& pdf) {
  std::string out;
  testsupport::Run("/usr/bin/python3 " + testsupport::Quote(VOZIVO_TEST_SOURCE "/../fonts/oracle/pdfminer_codes.py") + " " +
                       testsupport::Quote(pdf),
                   &out);
  std::vector<ShownCode> codes;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int page = 0;
    ShownCode c;
    std::getline(fields >> page >> std::ws, c.font, '\t');
    if (fields >> c.code) codes.push_back(c);
  }
  return codes;
}

std::u16string ShownText(const std::string& pdf) {
  testsupport::OpenDocument doc(pdf);
  if (doc.get() == nullptr) return {};
  testsupport::PageFonts fonts(doc.get(), 0);
  std::u16string text;
  for (const ShownCode& c : PdfminerCodes(pdf)) {
    PDFFont* font = fonts.Find(c.font);
    if (font == nullptr) continue;
    bool unreliable = false;
    text += font->NormalizeText(font->GetUnicode(static_cast<int32_t>(c.code), &unreliable), nullptr);
  }
  return text;
}

std::u16string KnownText() {
  std::ifstream in(kData + "known-text.txt");
  std::string line, all;
  while (std::getline(in, line)) all += line;
  return std::u16string(all.begin(), all.end());
}

// Characters right: one less for every character to change, add or drop (edit distance).
double ShareRight(const std::u16string& got, const std::u16string& expected) {
  std::vector<size_t> row(got.size() + 1), next(got.size() + 1);
  for (size_t j = 0; j <= got.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= expected.size(); ++i) {
    next[0] = i;
    for (size_t j = 1; j <= got.size(); ++j)
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (expected[i - 1] != got[j - 1])});
    std::swap(row, next);
  }
  return 1.0 - double(row[got.size()]) / double(expected.size());
}

std::string Utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class IdentifiedDocument : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { glyphdbuse(std::filesystem::path(VOZIVO_BIN_DIR) / kGlyphTemplateFileName, &kGlyphTemplateBuild); }
  void TearDown() override { glyphdbuse({}, nullptr); }
};

}  // namespace

TEST_P(IdentifiedDocument, GivesBackTheKnownText) {
  const std::u16string text = ShownText(kData + GetParam());
  const std::u16string known = KnownText();
  const double share = ShareRight(text, known);
  RecordProperty("share_right", std::to_string(share));
  EXPECT_GE(share, 0.98) << "read:  " << Utf8(text) << "\nknown: " << Utf8(known);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IdentifiedDocument,
                         testing::Values("renamed-tt.pdf", "renamed-gdec.pdf", "type3-bitmaps.pdf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });
