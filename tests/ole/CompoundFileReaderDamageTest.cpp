// Damaged and hostile containers give an error, never a crash or an endless walk.
#include <gtest/gtest.h>

#include <fstream>

#include "../../fuzz/ole/OleFuzzEntry.h"
#include "CompoundFileFormat.h"
#include "CompoundFileReader.h"
#include "LittleEndian.h"
#include "OleTestUtil.h"

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A small valid container: two mini streams and one regular stream.
std::vector<uint8_t> SampleContainer() {
  oletest::TempFolder folder;
  oletest::WriteContainer(folder / "s.cfb", {{u"One", oletest::Pattern(100, 1)},
                                             {u"Two", oletest::Pattern(5000, 2)},
                                             {u"Three", oletest::Pattern(700, 3)}});
  return ReadFile(folder / "s.cfb");
}

uint8_t* SectorAt(std::vector<uint8_t>& file, uint32_t id) { return &file[512 * (id + 1)]; }

uint8_t* FatEntry(std::vector<uint8_t>& file, uint32_t id) {
  uint32_t fatSector = ole::GetU32(&file[ole::kHdrDifat]);
  return SectorAt(file, fatSector) + 4 * id;
}

bool Opens(std::vector<uint8_t> file, std::string* error = nullptr) {
  ole::CompoundFileReader reader;
  bool ok = reader.OpenBytes(std::move(file));
  if (error) *error = reader.ErrorText();
  return ok;
}

}  // namespace

TEST(CompoundFileReaderDamage, BrokenStructuresAreRefusedWithAReason) {
  std::vector<uint8_t> good = SampleContainer();
  ASSERT_TRUE(Opens(good));
  uint32_t directory = ole::GetU32(&good[ole::kHdrFirstDirectorySector]);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"not a container", [](auto& f) { f[0] = 'X'; }},
      {"cut inside the header", [](auto& f) { f.resize(300); }},
      {"unknown sector size", [](auto& f) { ole::PutU16(&f[ole::kHdrSectorShift], 10); }},
      {"table larger than the file", [](auto& f) { ole::PutU32(&f[ole::kHdrFatSectors], 100000); }},
      {"directory chain loops", [&](auto& f) { ole::PutU32(FatEntry(f, directory), directory); }},
      {"directory outside the file",
       [](auto& f) { ole::PutU32(&f[ole::kHdrFirstDirectorySector], 999999); }},
      {"sibling loop", [&](auto& f) {
         uint8_t* root = SectorAt(f, directory);
         uint32_t child = ole::GetU32(root + ole::kDirChild);
         ole::PutU32(root + child * 128 + ole::kDirLeft, child);
       }},
      {"sibling outside the directory", [&](auto& f) {
         uint8_t* root = SectorAt(f, directory);
         ole::PutU32(root + ole::kDirChild, 77);
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    c.damage(file);
    std::string error;
    EXPECT_FALSE(Opens(file, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(CompoundFileReaderDamage, StreamsWithBrokenChainsAreNotRead) {
  std::vector<uint8_t> file = SampleContainer();
  ole::CompoundFileReader reader;
  ASSERT_TRUE(reader.OpenBytes(file));
  // The regular stream "Two" starts at sector 0: make its chain end early and then loop.
  ole::PutU32(FatEntry(file, 0), ole::kEndOfChain);
  ASSERT_TRUE(reader.OpenBytes(file));
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(reader.ReadStream(u"Two", &bytes));
  ole::PutU32(FatEntry(file, 0), 0);
  ASSERT_TRUE(reader.OpenBytes(file));
  EXPECT_FALSE(reader.ReadStream(u"Two", &bytes));
  EXPECT_TRUE(reader.ReadStream(u"One", &bytes));
  EXPECT_FALSE(reader.ReadStream(u"Four", &bytes));
}

// Cut short anywhere, or with bytes changed anywhere: whatever the reader says, it says it
// safely (the sanitizer build and the fuzz target go further).
TEST(CompoundFileReaderDamage, CutAndFlippedFilesAreHandledSafely) {
  std::vector<uint8_t> good = SampleContainer();
  for (size_t cut = 0; cut < good.size(); cut += 61) FuzzCompoundFileRead(good.data(), cut);
  uint32_t x = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> file = good;
    for (int flips = 0; flips < 4; ++flips) {
      x = x * 1103515245u + 12345u;
      size_t at = (x >> 8) % file.size();
      x = x * 1103515245u + 12345u;
      file[at] = uint8_t(x >> 16);
    }
    FuzzCompoundFileRead(file.data(), file.size());
  }
}

TEST(CompoundFileReaderDamage, FuzzSeedsReadSafely) {
  std::filesystem::path corpus =
      std::filesystem::path(VOZIVO_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "ole";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::vector<uint8_t> data = ReadFile(entry.path());
    EXPECT_EQ(FuzzCompoundFileRead(data.data(), data.size()), 0) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 0);
}
