#include "WordFib.h"

#include <cstring>

#include "LittleEndian.h"

namespace {

constexpr int kPairs = 154;
constexpr int kModified = 850;

}  // namespace

void WordFib::Reset(uint64_t modified) {
  std::memset(bytes_, 0, kSize);
  ole::PutU16(bytes_ + 0, 0xA5EC);   // wIdent
  ole::PutU16(bytes_ + 2, 193);      // nFib: Word 97
  ole::PutU16(bytes_ + 4, 0x47);     // nProduct
  ole::PutU16(bytes_ + 6, 0x0409);   // lid
  ole::PutU16(bytes_ + 10, 0x1200);  // the table stream is "1Table"; extended characters
  ole::PutU16(bytes_ + 12, 191);     // nFibBack
  bytes_[19] = 0x10;
  ole::PutU32(bytes_ + 24, 1024);    // fcMin
  ole::PutU16(bytes_ + 32, 14);      // csw
  ole::PutU16(bytes_ + 34, 0x6A62);  // wMagicCreated
  ole::PutU16(bytes_ + 36, 0x6A62);  // wMagicRevised
  ole::PutU16(bytes_ + 38, 0xD98E);  // wMagicCreatedPrivate
  ole::PutU16(bytes_ + 40, 0xD98E);  // wMagicRevisedPrivate
  ole::PutU16(bytes_ + 60, 0x0409);  // lidFE
  ole::PutU16(bytes_ + 62, 22);      // clw
  ole::PutU32(bytes_ + 68, 0x0001B3EC);  // lProductCreated
  ole::PutU32(bytes_ + 72, 0x0001B3EC);  // lProductRevised
  for (int offset : {108, 120, 132}) ole::PutU32(bytes_ + offset, 0xFFFFF);  // pnFbp*First
  ole::PutU16(bytes_ + 152, 93);     // cfclcb
  ole::PutU64(bytes_ + kModified, modified);
}

void WordFib::SetU32(int offset, uint32_t value) { ole::PutU32(bytes_ + offset, value); }

uint32_t WordFib::U32(int offset) const { return ole::GetU32(bytes_ + offset); }

void WordFib::SetPair(Pair pair, uint32_t fc, uint32_t lcb) {
  ole::PutU32(bytes_ + kPairs + 8 * pair, fc);
  ole::PutU32(bytes_ + kPairs + 8 * pair + 4, lcb);
}

std::vector<uint8_t> WordFib::Block() const {
  std::vector<uint8_t> block(kBlockSize, 0);
  std::memcpy(block.data(), bytes_, kSize);
  return block;
}
