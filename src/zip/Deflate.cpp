#include "Deflate.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "DeflateHuffman.h"

namespace {

constexpr unsigned kWindowSize = 32768;  // one half of the window buffer
constexpr unsigned kWindowMask = kWindowSize - 1;
constexpr unsigned kHashBits = 15;
constexpr unsigned kHashMask = (1u << kHashBits) - 1;
constexpr unsigned kHashShift = 5;  // three bytes fill the 15-bit hash
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1;
constexpr unsigned kMaxDistance = kWindowSize - kMinLookahead;
constexpr unsigned kTooFar = 4096;  // a 3-byte match further back costs more than its literals
constexpr unsigned kBufferSize = 2 * kWindowSize;
constexpr unsigned kPadding = 16;  // the match compare reads a few bytes past the window
constexpr unsigned kTallySize = 32768;
constexpr unsigned kOutputSize = 16384;
constexpr int kLitCodes = 286;
constexpr int kFixedLitCodes = 288;
constexpr int kDistCodes = 30;
constexpr int kBitLengthCodes = 19;
constexpr int kEndOfBlock = 256;

struct LevelConfig {
  unsigned goodLength, lazyLimit, niceLength, chainLimit;
};
constexpr LevelConfig kLevels[10] = {
    {0, 0, 0, 0},      {4, 4, 8, 4},       {4, 5, 16, 8},      {4, 6, 32, 32},
    {4, 4, 16, 16},    {8, 16, 32, 32},    {8, 16, 128, 128},  {8, 32, 128, 256},
    {32, 128, 258, 1024}, {32, 258, 258, 4096},
};

constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kBitLengthOrder[kBitLengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Symbol lookups shared by every compressor.
struct CodeTables {
  uint8_t lengthCode[256];  // by match length - 3
  uint8_t distCodeLow[256];  // by distance - 1 below 256
  uint8_t distCodeHigh[256];  // by (distance - 1) >> 7
  uint8_t fixedLitLengths[kFixedLitCodes];
  uint16_t fixedLitCodes[kFixedLitCodes];
  uint8_t fixedDistLengths[kDistCodes];
  uint16_t fixedDistCodes[kDistCodes];

  CodeTables() {
    for (int code = 0; code < 29; ++code) {
      const int span = code == 28 ? 1 : 1 << kLengthExtra[code];
      for (int i = 0; i < span; ++i) {
        const int len = kLengthBase[code] + i - 3;
        if (len < 256) lengthCode[len] = static_cast<uint8_t>(code);
      }
    }
    for (int code = 0; code < kDistCodes; ++code) {
      for (int i = 0; i < (1 << kDistExtra[code]); ++i) {
        const int d = kDistBase[code] + i - 1;
        if (d < 256) distCodeLow[d] = static_cast<uint8_t>(code);
        distCodeHigh[d >> 7] = static_cast<uint8_t>(code);
      }
    }
    for (int s = 0; s < kFixedLitCodes; ++s) fixedLitLengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    AssignCanonicalCodes(fixedLitLengths, kFixedLitCodes, fixedLitCodes);
    for (int s = 0; s < kDistCodes; ++s) fixedDistLengths[s] = 5;
    AssignCanonicalCodes(fixedDistLengths, kDistCodes, fixedDistCodes);
  }
};

const CodeTables& Tables() {
  static const CodeTables tables;
  return tables;
}

inline int DistanceCode(unsigned distanceMinus1) {
  const CodeTables& t = Tables();
  return distanceMinus1 < 256 ? t.distCodeLow[distanceMinus1] : t.distCodeHigh[distanceMinus1 >> 7];
}

}  // namespace

struct DeflateCompressor::State {
  std::vector<uint8_t> window = std::vector<uint8_t>(kBufferSize + kPadding);
  std::vector<uint16_t> head = std::vector<uint16_t>(1u << kHashBits);
  std::vector<uint16_t> prev = std::vector<uint16_t>(kWindowSize);

