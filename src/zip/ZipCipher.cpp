/*
 * Encrypts bytes in place with a keystream drawn from three running keys. The password goes
 * through the same Update as the plain bytes, so successive Encipher calls continue one stream and
 * their order matters.
 */
#include "ZipCipher.h"

#include "Crc32.h"

ZipCipher::ZipCipher(std::string_view password) : keys_{0x12345678u, 0x23456789u, 0x34567890u} {
  for (char c : password) Update(static_cast<uint8_t>(c));
}

void ZipCipher::Update(uint8_t plain) {
  keys_[0] = Crc32Step(keys_[0], plain);
  keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
  keys_[2] = Crc32Step(keys_[2], static_cast<uint8_t>(keys_[1] >> 24));
}

void ZipCipher::Encipher(uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint32_t t = (keys_[2] & 0xFFFF) | 2;
    const uint8_t plain = data[i];
    data[i] = static_cast<uint8_t>(plain ^ ((t * (t ^ 1)) >> 8));
    Update(plain);
  }
}
