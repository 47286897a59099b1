// Containers we write, read back by python3-olefile and by our own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <functional>

#include "../support/OlefileDump.h"
#include "CompoundFileReader.h"
#include "OleTestUtil.h"

using oletest::NamedBytes;

namespace {

void ExpectSameStreams(const std::filesystem::path& path, const std::vector<NamedBytes>& streams) {
  ole::CompoundFileReader reader;
  ASSERT_TRUE(reader.Open(path)) << reader.ErrorText();
  EXPECT_EQ(reader.StreamPaths().size(), streams.size());
  for (const NamedBytes& s : streams) {
    std::vector<uint8_t> back;
    EXPECT_TRUE(reader.ReadStream(s.name, &back)) << oletest::Narrow(s.name);
    EXPECT_TRUE(back == s.bytes) << oletest::Narrow(s.name) << " size " << s.bytes.size();
  }
  testsupport::OlefileDump dump = testsupport::ReadWithOlefile(path.string());
  ASSERT_TRUE(dump.ok) << dump.output;
  EXPECT_EQ(dump.streams.size(), streams.size()) << dump.output;
  for (const NamedBytes& s : streams) {
    auto it = dump.streams.find(oletest::Narrow(s.name));
    ASSERT_NE(it, dump.streams.end()) << oletest::Narrow(s.name) << "\n" << dump.output;
    EXPECT_EQ(it->second.size, s.bytes.size());
    EXPECT_EQ(it->second.crc, testsupport::Crc32(s.bytes)) << oletest::Narrow(s.name);
  }
}

}  // namespace

// Around the mini-stream cutoff (4,096) and the sector sizes (64, 512).
TEST(CompoundFileRoundTrip, StreamsOnBothSidesOfTheMiniStreamCutoffReadBack) {
  oletest::TempFolder folder;
  std::vector<NamedBytes> streams;
  uint32_t seed = 1;
  for (size_t size : {0, 1, 63, 64, 65, 511, 512, 4095, 4096, 4097, 100000}) {
    std::string name = "S" + std::to_string(size);
    streams.push_back({std::u16string(name.begin(), name.end()), oletest::Pattern(size, seed++)});
  }
  streams.push_back({u"\x0005Other", oletest::Pattern(300, seed++)});
  ASSERT_TRUE(oletest::WriteContainer(folder / "sizes.cfb", streams));
  ExpectSameStreams(folder / "sizes.cfb", streams);
}

// 109 allocation-table sectors are listed in the header; more need the extension sectors.
// 13,842 and 13,843 sectors of data are the last size without and the first with one.
TEST(CompoundFileRoundTrip, ContainersPastSevenMegabytesUseTheTableExtension) {
  struct Case {
    size_t bytes;
    uint32_t difatSectors;
  } cases[] = {{13840 * 512, 0}, {13841 * 512, 1}, {(8u << 20) + 1, 1}};
  for (const Case& c : cases) {
    oletest::TempFolder folder;
    std::vector<NamedBytes> streams = {{u"Big", oletest::Pattern(c.bytes, 7)},
                                       {u"small", oletest::Pattern(100, 8)}};
    ASSERT_TRUE(oletest::WriteContainer(folder / "big.cfb", streams));
    ole::CompoundFileReader reader;
    ASSERT_TRUE(reader.Open(folder / "big.cfb")) << reader.ErrorText();
    EXPECT_EQ(reader.Header().difatSectors, c.difatSectors) << c.bytes;
    ExpectSameStreams(folder / "big.cfb", streams);
  }
}

// Readers search the sibling tree by name, so it must be a valid red-black search tree.
TEST(CompoundFileRoundTrip, SiblingTreesAreValidRedBlackSearchTrees) {
  auto less = [](const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
      wint_t x = std::towupper(a[i]), y = std::towupper(b[i]);
      if (x != y) return x < y;
    }
    return false;
  };
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 40}) {
    oletest::TempFolder folder;
    std::vector<NamedBytes> streams;
    for (int i = 0; i < n; ++i) {
      // Names of mixed length and case, added out of order.
      std::string name = (i % 3 == 0 ? "stream" : i % 3 == 1 ? "Ab" : "z") + std::to_string(i * 37 % 1000);
      streams.push_back({std::u16string(name.begin(), name.end()), oletest::Pattern(10, i)});
    }
    ASSERT_TRUE(oletest::WriteContainer(folder / "tree.cfb", streams)) << n;
    ole::CompoundFileReader reader;
    ASSERT_TRUE(reader.Open(folder / "tree.cfb")) << reader.ErrorText();
    const auto& entries = reader.Entries();
    EXPECT_EQ(int(reader.StreamPaths().size()), n);
    // Walks a subtree: checks the order bounds, no red node with a red child, and returns the
    // number of black nodes on every path (-1 when paths differ).
    std::function<int(uint32_t, const std::u16string*, const std::u16string*)> walk =
        [&](uint32_t id, const std::u16string* lo, const std::u16string* hi) -> int {
      if (id == 0xFFFFFFFF) return 0;
      const auto& e = entries.at(id);
      if (lo && !less(*lo, e.name)) return -1;
      if (hi && !less(e.name, *hi)) return -1;
      for (uint32_t child : {e.left, e.right})
        if (e.color == 0 && child != 0xFFFFFFFF && entries.at(child).color == 0) return -1;
      int l = walk(e.left, lo, &e.name), r = walk(e.right, &e.name, hi);
      if (l < 0 || r < 0 || l != r) return -1;
      return l + (e.color == 1 ? 1 : 0);
    };
    uint32_t root = entries[0].child;
    EXPECT_EQ(entries.at(root).color, 1) << n;
    EXPECT_GT(walk(root, nullptr, nullptr), 0) << n;
    if (n == 1 || n == 8 || n == 40) ExpectSameStreams(folder / "tree.cfb", streams);
  }
}

TEST(CompoundFileRoundTrip, OurReaderReadsAWordDocumentWrittenByLibreOffice) {
  std::filesystem::path path = std::filesystem::path(VOZIVO_TEST_DATA) / "ole" / "libreoffice.doc";
  ole::CompoundFileReader reader;
  ASSERT_TRUE(reader.Open(path)) << reader.ErrorText();
  testsupport::OlefileDump dump = testsupport::ReadWithOlefile(path.string());
  ASSERT_TRUE(dump.ok) << dump.output;
  ASSERT_EQ(reader.StreamPaths().size(), dump.streams.size());
  for (const std::u16string& name : reader.StreamPaths()) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(reader.ReadStream(name, &bytes)) << oletest::Narrow(name);
    const auto& expected = dump.streams.at(oletest::Narrow(name));
    EXPECT_EQ(bytes.size(), expected.size);
    EXPECT_EQ(testsupport::Crc32(bytes), expected.crc) << oletest::Narrow(name);
  }
  EXPECT_TRUE(dump.streams.count("WordDocument"));
}
