// PalmDOC compression: the byte codes it emits, and the same matches as a plain backward search.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "MobiWriter.h"

namespace {

std::string Compress(const std::string& s) {
  return MobiWriter::CompressRecord(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The encoder as the format describes it, with the slow search: for each length from 10 down to
// 3, the nearest earlier occurrence that does not overlap, taken only within 2,047 bytes.
std::string ReferenceCompress(const std::string& text) {
  const auto* b = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  auto high = [](uint8_t c) { return (c >= 1 && c <= 8) || c >= 0x80; };
  std::string out;
  size_t a = 0;
  while (a < n) {
    bool matched = false;
    if (a >= 11 && n - a >= 11) {
      for (size_t len = 10; len >= 3 && !matched; --len) {
        for (size_t start = a - len + 1; start-- > 0;) {
          if (std::equal(b + start, b + start + len, b + a)) {
            if (a - start <= 2047) {
              const unsigned v = static_cast<unsigned>((a - start) * 8 + len - 3);
              out += static_cast<char>(0x80 + (v >> 8));
              out += static_cast<char>(v & 0xFF);
              a += len;
              matched = true;
            }
            break;
          }
        }
      }
    }
    if (matched) continue;
    if (b[a] == ' ' && a + 1 < n && b[a + 1] >= 0x40 && b[a + 1] <= 0x7F) {
      out += static_cast<char>(b[a + 1] ^ 0x80);
      a += 2;
    } else if (!high(b[a])) {
      out += static_cast<char>(b[a++]);
    } else {
      size_t k = 1;
      while (k < 8 && a + k < n && high(b[a + k])) ++k;
      out += static_cast<char>(k);
      out.append(text, a, k);
      a += k;
    }
  }
  return out;
}

TEST(PalmDocCompression, EmitsTheFormatsByteCodes) {
  const std::string nine80(9, '\x80');
  const struct {
    const char* what;
    std::string input;
    std::string expected;
  } cases[] = {
      {"ten bytes or fewer are literals", "aaaaaaaaaa", "aaaaaaaaaa"},
      {"a space pairs with a letter", "ab c", "ab\xE3"},
      {"a space before a digit stays", " 1", " 1"},
      {"a zero byte is itself", Bytes({'a', 0, 'b'}), Bytes({'a', 0, 'b'})},
      {"a high byte runs alone before ASCII", "\xE9" "A", "\x01\xE9" "A"},
      {"runs hold eight bytes at most", nine80, "\x08" + std::string(8, '\x80') + "\x01\x80"},
      {"control bytes 1 to 8 run too", Bytes({3, 4, 'x'}), Bytes({2, 3, 4, 'x'})},
      {"twelve letters twice: literals, one match of 10 at distance 12, two literals",
       "abcdefghijklabcdefghijkl", "abcdefghijkl\x80\x67kl"},
  };
  for (const auto& c : cases) EXPECT_EQ(Compress(c.input), c.expected) << c.what;
}

TEST(PalmDocCompression, ATwentyByteRepeatBecomesTwoMatchesAndFarRepeatsStayLiteral) {
  std::mt19937 random(7);
  auto noise = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('A' + random() % 26);
    return s;
  };
  const std::string repeated = noise(20);
  const std::string near = noise(40) + repeated + noise(80) + repeated + noise(40);
  const std::string out = Compress(near);
  EXPECT_NE(out.find("\x83\x27\x83\x27"), std::string::npos);  // distance 100, length 10, twice
  // The same 20 bytes 2,048 apart (and 2,047 apart for contrast).
  for (size_t gap : {2048u, 2047u}) {
    std::string far = noise(40) + repeated;
    far += noise(gap - repeated.size()) + repeated + noise(40);
    const std::string ours = Compress(far);
    EXPECT_EQ(ours, ReferenceCompress(far)) << gap;
    // Distance 2,047 with length 10 is the code BF FF; 2,048 has no code at all.
    EXPECT_EQ(ours.find("\xBF\xFF") != std::string::npos, gap == 2047) << gap;
  }
}

// The hash-chain search must pick exactly the matches the plain search picks.
TEST(PalmDocCompression, GivesTheSameBytesAsThePlainSearch) {
  std::mt19937 random(2024);
  std::vector<std::string> records;
  const std::string words[] = {"<p>", "</p>", "the ", "of ", "<b>", "</b>", "MOBI ", "&#233;", "\xC3\xA9", " a",
                               "  ", "\x01", "\x80\x81", "0000000000", "filepos=", " ", "ab", "aaa"};
  for (int r = 0; r < 40; ++r) {
    std::string s;
    const size_t n = 1 + random() % 4096;
    const int alphabet = 1 + r % 18;
    while (s.size() < n) s += words[random() % alphabet];
    s.resize(n);
    records.push_back(s);
  }
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(random() % 256);
  records.push_back(bytes);
  records.push_back(std::string(4096, ' '));
  records.push_back(std::string(4096, '\0'));
  for (const std::string& record : records) {
    const std::string ours = Compress(record);
    ASSERT_EQ(ours, ReferenceCompress(record)) << "record of " << record.size() << " bytes";
    // High bytes between ASCII ones take two bytes each: the output can be half as long again.
    EXPECT_LE(ours.size(), record.size() * 3 / 2 + 1);
  }
}

}  // namespace
