#pragma once
// OfficeArt property ids and the values the drawing layer writes.
#include <cstdint>

namespace officeart {

constexpr uint16_t kRotation = 0x0004;
constexpr uint16_t kLTxid = 0x0080;
constexpr uint16_t kDxTextLeft = 0x0081;
constexpr uint16_t kDyTextTop = 0x0082;
constexpr uint16_t kDxTextRight = 0x0083;
constexpr uint16_t kDyTextBottom = 0x0084;
constexpr uint16_t kTextBooleans = 0x00BF;
constexpr uint16_t kGtextUnicode = 0x00C0;
constexpr uint16_t kGtextSize = 0x00C3;
constexpr uint16_t kGtextFont = 0x00C5;
constexpr uint16_t kGeometryTextBooleans = 0x00FF;
constexpr uint16_t kPib = 0x0104;
constexpr uint16_t kPictureTransparent = 0x0107;
constexpr uint16_t kGeoRight = 0x0142;
constexpr uint16_t kGeoBottom = 0x0143;
constexpr uint16_t kShapePath = 0x0144;
constexpr uint16_t kPVertices = 0x0145;
constexpr uint16_t kPSegmentInfo = 0x0146;
constexpr uint16_t kFillType = 0x0180;
constexpr uint16_t kFillColor = 0x0181;
constexpr uint16_t kFillOpacity = 0x0182;
constexpr uint16_t kFillBlip = 0x0186;
constexpr uint16_t kFillBooleans = 0x01BF;
constexpr uint16_t kLineColor = 0x01C0;
constexpr uint16_t kLineOpacity = 0x01C1;
constexpr uint16_t kLineWidth = 0x01CB;
constexpr uint16_t kLineMiterLimit = 0x01CC;
constexpr uint16_t kLineDashing = 0x01CE;
constexpr uint16_t kLineJoinStyle = 0x01D6;
constexpr uint16_t kLineEndCapStyle = 0x01D7;
constexpr uint16_t kLineBooleans = 0x01FF;
constexpr uint16_t kShadowColor = 0x0201;
constexpr uint16_t kShadowOffsetX = 0x0205;
constexpr uint16_t kShadowOffsetY = 0x0206;
constexpr uint16_t kShadowBooleans = 0x023F;
constexpr uint16_t kBWMode = 0x0304;
constexpr uint16_t kShapeBooleans = 0x033F;
constexpr uint16_t kPihlShape = 0x0382;
constexpr uint16_t kPosRelH = 0x0390;
constexpr uint16_t kPosRelV = 0x0392;
constexpr uint16_t kGroupShapeBooleans = 0x03BF;

constexpr int32_t kRelativeToPage = 1;
// Group-shape booleans: the shape is a hyperlink button; it lies behind the text.
constexpr int32_t kLinkButton = 0x00080008;
constexpr int32_t kBehindText = 0x00200020;
constexpr int32_t kNotFilled = 0x00100000;
constexpr int32_t kNotStroked = 0x00080000;
constexpr int32_t kStroked = 0x00080008;
constexpr int32_t kFillPicture = 3;
constexpr int32_t kShadowOn = 0x00020002;

}  // namespace officeart
