// The installed-font catalogue's store between runs: records of unchanged files come from the
// store, changed files are read again, and a damaged store is rebuilt rather than trusted.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "FontCatalogueCache.h"
#include "FontCatalogueFile.h"
#include "FontTestSupport.h"

namespace fs = std::filesystem;

namespace {

auto Fields(const WINDOWS_FONT& f) {
  return std::tie(f.postScriptName, f.fullName, f.fullNameNoBlanks, f.familyName, f.gdiName, f.path, f.faceIndex,
                  f.ascender, f.descender, f.winAscent, f.winDescent, f.lineGap, f.unitsPerEm, f.glyphCount,
                  f.slanted, f.italic, f.bold, f.weight, f.widthClass, f.charset);
}

bool SameRecords(const std::vector<WINDOWS_FONT>& a, const std::vector<WINDOWS_FONT>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fields(a[i]) != Fields(b[i])) return false;
    if (std::memcmp(a[i].panose, b[i].panose, sizeof a[i].panose) != 0 ||
        std::memcmp(a[i].unicodeRanges, b[i].unicodeRanges, sizeof a[i].unicodeRanges) != 0 ||
        std::memcmp(a[i].codePageRanges, b[i].codePageRanges, sizeof a[i].codePageRanges) != 0)
      return false;
  }
  return true;
}

class CatalogueStore : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/fontstore-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    for (const auto& entry : fs::directory_iterator(FontFixturePath("installed"))) {
      fs::copy_file(entry.path(), dir_ / entry.path().filename());
      paths_.push_back((dir_ / entry.path().filename()).string());
    }
    std::sort(paths_.begin(), paths_.end());
    store_ = dir_ / "cache" / "font-catalogue";
    direct_ = ReadCatalogueFiles(paths_);
    ASSERT_EQ(direct_.size(), 6u);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Overwrites a font file with zeros of the same size and gives it back its modification time:
  // a reader of the file finds no face, a check of size and time sees no change.
  void BlankKeepingStamp(const std::string& path) {
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const auto size = fs::file_size(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(size, '\0');
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  size_t FacesOf(const std::vector<WINDOWS_FONT>& records, const std::string& path) {
    return size_t(std::count_if(records.begin(), records.end(), [&](const WINDOWS_FONT& f) { return f.path == path; }));
  }

  fs::path dir_, store_;
  std::vector<std::string> paths_;
  std::vector<WINDOWS_FONT> direct_;
};

TEST_F(CatalogueStore, UnchangedFilesComeFromTheStoreWrittenPrivately) {
  EXPECT_TRUE(SameRecords(ReadCatalogueFilesCached(paths_, store_), direct_));
  struct stat info;
  ASSERT_EQ(stat(store_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(store_.parent_path()), fs::directory_iterator()), 1);

  for (const std::string& path : paths_) BlankKeepingStamp(path);
  EXPECT_TRUE(SameRecords(ReadCatalogueFilesCached(paths_, store_), direct_));
}

TEST_F(CatalogueStore, AChangedFileIsReadAgain) {
  ReadCatalogueFilesCached(paths_, store_);
  const std::string changed = paths_[0];  // mono.ttf, one face
  ASSERT_EQ(FacesOf(direct_, changed), 1u);
  BlankKeepingStamp(changed);
  // Its time moves on: the blank file is read and gives no face.
  const timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 10, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, changed.c_str(), later, 0), 0);
  std::vector<WINDOWS_FONT> records = ReadCatalogueFilesCached(paths_, store_);
  EXPECT_EQ(FacesOf(records, changed), 0u);
  EXPECT_EQ(records.size(), direct_.size() - 1);

  // A file added to the list is read; one gone from it leaves the records.
  std::vector<std::string> fewer(paths_.begin() + 2, paths_.end());
  records = ReadCatalogueFilesCached(fewer, store_);
  EXPECT_TRUE(SameRecords(records, ReadCatalogueFiles(fewer)));
}

TEST_F(CatalogueStore, ADamagedStoreIsRebuiltNotTrusted) {
  const std::vector<std::pair<const char*, std::function<void(std::string&)>>> damages = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
      {"one byte changed", [](std::string& b) { b[b.size() / 3] ^= 0x5A; }},
      {"other bytes", [](std::string& b) { b.assign(b.size(), 'x'); }},
      {"a byte more", [](std::string& b) { b += '\0'; }},
  };
  for (const auto& [name, damage] : damages) {
    fs::remove(store_);
    ReadCatalogueFilesCached(paths_, store_);
    std::string bytes;
    {
      std::ifstream in(store_, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    damage(bytes);
    std::ofstream(store_, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_TRUE(SameRecords(ReadCatalogueFilesCached(paths_, store_), direct_)) << name;
  }
  // The rebuilt store serves the next run.
  const std::string blanked = paths_[1];
  BlankKeepingStamp(blanked);
  EXPECT_TRUE(SameRecords(ReadCatalogueFilesCached(paths_, store_), direct_));
}

TEST_F(CatalogueStore, AStoreThatCannotBeWrittenStillGivesTheRecords) {
  std::ofstream(dir_ / "cache") << "a file where the folder would be";
  EXPECT_TRUE(SameRecords(ReadCatalogueFilesCached(paths_, store_), direct_));
  EXPECT_FALSE(fs::exists(store_));
}

}  // namespace
