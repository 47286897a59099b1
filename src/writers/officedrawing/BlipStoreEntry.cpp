#include "BlipStoreEntry.h"

#include <cstring>

#include "LittleEndian.h"

void BlipStoreEntry::WriteTo(uint8_t out[kSize]) const {
  std::memset(out, 0, kSize);
  out[0] = btWin32;
  out[1] = btMacOS;
  std::memcpy(out + 2, rgbUid, 16);
  ole::PutU16(out + 18, tag);
  ole::PutU32(out + 20, size);
  ole::PutU32(out + 24, cRef);
  ole::PutU32(out + 28, foDelay);
}

uint16_t BlipStoreEntry::BlipInstance() const {
  switch (btWin32) {
    case kJpeg: return 0x46A;
    case kPng: return 0x6E0;
    case kDib: return 0x7A8;
    default: return 0;
  }
}
