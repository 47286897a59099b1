// Every glyph shown on the pages of PDFs written by other programs (reportlab, Ghostscript,
// LibreOffice, cairo): its Unicode text and advance as our font layer reads them, against
// mutool trace (MuPDF's own font code).
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <cstring>
#include <map>
#include <regex>

#include "../support/LayerFixtures.h"
#include "ASText.h"
#include "PDFont.h"

namespace {

struct Glyph {
  std::u32string unicode;
  double advance = 0;
  std::string font;
};

std::u32string Utf32(const std::u16string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    out.push_back(c);
  }
  return out;
}

std::u32string FromUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    uint8_t b = uint8_t(s[i]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + size_t(k) < s.size(); ++k) c = (c << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
    out.push_back(c);
    i += size_t(n);
  }
  return out;
}

// The glyphs mutool trace reports, in page order.
std::vector<Glyph> MutoolGlyphs(const std::string& pdf) {
  std::string out;
  EXPECT_EQ(fixtures::Run("mutool trace " + fixtures::Quote(pdf) + " 2>/dev/null", &out), 0);
  std::vector<Glyph> glyphs;
  std::regex span(R"re(<span font="([^"]*)")re");
  std::regex g(R"re(<g unicode="([^"]*)" glyph="[^"]*" x="[^"]*" y="[^"]*" adv="([^"]*)")re");
  std::string font;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_search(line, m, span)) font = m[1];
    if (!std::regex_search(line, m, g)) continue;
    std::string u = m[1];
    for (auto [entity, text] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}})
      for (size_t at; (at = u.find(entity)) != std::string::npos;) u.replace(at, std::strlen(entity), text);
    std::u32string unicode;
    std::smatch hex;
    if (std::regex_match(u, hex, std::regex(R"(&#x([0-9A-Fa-f]+);)")))
      unicode.push_back(char32_t(std::stoul(hex[1], nullptr, 16)));
    else
      unicode = FromUtf8(u);
    glyphs.push_back({unicode, std::stod(m[2]), font});
  }
  return glyphs;
}

// The glyphs of the page's text operators, read through our fonts. The content is walked with qpdf's
// tokenizer (only text shown directly on the page).
class TextWalker : public QPDFObjectHandle::ParserCallbacks {
 public:
  TextWalker(CosObj fonts, std::vector<Glyph>* out) : fonts_(fonts), out_(out) {}
  ~TextWalker() override {
    for (auto& [name, font] : cache_) PDFontRelease(font);
  }
  void handleObject(QPDFObjectHandle obj) override {
    if (!obj.isOperator()) {
      operands_.push_back(obj);
      return;
    }
    std::string op = obj.getOperatorValue();
    if (op == "Tf" && operands_.size() >= 2 && operands_[0].isName()) font_ = Font(operands_[0].getName().substr(1));
    if ((op == "Tj" || op == "'") && !operands_.empty() && operands_.back().isString()) Show(operands_.back().getStringValue());
    if (op == "\"" && operands_.size() == 3) Show(operands_[2].getStringValue());
    if (op == "TJ" && !operands_.empty() && operands_[0].isArray())
      for (auto& item : operands_[0].aitems())
        if (item.isString()) Show(item.getStringValue());
    operands_.clear();
  }
  void handleEOF() override {}

 private:
  PDFont Font(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    PDFont font = PDFontFromCosObj(CosDictGetKeyString(fonts_, name.c_str()));
    cache_[name] = font;
    return font;
  }
  void Show(const std::string& s) {
    if (font_ == nullptr) return;
    char name[128];
    PDFontGetName(font_, name, sizeof name);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.data());
    for (size_t at = 0; at < s.size();) {
      PDFontCode code = PDFontNextCode(font_, p + at, s.size() - at);
      uint8_t buffer[64];
      int32_t size = PDFontXlateToUCS(font_, p + at, code.numBytes, buffer, sizeof buffer);
      std::u16string units;
      for (int32_t i = 0; i + 1 < std::min<int32_t>(size, sizeof buffer); i += 2) units.push_back(char16_t(buffer[i] << 8 | buffer[i + 1]));
      double w0, w1;
      PDFontGetDisplacement(font_, code, &w0, &w1);
      out_->push_back({Utf32(units), (PDFontIsVertical(font_) ? w1 : w0) / 1000, name});
      at += code.numBytes;
    }
  }

  CosObj fonts_;
  std::vector<Glyph>* out_;
  std::vector<QPDFObjectHandle> operands_;
  std::map<std::string, PDFont> cache_;
  PDFont font_ = nullptr;
};

