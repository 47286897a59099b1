// Adding shapes: their anchors, property tables and pictures.
#include <algorithm>
#include <cstring>
#include <new>

#include "ClampedMath.h"
#include "MD4.h"
#include "OfficeDrawing.h"
#include "OfficeDrawingProperties.h"
#include "TextEncoding.h"

namespace {

constexpr int32_t kTwipToEmu = 635;

int32_t ToEmu(int32_t twips) { return Clamped32(int64_t(twips) * kTwipToEmu); }

int32_t Negate(int32_t v) { return Clamped32(-int64_t(v)); }

uint8_t BlipType(int32_t format) {
  switch (format) {
    case kPictureJpeg: return BlipStoreEntry::kJpeg;
    case kPicturePng: return BlipStoreEntry::kPng;
    default: return 0;
  }
}

// A zero-terminated UTF-8 field of at most capacity bytes, as UTF-16.
std::u16string FieldText(const char* field, size_t capacity) {
  return ole::DecodeUtf8(std::string_view(field, strnlen(field, capacity)));
}

void AppendUtf16WithZero(OfficeArtPropertyTable& table, const std::u16string& text) {
  for (char16_t c : text) table.AppendWord(c);
  table.AppendWord(0);
}

// Readers take the anchor of a shape turned by 45 to 135 or 225 to 315 degrees as the frame
// turned by 90 degrees about its centre, so such frames are stored that way.
void TurnFrameForRotation(FSPA* anchor, int32_t rotation) {
  int64_t degrees = ((int64_t(rotation) >> 16) % 360 + 360) % 360;
  if (!((degrees >= 45 && degrees < 135) || (degrees >= 225 && degrees < 315))) return;
  int64_t cx2 = int64_t(anchor->xaLeft) + anchor->xaRight;
  int64_t cy2 = int64_t(anchor->yaTop) + anchor->yaBottom;
  int64_t w = int64_t(anchor->xaRight) - anchor->xaLeft, h = int64_t(anchor->yaBottom) - anchor->yaTop;
  anchor->xaLeft = Clamped32((cx2 - h) / 2);
  anchor->xaRight = Clamped32((cx2 - h) / 2 + h);
  anchor->yaTop = Clamped32((cy2 - w) / 2);
  anchor->yaBottom = Clamped32((cy2 - w) / 2 + w);
}

int32_t TextLength(const char16_t* text) {
  int32_t n = 0;
  while (text[n] != 0 && n < INT32_MAX / 2 - 1) ++n;
  return n;
}

}  // namespace

OfficeDrawing::OfficeDrawing() { Reset(); }

void OfficeDrawing::Reset() {
  line_ = LineStyle();
  fill_ = FillStyle();
  path_.clear();
  pieces_.clear();
  shapes_.clear();
  blips_.clear();
  complete_ = true;
  longPaths_ = 0;
  splitPaths_ = 0;
  pathsWithoutPoints_ = 0;
  lastShapeId_ = kFirstShapeId - 1;
  textBoxCount_ = 0;
}

void OfficeDrawing::SetLineStyle(int32_t width, int32_t dashing, int32_t join, int32_t cap,
                                 int32_t miterLimit, bool stroked, int32_t color, int32_t opacity) {
  line_.width = width;
  line_.dashing = dashing;
  line_.join = join;
  line_.cap = cap;
  line_.miterLimit = miterLimit;
  line_.stroked = stroked;
  line_.color = color;
  line_.opacity = opacity;
}

void OfficeDrawing::SetFillStyle(bool filled, int32_t color, int32_t opacity, int32_t pictureWidth,
                                 int32_t pictureHeight, int32_t pictureFormat,
                                 const uint8_t* pictureData, int32_t pictureSize) {
  fill_.filled = filled;
  fill_.color = color;
  fill_.opacity = opacity;
  fill_.pictureWidth = pictureWidth;
  fill_.pictureHeight = pictureHeight;
  fill_.pictureFormat = pictureFormat;
  fill_.picture.clear();
  if (pictureData == nullptr || pictureSize <= 0 || BlipType(pictureFormat) == 0) return;
  try {
    fill_.picture.assign(pictureData, pictureData + pictureSize);
  } catch (const std::bad_alloc&) {
    fill_.picture.clear();
  }
}

