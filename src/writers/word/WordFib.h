#pragma once
// The file information block at the start of the "WordDocument" stream (Word 97 layout): the
// constant fields, the story lengths and the positions (fc) and sizes (lcb) of the tables in
// the table stream.
#include <cstdint>
#include <vector>

class WordFib {
 public:
  static constexpr int kSize = 898;
  static constexpr int kBlockSize = 1024;

  // Offsets of the fields set while writing.
  static constexpr int kFcMac = 28;
  static constexpr int kCbMac = 64;
  static constexpr int kCcpText = 76;  // then ccpFtn, ccpHdd, ccpMcr, ccpAtn, ccpEdn, ccpTxbx, ccpHdrTxbx

  // The fc/lcb pairs that are written.
  enum Pair {
    kStshfOrig = 0,
    kStshf = 1,
    kPlcfSed = 6,
    kPlcfBteChpx = 12,
    kPlcfBtePapx = 13,
    kSttbfFfn = 15,
    kPlcfFldMom = 16,
    kSttbfBkmk = 21,
    kPlcfBkf = 22,
    kPlcfBkl = 23,
    kDop = 31,
    kSttbfAssoc = 32,
    kClx = 33,
    kPlcSpaMom = 40,
    kDggInfo = 50,
    kPlcftxbxTxt = 56,
    kPlcfFldTxbx = 57,
    kPlcfTxbxBkd = 75,
  };

  WordFib() { Reset(0); }
  // Zeros, the constant fields, and the modification time (FILETIME).
  void Reset(uint64_t modified);
  void SetU32(int offset, uint32_t value);
  void SetPair(Pair pair, uint32_t fc, uint32_t lcb);
  uint32_t U32(int offset) const;
  // The 1,024 bytes written at the start of the stream.
  std::vector<uint8_t> Block() const;

 private:
  uint8_t bytes_[kSize];
};
