#include <gtest/gtest.h>

#include "CompoundStream.h"

using ole::CompoundStream;

TEST(CompoundStream, WritesPatchesAndGrowsWithZeroGaps) {
  CompoundStream s(u"x");
  ASSERT_TRUE(s.Write("abcdef", 6));
  EXPECT_EQ(s.Seek(2, CompoundStream::kFromStart), 2);
  ASSERT_TRUE(s.Write("XY", 2));  // patch in place
  EXPECT_EQ(s.Tell(), 4u);
  EXPECT_EQ(s.Seek(3, CompoundStream::kFromEnd), 9);
  ASSERT_TRUE(s.Write("z", 1));  // past the end: the gap reads as zeros
  std::string expected("abXYef\0\0\0z", 10);
  EXPECT_EQ(std::string(s.Bytes().begin(), s.Bytes().end()), expected);
  EXPECT_EQ(s.Seek(-4, CompoundStream::kFromCurrent), 6);
  char out[8] = {};
  EXPECT_EQ(s.Read(out, sizeof out), 4u);  // only what is there
  EXPECT_EQ(s.Read(out, sizeof out), 0u);
}

TEST(CompoundStream, RefusedSeeksKeepThePosition) {
  CompoundStream s(u"x");
  s.Write("abc", 3);
  struct Case {
    int64_t offset;
    int origin;
  } cases[] = {{0, 3}, {0, -1}, {-4, CompoundStream::kFromEnd}, {-1, CompoundStream::kFromStart},
               {int64_t(1) << 40, CompoundStream::kFromStart}};
  for (const Case& c : cases) {
    EXPECT_EQ(s.Seek(c.offset, c.origin), -1) << c.offset << " " << c.origin;
    EXPECT_EQ(s.Tell(), 3u);
  }
  EXPECT_FALSE(s.Failed());
}

TEST(CompoundStream, AWriteBeyondTheSizeLimitFailsAndIsRemembered) {
  CompoundStream s(u"x");
  s.Write("abc", 3);
  ASSERT_EQ(s.Seek(0x7FFFFFFE, CompoundStream::kFromStart), 0x7FFFFFFE);
  EXPECT_FALSE(s.Write("xyz", 3));
  EXPECT_TRUE(s.Failed());
  EXPECT_EQ(s.Size(), 3u);  // nothing was written
}
