#pragma once
// One picture of the drawing's picture store: the 36-byte FBSE body and, until the picture is
// written, its bytes.
#include <cstdint>
#include <vector>

struct BlipStoreEntry {
  static constexpr int kSize = 36;
  // Picture types (btWin32 / btMacOS).
  static constexpr uint8_t kJpeg = 5;
  static constexpr uint8_t kPng = 6;
  static constexpr uint8_t kDib = 7;
  static constexpr uint16_t kWrittenTag = 0x00FF;

  uint8_t btWin32 = 0;
  uint8_t btMacOS = 0;
  uint8_t rgbUid[16] = {};
  uint16_t tag = 0;
  uint32_t size = 0;
  uint32_t cRef = 1;
  uint32_t foDelay = 0;
  std::vector<uint8_t> bytes;

  void WriteTo(uint8_t out[kSize]) const;
  // The BLIP record's instance for this picture type.
  uint16_t BlipInstance() const;
};
