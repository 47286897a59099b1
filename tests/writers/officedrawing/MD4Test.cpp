#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MD4.h"

namespace {

std::string Hex(const uint8_t* d) {
  std::string s;
  char b[3];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(b, sizeof b, "%02x", d[i]);
    s += b;
  }
  return s;
}

}  // namespace

// The test suite of RFC 1320 (the empty message is refused here instead).
TEST(MD4, DigestsOfTheReferenceMessages) {
  struct Case {
    std::string message;
    const char* digest;
  } cases[] = {
      {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
      {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
      {"message digest", "d9130a8164549fe818874806e1c7014b"},
      {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "043f8582f241db351ce627e153e7f0e4"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "e33b4ddc9c38f2199c3e7b164fcc0536"},
  };
  for (const Case& c : cases) {
    uint8_t digest[16];
    ASSERT_TRUE(MD4::Digest(reinterpret_cast<const uint8_t*>(c.message.data()), c.message.size(), digest));
    EXPECT_EQ(Hex(digest), c.digest) << c.message;
  }
  uint8_t digest[16];
  EXPECT_FALSE(MD4::Digest(nullptr, 5, digest));
  EXPECT_FALSE(MD4::Digest(reinterpret_cast<const uint8_t*>("x"), 0, digest));
}
