// PalmDOC LZ77: back-references of 3 to 10 bytes up to 2,047 bytes back, a space joined with the
// letter after it, and runs of up to eight bytes that a decoder would otherwise misread.
//
// For each length from 10 down to 3 the encoder takes the nearest earlier occurrence that does not
// overlap the bytes being encoded; the hash chains below find exactly that match, without the
// backward scan per length.
#include <algorithm>
#include <array>
#include <vector>

#include "MobiWriter.h"

namespace {

constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 10;
constexpr size_t kMaxDistance = 2047;
// The first 11 positions, and those with fewer than 11 bytes left, are never searched.
constexpr size_t kUnsearchedHead = 11;
constexpr size_t kUnsearchedTail = 11;
constexpr size_t kHashSize = 1 << 13;
constexpr uint32_t kNone = UINT32_MAX;

bool NeedsLiteralRun(uint8_t c) { return (c >= 0x01 && c <= 0x08) || c >= 0x80; }

uint32_t Hash3(const uint8_t* p) { return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & (kHashSize - 1); }

// Every position's previous position with the same hash of its first three bytes.
std::vector<uint32_t> BuildChains(const uint8_t* bytes, size_t n) {
  std::vector<uint32_t> previous(n, kNone);
  if (n < kMinMatch) return previous;
  std::array<uint32_t, kHashSize> head;
  head.fill(kNone);
  for (size_t p = 0; p + kMinMatch <= n; ++p) {
    const uint32_t h = Hash3(bytes + p);
    previous[p] = head[h];
    head[h] = static_cast<uint32_t>(p);
  }
  return previous;
}

// The longest length with a match, and the nearest start for it: a nearer start of the same
// length wins, so only a strictly longer one replaces what was found.
bool FindMatch(const uint8_t* bytes, size_t a, const std::vector<uint32_t>& previous, size_t* length,
               size_t* start) {
  size_t best = 0;
  for (uint32_t p = previous[a]; p != kNone && a - p <= kMaxDistance; p = previous[p]) {
    const size_t limit = std::min(kMaxMatch, a - p);  // never overlapping the bytes at a
    if (limit <= best) continue;
    size_t m = 0;
    while (m < limit && bytes[p + m] == bytes[a + m]) ++m;
    if (m >= kMinMatch && m > best) {
      best = m;
      *start = p;
      if (best == kMaxMatch) break;
    }
  }
  *length = best;
  return best >= kMinMatch;
}

}  // namespace

std::string MobiWriter::CompressRecord(const uint8_t* bytes, size_t n) {
  std::string out;
  out.reserve(n + n / 8 + 1);
  const std::vector<uint32_t> previous = BuildChains(bytes, n);
  size_t a = 0;
  while (a < n) {
    size_t length = 0, start = 0;
    if (a >= kUnsearchedHead && n - a >= kUnsearchedTail && FindMatch(bytes, a, previous, &length, &start)) {
      const unsigned v = static_cast<unsigned>((a - start) * 8 + (length - kMinMatch));
      out += static_cast<char>(0x80 + (v >> 8));
      out += static_cast<char>(v & 0xFF);
      a += length;
      continue;
    }
    const uint8_t c = bytes[a];
    if (c == 0x20 && a + 1 < n && bytes[a + 1] >= 0x40 && bytes[a + 1] <= 0x7F) {
      out += static_cast<char>(bytes[a + 1] ^ 0x80);
      a += 2;
    } else if (!NeedsLiteralRun(c)) {
      out += static_cast<char>(c);
      a += 1;
    } else {
      size_t k = 1;
      while (k < 8 && a + k < n && NeedsLiteralRun(bytes[a + k])) ++k;
      out += static_cast<char>(k);
      out.append(reinterpret_cast<const char*>(bytes + a), k);
      a += k;
    }
  }
  return out;
}
