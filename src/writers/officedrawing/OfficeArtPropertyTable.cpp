#include "OfficeArtPropertyTable.h"

#include "LittleEndian.h"

void OfficeArtPropertyTable::Add(uint16_t id, bool fBid, bool fComplex, int32_t value) {
  ole::AppendU16(entries_, uint16_t((id & 0x3FFF) | (fBid ? 0x4000 : 0) | (fComplex ? 0x8000 : 0)));
  ole::AppendU32(entries_, uint32_t(value));
  ++count_;
}

void OfficeArtPropertyTable::AppendBytes(const void* data, size_t n) {
  ole::AppendBytes(complex_, data, n);
}

void OfficeArtPropertyTable::AppendWord(uint16_t value) { ole::AppendU16(complex_, value); }

uint16_t OfficeArtPropertyTable::IdAt(size_t i) const { return ole::GetU16(&entries_[6 * i]); }

int32_t OfficeArtPropertyTable::ValueAt(size_t i) const {
  return int32_t(ole::GetU32(&entries_[6 * i + 2]));
}

int32_t OfficeArtPropertyTable::Find(uint16_t id, int32_t fallback) const {
  for (size_t i = 0; i < count_; ++i)
    if ((IdAt(i) & 0x3FFF) == id) return ValueAt(i);
  return fallback;
}

bool OfficeArtPropertyTable::SetValue(uint16_t id, int32_t value) {
  for (size_t i = 0; i < count_; ++i) {
    if ((IdAt(i) & 0x3FFF) == id) {
      ole::PutU32(&entries_[6 * i + 2], uint32_t(value));
      return true;
    }
  }
  return false;
}