OfficeDrawingShape* OfficeDrawing::NewShape(uint16_t type, int32_t flags) {
  try {
    auto shape = std::make_unique<OfficeDrawingShape>();
    shape->shapeType = type;
    shape->flags = flags;
    shape->spid = lastShapeId_ + 1;
    shapes_.push_back(std::move(shape));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ++lastShapeId_;
  return shapes_.back().get();
}

uint32_t OfficeDrawing::AddBlip(int32_t format, const uint8_t* data, size_t size) {
  uint8_t type = BlipType(format);
  if (type == 0 || data == nullptr || size == 0 || size > 0x7FFFFFFF - 25) return 0;
  try {
    BlipStoreEntry entry;
    entry.btWin32 = entry.btMacOS = type;
    MD4::Digest(data, size, entry.rgbUid);
    entry.size = uint32_t(size);
    entry.bytes.assign(data, data + size);
    blips_.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return uint32_t(blips_.size());
}

void OfficeDrawing::ApplyFillStyle(OfficeDrawingShape& shape) {
  OfficeArtPropertyTable& p = shape.primary;
  if (!fill_.filled) {
    p.Add(officeart::kFillBooleans, false, false, officeart::kNotFilled);
    return;
  }
  if (!fill_.picture.empty()) {
    uint32_t index = AddBlip(fill_.pictureFormat, fill_.picture.data(), fill_.picture.size());
    if (index > 0) {
      p.Add(officeart::kFillType, false, false, officeart::kFillPicture);
      p.Add(officeart::kFillBlip, true, false, int32_t(index));
    }
  }
  if (fill_.color != 0xFFFFFF) p.Add(officeart::kFillColor, false, false, fill_.color);
  if (fill_.opacity != 0x10000) p.Add(officeart::kFillOpacity, false, false, fill_.opacity);
}

void OfficeDrawing::ApplyLineStyle(OfficeDrawingShape& shape) {
  OfficeArtPropertyTable& p = shape.primary;
  if (!line_.stroked) {
    p.Add(officeart::kLineBooleans, false, false, officeart::kNotStroked);
    return;
  }
  const LineStyle defaults;
  if (line_.color != defaults.color) p.Add(officeart::kLineColor, false, false, line_.color);
  if (line_.opacity != defaults.opacity) p.Add(officeart::kLineOpacity, false, false, line_.opacity);
  if (line_.width != defaults.width) p.Add(officeart::kLineWidth, false, false, line_.width);
  if (line_.miterLimit != defaults.miterLimit)
    p.Add(officeart::kLineMiterLimit, false, false, line_.miterLimit);
  if (line_.dashing != defaults.dashing) p.Add(officeart::kLineDashing, false, false, line_.dashing);
  if (line_.join != defaults.join) p.Add(officeart::kLineJoinStyle, false, false, line_.join);
  if (line_.cap != defaults.cap) p.Add(officeart::kLineEndCapStyle, false, false, line_.cap);
  p.Add(officeart::kLineBooleans, false, false, officeart::kStroked);
}

bool OfficeDrawing::AttachHyperlink(OfficeDrawingShape& shape, const char* link) {
  std::vector<uint8_t> data = MakeHyperlinkData(link);
  if (data.empty()) return false;
  shape.primary.Add(officeart::kPihlShape, true, true, int32_t(data.size()));
  shape.primary.AppendBytes(data.data(), data.size());
  return true;
}

bool OfficeDrawing::AddPicture(FSPA* anchor, const MSWordImage& image, const char* link,
                               const uint8_t* clientAnchor, int anchorLength) {
  if (image.data == nullptr || image.dataSize <= 0 || BlipType(image.format) == 0) return false;
  int32_t flags = OfficeDrawingShape::kAdded | (image.flipH ? OfficeDrawingShape::kFlipH : 0) |
                  (image.flipV ? OfficeDrawingShape::kFlipV : 0);
  OfficeDrawingShape* shape = NewShape(OfficeDrawingShape::kPictureFrame, flags);
  if (shape == nullptr) return false;
  uint32_t pib = AddBlip(image.format, image.data, size_t(image.dataSize));
  if (pib == 0) {
    shapes_.pop_back();
    --lastShapeId_;
    return false;
  }
  *anchor = FSPA{shape->spid, image.left, image.top, Clamped32(int64_t(image.right) + 1),
                 Clamped32(int64_t(image.bottom) + 1),
                 uint16_t(0x006A | (image.inFront ? 0 : 0x4000)), 0};
  TurnFrameForRotation(anchor, Negate(image.rotation));
  if (image.paragraphAnchor) {
    anchor->yaTop = Clamped32(int64_t(anchor->yaTop) - image.paragraphTop);
    anchor->yaBottom = Clamped32(int64_t(anchor->yaBottom) - image.paragraphTop);
    anchor->flags = uint16_t((anchor->flags & 0xFFF7) | 0x10);
  }
  shape->SetClientAnchor(clientAnchor, anchorLength);

  OfficeArtPropertyTable& p = shape->primary;
  if (image.rotation != 0) p.Add(officeart::kRotation, false, false, Negate(image.rotation));
  p.Add(officeart::kPib, true, false, int32_t(pib));
  if (image.transparentColor != -1)
    p.Add(officeart::kPictureTransparent, false, false, image.transparentColor);
  ApplyLineStyle(*shape);
  int32_t buttons = AttachHyperlink(*shape, link) ? officeart::kLinkButton : 0;
  if (image.behindDocument) buttons |= officeart::kBehindText;
  if (buttons) p.Add(officeart::kGroupShapeBooleans, false, false, buttons);
  shape->tertiary.Add(officeart::kPosRelH, false, false, officeart::kRelativeToPage);
  // A shape set from its paragraph has no vertical reference of its own: readers take the
  // anchor's (the paragraph, which its offsets are measured from), as the property's default is;
  // a value written was read as the anchor's line by one reader and as the page by another.
  if (!image.paragraphAnchor) shape->tertiary.Add(officeart::kPosRelV, false, false, officeart::kRelativeToPage);
  return true;
}

bool OfficeDrawing::AddTextShape(FSPA* anchor, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, const MSWordCharFormat& format, int32_t rotation,
                                 int32_t /*zOrder*/, const char16_t* text, const char* link,
                                 const uint8_t* clientAnchor, int anchorLength) {
  if (text == nullptr) return false;
  int32_t booleans = 0x40004000;  // geometry text on
  if (format.bold) booleans |= 0x00200020;
  if (format.italic) booleans |= 0x00100010;
  if (format.underline) booleans |= 0x00080008;
  if (format.strikeout) booleans |= 0x00010001;
  if (format.smallCaps) booleans |= 0x00020002;
  if (format.shadow) booleans |= 0x00040004;
  OfficeDrawingShape* shape = NewShape(OfficeDrawingShape::kTextEffect, OfficeDrawingShape::kAdded);
  if (shape == nullptr) return false;
  *anchor = FSPA{shape->spid, left, top, right, bottom, FSPA::kPageAnchored, 0};
  TurnFrameForRotation(anchor, rotation);
  shape->SetClientAnchor(clientAnchor, anchorLength);

  OfficeArtPropertyTable& p = shape->primary;
  if (rotation != 0) p.Add(officeart::kRotation, false, false, rotation);
  int32_t length = TextLength(text);
  p.Add(officeart::kGtextUnicode, true, true, 2 * length + 2);
  AppendUtf16WithZero(p, std::u16string(text, size_t(length)));
  p.Add(officeart::kGtextSize, false, false, int32_t(uint32_t(format.size) << 15));
  std::u16string face = FieldText(format.faceName, sizeof format.faceName);
  p.Add(officeart::kGtextFont, true, true, int32_t(2 * face.size() + 2));
  AppendUtf16WithZero(p, face);
  p.Add(officeart::kGeometryTextBooleans, false, false, booleans);
  ApplyFillStyle(*shape);
  ApplyLineStyle(*shape);
  if (format.shadow) {
    p.Add(officeart::kShadowColor, false, false, format.shadowColor);
    p.Add(officeart::kShadowOffsetX, false, false, format.shadowOffsetX);
    p.Add(officeart::kShadowOffsetY, false, false, format.shadowOffsetY);
    p.Add(officeart::kShadowBooleans, false, false, officeart::kShadowOn);
  }
  bool linked = AttachHyperlink(*shape, link);
  p.Add(officeart::kGroupShapeBooleans, false, false, linked ? 0x00280028 : 0x00280020);
  shape->tertiary.Add(officeart::kPosRelH, false, false, officeart::kRelativeToPage);
  shape->tertiary.Add(officeart::kPosRelV, false, false, officeart::kRelativeToPage);
  return true;
}

bool OfficeDrawing::AddTextBox(FSPA* anchor, const MSWordTextBox* box, bool anchoredToParagraph,
                               int32_t paragraphTop, const uint8_t* clientAnchor, int anchorLength,
                               int32_t textId) {
  if (box == nullptr) return false;
  OfficeDrawingShape* shape = NewShape(OfficeDrawingShape::kTextBox, OfficeDrawingShape::kAdded);
  if (shape == nullptr) return false;
  *anchor = FSPA{shape->spid, box->left, box->top, box->right, box->bottom, FSPA::kPageAnchored, 0};
  if (anchoredToParagraph) {
    anchor->yaTop = Clamped32(int64_t(box->top) - paragraphTop);
    anchor->yaBottom = Clamped32(int64_t(box->bottom) - paragraphTop + 1);
    anchor->flags = FSPA::kParagraphAnchored;
  }
  // Square wrapping on both sides, in front: the text beside the box goes around it.
  if (box->wrapsText) anchor->flags = uint16_t((anchor->flags & ~0x5FE0) | 2 << 5);
  shape->SetClientAnchor(clientAnchor, anchorLength);
  shape->clientTextbox = ++textBoxCount_ << 16;

  OfficeArtPropertyTable& p = shape->primary;
  if (textId != -1) p.Add(officeart::kLTxid, false, false, textId);
  p.Add(officeart::kDxTextLeft, false, false, ToEmu(box->marginLeft));
  p.Add(officeart::kDyTextTop, false, false, ToEmu(box->marginTop));
  p.Add(officeart::kDxTextRight, false, false, ToEmu(box->marginRight));
  p.Add(officeart::kDyTextBottom, false, false, ToEmu(box->marginBottom));
  if (box->fitToText) p.Add(officeart::kTextBooleans, false, false, 0x00020002);
  // The box's border and fill stay the current styles for later shapes.
  SetFillStyle(box->hasFill != 0, box->fillColor, 0x10000, 0, 0, kPicturePng, nullptr, 0);
  SetLineStyle(ToEmu(box->borderWidth), 0, 1, 2, 0xA0000, box->hasBorder != 0, box->borderColor,
               0x10000);
  ApplyFillStyle(*shape);
  ApplyLineStyle(*shape);
  if (box->hasShadow) {
    p.Add(officeart::kShadowColor, false, false, box->shadowColor);
    p.Add(officeart::kShadowOffsetX, false, false, ToEmu(box->shadowOffsetX));
    p.Add(officeart::kShadowOffsetY, false, false, ToEmu(box->shadowOffsetY));
    p.Add(officeart::kShadowBooleans, false, false, officeart::kShadowOn);
  }
  shape->tertiary.Add(officeart::kPosRelH, false, false, officeart::kRelativeToPage);
  // A shape set from its paragraph has no vertical reference of its own: readers take the
  // anchor's (the paragraph, which its offsets are measured from), as the property's default is;
  // a value written was read as the anchor's line by one reader and as the page by another.
  if (!anchoredToParagraph) shape->tertiary.Add(officeart::kPosRelV, false, false, officeart::kRelativeToPage);
  return true;
}

void OfficeDrawing::SetTextBoxText(int32_t spid, int32_t number) {
  for (auto& shape : shapes_) {
    if (shape && shape->spid == spid && shape->shapeType == OfficeDrawingShape::kTextBox) {
      shape->clientTextbox = number << 16;
      shape->primary.SetValue(officeart::kLTxid, number << 16);
    }
  }
}

size_t OfficeDrawing::FindShape(int32_t spid) const {
  const int64_t guess = int64_t(spid) - kFirstShapeId;
  if (guess >= 0 && guess < int64_t(shapes_.size()) && shapes_[size_t(guess)] && shapes_[size_t(guess)]->spid == spid)
    return size_t(guess);
  for (size_t i = 0; i < shapes_.size(); ++i)
    if (shapes_[i] && shapes_[i]->spid == spid) return i;
  return shapes_.size();
}

void OfficeDrawing::SetShapeClientData(int32_t spid, const uint8_t* bytes, int length) {
  const size_t i = FindShape(spid);
  if (i == shapes_.size()) return;
  shapes_[i]->SetClientAnchor(bytes, length);
  shapes_[i]->clientData = -1;
}