  // Match state. blockStart is negative when the block's first bytes have left the window.
  long strStart = 0;
  long blockStart = 0;
  unsigned lookahead = 0;
  unsigned matchStart = 0;
  unsigned matchLength = 0;
  unsigned prevLength = 0;
  unsigned prevMatch = 0;
  bool matchAvailable = false;
  bool endOfInput = false;
  unsigned hash = 0;
  LevelConfig config{};
  int level = 0;

  // Tally of the block being collected: dist 0 marks a literal.
  std::vector<uint8_t> tallyLit = std::vector<uint8_t>(kTallySize);
  std::vector<uint16_t> tallyDist = std::vector<uint16_t>(kTallySize);
  unsigned symbols = 0;
  unsigned matches = 0;
  uint32_t litFreq[kFixedLitCodes] = {};
  uint32_t distFreq[kDistCodes] = {};

  // Output.
  uint64_t bitBuffer = 0;
  unsigned bitCount = 0;
  uint64_t bitsSent = 0;  // for the check that a block is as long as its cost said
  uint8_t out[kOutputSize + 16] = {};
  unsigned outFill = 0;
  int64_t totalBytes = 0;
  DeflateError error = DeflateError::None;
  const DeflateRead* read = nullptr;
  const DeflateWrite* write = nullptr;

  void Start(int lvl) {
    level = lvl;
    config = kLevels[lvl];
    // Chains start at the heads; links are written before they are followed, so only the heads
    // need clearing.
    std::fill(head.begin(), head.end(), 0);
    strStart = 0;
    blockStart = 0;
    lookahead = 0;
    matchStart = 0;
    matchLength = prevLength = kMinMatch - 1;
    prevMatch = 0;
    matchAvailable = false;
    endOfInput = false;
    bitBuffer = 0;
    bitCount = 0;
    outFill = 0;
    totalBytes = 0;
    error = DeflateError::None;
    ResetTally();
    FillWindow();
    hash = window[0];
    hash = ((hash << kHashShift) ^ window[1]) & kHashMask;
  }

  void ResetTally() {
    std::memset(litFreq, 0, sizeof litFreq);
    std::memset(distFreq, 0, sizeof distFreq);
    litFreq[kEndOfBlock] = 1;
    symbols = 0;
    matches = 0;
  }

  // --- input -------------------------------------------------------------------------------------

  void SlideWindow() {
    std::memcpy(window.data(), window.data() + kWindowSize, kWindowSize);
    matchStart -= kWindowSize;
    strStart -= kWindowSize;
    blockStart -= static_cast<long>(kWindowSize);
    for (auto& h : head) h = h >= kWindowSize ? static_cast<uint16_t>(h - kWindowSize) : 0;
    for (auto& p : prev) p = p >= kWindowSize ? static_cast<uint16_t>(p - kWindowSize) : 0;
  }

  void FillWindow() {
    do {
      if (strStart >= static_cast<long>(kWindowSize + kMaxDistance)) SlideWindow();
      if (endOfInput) return;
      const int64_t room = static_cast<int64_t>(kBufferSize) - lookahead - strStart;
      if (room <= 0) return;
      const int64_t got = (*read)(window.data() + strStart + lookahead, room);
      if (got <= 0) {
        endOfInput = true;
        return;
      }
      if (got > room) {
        error = DeflateError::Internal;
        endOfInput = true;
        return;
      }
      lookahead += static_cast<unsigned>(got);
    } while (lookahead < kMinLookahead);
  }

  unsigned InsertString(unsigned pos) {
    hash = ((hash << kHashShift) ^ window[pos + kMinMatch - 1]) & kHashMask;
    const unsigned chainHead = head[hash];
    prev[pos & kWindowMask] = static_cast<uint16_t>(chainHead);
    head[hash] = static_cast<uint16_t>(pos);
    return chainHead;
  }

