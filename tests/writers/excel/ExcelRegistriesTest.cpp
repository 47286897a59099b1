// The workbook's registries (fonts, cell formats, number formats, shared strings, the palette)
// and the limits of the worksheet model.
#include <gtest/gtest.h>

#include "ExcelTestUtil.h"

namespace {

using exceltest::Format;

// Every test starts with a newly opened writer and one page. folder_ is declared before writer_
// and so outlives it, which keeps the folder in place while the writer is destroyed.
class Registries : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writer_.Open(exceltest::U16((folder_ / "r.xls").string()).c_str(), 0));
    writer_.BeginPage(12240, 15840, 1440, 1440, 1440, 1440);
  }
  // The font height in twentieths of a point, found by the index that cells use. Index 4 does not
  // exist, so index 5 is stored entry 4, while 0 to 3 are their own entries.
  uint16_t Height(uint16_t biffIndex) {
    const auto& body = writer_.FontEntry(biffIndex < 4 ? biffIndex : biffIndex - 1u);
    return ole::GetU16(body.data());
  }
  oletest::TempFolder folder_;
  ExcelWriter writer_;
};

TEST_F(Registries, FontsSkipIndexFourAndAreSharedAfterTheDefaults) {
  EXPECT_EQ(writer_.FontCount(), 4u);
  const std::vector<uint8_t> regular = writer_.FontEntry(0);
  EXPECT_EQ(writer_.AddFont(regular), 5);  // equal to a default, still a new entry
  EXPECT_EQ(writer_.AddFont(regular), 5);
  EXPECT_EQ(writer_.AddFont(regular), 5);
  MSWordCharFormat tiny = Format(8), huge = Format(1000), underlined = Format(8);
  underlined.underline = 1;
  const uint16_t a = writer_.AddFont(ExcelWriter::FontBody(tiny));
  const uint16_t b = writer_.AddFont(ExcelWriter::FontBody(huge));
  EXPECT_EQ(Height(a), 80);
  // 1000 half-points would be 10,000 twips; the height stops at 8191.
  EXPECT_EQ(Height(b), 8191);
  // Underlining does not reach the font entry: the body equals that of the plain font of the same
  // size, so its index comes back.
  EXPECT_EQ(writer_.AddFont(ExcelWriter::FontBody(underlined)), a);
  MSWordCharFormat bold = Format(24, "Times New Roman");
  bold.bold = 1;
  bold.italic = 1;
  bold.color = 0x0000FF;
  const std::vector<uint8_t> body = ExcelWriter::FontBody(bold);
  EXPECT_EQ(ole::GetU16(&body[2]), 0x02);
  EXPECT_EQ(ole::GetU16(&body[4]), 10);
  EXPECT_EQ(ole::GetU16(&body[6]), 700);
  EXPECT_EQ(body[11], 1);
  EXPECT_EQ(body[14], 15);  // name length
}

TEST_F(Registries, CellFormatsAfterTheSixteenDefaultsAreShared) {
  // The defaults take entries 0 to 15, so the first added format is 16.
  ASSERT_EQ(writer_.XfCount(), 16u);
  EXPECT_EQ(ole::GetU16(&writer_.XfEntry(15)[4]), 0x0001);  // the default cell format
  EXPECT_EQ(ole::GetU16(&writer_.XfEntry(0)[8]), 0);
  MSWordTableCell cell;
  cell.hasTop = 1;
  cell.topWidth = 45;
  cell.topColor = 0x000000;
  cell.shading = 0x808080;
  const uint16_t first = writer_.AddXf(0, 0, 2, false, &cell);
  EXPECT_EQ(first, 16);
  EXPECT_EQ(writer_.AddXf(0, 0, 2, false, &cell), first);
  const auto& xf = writer_.XfEntry(first);
  EXPECT_EQ(xf[6], 0x02 | 0x08 | 0x10);                     // centred, wrapped, vertically centred
  EXPECT_EQ(ole::GetU16(&xf[8]), 0x2000 | 0x4000 | 0x1000);  // border, pattern, alignment differ
  // The top line style is the third group of four bits: 45 lies between the limits 30 and 50 and
  // gives 2.
  EXPECT_EQ((ole::GetU16(&xf[10]) >> 8) & 0xF, 2);           // medium top border
  EXPECT_EQ(ole::GetU32(&xf[14]) >> 26, 1u);                 // solid fill
  EXPECT_EQ(ole::GetU16(&xf[18]) & 0x7F, 23);
  // -1 stands for no shading. The fill is part of what is compared, so the same cell without it
  // gets an entry of its own.
  cell.shading = -1;
  EXPECT_EQ(writer_.AddXf(0, 0, 2, false, &cell), 17);
}

