// Pictures, text effects, text boxes, links and styles of the drawing layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DrawingTestUtil.h"
#include "Guid.h"
#include "OfficeDrawingProperties.h"

using drawingtest::Properties;
using officearttest::FindProperty;

namespace {

const uint8_t kFakeJpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 0xFF, 0xD9};

MSWordImage Picture(int32_t format = kPictureJpeg) {
  MSWordImage image;
  image.left = 100;
  image.top = 200;
  image.right = 1100;
  image.bottom = 700;
  image.format = format;
  image.data = kFakeJpeg;
  image.dataSize = sizeof kFakeJpeg;
  return image;
}

std::u16string Utf16At(const std::vector<uint8_t>& b, size_t at, size_t units) {
  std::u16string s;
  for (size_t i = 0; i < units; ++i) s.push_back(char16_t(ole::GetU16(&b[at + 2 * i])));
  return s;
}

}  // namespace

TEST(OfficeDrawingShapes, EveryPictureGetsAStoreEntryOfItsOwn) {
  OfficeDrawing d;
  FSPA first, second;
  MSWordImage image = Picture();
  ASSERT_TRUE(d.AddPicture(&first, image, nullptr, nullptr, 0));
  image.inFront = 1;
  image.flipH = 1;
  ASSERT_TRUE(d.AddPicture(&second, image, nullptr, nullptr, 0));
  ASSERT_EQ(d.Blips().size(), 2u);
  EXPECT_EQ(std::memcmp(d.Blips()[0].rgbUid, d.Blips()[1].rgbUid, 16), 0);
  EXPECT_EQ(d.Blips()[0].btWin32, BlipStoreEntry::kJpeg);
  EXPECT_EQ(d.Shapes()[1]->primary.Find(officeart::kPib, 0), 2);
  EXPECT_EQ(d.Shapes()[1]->flags & OfficeDrawingShape::kFlipH, OfficeDrawingShape::kFlipH);
  // Pictures reach one twip further; one behind the text says so in its anchor.
  EXPECT_EQ(first.xaRight, 1101);
  EXPECT_EQ(first.yaBottom, 701);
  EXPECT_EQ(first.flags, 0x406A);
  EXPECT_EQ(second.flags, 0x006A);
}

TEST(OfficeDrawingShapes, PicturesOtherThanJpegAndPngAreRefused) {
  OfficeDrawing d;
  FSPA anchor;
  for (int32_t format : {int32_t(kPictureDib), 3, -1, 7}) {
    EXPECT_FALSE(d.AddPicture(&anchor, Picture(format), nullptr, nullptr, 0)) << format;
  }
  MSWordImage empty = Picture();
  empty.dataSize = 0;
  EXPECT_FALSE(d.AddPicture(&anchor, empty, nullptr, nullptr, 0));
  EXPECT_TRUE(d.Shapes().empty());
  EXPECT_TRUE(d.Blips().empty());
  // A path filled with such a picture is filled plainly.
  d.SetFillStyle(true, 0x00FF00, 0x10000, 2, 2, kPictureDib, kFakeJpeg, sizeof kFakeJpeg);
  d.BeginPath();
  d.MoveTo(0, 0);
  d.LineTo(10, 10);
  ASSERT_TRUE(d.PaintPath(&anchor, false, 0, false, nullptr, nullptr, 0));
  EXPECT_TRUE(d.Blips().empty());
  EXPECT_EQ(d.Shapes()[0]->primary.Find(officeart::kFillColor, -1), 0x00FF00);
  EXPECT_EQ(d.Shapes()[0]->primary.Find(officeart::kFillType, -1), -1);
}

TEST(OfficeDrawingShapes, APictureAnchoredToAParagraphAndTurned) {
  OfficeDrawing d;
  MSWordImage image = Picture(kPicturePng);
  image.paragraphAnchor = 1;
  image.paragraphTop = 150;
  image.rotation = 30 << 16;
  image.transparentColor = 0xFFFFFF;
  image.behindDocument = 1;
  FSPA anchor;
  ASSERT_TRUE(d.AddPicture(&anchor, image, "http://example.com/", nullptr, 0));
  EXPECT_EQ(anchor.yaTop, 50);
  EXPECT_EQ(anchor.yaBottom, 551);
  EXPECT_EQ(anchor.flags, (0x406A & 0xFFF7) | 0x10);
  auto props = Properties(d.Shapes()[0]->primary);
  EXPECT_EQ(FindProperty(props, officeart::kRotation)->value, -(30 << 16));
  EXPECT_EQ(FindProperty(props, officeart::kPictureTransparent)->value, 0xFFFFFF);
  EXPECT_EQ(FindProperty(props, officeart::kGroupShapeBooleans)->value,
            officeart::kLinkButton | officeart::kBehindText);
  EXPECT_EQ(FindProperty(props, officeart::kFillColor), nullptr);  // pictures carry no fill
  EXPECT_EQ(d.Blips()[0].btWin32, BlipStoreEntry::kPng);
}

