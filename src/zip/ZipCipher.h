#pragma once
// The traditional PKWARE encryption of the zip format: three keys set from the password and
// updated with every plain byte.
#include <cstddef>
#include <cstdint>
#include <string_view>

class ZipCipher {
 public:
  explicit ZipCipher(std::string_view password);
  // Enciphers data in place.
  void Encipher(uint8_t* data, size_t length);

 private:
  void Update(uint8_t plain);
  uint32_t keys_[3];
};
