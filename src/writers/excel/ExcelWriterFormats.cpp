// The workbook's registries: fonts, cell formats (XF), number formats and shared strings, and
// the fixed colour palette cells and fonts refer to.
#include <algorithm>
#include <cstring>

#include "ExcelWriter.h"
#include "LittleEndian.h"
#include "TextEncoding.h"

namespace {

// Colours 8 to 63 of the default BIFF8 palette, 0xRRGGBB.
constexpr uint32_t kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

struct BuiltInFormat {
  uint16_t index;
  const char* text;
};
// The index stands beside each text because the numbering has gaps, such as 4 to 9. Texts are
// matched whole, so one extra space makes a different format.
constexpr BuiltInFormat kBuiltInFormats[] = {
    {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"}, {10, "0.00%"},
    {11, "0.00E+00"}, {12, "# ?/?"}, {13, "# ??"}, {14, "mm-dd-yy"}, {15, "d-mmm-yy"}, {16, "d-mmm"},
    {17, "mmm-yy"}, {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"}, {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"}, {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"}, {46, "[h]:mm:ss"},
    {47, "mm:ss.0"}, {48, "##0.0E+0"}, {49, "@"},
};

constexpr size_t kMaxXfs = 4050;  // what Excel 97 reads
constexpr uint16_t kDefaultCellXf = 15;

}  // namespace

std::array<uint8_t, 3> ExcelWriter::PaletteColor(int index) {
  uint32_t c = (index >= 8 && index <= 63) ? kPalette[index - 8] : 0;
  return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
}

// The colour comes with red in its low byte, the reverse of kPalette's order, so the two are
// unpacked differently. The nearest entry has the smallest sum of squared channel differences.
int ExcelWriter::NearestPaletteIndex(int32_t color) {
  const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  int best = 8;
  long bestDistance = -1;
  for (int i = 0; i < 56; ++i) {
    const int pr = int(kPalette[i] >> 16) & 0xFF, pg = int(kPalette[i] >> 8) & 0xFF, pb = int(kPalette[i]) & 0xFF;
    const long d = long(r - pr) * (r - pr) + long(g - pg) * (g - pg) + long(b - pb) * (b - pb);
    // The strict comparison keeps the first of equal entries: pure blue, 0xFF0000 here, gives 12
    // although index 39 holds the same colour.
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = 8 + i;
    }
  }
  return best;
}

int ExcelWriter::BorderLineStyle(int32_t width) {
  if (width < 30) return 1;
  if (width < 50) return 2;
  return 5;
}

// Builds a FONT record body: 14 fixed bytes, the name's length, a width flag, then the characters.
// "Arial" gives 14 + 2 + 5 = 21 bytes. AddFont compares these bytes to find equal fonts.
std::vector<uint8_t> ExcelWriter::FontBody(const MSWordCharFormat& format) {
  std::vector<uint8_t> body(14, 0);
  // BIFF heights are twentieths of a point, so a size of 24 becomes 240, which is 12 points.
  int32_t height = std::clamp(format.size * 10, 10, 8191);
  uint16_t options = (format.italic ? 0x02 : 0) | (format.strikeout ? 0x08 : 0) | (format.shadow ? 0x20 : 0);
  ole::PutU16(body.data(), uint16_t(height));
  ole::PutU16(body.data() + 2, options);
  ole::PutU16(body.data() + 4, uint16_t(NearestPaletteIndex(format.color)));
  ole::PutU16(body.data() + 6, format.bold ? 700 : 400);
  const size_t nameLength = strnlen(format.faceName, sizeof format.faceName);
  body[11] = std::strcmp(format.faceName, "Times New Roman") == 0 ? 1
             : std::strcmp(format.faceName, "Arial") == 0     ? 2
                                                               : 0;
  body[12] = 1;
  std::u16string name = ole::DecodeUtf8(std::string_view(format.faceName, nameLength));
  if (name.size() > 255) name.resize(255);
  bool wide = false;
  for (char16_t c : name) wide = wide || c > 0xFF;
  body.push_back(uint8_t(name.size()));
  body.push_back(wide ? 1 : 0);  // names beyond Latin-1 keep their characters as 16-bit units
  for (char16_t c : name) {
    body.push_back(uint8_t(c));
    if (wide) body.push_back(uint8_t(c >> 8));
  }
  return body;
}

// BIFF never uses font index 4, so the fifth stored font is number 5 and later ones are shifted
// likewise. The first four are left out of the search for duplicates.
uint16_t ExcelWriter::AddFont(const std::vector<uint8_t>& body) {
  auto biffIndex = [](size_t n) { return uint16_t(n < 4 ? n : n + 1); };
  if (fonts_.size() > 4)
    for (size_t i = 4; i < fonts_.size(); ++i)
      if (fonts_[i] == body) return biffIndex(i);
  if (fonts_.size() >= 0x7FFF) {
    Note("fonts beyond the workbook's limit were replaced by the default font");
    return 0;
  }
  fonts_.push_back(body);
  return biffIndex(fonts_.size() - 1);
}

// Packs a 20-byte XF record and returns its index. A table cell adds wrapping, centred vertical
// alignment, borders and shading; otherwise text sits at the bottom.
uint16_t ExcelWriter::AddXf(uint16_t font, uint16_t format, int alignment, bool style, const MSWordTableCell* cell) {
  std::array<uint8_t, 20> xf{};
  ole::PutU16(&xf[0], font);
  ole::PutU16(&xf[2], format);
  // The upper twelve bits name the parent: 0xFFF for a style, which has none, and XF 0 for a cell
  // format.
  ole::PutU16(&xf[4], style ? 0xFFF5 : 0x0001);
  int vertical = 2;
  bool wrap = false;
  // In a style a set bit means the group is ignored, so 0xF800 leaves the number format in force
  // and 0xF400 the font. In a cell format a set bit means its own value counts.
  uint16_t attributes = style ? (format != 0 ? 0xF800 : 0xF400) : 0;
  uint16_t borderStyles = 0;
  uint16_t sideColors = 0;
  uint32_t topBottom = 0;
  uint16_t pattern = 64 | 65 << 7;
  if (cell != nullptr) {
    wrap = true;
    vertical = 1;
    const struct {
      uint8_t has;
      int32_t width, color;
      int shift;
    } sides[4] = {{cell->hasLeft, cell->leftWidth, cell->leftColor, 0},
                  {cell->hasRight, cell->rightWidth, cell->rightColor, 4},
                  {cell->hasTop, cell->topWidth, cell->topColor, 8},
                  {cell->hasBottom, cell->bottomWidth, cell->bottomColor, 12}};
    for (const auto& side : sides) {
      if (!side.has) continue;
      // Each side has four bits: left and bottom borders of width 40 give 2 and 2 << 12, together
      // 0x2002.
      borderStyles |= uint16_t(BorderLineStyle(side.width) << side.shift);
      const uint32_t color = uint32_t(NearestPaletteIndex(side.color));
      if (side.shift == 0) sideColors |= uint16_t(color);
      else if (side.shift == 4) sideColors |= uint16_t(color << 7);
      else if (side.shift == 8) topBottom |= color;
      else topBottom |= color << 7;
      attributes |= 0x2000;
    }
    if (cell->shading != -1) {
      // Fill pattern 1 is solid and shows the foreground colour, so the shading goes there.
      topBottom |= 1u << 26;
      pattern = uint16_t(NearestPaletteIndex(cell->shading) | 65 << 7);
      attributes |= 0x4000;
    }
  }
  xf[6] = uint8_t((alignment & 7) | (wrap ? 0x08 : 0) | vertical << 4);
  xf[7] = 0;
  if (xfs_.empty()) attributes &= 0x03FF;
  ole::PutU16(&xf[8], attributes);
  ole::PutU16(&xf[10], borderStyles);
  ole::PutU16(&xf[12], sideColors);
  ole::PutU32(&xf[14], topBottom);
  ole::PutU16(&xf[18], pattern);

  // Storing: the defaults as they come; later ones say where they differ from XF 0 and are shared.
  if (xfs_.size() <= 15) {
    // The first sixteen entries are stored even when equal, because their positions matter:
    // kDefaultCellXf relies on index 15.
    xfs_.push_back(xf);
    return uint16_t(xfs_.size() - 1);
  }
  const std::array<uint8_t, 20>& base = xfs_[0];
  uint16_t differs = 0;
  // Only the low ten bits, less 0x0020, are compared; the bits above them are the flags being
  // worked out.
  const uint16_t ownWord = ole::GetU16(&xf[8]) & 0x03FF & ~0x0020, baseWord = ole::GetU16(&base[8]) & 0x03FF & ~0x0020;
  if (xf[6] != base[6] || xf[7] != base[7] || ownWord != baseWord) differs |= 0x1000;
  if (ole::GetU16(&xf[0]) != ole::GetU16(&base[0])) differs |= 0x0800;
  if (ole::GetU16(&xf[2]) != ole::GetU16(&base[2])) differs |= 0x0400;
  if ((xf[4] & 0x03) != (base[4] & 0x03)) differs |= 0x8000;
  // The flags go in before the search, since stored formats carry theirs and the comparison covers
  // all 20 bytes.
  ole::PutU16(&xf[8], uint16_t(ole::GetU16(&xf[8]) | differs));
  for (size_t i = 0; i < xfs_.size(); ++i)
    if (xfs_[i] == xf) return uint16_t(i);
  if (xfs_.size() >= kMaxXfs) {
    Note("cell formats beyond 4,050 fell back to the default format");
    return kDefaultCellXf;
  }
  xfs_.push_back(xf);
  return uint16_t(xfs_.size() - 1);
}

// Null or empty text gives -1 and is not counted as a reference. For a repeated string the earlier
// index is returned and the new object is freed.
int32_t ExcelWriter::AddSharedString(std::unique_ptr<ExcelWorksheetRichTextString> text) {
  if (!text || text->Empty()) return -1;
  std::u16string key;
  key.reserve(text->Length() * 2);
  for (const auto& unit : text->Units()) {
    // Characters and fonts alternate in the key, so the same text in another font is a separate
    // entry.
    key += unit.ch;
    key += char16_t(unit.font);
  }
  ++sstReferences_;
  auto found = sstIndex_.find(key);
  if (found != sstIndex_.end()) return found->second;
  const int32_t index = int32_t(sst_.size());
  sst_.push_back(std::move(text));
  sstIndex_.emplace(std::move(key), index);
  return index;
}

// Built-in texts return their reserved index, so "0.00%" gives 10; others are numbered from 164 in
// the order they arrive. Empty text, or a new one when the table is full, gives 0, General.
uint16_t ExcelWriter::AddNumberFormat(const std::string& text) {
  if (text.empty()) return 0;
  for (const BuiltInFormat& f : kBuiltInFormats)
    if (text == f.text) return f.index;
  for (size_t i = 0; i < formats_.size(); ++i)
    if (formats_[i] == text) return uint16_t(164 + i);
  if (formats_.size() >= 0xFFFF - 164) return 0;
  formats_.push_back(text);
  return uint16_t(164 + formats_.size() - 1);
}