  // --- matching ----------------------------------------------------------------------------------

  unsigned LongestMatch(unsigned current) {
    unsigned chain = config.chainLimit;
    if (prevLength >= config.goodLength) chain >>= 2;
    unsigned best = prevLength;
    unsigned nice = config.niceLength < lookahead ? config.niceLength : lookahead;
    const unsigned start = static_cast<unsigned>(strStart);
    const unsigned limit = start > kMaxDistance ? start - kMaxDistance : 0;
    const uint8_t* w = window.data();
    const uint8_t* scan = w + start;
    // A better candidate agrees with the scan on its first best + 1 bytes: four bytes ending at
    // the best length, and the first four (three while no match of three is known).
    uint32_t scanStart, scanEnd = 0;
    std::memcpy(&scanStart, scan, 4);
    if (best >= 4) std::memcpy(&scanEnd, scan + best - 3, 4);
    uint32_t startMask = best >= 3 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    do {
      const uint8_t* match = w + current;
      uint32_t matchWord;
      if (best >= 4) {
        std::memcpy(&matchWord, match + best - 3, 4);
        if (matchWord != scanEnd) continue;
      }
      std::memcpy(&matchWord, match, 4);
      if (((matchWord ^ scanStart) & startMask) != 0) continue;
      unsigned len = 3;
      while (len < kMaxMatch) {
        uint64_t a, b;
        std::memcpy(&a, scan + len, 8);
        std::memcpy(&b, match + len, 8);
        const uint64_t diff = a ^ b;
        if (diff != 0) {
          len += static_cast<unsigned>(__builtin_ctzll(diff)) >> 3;
          break;
        }
        len += 8;
      }
      if (len > kMaxMatch) len = kMaxMatch;
      if (len > best) {
        matchStart = current;
        best = len;
        if (len >= nice) break;
        std::memcpy(&scanEnd, scan + best - 3, 4);
        startMask = 0xFFFFFFFFu;
      }
    } while ((current = prev[current & kWindowMask]) > limit && --chain != 0);
    return best;
  }

  // --- tally -------------------------------------------------------------------------------------

  bool TallyLiteral(uint8_t c) {
    tallyLit[symbols] = c;
    tallyDist[symbols] = 0;
    ++symbols;
    litFreq[c]++;
    return BlockFull();
  }

  bool TallyMatch(unsigned distance, unsigned length) {
    const unsigned lenMinus3 = length - kMinMatch;
    if (distance == 0 || distance > kWindowSize || lenMinus3 > kMaxMatch - kMinMatch) {
      error = DeflateError::Internal;
      return false;
    }
    tallyLit[symbols] = static_cast<uint8_t>(lenMinus3);
    tallyDist[symbols] = static_cast<uint16_t>(distance);
    ++symbols;
    ++matches;
    litFreq[Tables().lengthCode[lenMinus3] + 257]++;
    distFreq[DistanceCode(distance - 1)]++;
    return BlockFull();
  }

  bool BlockFull() {
    if (level > 2 && (symbols & 0xFFF) == 0) {
      uint64_t estimate = static_cast<uint64_t>(symbols) * 8;
      for (int d = 0; d < kDistCodes; ++d) estimate += static_cast<uint64_t>(distFreq[d]) * (5 + kDistExtra[d]);
      estimate >>= 3;
      const long input = strStart - blockStart;
      if (matches < symbols / 2 && static_cast<long>(estimate) < input / 2) return true;
    }
    return symbols == kTallySize - 1 || matches == kTallySize;
  }

  // --- output ------------------------------------------------------------------------------------

  void FlushOutput() {
    if (outFill == 0) return;
    if (error == DeflateError::None && !(*write)(out, outFill)) error = DeflateError::WriteFailed;
    totalBytes += outFill;
    outFill = 0;
  }

