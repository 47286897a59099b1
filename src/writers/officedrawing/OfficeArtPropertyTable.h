#pragma once
// One property list of a shape: 6-byte entries (16-bit id word, 32-bit value) and the complex
// data of its complex entries, both written exactly in the order they were added.
#include <cstddef>
#include <cstdint>
#include <vector>

class OfficeArtPropertyTable {
 public:
  // id in bits 0-13; fBid is bit 14 and fComplex bit 15 of the id word.
  void Add(uint16_t id, bool fBid, bool fComplex, int32_t value);
  void AppendBytes(const void* data, size_t n);
  void AppendWord(uint16_t value);

  uint16_t Count() const { return count_; }
  const std::vector<uint8_t>& Entries() const { return entries_; }
  const std::vector<uint8_t>& Complex() const { return complex_; }
  bool Empty() const { return entries_.empty() && complex_.empty(); }
  // The id word and value of entry i (for tests and checks).
  uint16_t IdAt(size_t i) const;
  int32_t ValueAt(size_t i) const;
  // Changes the value of the first entry with this property id; false when there is none.
  bool SetValue(uint16_t id, int32_t value);
  // The value of the first entry with this property id, or fallback.
  int32_t Find(uint16_t id, int32_t fallback) const;

 private:
  uint16_t count_ = 0;
  std::vector<uint8_t> entries_;
  std::vector<uint8_t> complex_;
};
