/*
 * Feeds hand-built JPEG byte streams to the EXIF reader and checks the decoded fields, the error
 * texts and the rewritten output. ExifBuilder lays out the directories, App makes plain marker
 * sections, and Jpeg wraps them between a start marker and a tiny scan. ReadExif runs one decode
 * and returns a snapshot, which most tests check. The rewriting test drives RasterExif directly,
 * because the sections it keeps from one stream must survive into the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExifBuilder.h"
#include "ImageTestUtil.h"
#include "MemStream.h"
#include "RasterExif.h"

namespace {

// The scan header's length of 2 covers just the length bytes; 11 22 33 stand in as scan data
// before the end marker FF D9. Sections are inserted unchecked, so callers can pass broken ones.
std::vector<uint8_t> Jpeg(const std::vector<uint8_t>& sections) {
  std::vector<uint8_t> out = {0xFF, 0xD8};
  out.insert(out.end(), sections.begin(), sections.end());
  const uint8_t sos[] = {0xFF, 0xDA, 0x00, 0x02, 0x11, 0x22, 0x33, 0xFF, 0xD9};
  out.insert(out.end(), sos, sos + sizeof(sos));
  return out;
}

struct Read {
  bool ok;
  EXIF_DATA data;
  std::string error;
};

// The reader writes through the pointer into r.data, so it is zeroed first and a field that no
// entry sets reads as 0. The message is copied into a string because the reader is gone after the
// return.
Read ReadExif(const std::vector<uint8_t>& bytes, int32_t mode = RasterExif::kReadExif) {
  Read r;
  std::memset(&r.data, 0, sizeof(r.data));
  RasterExif exif(&r.data);
  MemStream in(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
  r.ok = exif.DecodeExif(&in, mode);
  r.error = exif.GetLastError();
  return r;
}

// The length field is big-endian and counts its own two bytes but not the marker: a payload of 3
// gives length 5 and 7 bytes in all.
std::vector<uint8_t> App(uint8_t marker, size_t payload) {
  std::vector<uint8_t> s = {0xFF, marker, uint8_t((payload + 2) >> 8), uint8_t(payload + 2)};
  s.resize(s.size() + payload, 'x');
  return s;
}

}  // namespace

TEST(Exif, ReadsValuesInBothByteOrders) {
  for (bool big : {true, false}) {
    imagetest::ExifBuilder b;
    b.bigEndian = big;
    // The first 8 bytes name the character set and are not part of the text; the trailing spaces
    // are trimmed, leaving "hello".
    std::vector<uint8_t> comment = {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'h', 'e', 'l', 'l', 'o', ' ', ' ', ' '};
    std::vector<uint8_t> make = {'C', 'a', 'm', 'e', 'r', 'a', 'C', 'o', 0};
    b.dirs.push_back({{0x010F, 2, uint32_t(make.size()), make},
                      {0x011A, 5, 1, b.Rational(300, 1)},
                      {0x0128, 3, 1, b.U16(2)},
                      {0x0112, 3, 1, b.U16(9)},
                      {0x8769, 4, 1, {}, 1}});
    b.dirs.push_back({{0x8827, 3, 1, b.U16(2)}, {0x9286, 7, uint32_t(comment.size()), comment},
                      {0x829A, 5, 1, b.Rational(1, 250)}});
    Read r = ReadExif(Jpeg(b.Section()));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.data.isExif);
    EXPECT_FLOAT_EQ(r.data.xResolution, 300.0f);
    EXPECT_FLOAT_EQ(r.data.resolutionUnit, 1.0f);
    // The stored value 2 is reported as 400.
    EXPECT_EQ(r.data.isoEquivalent, 400);
    EXPECT_STREQ(r.data.comments, "hello");
    EXPECT_STREQ(r.data.cameraMake, "CameraCo");
    // Orientation 9 is outside 1 to 8, so it is reported as 0 with a message, yet the decode still
    // succeeds. A non-empty error therefore does not mean failure.
    EXPECT_EQ(r.data.orientation, 0);
    EXPECT_EQ(r.error, "Undefined rotation value");
    EXPECT_FLOAT_EQ(r.data.exposureTime, 0.004f);
  }
}

TEST(Exif, HostileDirectoriesAreRefused) {
  imagetest::ExifBuilder b;
  // Six directories, each linking to the next: the fifth level is one too deep.
  for (int i = 0; i < 6; ++i) b.dirs.push_back({{0x8769, 4, 1, {}, i + 1 < 6 ? i + 1 : 0}});
  // The flash entry sits in the sixth directory only, so flashUsed staying 0 shows that the walk
  // stopped before it.
  b.dirs.back() = {{0x9209, 3, 1, b.U16(1)}};
  Read r = ReadExif(Jpeg(b.Section()));
  EXPECT_EQ(r.error, "Maximum directory nesting exceeded (corrupt exif header)");
  EXPECT_EQ(r.data.flashUsed, 0);

  // A directory that links to itself many times is walked once.
  imagetest::ExifBuilder loop;
  // Following each of the 2000 links again at every level would multiply the work by 2000 per
  // level. The section is 24022 bytes long, which still fits its 16-bit length field.
  std::vector<imagetest::ExifEntry> entries(2000, imagetest::ExifEntry{0x8769, 4, 1, {}, 0});
  loop.dirs.push_back(entries);
  r = ReadExif(Jpeg(loop.Section()));
  EXPECT_TRUE(r.ok);

  // Each directory has one bad entry: a format above 12, a byte count far beyond the section, an
  // offset near the 32-bit limit, and a link outside the data. In the third, 0xFFFFFFF0 + 100
  // wraps to 84 in 32 bits, so a check on the wrapped sum would let it pass.
  struct Case {
    std::vector<imagetest::ExifEntry> dir;
    const char* message;
  } cases[] = {
      {{{0x011A, 13, 1, b.U32(0)}}, "Illegal format code in EXIF dir"},
      {{{0x010F, 2, 0x40000000, b.U32(16)}}, "Illegal pointer offset value in EXIF."},
      {{{0x010F, 2, 100, b.U32(0xFFFFFFF0)}}, "Illegal pointer offset value in EXIF."},
      {{{0x8769, 4, 1, b.U32(0x7FFFFFFF)}}, "Illegal subdirectory link"},
  };
  for (const Case& c : cases) {
    imagetest::ExifBuilder one;
    one.dirs.push_back(c.dir);
    r = ReadExif(Jpeg(one.Section()));
    EXPECT_FALSE(r.data.isExif);
    EXPECT_EQ(r.error, c.message);
  }
  // Thumbnail numbers no byte count can hold (a negative long, a huge float) mean no thumbnail.
  imagetest::ExifBuilder thumb;
  // The offset reads as -16 and the size as about 1.7e38.
  thumb.dirs.push_back({{0x0201, 9, 1, b.U32(0xFFFFFFF0)}, {0x0202, 11, 1, b.U32(0x7F000000)}});
  r = ReadExif(Jpeg(thumb.Section()));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.data.thumbnailSize, 0u);
  EXPECT_EQ(r.data.thumbnailPointer, nullptr);

  // A directory count that runs past the section.
  std::vector<uint8_t> section = loop.Section();
  // 30 bytes are the 2-byte marker plus the length 28 written below. The directory still claims
  // 2000 entries, but only 10 bytes follow its count, less than one 12-byte entry.
  section.resize(30);
  section[2] = 0;
  section[3] = 28;
  r = ReadExif(Jpeg(section));
  EXPECT_EQ(r.error, "Illegally sized directory");
}

TEST(Exif, SectionsPaddingAndLimits) {
  // Twenty kept sections before the scan are too many; JFIF sections are not kept.
  std::vector<uint8_t> many;
  for (int i = 0; i < 20; ++i) {
    std::vector<uint8_t> s = App(0xE2, 3);
    many.insert(many.end(), s.begin(), s.end());
  }
  EXPECT_EQ(ReadExif(Jpeg(many)).error, "Too many sections in jpg file");
  std::vector<uint8_t> jfif;
  for (int i = 0; i < 25; ++i) {
    std::vector<uint8_t> s = App(0xE0, 3);
    jfif.insert(jfif.end(), s.begin(), s.end());
  }
  EXPECT_TRUE(ReadExif(Jpeg(jfif)).ok);

  // Six FF bytes before the marker code FE are accepted; the seventh added below is one too many.
  std::vector<uint8_t> six = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x03, 'a'};
  EXPECT_TRUE(ReadExif(Jpeg(six)).ok);
  std::vector<uint8_t> seven = six;
  seven.insert(seven.begin(), 0xFF);
  EXPECT_FALSE(ReadExif(Jpeg(seven)).ok);

  std::vector<uint8_t> truncated = Jpeg(App(0xE2, 40));
  // 14 of the 40 payload bytes remain.
  truncated.resize(20);
  EXPECT_EQ(ReadExif(truncated).error, "Premature end of file?");
  // A length of 1 cannot even cover the two length bytes.
  EXPECT_EQ(ReadExif(Jpeg({0xFF, 0xE2, 0x00, 0x01})).error, "invalid marker");
  EXPECT_FALSE(ReadExif({0x89, 'P', 'N', 'G'}).ok);
}

TEST(Exif, CommentAndFrameSections) {
  std::vector<uint8_t> com = {0xFF, 0xFE, 0x00, 0x0A, 'a', '\r', '\n', 'b', 0x01, '\t', 'c', 'd'};
  std::vector<uint8_t> sof = {0xFF, 0xC2, 0x00, 0x0D, 8, 0x01, 0x2C, 0x00, 0xC8, 3, 1, 0x22, 0, 2, 0x11};
  com.insert(com.end(), sof.begin(), sof.end());
  Read r = ReadExif(Jpeg(com));
  ASSERT_TRUE(r.ok) << r.error;
  // The carriage return is dropped, the control byte 01 becomes '?', and newline and tab stay.
  EXPECT_STREQ(r.data.comments, "a\nb?\tcd");
  // The frame section stores height before width: 01 2C is 300 and 00 C8 is 200. Its three
  // components make the picture count as colour, and its marker code is kept as the process.
  EXPECT_EQ(r.data.height, 300);
  EXPECT_EQ(r.data.width, 200);
  EXPECT_EQ(r.data.isColor, 1);
  EXPECT_EQ(r.data.process, 0xC2);
}

TEST(Exif, RewritesKeptSectionsBeforeANewStream) {
  imagetest::ExifBuilder b;
  b.dirs.push_back({{0x011A, 5, 1, b.Rational(300, 1)}});
  std::vector<uint8_t> exifSection = b.Section();
  std::vector<uint8_t> com = {0xFF, 0xFE, 0x00, 0x04, 'h', 'i'};
  std::vector<uint8_t> first = exifSection;
  first.insert(first.end(), com.begin(), com.end());
  std::vector<uint8_t> app2 = App(0xE2, 3);
  first.insert(first.end(), app2.begin(), app2.end());
  std::vector<uint8_t> original = Jpeg(first);

  RasterExif exif;
  MemStream in(original.data(), uint32_t(original.size()));
  ASSERT_TRUE(exif.DecodeExif(&in, RasterExif::kReadExif));
  exif.DiscardAllButExif();
  // The EXIF and comment sections remain; the E2 section is dropped.
  ASSERT_EQ(exif.GetSectionCount(), 2);
  std::vector<uint8_t> fresh = Jpeg(App(0xE0, 14));
  MemStream in2(fresh.data(), uint32_t(fresh.size()));
  // The same object reads the second stream, so the kept sections are joined with its image data.
  // The E0 section of that stream does not reach the output expected below.
  ASSERT_TRUE(exif.DecodeExif(&in2, RasterExif::kReadImage));
  MemStream out;
  out.Open();
  ASSERT_TRUE(exif.EncodeExif(&out));
  std::vector<uint8_t> expected = {0xFF, 0xD8};
  expected.insert(expected.end(), exifSection.begin(), exifSection.end());
  expected.insert(expected.end(), com.begin(), com.end());
  const uint8_t rest[] = {0xFF, 0xDA, 0x00, 0x02, 0x11, 0x22, 0x33, 0xFF, 0xD9};
  expected.insert(expected.end(), rest, rest + sizeof(rest));
  EXPECT_EQ(std::vector<uint8_t>(out.GetBuffer(false), out.GetBuffer(false) + out.Size()), expected);

  RasterExif unread;
  // With nothing decoded there is nothing to write, so encoding reports failure.
  EXPECT_FALSE(unread.EncodeExif(&out));
}