TEST(OfficeDrawingShapes, HyperlinkDataNamesTheTargetOrTheBookmark) {
  std::vector<uint8_t> url = OfficeDrawing::MakeHyperlinkData("http://example.com/a");
  ASSERT_FALSE(url.empty());
  EXPECT_TRUE(ole::Guid::ReadFrom(url.data()) ==
              (ole::Guid{0x79EAC9D0, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}}));
  EXPECT_EQ(ole::GetU32(&url[16]), 2u);     // version
  EXPECT_EQ(ole::GetU32(&url[20]), 0x17u);  // moniker, absolute, display name
  EXPECT_EQ(ole::GetU32(&url[24]), 21u);    // display name with its zero
  EXPECT_EQ(Utf16At(url, 28, 20), u"http://example.com/a");
  size_t moniker = 28 + 42;
  EXPECT_TRUE(ole::Guid::ReadFrom(&url[moniker]) ==
              (ole::Guid{0x79EAC9E0, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}}));
  EXPECT_EQ(ole::GetU32(&url[moniker + 16]), 42u);
  EXPECT_EQ(Utf16At(url, moniker + 20, 21), std::u16string(u"http://example.com/a") + u'\0');
  EXPECT_EQ(url.size(), moniker + 20 + 42);

  std::vector<uint8_t> page = OfficeDrawing::MakeHyperlinkData("bkm://bkmpage2");
  EXPECT_EQ(ole::GetU32(&page[20]), 0x1Cu);  // display name and location, no moniker
  size_t location = 28 + 2 * 15;
  EXPECT_EQ(ole::GetU32(&page[location]), 9u);
  EXPECT_EQ(Utf16At(page, location + 4, 8), u"bkmpage2");

  EXPECT_TRUE(OfficeDrawing::MakeHyperlinkData(nullptr).empty());
  EXPECT_TRUE(OfficeDrawing::MakeHyperlinkData("").empty());
}

TEST(OfficeDrawingShapes, LinksOf2048CharactersAreDropped) {
  for (size_t length : {2047u, 2048u}) {
    std::string link = "http://x/" + std::string(length - 9, 'a');
    OfficeDrawing d;
    d.BeginPath();
    d.MoveTo(0, 0);
    d.LineTo(5, 5);
    FSPA anchor;
    ASSERT_TRUE(d.PaintPath(&anchor, false, 0, false, link.c_str(), nullptr, 0));
    auto props = Properties(d.Shapes()[0]->primary);
    bool linked = length < 2048;
    EXPECT_EQ(FindProperty(props, officeart::kPihlShape) != nullptr, linked) << length;
    EXPECT_EQ(FindProperty(props, officeart::kGroupShapeBooleans) != nullptr, linked) << length;
  }
}

TEST(OfficeDrawingShapes, ATextEffectCarriesItsTextFontAndStyle) {
  OfficeDrawing d;
  MSWordCharFormat format;
  format.size = 48;
  std::strcpy(format.faceName, "Arial");
  format.bold = 1;
  format.shadow = 1;
  format.shadowColor = 0x808080;
  format.shadowOffsetX = 12700;
  FSPA anchor;
  EXPECT_FALSE(d.AddTextShape(&anchor, 0, 0, 10, 10, format, 0, 0, nullptr, nullptr, nullptr, 0));
  ASSERT_TRUE(d.AddTextShape(&anchor, 100, 200, 2000, 600, format, 45 << 16, 3, u"Tilted",
                             nullptr, nullptr, 0));
  EXPECT_EQ(anchor.flags, 0x406A);
  EXPECT_EQ(d.Shapes()[0]->shapeType, OfficeDrawingShape::kTextEffect);
  auto props = Properties(d.Shapes()[0]->primary);
  EXPECT_EQ(FindProperty(props, officeart::kRotation)->value, 45 << 16);
  const auto* text = FindProperty(props, officeart::kGtextUnicode);
  EXPECT_EQ(text->value, 14);
  EXPECT_EQ(Utf16At(text->complexData, 0, 7), std::u16string(u"Tilted") + u'\0');
  EXPECT_EQ(FindProperty(props, officeart::kGtextSize)->value, 24 << 16);
  EXPECT_EQ(Utf16At(FindProperty(props, officeart::kGtextFont)->complexData, 0, 5), u"Arial");
  EXPECT_EQ(FindProperty(props, officeart::kGeometryTextBooleans)->value, 0x40004000 | 0x00200020 | 0x00040004);
  EXPECT_EQ(FindProperty(props, officeart::kShadowOffsetX)->value, 12700);
  EXPECT_EQ(FindProperty(props, officeart::kGroupShapeBooleans)->value, 0x00280020);
}