TEST_F(Registries, SharedStringsAndNumberFormats) {
  auto text = [](const char16_t* s, uint16_t font) {
    auto t = std::make_unique<ExcelWorksheetRichTextString>();
    t->Append(s, font);
    return t;
  };
  EXPECT_EQ(writer_.AddSharedString(text(u"same", 0)), 0);
  EXPECT_EQ(writer_.AddSharedString(text(u"same", 0)), 0);
  EXPECT_EQ(writer_.AddSharedString(text(u"same", 5)), 1);  // other font, other string
  EXPECT_EQ(writer_.AddSharedString(text(u"", 0)), -1);
  EXPECT_EQ(writer_.AddSharedString(nullptr), -1);
  EXPECT_EQ(writer_.SharedStringCount(), 2u);
  // Three of the five calls stored or found a string. The empty and the null one returned -1 and
  // are not counted as references.
  EXPECT_EQ(writer_.SharedStringReferences(), 3u);

  EXPECT_EQ(writer_.AddNumberFormat("0.00"), 2);
  EXPECT_EQ(writer_.AddNumberFormat("0%"), 9);
  EXPECT_EQ(writer_.AddNumberFormat("General"), 0);
  EXPECT_EQ(writer_.AddNumberFormat(""), 0);
  // Formats that are not built in are numbered from 164 in the order they arrive, and a repeated
  // one gets its old number.
  EXPECT_EQ(writer_.AddNumberFormat("000"), 164);
  EXPECT_EQ(writer_.AddNumberFormat("#,##0.##"), 165);
  EXPECT_EQ(writer_.AddNumberFormat("000"), 164);
}

// The palette's indexes start at 8, and colours are given blue-green-red. 0x00FE0000 is one step
// off pure blue and still lands on blue, entry 12.
TEST(ExcelPalette, ColoursMapToTheNearestFirstPaletteEntry) {
  const struct {
    int32_t bgr;
    int index;
  } cases[] = {{0x000000FF, 10}, {0x00808080, 23}, {0x00000000, 8}, {0x00FFFFFF, 9}, {0x0000FFFF, 13},
               {0x00FE0000, 12}, {0x00333333, 63}};
  for (const auto& c : cases) EXPECT_EQ(ExcelWriter::NearestPaletteIndex(c.bgr), c.index) << std::hex << c.bgr;
  EXPECT_EQ(ExcelWriter::BorderLineStyle(29), 1);
  EXPECT_EQ(ExcelWriter::BorderLineStyle(30), 2);
  EXPECT_EQ(ExcelWriter::BorderLineStyle(50), 5);
}

TEST(ExcelWorksheetModel, LimitsRefuseWhatIsBeyondThem) {
  ExcelWorksheetRow row;
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(row.AppendCell({}));
  EXPECT_FALSE(row.AppendCell({}));

  ExcelWorksheetRichTextString text;
  ASSERT_TRUE(text.Append(std::u16string(65535, u'x').c_str(), 0));
  EXPECT_FALSE(text.Append(u"y", 0));
  // A refused append leaves the string as it was, without cutting the new text to fit.
  EXPECT_EQ(text.Length(), 65535u);
  EXPECT_FALSE(text.Append(nullptr, 0));

  ExcelWorksheet sheet;
  for (size_t i = 0; i < ExcelWorksheet::kMaxRows; ++i) ASSERT_NE(sheet.AppendRow(), nullptr);
  EXPECT_EQ(sheet.AppendRow(), nullptr);
  EXPECT_FALSE(sheet.SetCell(65536, 0, {}));
  EXPECT_FALSE(sheet.SetCell(0, 256, {}));
  // One row and two cells have been refused so far. The merge ranges follow after this count.
  EXPECT_EQ(sheet.RefusedItems(), 3u);

  EXPECT_TRUE(sheet.AddMergeRange(0, 2, 0, 2));
  EXPECT_FALSE(sheet.AddMergeRange(1, 1, 1, 2));  // inside the first
  EXPECT_FALSE(sheet.AddMergeRange(3, 2, 0, 0));  // inverted
  // The arguments are first row, last row, first column, last column; column 256 is one past the
  // last.
  EXPECT_FALSE(sheet.AddMergeRange(0, 0, 255, 256));
  EXPECT_EQ(sheet.MergeRanges().size(), 1u);
}

}  // namespace
