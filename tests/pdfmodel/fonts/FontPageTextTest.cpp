// The text of every page of documents written by other programs, read character by character
// through the content elements and PDFFont, against pdftotext: the same characters in the same
// order on each line; and every glyph's advance as the PDF gives it within 1 percent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "PageTextWalk.h"
#include "ShellCommand.h"

namespace {

void AppendUtf8(std::string& out, const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

// Lines of a text without their white space and control characters (pdftotext writes the codes of
// glyphs it cannot read as such), empty ones left out, sorted.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text + "\n") {
    if (c == '\n' || c == '\f') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else if (static_cast<unsigned char>(c) > ' ') {
      line += c;
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

struct ReadPages {
  std::string text;  // a new line where the baseline moves or the page ends
  int glyphs = 0;
  int advancesOff = 0;
};

ReadPages Read(const std::string& path) {
  ReadPages r;
  PageTextWalk walk(path);
  int page = -1;
  ASFixed baseline = 0;
  walk.Walk([&](const WalkedChar& c) {
    if (c.page != page || std::abs(c.textMatrix.v - baseline) > fixedOne) r.text += "\n";
    page = c.page;
    baseline = c.textMatrix.v;
    if (c.font == nullptr) return;
    bool unreliable = false;
    AppendUtf8(r.text, c.font->NormalizeText(c.font->GetUnicode(static_cast<int32_t>(c.code), &unreliable), nullptr));
    ++r.glyphs;
    const double ours = c.font->GetCharWidth(static_cast<int32_t>(c.code));
    // Embedded programs only: the content elements do not measure the standard fonts by their
    // metrics yet (the codes' widths of those are checked against pdfminer instead).
    if (c.font->IsEmbedded() && !c.font->IsType3() && std::fabs(ours - c.pdfAdvance) > std::max(1.0, c.pdfAdvance * 0.01))
      ++r.advancesOff;
  });
  return r;
}

struct PageCase {
  const char* file;
  // Lines of pdftotext that read otherwise here.
  int linesDiffering;
  // The document pdftotext reads instead, when it cannot read this one (the same text before
  // another program wrote it again).
  const char* source = nullptr;
};

TEST(FontPageText, LinesAsPdftotextReadsThem) {
  const PageCase cases[] = {
      {"type1.pdf", 0}, {"truetype.pdf", 0}, {"cff.pdf", 0}, {"type3.pdf", 0}, {"type0.pdf", 0},
      // TeX's bitmap fonts, their glyphs named by each producer's own numbering. pdftotext loses
      // what follows a 'c' in Ghostscript's (its ToUnicode map reads c as a carriage return).
      {"type3-pdftex.pdf", 0}, {"type3-dvipdfmx.pdf", 0}, {"type3-gs.pdf", 0, "type3-pdftex.pdf"},
      // Each subset's last glyph has no horizontal metric of its own in the program.
      {"truetype-last.pdf", 0},
      // truetype.pdf's subsets as Ghostscript writes them again, without an encoding, ToUnicode map
      // or glyph names, read against truetype.pdf: the letters beyond ASCII are read by the outlines
      // of the installed faces, which this program's fixture faces lack (the writers' tests read them).
      {"truetype-gs.pdf", 2, "truetype.pdf"},
      // The dingbats line: without a font program the ZapfDingbats codes read as no text.
      {"base14.pdf", 1},
      // Neither reads the Greek and Cyrillic glyphs that have no ToUnicode map.
      {"type0-plain.pdf", 0},
  };
  for (const PageCase& c : cases) {
    const std::string path = FontFixturePath("pdf/" + std::string(c.file));
    const ReadPages ours = Read(path);
    std::string poppler;
    const std::string read = c.source == nullptr ? path : FontFixturePath("pdf/" + std::string(c.source));
    testsupport::Run("pdftotext -raw " + testsupport::Quote(read) + " -", &poppler);
    const std::vector<std::string> mine = SortedLines(ours.text), theirs = SortedLines(poppler);
    std::vector<std::string> onlyTheirs, onlyMine;
    std::set_difference(theirs.begin(), theirs.end(), mine.begin(), mine.end(), std::back_inserter(onlyTheirs));
    std::set_difference(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(onlyMine));
    EXPECT_EQ(static_cast<int>(onlyTheirs.size()), c.linesDiffering)
        << c.file << ": pdftotext '" << (onlyTheirs.empty() ? "" : onlyTheirs[0]) << "', ours '"
        << (onlyMine.empty() ? "" : onlyMine[0]) << "'";
    EXPECT_GT(ours.glyphs, 20) << c.file;
    EXPECT_EQ(ours.advancesOff, 0) << c.file;
  }
}

}  // namespace
