/*
 * Builds byte vectors that compress very differently: word text, noise and one repeated value. The
 * first two seed a private mt19937, whose sequence the C++ standard fixes, so the same size and
 * seed give the same bytes and no state is shared between calls.
 */
#pragma once
// Inputs for the compressor and archive tests, made the same way on every run.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ziptest {

// Running English-like text: words from a small list, with sentences and line breaks.
inline std::vector<uint8_t> Text(size_t size, uint32_t seed = 7) {
  static const char* const kWords[] = {
      "the", "of", "document", "page", "convert", "paragraph", "table", "picture", "text", "and",
      "a", "to", "in", "is", "that", "book", "chapter", "with", "for", "as", "this", "reader",
      "format", "compression", "window", "length", "distance", "literal", "block", "Huffman", "code",
      "archive", "entry", "folder", "which", "when", "every", "should", "might", "written", "stored"};
  std::mt19937 random(seed);
  std::vector<uint8_t> out;
  size_t inSentence = 0;
  while (out.size() < size) {
    std::string word = kWords[random() % (sizeof kWords / sizeof *kWords)];
    if (inSentence == 0) word[0] = static_cast<char>(std::toupper(word[0]));
    out.insert(out.end(), word.begin(), word.end());
    // The limit is drawn anew after each word and lies between 6 and 17, so a sentence ends at the
    // 7th word at the earliest and at the 18th at the latest.
    if (++inSentence > 6 + random() % 12) {
      out.push_back('.');
      inSentence = 0;
      out.push_back(random() % 5 == 0 ? '\n' : ' ');
    } else {
      out.push_back(' ');
    }
  }
  // The loop adds whole words and can overshoot, so the end is cut to the exact size.
  out.resize(size);
  return out;
}

inline std::vector<uint8_t> Random(size_t size, uint32_t seed = 11) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = static_cast<uint8_t>(random() >> 13);
  return out;
}

inline std::vector<uint8_t> Repeated(size_t size, uint8_t value) { return std::vector<uint8_t>(size, value); }

}  // namespace ziptest
