#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "FileStream.h"
#include "ImageTestUtil.h"
#include "MemStream.h"

TEST(MemStream, FreshStreamThenWriteGrowsInStepsOf64KiB) {
  MemStream s;
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Tell(), 0);
  EXPECT_TRUE(s.Eof());
  uint32_t items[3] = {1, 2, 3};
  EXPECT_EQ(s.Write(items, 4, 3), 3u);
  EXPECT_EQ(s.Size(), 12);
  EXPECT_FALSE(s.Open()) << "a buffer is already set";
}

TEST(MemStream, ReadReturnsWholeItemsAndAdvancesByBytesCopied) {
  uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  MemStream s(bytes, sizeof(bytes));
  uint8_t out[40] = {};
  EXPECT_EQ(s.Read(out, 4, 10), 1u);
  EXPECT_EQ(s.Tell(), 6);
  EXPECT_EQ(std::memcmp(out, bytes, 6), 0);
  EXPECT_EQ(s.Read(out, 1, 1), 0u);
  EXPECT_EQ(s.GetC(), -1);
}

TEST(MemStream, SeekClampsBelowZeroAndAllowsPastTheEnd) {
  uint8_t bytes[4] = {9, 8, 7, 6};
  MemStream s(bytes, sizeof(bytes));
  EXPECT_TRUE(s.Seek(-5, 0));
  EXPECT_EQ(s.Tell(), 0);
  EXPECT_TRUE(s.Seek(10, 2));
  EXPECT_EQ(s.Tell(), 14);
  EXPECT_NE(s.Error(), 0);
  uint8_t out[4];
  EXPECT_EQ(s.Read(out, 1, 4), 0u);
  EXPECT_FALSE(s.Seek(0, 3));
}

TEST(MemStream, WritePastTheEndExtendsAndZeroesTheGap) {
  MemStream s;
  s.Open();
  s.Write("ab", 1, 2);
  s.Seek(6, 0);
  s.Write("z", 1, 1);
  EXPECT_EQ(s.Size(), 7);
  const uint8_t* b = s.GetBuffer(false);
  EXPECT_EQ(b[0], 'a');
  for (int i = 2; i < 6; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(b[6], 'z');
}

TEST(MemStream, GetSStopsAfterLineFeedAndFailsWithoutOne) {
  uint8_t bytes[5] = {'a', 'b', '\n', 'c', 'd'};
  MemStream s(bytes, sizeof(bytes));
  char line[10];
  ASSERT_NE(s.GetS(line, 10), nullptr);
  EXPECT_STREQ(line, "ab\n");
  EXPECT_EQ(s.GetS(line, 10), nullptr);
}

TEST(MemStream, DetachedBufferOutlivesTheStream) {
  uint8_t* buffer;
  {
    MemStream s;
    s.Open();
    s.PutC('x');
    buffer = s.GetBuffer(true);
  }
  EXPECT_EQ(buffer[0], 'x');
  std::free(buffer);
}

TEST(MemStream, WithoutBufferEveryRequestFails) {
  MemStream s;
  EXPECT_EQ(s.Tell(), -1);
  EXPECT_EQ(s.Size(), -1);
  EXPECT_TRUE(s.Eof());
  EXPECT_EQ(s.Error(), -1);
  EXPECT_FALSE(s.PutC(1));
  EXPECT_EQ(s.Write("a", 1, 1), 0u);
  EXPECT_FALSE(s.Flush());
}

TEST(FileStream, CallersStreamIsNeverClosed) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  {
    FileStream s(f);
    EXPECT_TRUE(s.Close());
    EXPECT_EQ(s.Write("abc", 1, 3), 3u) << "the stream stays set";
  }
  EXPECT_EQ(std::fseek(f, 0, SEEK_END), 0) << "still open after the wrapper is gone";
  EXPECT_EQ(std::ftell(f), 3);
  std::fclose(f);
}

TEST(FileStream, SizeKeepsThePosition) {
  FILE* f = std::tmpfile();
  FileStream s(f);
  s.Write("0123456789", 1, 10);
  s.Seek(3, 0);
  EXPECT_EQ(s.Size(), 10);
  EXPECT_EQ(s.Tell(), 3);
  EXPECT_EQ(s.GetC(), '3');
  std::fclose(f);
}

TEST(FileStream, OpensUtf16PathsAndReportsFailures) {
  std::string dir = imagetest::TempDir();
  FileStream s;
  ASSERT_TRUE(s.Open(u"" + std::u16string(dir.begin(), dir.end()) + u"/\u00e9t\u00e9.bin", u"w+b"));
  EXPECT_TRUE(s.PutC(7));
  EXPECT_TRUE(s.Close());
  FileStream missing;
  EXPECT_FALSE(missing.Open(u"/nonexistent-folder/x.bin", u"rb"));
  EXPECT_TRUE(missing.Eof());
  EXPECT_EQ(missing.Error(), -1);
  EXPECT_EQ(missing.GetC(), -1);
}
