#pragma once
// A class or format identifier as the compound-file formats store it: the first three fields
// little-endian, the last eight bytes as they stand.
#include <cstdint>

#include "LittleEndian.h"

namespace ole {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

  void WriteTo(uint8_t* out) const {
    PutU32(out, data1);
    PutU16(out + 4, data2);
    PutU16(out + 6, data3);
    for (int i = 0; i < 8; ++i) out[8 + i] = data4[i];
  }
  static Guid ReadFrom(const uint8_t* in) {
    Guid g;
    g.data1 = GetU32(in);
    g.data2 = GetU16(in + 4);
    g.data3 = GetU16(in + 6);
    for (int i = 0; i < 8; ++i) g.data4[i] = in[8 + i];
    return g;
  }
  friend bool operator==(const Guid&, const Guid&) = default;
};

// Property sets of every Office document.
inline constexpr Guid kFmtidSummaryInformation = {
    0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
inline constexpr Guid kFmtidDocSummaryInformation = {
    0xD5CDD502, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};

}  // namespace ole
