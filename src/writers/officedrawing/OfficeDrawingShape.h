#pragma once
// One shape collected by the drawing layer until it is written.
#include <cstdint>
#include <cstring>

#include "OfficeArtPropertyTable.h"

struct OfficeDrawingShape {
  // Shape types (the Sp record's instance).
  static constexpr uint16_t kFreeform = 0;
  static constexpr uint16_t kRectangle = 1;
  static constexpr uint16_t kPictureFrame = 75;
  static constexpr uint16_t kTextEffect = 136;
  static constexpr uint16_t kTextBox = 202;
  // Sp flags.
  static constexpr int32_t kGroup = 0x001;
  static constexpr int32_t kPatriarch = 0x004;
  static constexpr int32_t kFlipH = 0x040;
  static constexpr int32_t kFlipV = 0x080;
  static constexpr int32_t kHaveAnchor = 0x200;
  static constexpr int32_t kBackground = 0x400;
  static constexpr int32_t kHaveSpt = 0x800;
  static constexpr int32_t kAdded = kHaveAnchor | kHaveSpt;
  static constexpr int kMaxClientAnchor = 32;

  uint16_t shapeType = kFreeform;
  int32_t spid = 0;
  int32_t flags = kAdded;
  OfficeArtPropertyTable primary;
  OfficeArtPropertyTable tertiary;
  int32_t clientData = 1;  // -1: an empty client-data record
  int32_t clientTextbox = 0;
  uint8_t clientAnchor[kMaxClientAnchor] = {};
  int clientAnchorLength = 0;

  // Longer anchors are not stored.
  void SetClientAnchor(const uint8_t* bytes, int length) {
    clientAnchorLength = 0;
    if (bytes == nullptr || length <= 0 || length > kMaxClientAnchor) return;
    std::memcpy(clientAnchor, bytes, size_t(length));
    clientAnchorLength = length;
  }
};