  void SendBits(uint32_t value, unsigned bits) {
    bitsSent += bits;
    bitBuffer |= static_cast<uint64_t>(value) << bitCount;
    bitCount += bits;
    if (bitCount >= 32) {
      const uint32_t word = static_cast<uint32_t>(bitBuffer);
      out[outFill] = static_cast<uint8_t>(word);
      out[outFill + 1] = static_cast<uint8_t>(word >> 8);
      out[outFill + 2] = static_cast<uint8_t>(word >> 16);
      out[outFill + 3] = static_cast<uint8_t>(word >> 24);
      outFill += 4;
      bitBuffer >>= 32;
      bitCount -= 32;
      if (outFill + 8 > kOutputSize) FlushOutput();
    }
  }

  // Pads to a whole byte and moves every pending bit into the output buffer.
  void AlignToByte() {
    while (bitCount > 0) {
      out[outFill++] = static_cast<uint8_t>(bitBuffer);
      bitBuffer >>= 8;
      bitCount = bitCount >= 8 ? bitCount - 8 : 0;
      if (outFill + 8 > kOutputSize) FlushOutput();
    }
    bitBuffer = 0;
  }

  void SendBytes(const uint8_t* data, size_t length) {
    while (length > 0) {
      const size_t n = std::min<size_t>(length, kOutputSize - outFill);
      std::memcpy(out + outFill, data, n);
      outFill += static_cast<unsigned>(n);
      data += n;
      length -= n;
      if (outFill + 8 > kOutputSize) FlushOutput();
    }
  }

  // --- blocks ------------------------------------------------------------------------------------

  void SendSymbols(const uint8_t* litLengths, const uint16_t* litCodes, const uint8_t* distLengths,
                   const uint16_t* distCodes) {
    const CodeTables& t = Tables();
    for (unsigned i = 0; i < symbols; ++i) {
      const unsigned dist = tallyDist[i];
      const unsigned lit = tallyLit[i];
      if (dist == 0) {
        SendBits(litCodes[lit], litLengths[lit]);
        continue;
      }
      const int lcode = t.lengthCode[lit];
      SendBits(litCodes[lcode + 257], litLengths[lcode + 257]);
      if (kLengthExtra[lcode] != 0) SendBits(lit + 3 - kLengthBase[lcode], kLengthExtra[lcode]);
      const int dcode = DistanceCode(dist - 1);
      SendBits(distCodes[dcode], distLengths[dcode]);
      if (kDistExtra[dcode] != 0) SendBits(dist - kDistBase[dcode], kDistExtra[dcode]);
    }
    SendBits(litCodes[kEndOfBlock], litLengths[kEndOfBlock]);
  }

  // Run-length codes of the literal and distance code lengths (RFC 1951 3.2.7): each entry is a
  // symbol 0..18 and its extra value.
  static int RunLengths(const uint8_t* lengths, int count, uint8_t* symbolsOut, uint8_t* extraOut) {
    int n = 0;
    int i = 0;
    while (i < count) {
      const uint8_t len = lengths[i];
      int run = 1;
      while (i + run < count && lengths[i + run] == len) ++run;
      i += run;
      if (len == 0) {
        while (run >= 11) {
          const int r = run > 138 ? 138 : run;
          symbolsOut[n] = 18, extraOut[n++] = static_cast<uint8_t>(r - 11);
          run -= r;
        }
        if (run >= 3) {
          symbolsOut[n] = 17, extraOut[n++] = static_cast<uint8_t>(run - 3);
          run = 0;
        }
      } else {
        symbolsOut[n] = len, extraOut[n++] = 0;
        --run;
        while (run >= 3) {
          const int r = run > 6 ? 6 : run;
          symbolsOut[n] = 16, extraOut[n++] = static_cast<uint8_t>(r - 3);
          run -= r;
        }
      }
      while (run-- > 0) symbolsOut[n] = len, extraOut[n++] = 0;
    }
    return n;
  }

