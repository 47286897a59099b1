#pragma once
// The document's font table: the three fonts every document starts with and the fonts met in
// character formats, each as a Word 97 font entry.
#include <cstdint>
#include <string>
#include <vector>

#include "MSWordCharFormat.h"

struct WordFontEntry {
  // Longer names are cut: the entry keeps at most this many UTF-16 units.
  static constexpr size_t kMaxName = 65;

  uint8_t pitchAndFamily = 0;  // prq bits 0-1, TrueType bit 2, family bits 4-6
  uint16_t weight = 0;
  uint8_t charset = 0;
  uint8_t panose[10] = {};
  uint32_t signature[6] = {};  // four Unicode-subset words, two code-page words
  std::u16string name;

  // The entry as written: 40 bytes, then the name and its zero.
  std::vector<uint8_t> Serialize() const;
};

class WordFontTable {
 public:
  // Font indexes are 16-bit; fonts past this many use the first font.
  static constexpr size_t kMaxFonts = 0x7FFF;

  WordFontTable() { Reset(); }
  // Back to the three default fonts.
  void Reset();
  // The index of the entry for this format's font, appended when the name is new. Symbol
  // fonts get a space before their name, in the format as well.
  int FontIndexFor(MSWordCharFormat& format);
  const std::vector<WordFontEntry>& Entries() const { return entries_; }
  // The table as stored: the entry count, then every entry.
  std::vector<uint8_t> Serialize() const;

 private:
  std::vector<WordFontEntry> entries_;
  // The last face asked for (not a symbol font) and its index: runs mostly keep their font.
  std::string lastFace_;
  int lastIndex_ = -1;
};
