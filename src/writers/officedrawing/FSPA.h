#pragma once
// The anchor of a shape in a Word document (26 bytes in the shape-anchor table).
#include <cstdint>

struct FSPA {
  static constexpr int kSize = 26;
  // Flags: bx page (0x2), by page (0x8) or paragraph (0x10), no wrapping (0x60), below the
  // text (0x4000).
  static constexpr uint16_t kPageAnchored = 0x406A;
  static constexpr uint16_t kParagraphAnchored = 0x4072;

  int32_t spid = 0;
  int32_t xaLeft = 0;
  int32_t yaTop = 0;
  int32_t xaRight = 0;
  int32_t yaBottom = 0;
  uint16_t flags = 0;
  int32_t cTxbx = 0;

  void WriteTo(uint8_t out[kSize]) const;
};
