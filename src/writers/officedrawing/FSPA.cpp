#include "FSPA.h"

#include "LittleEndian.h"

void FSPA::WriteTo(uint8_t out[kSize]) const {
  ole::PutU32(out, uint32_t(spid));
  ole::PutU32(out + 4, uint32_t(xaLeft));
  ole::PutU32(out + 8, uint32_t(yaTop));
  ole::PutU32(out + 12, uint32_t(xaRight));
  ole::PutU32(out + 16, uint32_t(yaBottom));
  ole::PutU16(out + 20, flags);
  ole::PutU32(out + 22, uint32_t(cTxbx));
}
