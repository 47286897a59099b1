// The fonts of documents written by other programs, read through PDFFont, against what pdfminer.six
// reads for every character code on their pages: the same text and the same widths.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CosObj.h"
#include "DocumentContext.h"
#include "FontTestSupport.h"
#include "PDDoc.h"
#include "PDFFontCollection.h"
#include "PDFFontDictionary.h"
#include "PDFFontFileCollection.h"
#include "ShellCommand.h"

namespace {

struct OracleCode {
  int page;
  std::string font;
  uint32_t code;
  bool hasText;
  std::u16string text;
  double width;
};

std::vector<OracleCode> PdfminerCodes(const std::string& pdf) {
  std::string out;
  testsupport::Run("/usr/bin/python3 " + testsupport::Quote(std::string(VOZIVO_TEST_SOURCE) + "/oracle/pdfminer_codes.py") +
                       " " + testsupport::Quote(pdf),
                   &out);
  std::vector<OracleCode> codes;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (std::count(line.begin(), line.end(), '\t') != 4) continue;  // a warning, not a code
    std::istringstream fields(line);
    OracleCode c;
    std::string units;
    std::getline(fields >> c.page >> std::ws, c.font, '\t');
    fields >> c.code >> units >> c.width;
    c.hasText = units != "-";
    for (size_t i = 0; c.hasText && i + 4 <= units.size(); i += 4)
      c.text.push_back(static_cast<char16_t>(std::stoul(units.substr(i, 4), nullptr, 16)));
    codes.push_back(c);
  }
  return codes;
}

// Every font of every page, by the name pdfminer gives it (Type 3 fonts without a name: "unknown").
class DocumentFonts {
 public:
  explicit DocumentFonts(const std::string& path) {
    ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
    doc_ = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
    fonts_.SetFontFileCollection(&files_);
    if (doc_ == nullptr) return;
    for (int32_t i = 0; i < PDDocGetNumPages(doc_); ++i) {
      PDPage page = PDDocAcquirePage(doc_, i);
      const CosObj fontDict = CosDictGetKeyString(PDPageGetCosResources(page), "Font");
      if (CosObjGetType(fontDict) == CosDict) CosObjEnum(fontDict, &DocumentFonts::Add, this);
      PDPageRelease(page);
    }
  }
  ~DocumentFonts() {
    fonts_.Clear();
    files_.Clear();
    if (doc_) PDDocClose(doc_);
  }
  PDFFont* Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
  }

 private:
  static bool Add(CosObj, CosObj value, void* self) {
    auto* me = static_cast<DocumentFonts*>(self);
    if (PDFFont* font = me->fonts_.FindOrCreate(value, &me->context_)) {
      if (me->fonts_.Find(value) != font) ADD_FAILURE() << "a loaded dictionary is found again";
      const std::string name = font->GetBaseName().empty() ? "unknown" : font->GetBaseName();
      me->byName_.emplace(name, font);
    }
    return true;
  }

  PDDoc doc_ = nullptr;
  DocumentContext context_;
  PDFFontFileCollection files_;
  PDFFontCollection fonts_;
  std::map<std::string, PDFFont*> byName_;
};

struct Agreement {
  int codes = 0;
  int textDiffers = 0;
  int widthDiffers = 0;
  std::string firstDifference;
};

Agreement Compare(const std::string& file) {
  const std::string path = FontFixturePath("pdf/" + file);
  DocumentFonts fonts(path);
  Agreement a;
  for (const OracleCode& c : PdfminerCodes(path)) {
    ++a.codes;
    PDFFont* font = fonts.Find(c.font);
    if (font == nullptr) {
      ++a.textDiffers;
      if (a.firstDifference.empty()) a.firstDifference = "no font " + c.font;
      continue;
    }
    bool unreliable = false;
    const std::u16string text = font->NormalizeText(font->GetUnicode(static_cast<int32_t>(c.code), &unreliable), nullptr);
    const std::u16string expected = c.hasText ? font->NormalizeText(c.text, nullptr) : std::u16string();
    if (text != expected) {
      ++a.textDiffers;
      if (a.firstDifference.empty())
        a.firstDifference = c.font + " code " + std::to_string(c.code) + " gives " + std::to_string(text.size()) +
                            " units, pdfminer " + std::to_string(expected.size());
    }
    const double width = font->GetCharWidth(static_cast<int32_t>(c.code));
    if (std::fabs(width - c.width) > std::max(1.0, c.width * 0.01)) ++a.widthDiffers;
  }
  return a;
}

struct OracleCase {
  const char* file;
  int textDiffers;
  int widthDiffers;
};

TEST(FontOracle, CodesReadAsPdfminerReadsThem) {
  const OracleCase cases[] = {
      {"type1.pdf", 0, 0}, {"truetype.pdf", 0, 0}, {"cff.pdf", 0, 0}, {"type3.pdf", 0, 0}, {"type0.pdf", 0, 0},
      // Neither reads the Greek and Cyrillic glyphs of the fonts without ToUnicode maps.
      {"type0-plain.pdf", 0, 0},
      // pdfminer reads Symbol codes as Latin letters with no width (we read Greek, as pdftotext does,
      // with the standard Symbol widths) and takes ZapfDingbats codes as ASCII with other widths
      // (we read no text for them: without a font program the codes have no glyph names to read).
      {"base14.pdf", 8, 8},
  };
  for (const OracleCase& c : cases) {
    const Agreement a = Compare(c.file);
    EXPECT_GT(a.codes, 20) << c.file;
    EXPECT_EQ(a.textDiffers, c.textDiffers) << c.file << ": " << a.firstDifference;
    EXPECT_EQ(a.widthDiffers, c.widthDiffers) << c.file;
  }
}

}  // namespace