std::vector<Glyph> OurGlyphs(const std::string& pdf) {
  std::vector<Glyph> glyphs;
  layer::DocHolder doc(layer::OpenDoc(pdf));
  EXPECT_NE(doc.get(), nullptr);
  QPDF q;
  q.processFile(pdf.c_str());
  auto pages = QPDFPageDocumentHelper(q).getAllPages();
  for (size_t i = 0; i < pages.size(); ++i) {
    PDPage page = PDDocAcquirePage(doc.get(), int32_t(i));
    TextWalker walker(CosDictGetKeyString(PDPageGetCosResources(page), "Font"), &glyphs);
    pages[i].parseContents(&walker);
    PDPageRelease(page);
  }
  return glyphs;
}

// The characters of a PDF as poppler's pdftotext reads them.
std::u32string PopplerText(const std::string& pdf) {
  std::string out;
  EXPECT_EQ(fixtures::Run("pdftotext -q " + fixtures::Quote(pdf) + " -", &out), 0);
  return FromUtf8(out);
}

// Where the readers differ, and why ours stands:
// - reportlab.pdf, the partial-derivative sign of the DejaVu subset: its program gives it the advance
//   of the Omega before it, while /Widths and DejaVu Sans itself give 0.517 em; PDF takes /Widths.
struct KnownAdvance {
  const char* file;
  size_t glyph;
  double advance;
};
constexpr KnownAdvance kKnownAdvances[] = {{"reportlab.pdf", 112, 0.5171}};

class FontTextOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(FontTextOracle, UnicodeAndAdvancesAgreeWithMutool) {
  std::string pdf = std::string(VOZIVO_TEST_DATA) + "/pdflib/font/" + GetParam();
  std::vector<Glyph> theirs = MutoolGlyphs(pdf), ours = OurGlyphs(pdf);
  std::u32string poppler = PopplerText(pdf);
  ASSERT_GT(theirs.size(), 20u);
  ASSERT_EQ(ours.size(), theirs.size());
  int textDifferences = 0, advanceDifferences = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    const std::u32string& a = ours[i].unicode;
    const std::u32string& b = theirs[i].unicode;
    // mutool reports the first character of a ligature's text; where it reads a glyph otherwise
    // (Zapf Dingbats names it does not know), poppler's text decides.
    bool same = a == b || (a.size() > 1 && b.size() == 1 && a[0] == b[0]) ||
                (!a.empty() && poppler.find(a) != std::u32string::npos && poppler.find(b) == std::u32string::npos);
    if (!same && ++textDifferences <= 5)
      ADD_FAILURE() << "glyph " << i << " of " << ours[i].font << ": U+" << std::hex << (a.empty() ? 0 : unsigned(a[0]))
                    << ", mutool U+" << (b.empty() ? 0 : unsigned(b[0]));
    double want = theirs[i].advance;
    for (const KnownAdvance& k : kKnownAdvances)
      if (GetParam() == std::string(k.file) && k.glyph == i) want = k.advance;
    if (std::fabs(ours[i].advance - want) > 0.0015 && ++advanceDifferences <= 5)
      ADD_FAILURE() << "glyph " << i << " of " << ours[i].font << ": advance " << ours[i].advance << ", mutool " << want;
  }
  EXPECT_EQ(textDifferences, 0);
  EXPECT_EQ(advanceDifferences, 0);
}

INSTANTIATE_TEST_SUITE_P(Producers, FontTextOracle,
                         ::testing::Values("reportlab.pdf", "ghostscript.pdf", "libreoffice.pdf", "cairo.pdf"));

}  // namespace