  void FlushBlock(bool last) {
    const CodeTables& t = Tables();
    uint8_t litLengths[kLitCodes], distLengths[kDistCodes];
    BuildCodeLengths(litFreq, kLitCodes, 15, litLengths);
    BuildCodeLengths(distFreq, kDistCodes, 15, distLengths);

    uint64_t dataBits = 0, fixedBits = 0;
    for (int s = 0; s < kLitCodes; ++s) {
      const uint64_t extra = s > 256 ? kLengthExtra[s - 257] : 0;
      dataBits += static_cast<uint64_t>(litFreq[s]) * (litLengths[s] + extra);
      fixedBits += static_cast<uint64_t>(litFreq[s]) * (t.fixedLitLengths[s] + extra);
    }
    for (int d = 0; d < kDistCodes; ++d) {
      dataBits += static_cast<uint64_t>(distFreq[d]) * (distLengths[d] + kDistExtra[d]);
      fixedBits += static_cast<uint64_t>(distFreq[d]) * (5 + kDistExtra[d]);
    }

    int litCount = kLitCodes;
    while (litCount > 257 && litLengths[litCount - 1] == 0) --litCount;
    int distCount = kDistCodes;
    while (distCount > 1 && distLengths[distCount - 1] == 0) --distCount;
    uint8_t allLengths[kLitCodes + kDistCodes];
    std::memcpy(allLengths, litLengths, litCount);
    std::memcpy(allLengths + litCount, distLengths, distCount);
    uint8_t rleSymbols[kLitCodes + kDistCodes], rleExtra[kLitCodes + kDistCodes];
    const int rleCount = RunLengths(allLengths, litCount + distCount, rleSymbols, rleExtra);
    uint32_t blFreq[kBitLengthCodes] = {};
    for (int i = 0; i < rleCount; ++i) blFreq[rleSymbols[i]]++;
    uint8_t blLengths[kBitLengthCodes];
    BuildCodeLengths(blFreq, kBitLengthCodes, 7, blLengths);
    int blCount = kBitLengthCodes;
    while (blCount > 4 && blLengths[kBitLengthOrder[blCount - 1]] == 0) --blCount;
    uint64_t treeBits = 5 + 5 + 4 + 3 * static_cast<uint64_t>(blCount);
    for (int s = 0; s < kBitLengthCodes; ++s) treeBits += static_cast<uint64_t>(blFreq[s]) * blLengths[s];
    treeBits += 2ull * blFreq[16] + 3ull * blFreq[17] + 7ull * blFreq[18];

    const long storedLength = strStart - blockStart;
    uint64_t optBytes = (dataBits + treeBits + 3 + 7) / 8;
    const uint64_t fixedBytes = (fixedBits + 3 + 7) / 8;
    if (fixedBytes <= optBytes) optBytes = fixedBytes;

    if (blockStart >= 0 && storedLength <= 65535 && static_cast<uint64_t>(storedLength) + 4 <= optBytes) {
      SendBits(last ? 1 : 0, 3);
      AlignToByte();
      const uint8_t header[4] = {static_cast<uint8_t>(storedLength), static_cast<uint8_t>(storedLength >> 8),
                                 static_cast<uint8_t>(~storedLength), static_cast<uint8_t>(~storedLength >> 8)};
      SendBytes(header, 4);
      SendBytes(window.data() + blockStart, static_cast<size_t>(storedLength));
    } else if (fixedBytes == optBytes) {
      const uint64_t before = bitsSent;
      SendBits(last ? 3 : 2, 3);
      SendSymbols(t.fixedLitLengths, t.fixedLitCodes, t.fixedDistLengths, t.fixedDistCodes);
      if (bitsSent - before != fixedBits + 3) error = DeflateError::Internal;
    } else {
      const uint64_t before = bitsSent;
      SendBits(last ? 5 : 4, 3);
      SendBits(static_cast<uint32_t>(litCount - 257), 5);
      SendBits(static_cast<uint32_t>(distCount - 1), 5);
      SendBits(static_cast<uint32_t>(blCount - 4), 4);
      for (int i = 0; i < blCount; ++i) SendBits(blLengths[kBitLengthOrder[i]], 3);
      uint16_t blCodes[kBitLengthCodes];
      AssignCanonicalCodes(blLengths, kBitLengthCodes, blCodes);
      for (int i = 0; i < rleCount; ++i) {
        const int s = rleSymbols[i];
        SendBits(blCodes[s], blLengths[s]);
        if (s == 16) SendBits(rleExtra[i], 2);
        else if (s == 17) SendBits(rleExtra[i], 3);
        else if (s == 18) SendBits(rleExtra[i], 7);
      }
      uint16_t litCodes[kLitCodes], distCodes[kDistCodes];
      AssignCanonicalCodes(litLengths, kLitCodes, litCodes);
      AssignCanonicalCodes(distLengths, kDistCodes, distCodes);
      SendSymbols(litLengths, litCodes, distLengths, distCodes);
      if (bitsSent - before != dataBits + treeBits + 3) error = DeflateError::Internal;
    }
    if (last) AlignToByte();
    blockStart = strStart;
    ResetTally();
  }

