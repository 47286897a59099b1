#pragma once
// The fonts the document uses, in order of first use; entry 0 is the default font.
#include <cstdint>
#include <string>
#include <vector>

struct MSWordCharFormat;

class RTFFontTable {
 public:
  RTFFontTable() { Clear(); }
  void Clear();
  // The entry for the format's font, appended when new; a face name without its terminator in
  // the 128 bytes gives the default font.
  int32_t IndexOf(const MSWordCharFormat& format);
  void AppendTo(std::string& out) const;

 private:
  struct Font {
    std::string name;  // UTF-8
    uint8_t panose[10];
    int32_t family;
    bool fixedPitch;
  };
  std::vector<Font> fonts_;
};

class RTFColorTable {
 public:
  RTFColorTable() { Clear(); }
  void Clear() { colors_.assign(1, -1); }  // entry 0: automatic
  int32_t IndexOf(int32_t color);
  void AppendTo(std::string& out) const;

 private:
  std::vector<int32_t> colors_;
};
