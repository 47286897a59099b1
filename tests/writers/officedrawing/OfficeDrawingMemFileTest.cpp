#include <gtest/gtest.h>

#include <vector>

#include "OfficeDrawingMemFile.h"

TEST(OfficeDrawingMemFile, WritesAcrossPagesAndReadsBack) {
  OfficeDrawingMemFile f;
  std::vector<uint8_t> bytes(3 * 65536 + 7);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 31 + i / 65536);
  EXPECT_EQ(f.Write(bytes.data(), 65535), 65535);
  EXPECT_EQ(f.Write(bytes.data() + 65535, bytes.size() - 65535), int64_t(bytes.size()));
  EXPECT_EQ(f.Size(), bytes.size());
  // Patch across the first page boundary, then read everything back.
  EXPECT_EQ(f.Seek(65534, 0), 65534);
  uint8_t patch[3] = {1, 2, 3};
  f.Write(patch, 3);
  bytes[65534] = 1, bytes[65535] = 2, bytes[65536] = 3;
  EXPECT_EQ(f.Seek(0, 0), 0);
  std::vector<uint8_t> back(bytes.size() + 10);
  EXPECT_EQ(f.Read(back.data(), back.size()), bytes.size());
  back.resize(bytes.size());
  EXPECT_EQ(back, bytes);
  size_t size = f.Size();
  std::unique_ptr<uint8_t[]> all = f.Detach();
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), all.get()));
  EXPECT_EQ(size, bytes.size());
  EXPECT_EQ(f.Size(), 0u);
}

TEST(OfficeDrawingMemFile, SeeksAndEmptyDetach) {
  OfficeDrawingMemFile f;
  EXPECT_EQ(f.Detach(), nullptr);
  f.Write("abcd", 4);
  EXPECT_EQ(f.Seek(-1, 2), 3);
  EXPECT_EQ(f.Seek(1, 3), -1);
  EXPECT_EQ(f.Seek(-10, 1), -1);
  EXPECT_EQ(f.Tell(), 3);
  char c[4];
  EXPECT_EQ(f.Read(c, 4), 1u);
  EXPECT_EQ(c[0], 'd');
  // A gap written past the end reads as zeros.
  f.Seek(10, 0);
  f.Write("z", 1);
  f.Seek(4, 0);
  char gap[7];
  EXPECT_EQ(f.Read(gap, 7), 7u);
  EXPECT_EQ(std::string(gap, 7), std::string("\0\0\0\0\0\0z", 7));
}
