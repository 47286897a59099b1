#pragma once
// Huffman codes for deflate blocks: code lengths limited to a maximum from symbol frequencies, and
// the canonical codes of RFC 1951 for a set of lengths.
#include <cstdint>

// Fills lengths[0..count) for the frequencies. Symbols of frequency 0 get length 0, except that a
// code always has at least two symbols (so every decoder accepts it): unused symbols are given
// length 1 when fewer than two are used. No length exceeds maxBits; the longest codes go to the
// least frequent symbols.
void BuildCodeLengths(const uint32_t* freq, int count, int maxBits, uint8_t* lengths);

// The canonical codes for the lengths, bit-reversed so they can be sent least significant bit first.
void AssignCanonicalCodes(const uint8_t* lengths, int count, uint16_t* codes);
