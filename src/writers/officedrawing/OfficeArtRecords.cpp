#include "OfficeArtRecords.h"

#include "LittleEndian.h"

namespace officeart {

int64_t BeginRecord(OfficeDrawingMemFile& out, uint16_t version, uint16_t instance, uint16_t type,
                    uint32_t length) {
  int64_t start = out.Tell();
  uint8_t header[8];
  ole::PutU16(header, uint16_t((version & 0xF) | (instance & 0xFFF) << 4));
  ole::PutU16(header + 2, type);
  ole::PutU32(header + 4, length);
  out.Write(header, sizeof header);
  return start;
}

void EndRecord(OfficeDrawingMemFile& out, int64_t start) {
  int64_t end = out.Seek(0, 2);
  uint8_t length[4];
  ole::PutU32(length, uint32_t(end - start - 8));
  out.Seek(start + 4, 0);
  out.Write(length, 4);
  out.Seek(end, 0);
}

void WriteU8(OfficeDrawingMemFile& out, uint8_t v) { out.Write(&v, 1); }

void WriteU16(OfficeDrawingMemFile& out, uint16_t v) {
  uint8_t b[2];
  ole::PutU16(b, v);
  out.Write(b, 2);
}

void WriteU32(OfficeDrawingMemFile& out, uint32_t v) {
  uint8_t b[4];
  ole::PutU32(b, v);
  out.Write(b, 4);
}

}  // namespace officeart