  // --- the lazy-matching loop -------------------------------------------------------------------

  void Run() {
    for (;;) {
      if (lookahead < kMinLookahead) {
        FillWindow();
        if (lookahead == 0) break;
      }
      if (error != DeflateError::None) return;
      unsigned chainHead = 0;
      if (lookahead >= kMinMatch) chainHead = InsertString(static_cast<unsigned>(strStart));
      prevLength = matchLength;
      prevMatch = matchStart;
      matchLength = kMinMatch - 1;
      if (chainHead != 0 && prevLength < config.lazyLimit && strStart - chainHead <= kMaxDistance) {
        matchLength = LongestMatch(chainHead);
        if (matchLength > lookahead) matchLength = lookahead;
        if (matchLength == kMinMatch && strStart - matchStart > kTooFar) matchLength = kMinMatch - 1;
      }
      if (prevLength >= kMinMatch && matchLength <= prevLength) {
        const long maxInsert = strStart + lookahead - kMinMatch;
        const bool full = TallyMatch(static_cast<unsigned>(strStart - 1 - prevMatch), prevLength);
        lookahead -= prevLength - 1;
        prevLength -= 2;
        do {
          if (++strStart <= maxInsert) InsertString(static_cast<unsigned>(strStart));
        } while (--prevLength != 0);
        matchAvailable = false;
        matchLength = kMinMatch - 1;
        ++strStart;
        if (full) FlushBlock(false);
      } else if (matchAvailable) {
        if (TallyLiteral(window[strStart - 1])) FlushBlock(false);
        ++strStart;
        --lookahead;
      } else {
        matchAvailable = true;
        ++strStart;
        --lookahead;
      }
    }
    if (matchAvailable) {
      TallyLiteral(window[strStart - 1]);
      matchAvailable = false;
    }
    FlushBlock(true);
    FlushOutput();
  }
};

DeflateCompressor::DeflateCompressor() = default;
DeflateCompressor::~DeflateCompressor() = default;

DeflateResult DeflateCompressor::Compress(int level, const DeflateRead& read, const DeflateWrite& write) {
  DeflateResult result;
  if (level < 1 || level > 8) {
    result.error = DeflateError::BadLevel;
    return result;
  }
  if (level <= 2) result.zipFlags = 0x0004;
  if (level >= 8) result.zipFlags = 0x0002;
  if (!state_) state_ = std::make_unique<State>();
  State& s = *state_;
  s.read = &read;
  s.write = &write;
  s.Start(level);
  s.Run();
  result.compressedSize = s.totalBytes;
  result.error = s.error;
  s.read = nullptr;
  s.write = nullptr;
  return result;
}