TEST(OfficeDrawingShapes, ATextBoxSetsTheStylesOfTheShapesAfterIt) {
  OfficeDrawing d;
  MSWordTextBox box;
  box.left = 1000, box.top = 2000, box.right = 5000, box.bottom = 3000;
  box.marginLeft = 10, box.marginTop = 20, box.marginRight = 30, box.marginBottom = 40;
  box.hasBorder = 1, box.borderColor = 0x0000FF, box.borderWidth = 20;
  box.hasFill = 1, box.fillColor = 0xEEEEEE;
  box.fitToText = 1;
  FSPA anchor;
  EXPECT_FALSE(d.AddTextBox(&anchor, nullptr, false, 0, nullptr, 0, -1));
  ASSERT_TRUE(d.AddTextBox(&anchor, &box, true, 1500, nullptr, 0, 1 << 16));
  EXPECT_EQ(anchor.yaTop, 500);
  EXPECT_EQ(anchor.yaBottom, 1501);
  EXPECT_EQ(anchor.flags, 0x4072);
  const OfficeDrawingShape& shape = *d.Shapes()[0];
  EXPECT_EQ(shape.clientTextbox, 1 << 16);
  auto props = Properties(shape.primary);
  EXPECT_EQ(FindProperty(props, officeart::kLTxid)->value, 1 << 16);
  EXPECT_EQ(FindProperty(props, officeart::kDyTextBottom)->value, 40 * 635);
  EXPECT_EQ(FindProperty(props, officeart::kTextBooleans)->value, 0x00020002);
  EXPECT_EQ(FindProperty(props, officeart::kLineWidth)->value, 20 * 635);
  EXPECT_EQ(FindProperty(props, officeart::kLineJoinStyle)->value, 1);
  // The next path is drawn with the box's border and fill.
  d.BeginPath();
  d.MoveTo(0, 0);
  d.LineTo(5, 5);
  ASSERT_TRUE(d.PaintPath(&anchor, false, 0, false, nullptr, nullptr, 0));
  EXPECT_EQ(d.Shapes()[1]->primary.Find(officeart::kLineColor, -1), 0x0000FF);
  EXPECT_EQ(d.Shapes()[1]->primary.Find(officeart::kFillColor, -1), 0xEEEEEE);
  EXPECT_EQ(d.Shapes()[1]->clientTextbox, 0);
}

// Wrapping of the anchor (bits 5 to 8) and its sides (9 to 12): a box that the text goes around is
// wrapped square on both sides and stands in front; the others let the text run under them.
TEST(OfficeDrawingShapes, ATextBoxThatTextGoesAroundIsWrappedSquareOnBothSides) {
  struct Case {
    bool paragraph;
    uint8_t wraps;
    uint16_t flags;
  } const cases[] = {{false, 0, 0x406A}, {false, 1, 0x004A}, {true, 0, 0x4072}, {true, 1, 0x0052}};
  for (const Case& c : cases) {
    OfficeDrawing d;
    MSWordTextBox box;
    box.left = 1000, box.top = 2000, box.right = 1600, box.bottom = 2900;
    box.wrapsText = c.wraps;
    FSPA anchor;
    ASSERT_TRUE(d.AddTextBox(&anchor, &box, c.paragraph, 1500, nullptr, 0, 1 << 16));
    EXPECT_EQ(anchor.flags, c.flags) << c.paragraph << " " << int(c.wraps);
  }
}

