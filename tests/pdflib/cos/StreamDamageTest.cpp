// Damaged stream data decodes as far as it goes: what comes before the damage is kept, and readers'
// ways of reading through some damage are followed.
#include "cos/internal/StreamFilters.h"

#include <qpdf/QPDF.hh>

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

// Page content of some size: the data every case encodes.
std::string Content() {
  std::string text;
  for (int i = 0; text.size() < 6000; ++i) text += "BT /F1 12 Tf 72 " + std::to_string(700 - i % 50) + " Td (line " + std::to_string(i) + ") Tj ET\n";
  return text;
}

// zlib data in two blocks, the second starting at a byte of its own (a full flush between them).
std::string DeflateInTwo(const std::string& data, size_t* secondBlock) {
  z_stream z{};
  deflateInit(&z, 6);
  std::string out(compressBound(data.size()) + 64, '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size() / 2);
  deflate(&z, Z_FULL_FLUSH);
  *secondBlock = z.total_out;
  z.avail_in = static_cast<uInt>(data.size() - data.size() / 2);
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string Ascii85(const std::string& data) {
  std::string out;
  for (size_t i = 0; i < data.size(); i += 4) {
    uint32_t v = 0;
    const size_t n = std::min<size_t>(4, data.size() - i);
    for (size_t k = 0; k < 4; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(data[i + k]) : 0);
    char group[5];
    for (int k = 4; k >= 0; --k, v /= 85) group[k] = static_cast<char>('!' + v % 85);
    out.append(group, n + 1);
  }
  return out + "~>";
}

}  // namespace

TEST(StreamDamage, FiltersKeepWhatDecodesBeforeTheDamage) {
  const std::string plain = Content();
  size_t second = 0;
  const std::string twoBlocks = DeflateInTwo(plain, &second);
  std::string secondBlockBroken = twoBlocks;
  secondBlockBroken.replace(second, 4, 4, '\xFF');  // a block of the reserved type
  std::string checksumWrong = twoBlocks;
  checksumWrong.back() ^= 0x5A;
  std::string headerBroken = twoBlocks;
  headerBroken[0] = '\x3F';
  std::string ascii85 = Ascii85(plain);
  ascii85[ascii85.size() / 2] = '\xE4';  // no ASCII85 digit
  const StreamFilter flate{"FlateDecode", QPDFObjectHandle::newNull()};
  const StreamFilter a85{"ASCII85Decode", QPDFObjectHandle::newNull()};

  struct Case {
    const char* what;
    std::string encoded;
    std::vector<StreamFilter> filters;
    size_t keeps;  // bytes of plain that come out as they were, from the start
    bool any, cut;
  };
  const Case cases[] = {
      {"sound", twoBlocks, {flate}, plain.size(), false, false},
      {"second block broken", secondBlockBroken, {flate}, plain.size() / 2, true, true},
      {"cut short", twoBlocks.substr(0, second + (twoBlocks.size() - second) / 2), {flate}, plain.size() / 2, true, true},
      {"checksum wrong", checksumWrong, {flate}, plain.size(), false, false},
      {"header broken", headerBroken, {flate}, plain.size(), true, false},
      {"stray ASCII85 digit", ascii85, {a85}, plain.size() * 2 / 5, true, false},
  };
  QPDF q;
  q.emptyPDF();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q, c.encoded);
    QPDFObjectHandle names = QPDFObjectHandle::newArray();
    for (const StreamFilter& f : c.filters) names.appendItem(QPDFObjectHandle::newName("/" + f.name));
    stream.getDict().replaceKey("/Filter", names);
    StreamDamage damage;
    const std::string decoded = ReadStreamDataAsFarAsPossible(stream, &damage);
    EXPECT_EQ(damage.any, c.any);
    EXPECT_EQ(damage.cut, c.cut);
    ASSERT_GE(decoded.size(), c.keeps);
    EXPECT_EQ(decoded.substr(0, c.keeps), plain.substr(0, c.keeps));
    if (!c.cut) EXPECT_EQ(decoded.size(), plain.size());
  }
  // A stray ASCII85 digit spoils only its group of five: four bytes.
  StreamDamage damage;
  const std::string decoded = DecodeAsFarAsPossible(ascii85, {a85}, SIZE_MAX, &damage);
  EXPECT_TRUE(damage.any);
  ASSERT_EQ(decoded.size(), plain.size());
  size_t differ = 0;
  for (size_t i = 0; i < plain.size(); ++i) differ += decoded[i] != plain[i];
  EXPECT_LE(differ, 4u);
  // Asked for fewer bytes, decoding stops there, undamaged.
  const std::string first = DecodeAsFarAsPossible(secondBlockBroken, {flate}, 100, &damage);
  EXPECT_EQ(first, plain.substr(0, 100));
  EXPECT_FALSE(damage.cut);
}
