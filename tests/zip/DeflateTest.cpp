// The compressor's streams checked with zlib's inflate, and its block choices.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Deflate.h"
#include "ZipTestInputs.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Compresses the input, handing it over in pieces of readPiece bytes (0: as much as asked).
DeflateResult Compress(DeflateCompressor& c, const Bytes& input, Bytes* out, int level = 8, size_t readPiece = 0) {
  size_t at = 0;
  out->clear();
  return c.Compress(
      level,
      [&](uint8_t* buffer, int64_t size) -> int64_t {
        size_t n = std::min<size_t>(static_cast<size_t>(size), input.size() - at);
        if (readPiece != 0) n = std::min(n, readPiece);
        std::memcpy(buffer, input.data() + at, n);
        at += n;
        return static_cast<int64_t>(n);
      },
      [&](const uint8_t* data, int64_t length) {
        out->insert(out->end(), data, data + length);
        return true;
      });
}

// zlib's inflate of a raw deflate stream; fails the test when the stream is not valid.
Bytes Inflate(const Bytes& stream, size_t expectedSize) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  Bytes out(expectedSize + 1);
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  EXPECT_EQ(rc, Z_STREAM_END) << (z.msg ? z.msg : "");
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the final block";
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

Bytes ZlibDeflate(const Bytes& input, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, input.size()));
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct CorpusCase {
  const char* name;
  Bytes input;
};

std::vector<CorpusCase> Corpus() {
  using namespace ziptest;
  Bytes mixed = Text(3 << 20, 3);
  const Bytes noise = Random(1 << 20, 5);
  mixed.insert(mixed.begin() + (1 << 20), noise.begin(), noise.end());
  const Bytes zeros2 = Repeated(1 << 20, 0);
  mixed.insert(mixed.end(), zeros2.begin(), zeros2.end());
  return {
      {"empty", {}},
      {"one byte", {0x41}},
      {"20 bytes", Text(20)},
      {"21 bytes", Text(21)},
      {"text 200 KB", Text(200000)},
      {"zeros 300 KB", Repeated(300000, 0)},
      {"random 200 KB", Random(200000)},
      {"window half minus 1", Text(32767)},
      {"window half plus 1", Text(32769)},
      {"window slide point", Text(65274)},
      {"window slide point plus 1", Text(65275)},
      {"64 KB minus 1", Text(65535)},
      {"64 KB", Random(65536)},
      {"64 KB plus 1", Text(65537)},
      {"text then random then zeros, over 5 MB", mixed},
  };
}

TEST(DeflateTest, EveryCorpusInputInflatesBackUnchangedWithZlib) {
  DeflateCompressor compressor;  // one compressor for all: its state is reused between streams
  for (const CorpusCase& c : Corpus()) {
    for (size_t piece : {size_t{0}, size_t{1000}}) {
      Bytes stream;
      const DeflateResult r = Compress(compressor, c.input, &stream, 8, piece);
      ASSERT_EQ(r.error, DeflateError::None) << c.name;
      EXPECT_EQ(r.compressedSize, static_cast<int64_t>(stream.size())) << c.name;
      EXPECT_TRUE(Inflate(stream, c.input.size()) == c.input) << c.name << " read in pieces of " << piece;
    }
  }
}

TEST(DeflateTest, EveryLevelGivesStreamsZlibInflates) {
  DeflateCompressor compressor;
  const Bytes text = ziptest::Text(150000);
  for (int level = 1; level <= 8; ++level) {
    Bytes stream;
    const DeflateResult r = Compress(compressor, text, &stream, level);
    ASSERT_EQ(r.error, DeflateError::None) << level;
    EXPECT_TRUE(Inflate(stream, text.size()) == text) << level;
    EXPECT_EQ(r.zipFlags, level <= 2 ? 0x0004 : level == 8 ? 0x0002 : 0) << level;
  }
}

TEST(DeflateTest, LevelsOutsideOneToEightAreRefused) {
  DeflateCompressor compressor;
  Bytes stream;
  for (int level : {0, 9, -1}) EXPECT_EQ(Compress(compressor, {1, 2, 3}, &stream, level).error, DeflateError::BadLevel);
}

