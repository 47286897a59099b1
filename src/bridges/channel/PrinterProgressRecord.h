#pragma once
// The one message on the Progress socket: 12 bytes, little-endian; only byte 0 says "finished".
#include <array>
#include <cstdint>
#include <optional>
#include <span>

struct PrinterProgressRecord {
  uint8_t finished = 0;
  int32_t page = 0;
  int32_t pageCount = 0;

  static constexpr size_t kSize = 12;

  std::array<uint8_t, kSize> Encode() const {
    std::array<uint8_t, kSize> bytes{};
    bytes[0] = finished;
    for (int i = 0; i < 4; ++i) {
      bytes[4 + i] = uint8_t(uint32_t(page) >> (8 * i));
      bytes[8 + i] = uint8_t(uint32_t(pageCount) >> (8 * i));
    }
    return bytes;
  }

  // Nothing unless the message is exactly one record long.
  static std::optional<PrinterProgressRecord> Decode(std::span<const uint8_t> bytes) {
    if (bytes.size() != kSize) return std::nullopt;
    auto word = [&](size_t at) {
      return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                     uint32_t(bytes[at + 3]) << 24);
    };
    return PrinterProgressRecord{bytes[0], word(4), word(8)};
  }
};