TEST(OfficeDrawingShapes, DefaultStylesWriteOnlyWhatDiffers) {
  OfficeDrawing d;
  FSPA anchor;
  auto paint = [&] {
    d.BeginPath();
    d.MoveTo(0, 0);
    d.LineTo(5, 5);
    EXPECT_TRUE(d.PaintPath(&anchor, false, 0, false, nullptr, nullptr, 0));
    return Properties(d.Shapes().back()->primary);
  };
  auto props = paint();
  EXPECT_EQ(props.size(), 6u);  // geometry (5) and the line booleans
  EXPECT_EQ(FindProperty(props, officeart::kLineBooleans)->value, officeart::kStroked);
  d.SetLineStyle(9525, 0, 2, 2, 0x80000, false, 0, 0x10000);
  d.SetFillStyle(false, 0, 0x10000, 0, 0, kPicturePng, nullptr, 0);
  props = paint();
  EXPECT_EQ(FindProperty(props, officeart::kLineBooleans)->value, officeart::kNotStroked);
  EXPECT_EQ(FindProperty(props, officeart::kFillBooleans)->value, officeart::kNotFilled);
  d.SetLineStyle(25400, 2, 0, 1, 0x40000, true, 0x123456, 0x8000);
  d.SetFillStyle(true, 0x00FF00, 0x4000, 2, 2, kPicturePng, kFakeJpeg, sizeof kFakeJpeg);
  props = paint();
  for (auto [id, value] : std::vector<std::pair<uint16_t, int32_t>>{
           {officeart::kLineColor, 0x123456}, {officeart::kLineOpacity, 0x8000},
           {officeart::kLineWidth, 25400}, {officeart::kLineMiterLimit, 0x40000},
           {officeart::kLineDashing, 2}, {officeart::kLineJoinStyle, 0},
           {officeart::kLineEndCapStyle, 1}, {officeart::kFillType, 3}, {officeart::kFillBlip, 1},
           {officeart::kFillColor, 0x00FF00}, {officeart::kFillOpacity, 0x4000}}) {
    ASSERT_NE(FindProperty(props, id), nullptr) << id;
    EXPECT_EQ(FindProperty(props, id)->value, value) << id;
  }
}

TEST(OfficeDrawingShapes, ClientAnchorsLongerThan32BytesAreNotStored) {
  OfficeDrawing d;
  uint8_t bytes[33] = {1, 2, 3};
  FSPA anchor;
  d.AddPicture(&anchor, Picture(), nullptr, bytes, 33);
  d.AddPicture(&anchor, Picture(), nullptr, bytes, 4);
  EXPECT_EQ(d.Shapes()[0]->clientAnchorLength, 0);
  EXPECT_EQ(d.Shapes()[1]->clientAnchorLength, 4);
  d.SetShapeClientData(d.Shapes()[0]->spid, bytes, 8);
  EXPECT_EQ(d.Shapes()[0]->clientAnchorLength, 8);
  EXPECT_EQ(d.Shapes()[0]->clientData, -1);
}

// A shape turned by about a quarter turn is anchored by its frame turned about its centre.
TEST(OfficeDrawingShapes, QuarterTurnedShapesStoreTheirFrameTurned) {
  struct Case {
    int32_t degrees;
    bool turned;
  } cases[] = {{0, false}, {30, false}, {45, true}, {90, true}, {134, true}, {135, false},
               {180, false}, {270, true}, {-90, true}, {-45, false}};
  for (const Case& c : cases) {
    OfficeDrawing d;
    FSPA anchor;
    ASSERT_TRUE(d.AddTextShape(&anchor, 1000, 2000, 4000, 2600, MSWordCharFormat(), c.degrees * 65536,
                               0, u"x", nullptr, nullptr, 0));
    FSPA expected{anchor.spid, 1000, 2000, 4000, 2600, 0x406A, 0};
    if (c.turned) expected = FSPA{anchor.spid, 2200, 800, 2800, 3800, 0x406A, 0};
    EXPECT_EQ(anchor.xaLeft, expected.xaLeft) << c.degrees;
    EXPECT_EQ(anchor.yaTop, expected.yaTop) << c.degrees;
    EXPECT_EQ(anchor.xaRight, expected.xaRight) << c.degrees;
    EXPECT_EQ(anchor.yaBottom, expected.yaBottom) << c.degrees;
  }
  // Pictures are turned the other way round; a quarter turn either way swaps the frame.
  OfficeDrawing d;
  MSWordImage image = Picture(kPicturePng);
  image.rotation = 90 << 16;
  image.paragraphAnchor = 1;
  image.paragraphTop = 100;
  FSPA anchor;
  ASSERT_TRUE(d.AddPicture(&anchor, image, nullptr, nullptr, 0));
  EXPECT_EQ(anchor.xaRight - anchor.xaLeft, 501);  // the frame was 1001 x 501 (with its extra twip)
  EXPECT_EQ(anchor.yaBottom - anchor.yaTop, 1001);
  EXPECT_EQ(anchor.yaTop, (200 + 701) / 2 - 500 - 100);
}