TEST(DeflateTest, TextCompressesWithinThreePercentOfZlibAtLevel8) {
  DeflateCompressor compressor;
  for (size_t size : {size_t{50000}, size_t{1000000}}) {
    const Bytes text = ziptest::Text(size, 21);
    Bytes ours;
    Compress(compressor, text, &ours);
    const size_t zlibSize = ZlibDeflate(text, 8).size();
    EXPECT_LE(ours.size(), zlibSize * 1.03) << size;
    RecordProperty("ours_" + std::to_string(size), static_cast<int>(ours.size()));
    RecordProperty("zlib_" + std::to_string(size), static_cast<int>(zlibSize));
  }
}

TEST(DeflateTest, EmptyInputIsOneFinalFixedBlockHoldingOnlyTheEndCode) {
  DeflateCompressor compressor;
  Bytes stream;
  Compress(compressor, {}, &stream);
  EXPECT_EQ(stream, (Bytes{0x03, 0x00}));
}

TEST(DeflateTest, HundredEqualBytesAreTwoLiteralsAndOneMatchAtDistanceOne) {
  // The stream a fixed block with 'a', 'a', length 98 distance 1 and the end code gives; zlib at
  // the same level makes the same choice, which makes it a second witness.
  DeflateCompressor compressor;
  const Bytes input(100, 'a');
  Bytes stream;
  Compress(compressor, input, &stream);
  EXPECT_EQ(stream.front() & 0x07, 0x03) << "final fixed-code block";
  EXPECT_EQ(stream, ZlibDeflate(input, 8));
  EXPECT_LE(stream.size(), 6u);
  EXPECT_TRUE(Inflate(stream, input.size()) == input);
}

TEST(DeflateTest, RandomBytesBecomeStoredBlocksEndingAfter32767Symbols) {
  DeflateCompressor compressor;
  const Bytes input = ziptest::Random(100000, 99);
  Bytes stream;
  Compress(compressor, input, &stream);
  // Stored blocks follow one another byte-aligned: three header bits and padding, LEN, its
  // complement, the bytes. A block holds 32,767 symbols: literals and a few short matches.
  size_t at = 0, total = 0, blocks = 0;
  bool final = false;
  while (!final && at + 5 <= stream.size()) {
    final = (stream[at] & 1) != 0;
    ASSERT_EQ(stream[at] & 0x06, 0) << "block " << blocks << " is stored";
    const unsigned len = stream[at + 1] | stream[at + 2] << 8;
    const unsigned nlen = stream[at + 3] | stream[at + 4] << 8;
    ASSERT_EQ(len ^ nlen, 0xFFFFu);
    if (!final) EXPECT_TRUE(len >= 32767 && len < 32767 + 200) << len;
    at += 5 + len;
    total += len;
    ++blocks;
  }
  EXPECT_TRUE(final);
  EXPECT_EQ(at, stream.size());
  EXPECT_EQ(total, input.size());
  EXPECT_EQ(blocks, 4u);
  EXPECT_TRUE(Inflate(stream, input.size()) == input);
}

TEST(DeflateTest, AFailedWriteStopsTheCompressionWithAnError) {
  DeflateCompressor compressor;
  const Bytes input = ziptest::Random(100000);
  size_t at = 0;
  const DeflateResult r = compressor.Compress(
      8,
      [&](uint8_t* b, int64_t n) -> int64_t {
        const size_t k = std::min<size_t>(static_cast<size_t>(n), input.size() - at);
        std::memcpy(b, input.data() + at, k);
        at += k;
        return static_cast<int64_t>(k);
      },
      [](const uint8_t*, int64_t) { return false; });
  EXPECT_EQ(r.error, DeflateError::WriteFailed);
  // The compressor stays usable afterwards.
  Bytes stream;
  EXPECT_EQ(Compress(compressor, input, &stream).error, DeflateError::None);
  EXPECT_TRUE(Inflate(stream, input.size()) == input);
}

}  // namespace
